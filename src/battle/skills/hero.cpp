// The active skills of the four race heroes (ids 20x00 and 20x01, x the race digit).
//
// Each opens with the charge-up prologue, blacks the background out for the whole skill and then
// strikes, heals or charms. Six of them are rows of one template (the catalogue); the two Demon
// skills, a five-blow combo and a meteor rain, are staged step by step after it.
#include "battle/families.hpp"
#include "battle/idioms.hpp"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace battlefx::battle {

namespace {

using namespace rows;

// ---- the catalogue's own values -----------------------------------------------------------------
// D is the length of the one sponsor animation that a member times its steps on.
enum Slot : int { kD };
constexpr Formula D = Formula::value(kD);

// ---- the row ------------------------------------------------------------------------------------

// Up to five moments, each an offset from the start.
class Times {
public:
    constexpr Times() = default;
    constexpr Times(std::initializer_list<double> at) {
        for (double t : at) {
            if (n_ == at_.size()) throw "more moments than the row has room for";
            at_[n_++] = t;
        }
    }
    constexpr std::size_t size() const { return n_; }
    constexpr const double* begin() const { return at_.data(); }
    constexpr const double* end() const { return at_.data() + n_; }

private:
    std::array<double, 5> at_{};
    std::size_t n_ = 0;
};

/// Whom the member strikes, heals or charms: the first target, or every target.
enum class Targets : std::uint8_t { first, every };

/// A particle effect of the member, owned by the scene, the sponsor, the first target or each
/// target (placed at that target).
struct Effect {
    enum class Owner : std::uint8_t { scene, sponsor, firstTarget, eachTarget };
    std::string_view file{};
    Owner owner = Owner::scene;
    Formula at{};
    Place place{};
    Formula removeAt{};  // none: it ends by itself
};

/// "guang.json": created, its "guang" and removed at these times; once, or once per target.
struct Flash {
    Formula createAt{}, animAt{}, removeAt{};
    Place at{ofS(0), ofS(100), ofS(-0.1)};
    bool perTarget = false;
};

/// The black-out: the prologue's pair (for the rest from 0.5), once or once per target; one black
/// mask from 0 for the length; or a white one for 0.5 s and then one black mask from 0.
struct Masks {
    enum class Kind : std::uint8_t { pair, pairPerTarget, single, whiteThenSingle };
    Kind kind = Kind::pair;
    Formula length{};
};

/// One blow on the first target: the hit reaction, the report and the number by element; on a
/// miss the non-hit number at the same moment.
struct Blow {
    Formula at{};
    double hurt = 0;
};

/// A heal of each struck target in `parts` equal parts: the negated damage, reported at each
/// moment, and one heal display from `showAt` of as many numbers `every` apart.
struct Heal {
    Times at{};
    double parts = 0;  // 0: no heal
    Formula showAt{};
    double every = 0;
};

/// Each target reels at these moments, whether or not the blow lands.
struct Reaction {
    double at = 0;
    double hurt = 0;
};

/// A buff handed over to each struck target (or the first), when its record holds it.
struct Buff {
    std::string_view id{};
    Formula at{};
    bool ifHit = false;
};

struct HeroSkill;
struct Call;
/// A member's step beyond the template.
using Extra = void (*)(const Call&);

struct HeroSkill {
    std::string_view name;
    Reading D{};
    Targets targets = Targets::first;
    Anim charge{};  // "Common" or the member's own animation at 0
    std::array<Anim, 3> anims{};
    std::array<Sound, 5> sounds{};
    Flash flash{};
    std::array<Effect, 2> effects{};
    Masks masks{};
    Blow blow{};
    Heal heal{};
    std::array<Reaction, 2> reactions{};
    Buff buff{};
    bool quake = false;  // (0.2, 90, 5, 0.1) at 2.3
    Extra extra = nullptr;
    Formula duration{};
};

/// One call of a member: what it read and the actors it works on.
struct Call {
    const Context& ctx;
    ActorList sp, tg;
    const Params& pa;
    double tl;
    Actor S, T;  // T: the first target, or none
    Point home;
    Values v{};

    double at(const Formula& f) const { return tl + f(v); }
};

// ---- the members' own steps ---------------------------------------------------------------------

// skill_20000: a missed blow swings early and shows the non-hit label over the first target.
void missedBuffBlow(const Call& c) {
    if (c.pa.hitRecord(0).hit()) return;
    playAnim(c.ctx, c.S, c.tl + 0.2, "Skill2", 0);
    missLabel(c.ctx, c.T, c.at(D + 1.7));
}

// skill_20001: the dash through the target and back.
void dashThrough(const Call& c) {
    Host& host = c.ctx.host();
    const double z = host.getZ(c.T);
    host.addAction(c.S, c.tl + 0.6, action::moveTo(host.getFrontX(c.T, 350), 0, z, 0.1, Easing::linear));
    host.addAction(c.S, c.tl + 1.1, action::moveTo(host.getFrontX(c.T, -100), 0, z, 0.2, Easing::linear));
    returnMove(c.ctx, c.S, c.home, c.at(D + 1.4));
}

// ---- the catalogue ------------------------------------------------------------------------------

constexpr Place kAtTarget{ofT(0), ofT(0), ofT(0)};
constexpr Flash kFlashFromHalf{.createAt = 0.5, .animAt = 0, .removeAt = 0.8};
constexpr Flash kFlashAtStart{.createAt = 0, .animAt = 0.5, .removeAt = 0.8};

constexpr HeroSkill kHeroSkills[] = {
    // Human: a blow that only hands over a buff.
    {.name = "skill_20000", .D = lengthOf("Skill2"), .targets = Targets::first, .charge = {0, "Common", 0.5},
     .anims = {{{0.5, "Skill2", 0}, {D + 0.5, "Win", 1.0}}},
     .sounds = {{{0.5, "sound/Human_Skill3_1.wav"}, {1.3, "sound/Lagong.wav"}, {D + 1.1, "sound/Cut.wav"},
                 {D + 1.2, "sound/Buff.wav"}}},
     .flash = kFlashFromHalf,
     .effects = {{{"EFF_Human_11.pe", Effect::Owner::scene, 1.3, {fixed(250), fixed(540), fixed(0)}, D + 2.5},
                  {"EFF_Human_12.pe", Effect::Owner::eachTarget, 2.3, {ofT(0), fixed(0), ofT(0)}}}},
     .masks = {Masks::Kind::pair, D + 2.0},
     .buff = {"920080", D + 2.2, true}, .quake = true, .extra = missedBuffBlow, .duration = D + 2.3},
    // Human: a dash strike through the target, timed on "Skill2", which it does not play.
    {.name = "skill_20001", .D = lengthOf("Skill2"), .targets = Targets::first, .charge = {0, "Common", 0.5},
     .anims = {{{0.5, "Skill1", 0}, {1.6, "Skill1E", 1}}},
     .sounds = {{{0.5, "sound/Human_Skill3_0.wav"}, {1.0, "sound/Bainianzhiyuan.wav"}, {D, "sound/Slash1.wav"}}},
     .flash = {.createAt = 0.5, .animAt = 0, .removeAt = 0.8, .at = {frontOfT(400), ofT(100), ofT(-0.1)}},
     .effects = {{{"EFF_Human_9.pe", Effect::Owner::scene, 0, {fixed(480), fixed(500), fixed(0)}},
                  {"EFF_Human_10.pe", Effect::Owner::sponsor, 1.1, {frontOfT(350), fixed(0), ofT(0)}, D + 1.5}}},
     .masks = {Masks::Kind::whiteThenSingle, D + 1.6},
     .blow = {D, 1.5}, .buff = {"920080", D + 1.4, true}, .extra = dashThrough, .duration = D + 1.6},
    // Fairy: a heal of one target in five parts.
    {.name = "skill_20010", .D = lengthOf("Skill1"), .targets = Targets::first, .charge = {0, "Skill1", 0},
     .anims = {{{D, "Skill1E", 1.6}}},
     .sounds = {{{0.5, "sound/Fairy_Skill0_0.wav"}, {D + 0.4, "sound/Heal1.wav"}}},
     .flash = kFlashAtStart,
     .effects = {{{"EFF_Fairy_10.pe", Effect::Owner::firstTarget, D + 0.1, kAtTarget, D + 2.5}}},
     .masks = {Masks::Kind::pair, D + 2.5},
     .heal = {{1.5, 1.75, 2.0, 2.25, 2.5}, 5, 1.5, 0.25}, .buff = {"920123", D + 2.4}, .duration = D + 2.7},
    // Fairy: a heal of every target.
    {.name = "skill_20011", .D = lengthOf("Skill1B"), .targets = Targets::every, .charge = {0, "Common", 0.5},
     .anims = {{{0.5, "Skill1B", 1.6}, {2.1, "Skill1E", 0.6}}},
     .sounds = {{{0.5, "sound/Fairy_Skill0_1.wav"}, {D + 0.4, "sound/Heal1.wav"}}},
     .flash = {.createAt = 0.5, .animAt = 0, .removeAt = 0.8, .perTarget = true},
     .effects = {{{"EFF_Fairy_11.pe", Effect::Owner::eachTarget, D + 0.3, kAtTarget, D + 2.3}}},
     .masks = {Masks::Kind::single, D + 2.8},
     .heal = {{2.3}, 1, 2.3, 0.25}, .buff = {"920123", D + 2.2}, .duration = D + 2.8},
    // Elf: hearts that charm every target.
    {.name = "skill_20030", .targets = Targets::every, .charge = {0, "Common", 0.5},
     .anims = {{{0.5, "Skill1", 0}}},
     .sounds = {{{0.5, "sound/Elf_Skill0_0.wav"}, {1.0, "sound/Heartmove.wav"}, {1.0, "sound/Heart.wav"},
                 {1.8, "sound/Heart.wav"}, {2.5, "sound/Faint.wav"}}},
     .flash = kFlashAtStart,
     .effects = {{{"EFF_Elf_10.pe", Effect::Owner::eachTarget, 0.9, {ofT(0), fixed(-50), ofT(0)}, 4.0}}},
     .masks = {Masks::Kind::pair, 3.0},
     .reactions = {{{1.2, 1.2}, {2.4, 1}}}, .duration = 3.5},
    // Elf: music that turns the first target around.
    {.name = "skill_20031", .D = lengthOf("Skill2"), .targets = Targets::first, .charge = {0, "Skill2", 0},
     .anims = {{{D, "Win", 1}, {D + 1.0, "Skill2E", 0}}},
     .sounds = {{{0.5, "sound/Elf_Skill0_1.wav"}, {1.3, "sound/Chuidizi.wav"}, {1.4, "sound/Lagong.wav"},
                 {2.2, "sound/Sweet.wav"}}},
     .flash = kFlashFromHalf,
     .effects = {{{"EFF_Elf_1.pe", Effect::Owner::firstTarget, 1.3, {ofT(0), fixed(120), ofT(0)}, 4.0},
                  {"EFF_Elf_1.pe", Effect::Owner::eachTarget, 1.3, {ofT(0), fixed(120), ofT(0)}}}},
     .masks = {Masks::Kind::pairPerTarget, 2.9},
     .buff = {"920122", 3.9}, .duration = 3.4},
};

// ---- the template -------------------------------------------------------------------------------

[[gnu::always_inline]] inline void addEffect(const Call& c, const Effect& e, Actor owner, Actor at) {
    Host& host = c.ctx.host();
    const Point p = placeOf(host, c.S, at, e.place);
    const Actor fx = host.particleEffect(e.file, owner, c.at(e.at), p.x, p.y, p.z);
    if (e.removeAt.given()) host.addAction(fx, c.at(e.removeAt), action::remove());
}

template <std::size_t I>
double heroSkill(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    constexpr const HeroSkill& m = kHeroSkills[I];
    const Actor S = first(sp);
    if (!S) return 0;
    if (m.targets == Targets::first && tg.empty()) return 0;
    Host& host = ctx.host();
    Call c{ctx, sp, tg, pa, tl, S, first(tg), positionOf(host, S)};
    c.v[kD] = read(host, S, {}, m.D);
    // The outcome's targets: the first alone, or every one.
    const ActorList struck = m.targets == Targets::first ? tg.first(1) : tg;

    // 1. The charge-up and the black-out.
    const Prologue prologue{.effectAt = chargeAt(host, S), .commonLength = m.charge.length,
                            .restLength = m.masks.length(c.v), .animation = m.charge.name};
    chargeUp(ctx, S, tl, prologue);
    switch (m.masks.kind) {
        case Masks::Kind::pair: blackOut(ctx, tl, prologue); break;
        case Masks::Kind::pairPerTarget:
            for (std::size_t a = 0; a < tg.size(); ++a) blackOut(ctx, tl, prologue);
            break;
        case Masks::Kind::single: dim(ctx, tl, prologue.restLength, 1); break;
        case Masks::Kind::whiteThenSingle:
            host.mask(tl, 0.5, 0xffffff, maskOpacity(1));
            dim(ctx, tl, prologue.restLength, 1);
            break;
    }

    // 2. The sponsor's animations, the race voice and the other sounds, the flash.
    for (const Anim& a : m.anims)
        if (!a.name.empty()) playAnim(ctx, S, c.at(a.at), a.name, a.length);
    for (const Sound& snd : m.sounds)
        if (!snd.name.empty()) playSound(ctx, S, c.at(snd.at), snd.name);
    for (std::size_t a = 0; a < (m.flash.perTarget ? tg.size() : 1); ++a)
        flash(ctx, S, placeOf(host, S, c.T, m.flash.at), c.at(m.flash.createAt), c.at(m.flash.animAt),
              c.at(m.flash.removeAt));

    // 3. The effects.
    for (const Effect& e : m.effects) {
        if (e.file.empty()) continue;
        switch (e.owner) {
            case Effect::Owner::scene: addEffect(c, e, host.scene(), c.T); break;
            case Effect::Owner::sponsor: addEffect(c, e, S, c.T); break;
            case Effect::Owner::firstTarget: addEffect(c, e, c.T, c.T); break;
            case Effect::Owner::eachTarget:
                for (const Actor T : tg) addEffect(c, e, T, T);
                break;
        }
    }

    // 4. The outcome on each struck target.
    for (std::size_t a = 0; a < struck.size(); ++a) {
        const Actor T = struck[a];
        const HitRecord& hit = pa.hitRecord(a);
        const double stagger = static_cast<double>(a) * 0.5;
        if constexpr (m.blow.at.given()) {
            const double h = c.at(m.blow.at);
            if (hit.hit()) {
                hitReaction(ctx, T, h, m.blow.hurt);
                reportHpLoss(ctx, T, h, hit.damage(), sp, stagger);
                if (const Choreography* display = elementDisplay(hit, pa.firstSponsor()))
                    showDisplay(ctx, *display, h, T, hit.damage(), 1, 0);
            } else {
                showDisplay(ctx, hurtDisplay(3), h, T, hit.damage(), 1, 0);
            }
        }
        if constexpr (m.heal.parts > 0) {
            // The heal comes as a negative damage; its negation is shown and reported.
            const double share = -hit.damage() / m.heal.parts;
            for (double t : m.heal.at)
                ctx.addEvent(T, tl + t, EventType::ADD_HP, EventParams::of(share, sp, stagger));
            showDisplay(ctx, healDisplay(), c.at(m.heal.showAt), T, share, m.heal.parts, m.heal.every);
        }
        for (const Reaction& r : m.reactions)
            if (r.hurt > 0) hitReaction(ctx, T, tl + r.at, r.hurt);
        if (!m.buff.id.empty() && (!m.buff.ifHit || hit.hit())) handOverBuff(ctx, T, hit, m.buff.id, c.at(m.buff.at));
    }

    // 5. What the member adds.
    if (m.quake) host.quake(tl + 2.3, 0.2, 90, 5, 0.1);
    if constexpr (m.extra != nullptr) m.extra(c);
    return m.duration(c.v);
}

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

template <std::size_t... I>
constexpr std::array<Choreography, sizeof...(I) + 2> entriesOf(std::index_sequence<I...>) {
    return {{{kHeroSkills[I].name, Kind::skill, heroSkill<I>}...,
             {"skill_20020", Kind::skill, skill20020},
             {"skill_20021", Kind::skill, skill20021}}};
}

constexpr auto kEntries = entriesOf(std::make_index_sequence<std::size(kHeroSkills)>{});

}  // namespace

std::span<const Choreography> heroSkillEntries() { return kEntries; }

}  // namespace battlefx::battle
