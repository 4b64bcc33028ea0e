// The active skills of the four race heroes (ids 20x00 and 20x01, x the race digit).
//
// Each opens with the charge-up prologue, blacks the background out for the whole skill and then
// strikes, heals or charms. The two Demon skills, a five-blow combo and a meteor rain, are staged
// step by step below.
#include "battle/families.hpp"
#include "battle/idioms.hpp"

#include <array>
#include <cstddef>

namespace battlefx::battle {

namespace {

// ---- skill_20020: the Demon combo ---------------------------------------------------------------

// One blow of the combo: its time, its effect in front of the target at `front` (negative:
// behind it), at height `y`, and its voice.
struct ComboBlow {
    double at;
    std::string_view effect;
    double front;
    double y;
    std::string_view voice;
};

// The third and fourth blows repeat the places of the first and second.
constexpr ComboBlow kComboBlows[] = {
    {1.4, "EFF_Demon_10.pe", 220, 220, "sound/Demon_Skill1_1.wav"},
    {1.7, "EFF_Demon_11.pe", -150, 200, "sound/Demon_Skill2_1.wav"},
    {2.0, "EFF_Demon_10.pe", 220, 220, "sound/Demon_Skill1_1.wav"},
    {2.3, "EFF_Demon_11.pe", -150, 200, "sound/Demon_Skill2_1.wav"},
    {2.6, "EFF_Demon_12.pe", 80, 180, "sound/Demon_Skill3_1.wav"},
};

// The target reels at each blow; four sixths and one third of the damage.
constexpr double kComboHits[] = {1.5, 1.8, 2.1, 2.4, 2.7};

// The sponsor charges, jumps in front of the first target behind a fire that flies there, strikes
// it five times and returns. D is the length of the sponsor's "Skill1".
double skill20020(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const Actor S = first(sp), T = first(tg);
    if (!S || !T) return 0;
    Host& host = ctx.host();
    const HitRecord& hit = pa.hitRecord(0);
    const double D = host.getAnimDuration(S, "Skill1");
    const Point home = positionOf(host, S);
    const Point foe = positionOf(host, T);

    // 1. The charge, 20 in front of the sponsor and higher than usual, held for 1.2 s; the
    // background is black from the start.
    prologue(ctx, S, tl,
             {.effectAt = {host.getFrontX(S, 20), home.y + 150, home.z}, .commonLength = 1.2, .restLength = D + 0.8});

    // 2. Laughter and a fire behind the sponsor that flies in front of the target.
    playSound(ctx, S, tl + 0.5, "sound/FireHit.wav");
    playSound(ctx, S, tl + 0.5, "sound/Demon_Laugh.wav");
    const Actor fire = host.particleEffect("EFF_Demon_5.pe", S, tl + 0.5, host.getFrontX(S, -50), -20, home.z + 0.1);
    host.addAction(fire, tl + 1.18, action::moveTo(host.getFrontX(T, 200), foe.y, foe.z, 0.2, Easing::linear));
    host.addAction(fire, tl + (D + 1.2), action::remove());

    // 3. A second fire behind the sponsor.
    host.particleEffect("EFF_Demon_3.pe", S, tl + 0.6, host.getFrontX(S, -30), -40, home.z + 0.1);

    // 4. The jump in front of the target under a flash, and the way back.
    const double jumpX = host.getFrontX(T, 150);
    host.addAction(S, tl + 1.2, action::moveTo(jumpX, foe.y, foe.z - 0.1, 0, Easing::linear));
    flash(ctx, S, {jumpX, foe.y + 100, foe.z - 0.1}, tl + 1.2, tl, tl + 1.5);
    returnMove(ctx, S, home, tl + (D + 1.2));

    // 5. The combo animation.
    playAnim(ctx, S, tl + 1.3, "Skill1", 0);

    // 6. Five blows, each with its axe sound, its effect at the target and its voice.
    for (const ComboBlow& b : kComboBlows) {
        playSound(ctx, S, tl + b.at, "sound/Fuzikan.wav");
        host.particleEffect(b.effect, S, tl + b.at, host.getFrontX(T, b.front), b.y, foe.z - 0.1);
        playSound(ctx, S, tl + b.at, b.voice);
    }

    // 7. The outcome on the target: the fire style of the numbers whatever the element.
    if (hit.hit()) {
        const double dm = hit.damage();
        for (std::size_t i = 0; i < std::size(kComboHits); ++i)
            hitReaction(ctx, T, tl + kComboHits[i], i + 1 < std::size(kComboHits) ? 0.3 : 1.5);
        for (std::size_t i = 0; i < std::size(kComboHits); ++i)
            reportHpLoss(ctx, T, tl + kComboHits[i], i + 1 < std::size(kComboHits) ? dm / 6 : dm / 3, sp, 0);
        const Choreography& display = hurtDisplay(hit.kz == 1.0 ? 6 : 1);
        showDisplay(ctx, display, tl + 1.5, T, dm / 6, 4, 0.3);
        showDisplay(ctx, display, tl + 2.7, T, dm / 3, 1, 0);
        handOverBuff(ctx, T, hit, "920010", tl + (D - 0.1));
    } else {
        showDisplay(ctx, hurtDisplay(3), tl + 1.5, T, hit.damage(), 5, 0.3);
    }

    // 8. The white flash of the last blow.
    host.mask(tl + 2.7, 0.4, 0xffffff, maskOpacity(1));
    return D + 1.3;
}

// ---- skill_20021: the Demon meteor rain ---------------------------------------------------------

constexpr int kMeteors = 15;  // three waves of five

// The sponsor conjures fifteen meteors that rain across the stage while every target is struck
// five times. E is the time of "cast" in the sponsor's "Skill2", D the length of "Skill2".
double skill20021(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const Actor S = first(sp);
    if (!S) return 0;
    Host& host = ctx.host();
    const double E = host.getAnimEventTime(S, "Skill2", "cast");
    const double D = host.getAnimDuration(S, "Skill2");

    // 1. The charge plays "Skill2" itself; the background is black from the start (8).
    prologue(ctx, S, tl,
             {.effectAt = chargeAt(host, S, 180), .commonLength = 0, .restLength = E + 2.5, .animation = "Skill2"});
    playSound(ctx, S, tl + 0.5, "sound/Demon_Skill0_0.wav");

    // 2. The flash, 50 along from the sponsor and high.
    flash(ctx, S, {getX(host, S, 50), host.getY(S) + 180, host.getZ(S) - 0.1}, tl + 0.4, tl + 0.6, tl + 0.9);

    // 3. The stage shakes with each wave, hardest at the end.
    for (double t : {1.3, 1.7, 2.1, 2.5}) host.quake(tl + t, 0.2, 90, 5, 0.1);
    host.quake(tl + 2.9, 0.2, 90, 10, 0.1);

    // 4. The fire.
    playSound(ctx, S, tl + (E + 0.9), "sound/Fire2.wav");
    playSound(ctx, S, tl + (E + 0.3), "sound/Fire2.wav");

    // 5. The meteors, at the depth of the first target: from the left to the right for a sponsor
    // weaker than 20 (or of unknown strength), from the right to the left otherwise. Every start
    // is drawn before any landing place.
    if (const Actor T = first(tg)) {
        const std::optional<double> ak = pa.firstSponsor().ak;
        const bool fromLeft = !ak || *ak < 20;
        std::array<int, kMeteors> startX{};
        for (int& x : startX) x = fromLeft ? ctx.random().uniform(100, 400) : ctx.random().uniform(560, 860);
        const double z = host.getZ(T);
        const Actor stage = host.scene();
        for (int n = 0; n < kMeteors; ++n) {
            const int w = n / 5, j = n % 5;
            const double at = tl + (E + 0.5 + (-0.6 + 0.1 * w + 0.4 * j));
            const int toX = fromLeft ? ctx.random().uniform(520, 824) : ctx.random().uniform(136, 440);
            const int toY = ctx.random().uniform(156, 354);
            const Actor meteor = host.particleEffect("EFF_Demon_13.pe", stage, at, startX[n], 550, z);
            host.addAction(meteor, at, action::moveTo(toX, toY, 0, 0.8, Easing::linear));
            if (n == kMeteors - 1) host.addAction(meteor, tl + (E + 2.9), action::remove());
        }
    }

    // 6. The sponsor's triumph until the end of the rain.
    playAnim(ctx, S, tl + D, "Win", E + 2.6 - D);

    // 7. Every target: five blows, the reactions on a 0.3 s beat, the reports and numbers on a
    // 0.4 s beat; the fire style of the numbers whatever the element.
    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Actor T = tg[a];
        const HitRecord& hit = pa.hitRecord(a);
        const double share = hit.damage() / 5;
        if (!hit.hit()) {
            showDisplay(ctx, hurtDisplay(3), tl + (E + 0.6), T, share, 5, 0.4);
            continue;
        }
        if (const Value* burn = getBuff(hit, "ba", "920090")) {
            host.addAction(T, tl + (E + 1.4), action::color(0xff6630, 1, 0.2, Easing::linear));
            ctx.addEvent(T, tl + (E + 2.8), EventType::ADD_BUFF, EventParams::ofBuff("920090", burn));
        }
        for (double t : {0.6, 0.9, 1.2, 1.5}) hitReaction(ctx, T, tl + (E + t), 0.3);
        hitReaction(ctx, T, tl + (E + 1.8), 1.5);
        const double stagger = static_cast<double>(a) * 0.5;
        for (double t : {0.6, 1.0, 1.4, 1.8, 2.2}) reportHpLoss(ctx, T, tl + (E + t), share, sp, stagger);
        showDisplay(ctx, hurtDisplay(hit.kz == 1.0 ? 6 : 1), tl + (E + 0.6), T, share, 5, 0.4);
    }
    return E + 3.0;
}

constexpr Choreography kEntries[] = {
    {"skill_20020", Kind::skill, skill20020},
    {"skill_20021", Kind::skill, skill20021},
};

}  // namespace

std::span<const Choreography> heroSkillEntries() { return kEntries; }

}  // namespace battlefx::battle
