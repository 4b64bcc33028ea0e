// The signature skills of particular units: two dragon skills, two ninja skills and the sword
// flurry of the five sword units.
//
// They share no template. Each blacks the screen out over its whole length, reports HP loss with
// the sponsor list and the stagger of its target, and shows one display per struck target at its
// first hit; all but the Sun dragon choose it by the target's advantage and the sponsor's element.
#include "battle/families.hpp"
#include "battle/idioms.hpp"
#include "battle/strike.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace battlefx::battle {

namespace {

using namespace rows;

// ---- the dragon skills: skill_21010 and skill_21013 ---------------------------------------------

// What the two dragons share: the charge with "Skill1" held 2.8 s, the sponsor set down at depth
// 0 (drawn at the same height) until 3.1, its voice, a flash per target, a missed blow's non-hit
// number at 0.9, and the black-out. The member adds its dragon and lands three blows of a third of
// the damage each on every target it hits, its own way.
using DragonStep = void (*)(const Strike&);
using DragonBlows = void (*)(const Strike& target, double share, double stagger);

double dragonSkill(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl, DragonStep dragon,
                   DragonBlows blows) {
    if (!first(sp)) return 0;
    const Strike call = Strike::onFirst(ctx, sp, tg, pa, tl);
    Host& host = call.host();
    const Actor S = call.S;
    const Point& home = call.home;

    // 1. The charge; the sponsor is put at depth 0, raised by its depth so that it stays where it
    // is drawn. The background is black from the start (6).
    const Prologue charge{.effectAt = chargeAt(host, S), .commonLength = 2.8, .restLength = 2.9, .animation = "Skill1"};
    chargeUp(ctx, S, tl, charge);
    host.addAction(S, tl, action::moveTo(home.x, home.y + home.z, 0, 0, Easing::linear));
    // 2. Its voice.
    playSound(ctx, S, call.at(0.6), host.getEventString(S, "Attack"));
    // 3. The dragon.
    dragon(call);
    // 4. A flash per target, then the blows on it.
    for (std::size_t a = 0; a < tg.size(); ++a) {
        flash(ctx, S, flashAtUnit(host, S), call.at(0.5), tl, call.at(0.8));
        const Strike t = call.on(a);
        if (t.hit.hit()) blows(t, t.hit.damage() / 3, static_cast<double>(a) * 0.5);
        else showDisplay(ctx, hurtDisplay(3), t.at(0.9), t.T, t.hit.damage(), 1, 0);
    }
    // 5. Back where it stood.
    host.addAction(S, call.at(3.1), action::moveTo(home.x, home.y, home.z, 0, Easing::linear));
    // 6. Black-out.
    blackOut(ctx, tl, charge);
    return 3.2;
}

// A dragon bound to the sponsor's slot from 0.7 to 3.2.
void bindDragon(const Strike& s, std::string_view file) {
    s.ctx.host().addAction(s.S, s.at(0.7), action::bindParticles("attachment", file));
    s.ctx.host().addAction(s.S, s.at(3.2), action::unbindParticles("attachment"));
}
// The Sun dragon roars on the first target; without targets it is not heard.
void sunRoar(const Strike& s) {
    if (const Actor T = first(s.tg)) playSound(s.ctx, T, s.at(0.9), "sound/Dragon_4.wav");
}

// skill_21010: the dragon of the first sponsor's element; none outside the five elements.
void elementDragon(const Strike& s) {
    Host& host = s.ctx.host();
    const double acel = s.pa.firstSponsor().acel.value_or(0);
    if (acel == 1) {
        playSound(s.ctx, s.S, s.at(0.7), "sound/Dragon_1.wav");
        bindDragon(s, "EFF_Dragon_Water.pe");
    } else if (acel == 2) {
        playSound(s.ctx, s.S, s.at(0.7), "sound/Dragon_2.wav");
        bindDragon(s, "EFF_Dragon_Fire.pe");
    } else if (acel == 3) {
        // The Wood dragon is no attachment: it crosses the stage in front of the sponsor.
        playSound(s.ctx, s.S, s.at(0.9), "sound/Dragon_3.wav");
        const Actor wood = host.particleEffect("EFF_Dragon_Wood.pe", s.S, s.at(0.7), host.getFrontX(s.S, 150),
                                               s.home.y, s.home.z);
        host.addAction(wood, s.at(0.7),
                       action::moveTo(host.getFrontX(s.S, 650), s.home.y, s.home.z, 2, Easing::linear));
    } else if (acel == 4) {
        sunRoar(s);
        bindDragon(s, "EFF_Dragon_Sun.pe");
        host.particleEffect("EFF_Dragon_Sun1.pe", host.scene(), s.at(2), 339, 250, 0);
    } else if (acel == 5) {
        playSound(s.ctx, s.S, s.at(0.7), "sound/Dragon_5.wav");
        bindDragon(s, "EFF_Dragon_Bone.pe");
    }
}

// skill_21010: three blows on a 0.6 s beat, numbers by element.
void elementDragonBlows(const Strike& t, double share, double stagger) {
    for (double at : {0.9, 1.5, 2.1}) reportHpLoss(t.ctx, t.T, t.at(at), share, t.sp, stagger);
    hitReaction(t.ctx, t.T, t.at(0.9), 0.6);
    hitReaction(t.ctx, t.T, t.at(1.5), 0.6);
    hitReaction(t.ctx, t.T, t.at(2.1), 1.2);
    if (const Choreography* display = elementDisplay(t.hit, t.pa.firstSponsor()))
        showDisplay(t.ctx, *display, t.at(0.9), t.T, share, 3, 0.6);
}

// skill_21013: the Sun dragon whatever the element, with a burst of light in front of the sponsor.
void sunDragon(const Strike& s) {
    Host& host = s.ctx.host();
    sunRoar(s);
    bindDragon(s, "EFF_Dragon_Sun.pe");
    host.particleEffect("EFF_Dragon_Sun1.pe", s.S, s.at(2), host.getFrontX(s.S, 480), s.home.y - 30, s.home.z);
    for (double t : {2.0, 2.1, 2.2, 2.3, 2.4}) playSound(s.ctx, s.S, s.at(t), "sound/LightHit.wav");
}

// skill_21013: the target reels at 1.0, then three blows of the light on a 0.2 s beat, in the
// Sun style of the numbers.
void sunDragonBlows(const Strike& t, double share, double stagger) {
    for (double at : {2.0, 2.2, 2.4}) reportHpLoss(t.ctx, t.T, t.at(at), share, t.sp, stagger);
    hitReaction(t.ctx, t.T, t.at(1.0), 1);
    hitReaction(t.ctx, t.T, t.at(2.0), 0.2);
    hurtAnim(t.ctx, t.T, t.at(2.2), 0.2);
    hurtAnim(t.ctx, t.T, t.at(2.4), 1);
    showDisplay(t.ctx, hurtDisplay(t.hit.kz == 1.0 ? 8 : 3), t.at(2.0), t.T, share, 3, 0.2);
}

double skill21010(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    return dragonSkill(ctx, sp, tg, pa, tl, elementDragon, elementDragonBlows);
}
double skill21013(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    return dragonSkill(ctx, sp, tg, pa, tl, sunDragon, sunDragonBlows);
}

// ---- skill_21020: the ninja who rises with his foe ----------------------------------------------

// A move of a path: its start, where to (x computed at call time), its length and easing.
struct PathStep {
    double at;
    double x;
    double y;
    double duration;
    Easing easing = Easing::linear;
};
// A turn: its start, the angle, its length.
struct Turn {
    double at, degrees, duration;
};

// The sponsor leaps in front of the first target, rises with it to 600, strikes it on the way
// down, throws it along and sets it down; the first target's flight is the same whether or not
// the blow lands.
double skill21020(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const Actor S = first(sp), T = first(tg);
    if (!S || !T) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const HitRecord& hit = pa.hitRecord(0);
    const auto F = [&](double d) { return host.getFrontX(T, d); };
    const double X = host.getX(T), Z = host.getZ(T), Zt = Z - 0.1;

    // 1.-3. The charge without its particle, the strike, the shadow behind the target.
    playAnim(ctx, S, tl, "Common", 0.5);
    playSound(ctx, S, tl, "sound/SkillPre.wav");
    playAnim(ctx, S, s.at(0.5), "Skill1", 0);
    host.particleEffect("EFF_Ninjaman_2.pe", S, s.at(0.6), F(-10), 110, Z);

    // 4. Sounds.
    playSound(ctx, S, s.at(0.7), "sound/Slash0.wav");
    playSound(ctx, S, s.at(0.95), "sound/Ninjiaman_Skill.wav");
    playSound(ctx, S, s.at(1.1), "sound/Shua.wav");
    playSound(ctx, S, s.at(1.7), "sound/Jianqi.wav");
    playSound(ctx, S, s.at(2.1), "sound/Hit.wav");

    // 5. The sponsor's path and turns.
    const PathStep sponsorPath[] = {
        {0.6, F(40), 0, 0.1},   {1.1, F(40), 80, 0},   {1.11, F(40), 600, 0.4},
        {1.7, F(40), 200, 0.3}, {2.0, F(40), 70, 0.1}, {2.3, F(100), 160, 0.1, Easing::sineOut},
        {2.4, F(240), 90, 0.1, Easing::sineIn},
    };
    for (const PathStep& p : sponsorPath) host.addAction(S, s.at(p.at), action::moveTo(p.x, p.y, Zt, p.duration, p.easing));
    host.addAction(S, s.at(2.8), action::moveTo(host.getX(S), 0, host.getZ(S), 0.1, Easing::linear));
    for (const Turn& r : {Turn{1.6, 900, 0.4}, Turn{2.0, 940, 0.1}, Turn{2.3, 1080, 0.2}})
        host.addAction(S, s.at(r.at), action::rotateTo(r.degrees, r.duration, Easing::linear));

    // 6. The first target's path and turns, at its own depth.
    const PathStep targetPath[] = {
        {1.1, X, 80, 0},
        {1.11, X, 600, 0.4},
        {1.7, X, 200, 0.3},
        {2.0, X, 50, 0.1},
        {2.2, F(50), 200, 0.3},
        {2.6, getX(host, T, 100), 50, 0.3},
        {2.9, getX(host, T, 150), 150, 0.3},
        {3.2, getX(host, T, 200), 50, 0.3},
        {3.9, X, 50, 0.1},
        {4.0, X, 0, 0},
    };
    for (const PathStep& p : targetPath) host.addAction(T, s.at(p.at), action::moveTo(p.x, p.y, Z, p.duration, p.easing));
    for (const Turn& r : {Turn{1.6, 900, 0.4}, Turn{2.0, 900, 0.1}, Turn{2.2, 300, 0.6}, Turn{2.8, -30, 0.6},
                          Turn{3.4, 20, 0.1}, Turn{3.5, -10, 0.1}, Turn{3.6, 0, 0.1}})
        host.addAction(T, s.at(r.at), action::rotateTo(r.degrees, r.duration, Easing::linear));

    // 7. The blow lands: a cut at the target's feet and the stage shakes twice.
    host.particleEffect("EFF_Ninjaman_1.pe", S, s.at(2.1), X, 0, Z + 0.1);
    host.quake(s.at(2.1), 0.2, 90, 4, 0.05);
    host.quake(s.at(2.9), 0.1, 90, 2, 0.05);

    // 8. The outcome.
    if (hit.hit()) {
        for (const auto& [at, length] : {std::pair{1.1, 0.3}, {1.4, 0.3}, {1.7, 0.4}, {2.1, 0.8}, {2.9, 1.1}})
            playAnim(ctx, T, s.at(at), "Hurt1", length);
        hurtVoice(ctx, T, s.at(2.1));
        reportHpLoss(ctx, T, s.at(2.1), hit.damage(), sp, 0);
        handOverBuff(ctx, T, hit, "920080", s.at(3.9));
        if (const Choreography* display = elementDisplay(hit, pa.firstSponsor()))
            showDisplay(ctx, *display, s.at(2.1), T, hit.damage(), 1, 0);
    } else {
        showDisplay(ctx, hurtDisplay(3), s.at(1.1), T, hit.damage(), 1, 0);
    }

    // 9. Black-out.
    dim(ctx, tl, 4.0, 1);
    return 4.0;
}

// ---- skill_21021: the ninja who strikes from a fixed point --------------------------------------

// The sponsor moves to a point above the middle of the stage and strikes every target twice. d1
// is the length of its "Skill1", d2 of its "Skill".
double skill21021(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const Actor S = first(sp);
    if (!S) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const double d1 = host.getAnimDuration(S, "Skill1");
    const double d2 = host.getAnimDuration(S, "Skill");
    const Point home = positionOf(host, S);

    // 1.-2. The charge without its particle, and the voice.
    playAnim(ctx, S, tl, "Skill1", 0);
    playSound(ctx, S, tl, "sound/SkillPre.wav");
    playSound(ctx, S, s.at(0.2), "sound/Ninjiawoman_Skill.wav");
    // 3. One flash in front of the first target (none without targets).
    if (const Actor T = first(tg)) flash(ctx, S, flashInFront(host, T, 400), s.at(0.5), tl, s.at(0.8));
    // 4.-5. The strike from the fixed point, and its five cuts.
    playAnim(ctx, S, s.at(d1), "Skill", 0);
    host.addAction(S, s.at(d1), action::moveTo(500, 260, 0, 0.1, Easing::linear));
    for (double t : {0.0, 0.35, 0.7, 1.05, 1.4}) playSound(ctx, S, s.at(d1 + t), "sound/Jianqi.wav");

    // 6. Two blows on every target.
    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Actor T = tg[a];
        const HitRecord& hit = pa.hitRecord(a);
        if (!hit.hit()) {
            showDisplay(ctx, hurtDisplay(3), s.at(d1), T, hit.damage(), 1, 0);
            continue;
        }
        const double share = hit.damage() / 2, stagger = static_cast<double>(a) * 0.5;
        reportHpLoss(ctx, T, s.at(d1 + 0.3), share, sp, stagger);
        reportHpLoss(ctx, T, s.at(d1 + 1), share, sp, stagger);
        hitReaction(ctx, T, s.at(d1 + 0.3), 0.7);
        hitReaction(ctx, T, s.at(d1 + 1), 1);
        handOverBuff(ctx, T, hit, "920080", s.at(d1 + d2 - 0.1));
        if (const Choreography* display = elementDisplay(hit, pa.firstSponsor()))
            showDisplay(ctx, *display, s.at(d1 + 0.3), T, share, 2, 0.6);
    }

    // 7.-8. Back, and the black-out over the whole skill.
    returnMove(ctx, S, home, s.at(d1 + d2 - 0.1));
    const double duration = d1 + d2 + 0.1;
    dim(ctx, tl, duration, 1);
    return duration;
}

// ---- skill_21030: the sword flurry --------------------------------------------------------------

// The sword flurry's rows count from the hurt moment h, worked out after its reading.

/// Up to eleven moments after h (or, for the sword sounds, from the start).
using Moments = Series<double, 11>;
/// `count` moments from `from`, `every` apart.
constexpr Moments evenly(double from, double every, int count) {
    Moments m;
    for (int i = 0; i < count; ++i) m.push(from + every * i);
    return m;
}

// A sword effect on the first target at the given moments after h, raised by `dy` and brought
// forward by `dz`.
struct SwordEffect {
    std::string_view file{};
    Moments at{};
    double dy = 0;
    double dz = 0;
};

// One sword unit's flurry. The sword sounds count from the start of the skill, every other moment
// from h. The damage comes in `blows` equal parts, `every` apart from h, and shows in one display
// of as many numbers.
struct SwordBranch {
    std::string_view name;
    double id;
    double dashDistance, dashDuration;
    double swordOut;
    Moments shua;
    double swordIn;
    Moments fights;
    Series<SwordEffect, 2> effects;
    double whiteAt, whiteFor;
    bool quake;
    Series<Hurt, 4> hurts;
    int blows;
    double every;
};

constexpr Series<Hurt, 4> fourHurts(double last) { return {{h, 0.4}, {h + 0.4, 0.4}, {h + 0.8, 0.4}, {h + 1.2, last}}; }

constexpr SwordBranch kSwordBranches[] = {
    {.name = "21070 (Water)", .id = 21070, .dashDistance = 220, .dashDuration = 0, .swordOut = 0.2,
     .shua = {0.3, 0.4, 0.5, 0.6}, .swordIn = 3.8, .fights = evenly(0.2, 0.2, 7),
     .effects = {{"EFF_SwordWater_1.pe", {0, 0.3, 0.5, 0.7, 0.9, 1.1, 1.3}}},
     .whiteAt = 1.5, .whiteFor = 0.8, .quake = false, .hurts = fourHurts(1.4), .blows = 7, .every = 0.2},
    {.name = "21071 (Fire)", .id = 21071, .dashDistance = 220, .dashDuration = 0.1, .swordOut = 0.2,
     .shua = {0.3, 0.4, 0.5, 0.6}, .swordIn = 3.75, .fights = {},
     .effects = {{"EFF_SwordFire_2.pe", {-0.1}, 90, -0.01}, {"EFF_SwordFire_1.pe", {0}}},
     .whiteAt = 0, .whiteFor = 0.8, .quake = true, .hurts = {{h, 1.8}}, .blows = 1, .every = 0},
    {.name = "21072 (Wood)", .id = 21072, .dashDistance = 160, .dashDuration = 0, .swordOut = 0.2,
     .shua = {0.3, 0.4, 0.5, 0.6}, .swordIn = 4.3, .fights = evenly(0.2, 0.2, 10),
     .effects = {{"EFF_SwordWood_1.pe", evenly(-0.1, 0.2, 11)}},
     .whiteAt = 2.1, .whiteFor = 0.6, .quake = false, .hurts = fourHurts(2), .blows = 10, .every = 0.2},
    {.name = "21073 (Sun)", .id = 21073, .dashDistance = 220, .dashDuration = 0.1, .swordOut = 0.2,
     .shua = {3.1, 3.2, 3.3}, .swordIn = 4.4, .fights = evenly(0.25, 0.25, 9),
     .effects = {{"EFF_SwordSun_1.pe", evenly(-0.1, 0.25, 7)}, {"EFF_SwordSun_2.pe", {0, 0.5, 1.0, 1.5}}},
     .whiteAt = 2.25, .whiteFor = 0.6, .quake = false, .hurts = fourHurts(2), .blows = 8, .every = 0.25},
    {.name = "21074 (Moon)", .id = 21074, .dashDistance = 200, .dashDuration = 0, .swordOut = 0.4,
     .shua = {2.2, 2.3, 2.4, 2.5}, .swordIn = 3.7, .fights = evenly(0.2, 0.2, 6),
     .effects = {{"EFF_SwordMoon_1.pe", evenly(-0.1, 0.2, 7)}, {"EFF_SwordMoon_2.pe", {-0.1, 0.2, 0.5, 0.8}}},
     .whiteAt = 1.34, .whiteFor = 0.8, .quake = false, .hurts = fourHurts(1), .blows = 7, .every = 0.2},
};

// Every list fits its room; the "Hurt" moments are evaluated after h is worked out.
constexpr void checkRow(Check& check, const SwordBranch& b) {
    check.series(".shua", b.shua);
    check.series(".fights", b.fights);
    check.series(".effects", b.effects);
    for (const SwordEffect& e : b.effects) check.series(".effects.at", e.at);
    check.times(".hurts", b.hurts, Phase::staged);
    if (b.blows < 1) check.fail(".blows", "strikes at least once");
}
static_assert(valid<firstFault(kSwordBranches, checkRow)>());

const SwordBranch* swordBranch(Host& host, Actor unit) {
    const std::optional<double> id = unitId(host, unit);
    if (!id) return nullptr;
    for (const SwordBranch& b : kSwordBranches)
        if (b.id == *id) return &b;
    return nullptr;
}

// The branch of a sword unit: `s` holds the hurt moment h.
void flurry(const Strike& s, const SwordBranch& b) {
    const Context& ctx = s.ctx;
    Host& host = ctx.host();
    const double tl = s.tl, hv = s[h];
    const Point foe = positionOf(host, s.T);
    dash(ctx, s.S, s.T, tl, b.dashDistance, b.dashDuration);
    playSound(ctx, s.S, s.at(b.swordOut), "sound/Sword_Out.wav");
    for (double t : b.shua) playSound(ctx, s.S, s.at(t), "sound/Shua.wav");
    playSound(ctx, s.S, s.at(b.swordIn), "sound/Sword_In.wav");
    const std::string_view fight = host.getEventString(s.S, "Fight");
    for (double t : b.fights) playSound(ctx, s.S, s.at(hv + t), fight);
    for (const SwordEffect& e : b.effects)
        for (double t : e.at) host.particleEffect(e.file, s.T, s.at(hv + t), foe.x, foe.y + e.dy, foe.z + e.dz);
    host.mask(s.at(hv + b.whiteAt), b.whiteFor, 0xffffff, maskOpacity(1));
    if (b.quake) host.quake(s.at(hv), 0.4, 90, 2, 0.1);
    for (const Hurt& hurt : b.hurts) hurtAnim(ctx, s.T, s.at(hurt.at), hurt.length);
    const double share = s.hit.damage() / b.blows;
    for (int i = 0; i < b.blows; ++i) reportHpLoss(ctx, s.T, s.at(hv + b.every * i), share, s.sp, 0);
    if (const Choreography* display = elementDisplay(s.hit, s.pa.firstSponsor()))
        showDisplay(ctx, *display, s.at(hv), s.T, share, b.blows, b.every);
}

// The sponsor strikes the first target with a flurry of its element's swords; every blow lands.
// A unit that is none of the five sword units only swings and speaks.
double skill21030(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    Strike s = Strike::onFirst(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const double E = host.getAnimEventTime(s.S, "Skill1", "hurt");
    const double D = host.getAnimDuration(s.S, "Skill1");
    const double hv = E + 0.1;
    s.v[kH] = hv;

    playAnim(ctx, s.S, s.at(0.1), "Skill1", 0);
    playSound(ctx, s.S, s.at(hv), host.getEventString(s.S, "Attack"));
    playSound(ctx, s.S, s.at(hv), host.getEventString(s.S, "Fight"));
    hurtVoice(ctx, s.T, s.at(hv + 0.02));
    if (const SwordBranch* b = swordBranch(host, s.S)) flurry(s, *b);

    // The sponsor returns when "Skill1" has played out after the blow, or 0.5 s after it.
    const double end = D - E > 0.5 ? hv + D - E : hv + 0.5;
    returnMove(ctx, s.S, s.home, s.at(end));
    dim(ctx, tl, end + 0.2, 1);
    return end + 0.2;
}

constexpr Choreography kEntries[] = {
    {"skill_21010", Kind::skill, skill21010}, {"skill_21013", Kind::skill, skill21013},
    {"skill_21020", Kind::skill, skill21020}, {"skill_21021", Kind::skill, skill21021},
    {"skill_21030", Kind::skill, skill21030},
};

}  // namespace

std::span<const Choreography> signatureSkillEntries() { return kEntries; }
std::span<const CatalogueCheck> signatureSkillCatalogues() {
    return rows::checkOnly<kSwordBranches, checkRow>("skills/signature.cpp kSwordBranches");
}

}  // namespace battlefx::battle
