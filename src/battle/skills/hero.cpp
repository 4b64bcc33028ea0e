// The active skills of the four race heroes (ids 20x00 and 20x01, x the race digit).
//
// Each opens with the charge-up prologue, blacks the background out for the whole skill and then
// strikes, heals or charms. Six of them are rows of three templates that share their staging (a
// strike, a heal, a charm); the two Demon skills, a five-blow combo and a meteor rain, are staged
// step by step after them.
#include "battle/families.hpp"
#include "battle/idioms.hpp"
#include "battle/strike.hpp"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace battlefx::battle {

namespace {

using namespace rows;

// ---- the row ------------------------------------------------------------------------------------
// D, the length of the one sponsor animation that a member times its steps on, is the only value.

/// Whom the member strikes, heals or charms: the first target, or every target.
enum class Targets : std::uint8_t { first, every };

/// The black-out: the prologue's pair (the second for `length` from 0.5), once or once per target;
/// one black mask from 0 for `length`; or a white one for 0.5 s and one black mask from 0.
struct Masks {
    enum class Kind : std::uint8_t { pair, pairPerTarget, single, whiteThenSingle };
    Kind kind = Kind::pair;
    Formula length{};
};

/// One blow on each struck target: the hit reaction, the report of the whole damage and its
/// number by element; a miss shows the non-hit number at the same moment.
struct Blow {
    Formula at{};
    double hurt = 0;
    constexpr bool given() const noexcept { return at.given(); }
};

/// A row of the three templates: the staging they share, then what each template's outcome
/// reads (a blow, heals, reactions), the buff and the member's own step.
struct HeroSkill {
    std::string_view name;
    Reading D{};
    Targets targets = Targets::first;
    Anim charge{};  // "Common", or the member's own animation, at 0
    Series<Anim, 3> anims{};
    Series<Sound, 5> sounds{};
    Flash flash{};           // once
    Flash flashPerTarget{};  // once for each target, all at one place
    Series<Effect, 2> effects{};       // made once, at the first target
    Series<Effect, 1> onEveryTarget{};  // made on every target, at it
    Masks masks{};
    Blow blow{};                  // strikes
    Series<Formula, 5> heals{};   // heals: the moments of equal parts of the heal that `dm` carries
    Popups healShow{};
    Series<Hurt, 2> reactions{};  // charms: every struck target reels, hit or not
    Buff buff{};  // strikes: on a landed blow; heals and charms: whatever the outcome
    Hook extra{};
    Formula duration{};
};

// ---- the members' own steps ---------------------------------------------------------------------

// skill_20000: the stage shakes as the buff lands; a missed blow swings early and shows the
// non-hit label over the first target.
void quakeAndMissedBlow(const Strike& s) {
    s.host().quake(s.at(2.3), 0.2, 90, 5, 0.1);
    if (s.hit.hit()) return;
    playAnim(s.ctx, s.S, s.at(0.2), "Skill2", 0);
    missLabel(s.ctx, s.T, s.at(D + 1.7));
}

// skill_20001: the dash through the target and back.
void dashThrough(const Strike& s) {
    Host& host = s.host();
    const double z = host.getZ(s.T);
    host.addAction(s.S, s.at(0.6), action::moveTo(host.getFrontX(s.T, 350), 0, z, 0.1, Easing::linear));
    host.addAction(s.S, s.at(1.1), action::moveTo(host.getFrontX(s.T, -100), 0, z, 0.2, Easing::linear));
    returnMove(s.ctx, s.S, s.home, s.at(D + 1.4));
}

// ---- the catalogue ------------------------------------------------------------------------------

constexpr Place kAtTarget{ofT(0), ofT(0), ofT(0)};
constexpr Place kAtSponsor{ofS(0), ofS(100), ofS(-0.1)};
constexpr Flash kFlashFromHalf{.createAt = 0.5, .guangAt = 0, .removeAt = 0.8, .at = kAtSponsor};
constexpr Flash kFlashAtStart{.createAt = 0, .guangAt = 0.5, .removeAt = 0.8, .at = kAtSponsor};

// Strikes: the buff lands with the blow.
constexpr HeroSkill kStrikes[] = {
    // Human: a blow that only hands over a buff.
    {.name = "skill_20000", .D = lengthOf("Skill2"), .targets = Targets::first, .charge = {0, "Common", 0.5},
     .anims = {{0.5, "Skill2", 0}, {D + 0.5, "Win", 1.0}},
     .sounds = {{0.5, "sound/Human_Skill3_1.wav"}, {1.3, "sound/Lagong.wav"}, {D + 1.1, "sound/Cut.wav"},
                {D + 1.2, "sound/Buff.wav"}},
     .flash = kFlashFromHalf,
     .effects = {ownedByScene(particle("EFF_Human_11.pe", 1.3, {fixed(250), fixed(540), fixed(0)}, D + 2.5))},
     .onEveryTarget = {ownedByTarget(particle("EFF_Human_12.pe", 2.3, {ofT(0), fixed(0), ofT(0)}))},
     .masks = {Masks::Kind::pair, D + 2.0},
     .buff = {.id = "920080", .at = D + 2.2}, .extra = step(quakeAndMissedBlow, D),
     .duration = D + 2.3},
    // Human: a dash strike through the target, timed on "Skill2", which it does not play.
    {.name = "skill_20001", .D = lengthOf("Skill2"), .targets = Targets::first, .charge = {0, "Common", 0.5},
     .anims = {{0.5, "Skill1", 0}, {1.6, "Skill1E", 1}},
     .sounds = {{0.5, "sound/Human_Skill3_0.wav"}, {1.0, "sound/Bainianzhiyuan.wav"}, {D, "sound/Slash1.wav"}},
     .flash = {.createAt = 0.5, .guangAt = 0, .removeAt = 0.8, .at = {frontOfT(400), ofT(100), ofT(-0.1)}},
     .effects = {ownedByScene(particle("EFF_Human_9.pe", 0, {fixed(480), fixed(500), fixed(0)})),
                 particle("EFF_Human_10.pe", 1.1, {frontOfT(350), fixed(0), ofT(0)}, D + 1.5)},
     .masks = {Masks::Kind::whiteThenSingle, D + 1.6},
     .blow = {D, 1.5}, .buff = {.id = "920080", .at = D + 1.4}, .extra = step(dashThrough, D),
     .duration = D + 1.6},
};

// Heals: the heal comes whatever `ht` says.
constexpr HeroSkill kHeals[] = {
    // Fairy: a heal of one target in five parts.
    {.name = "skill_20010", .D = lengthOf("Skill1"), .targets = Targets::first, .charge = {0, "Skill1", 0},
     .anims = {{D, "Skill1E", 1.6}},
     .sounds = {{0.5, "sound/Fairy_Skill0_0.wav"}, {D + 0.4, "sound/Heal1.wav"}},
     .flash = kFlashAtStart,
     .effects = {ownedByTarget(particle("EFF_Fairy_10.pe", D + 0.1, kAtTarget, D + 2.5))},
     .masks = {Masks::Kind::pair, D + 2.5},
     .heals = {1.5, 1.75, 2.0, 2.25, 2.5},
     .healShow = {.which = Display::heal, .at = 1.5, .count = 5, .every = 0.25, .damage = splitDamage},
     .buff = {.id = "920123", .at = D + 2.4}, .duration = D + 2.7},
    // Fairy: a heal of every target, with a flash for each.
    {.name = "skill_20011", .D = lengthOf("Skill1B"), .targets = Targets::every, .charge = {0, "Common", 0.5},
     .anims = {{0.5, "Skill1B", 1.6}, {2.1, "Skill1E", 0.6}},
     .sounds = {{0.5, "sound/Fairy_Skill0_1.wav"}, {D + 0.4, "sound/Heal1.wav"}},
     .flashPerTarget = kFlashFromHalf,
     .onEveryTarget = {ownedByTarget(particle("EFF_Fairy_11.pe", D + 0.3, kAtTarget, D + 2.3))},
     .masks = {Masks::Kind::single, D + 2.8},
     .heals = {2.3}, .healShow = {.which = Display::heal, .at = 2.3, .count = 1, .every = 0.25},
     .buff = {.id = "920123", .at = D + 2.2}, .duration = D + 2.8},
};

// Charms: every struck target reels or is turned, hit or not.
constexpr HeroSkill kCharms[] = {
    // Elf: hearts that charm every target.
    {.name = "skill_20030", .targets = Targets::every, .charge = {0, "Common", 0.5},
     .anims = {{0.5, "Skill1", 0}},
     .sounds = {{0.5, "sound/Elf_Skill0_0.wav"}, {1.0, "sound/Heartmove.wav"}, {1.0, "sound/Heart.wav"},
                {1.8, "sound/Heart.wav"}, {2.5, "sound/Faint.wav"}},
     .flash = kFlashAtStart,
     .onEveryTarget = {ownedByTarget(particle("EFF_Elf_10.pe", 0.9, {ofT(0), fixed(-50), ofT(0)}, 4.0))},
     .masks = {Masks::Kind::pair, 3.0},
     .reactions = {{1.2, 1.2}, {2.4, 1}}, .duration = 3.5},
    // Elf: music that turns the first target around.
    {.name = "skill_20031", .D = lengthOf("Skill2"), .targets = Targets::first, .charge = {0, "Skill2", 0},
     .anims = {{D, "Win", 1}, {D + 1.0, "Skill2E", 0}},
     .sounds = {{0.5, "sound/Elf_Skill0_1.wav"}, {1.3, "sound/Chuidizi.wav"}, {1.4, "sound/Lagong.wav"},
                {2.2, "sound/Sweet.wav"}},
     .flash = kFlashFromHalf,
     .effects = {ownedByTarget(particle("EFF_Elf_1.pe", 1.3, {ofT(0), fixed(120), ofT(0)}, 4.0))},
     .onEveryTarget = {ownedByTarget(particle("EFF_Elf_1.pe", 1.3, {ofT(0), fixed(120), ofT(0)}))},
     .masks = {Masks::Kind::pairPerTarget, 2.9},
     .buff = {.id = "920122", .at = 3.9}, .duration = 3.4},
};

// ---- the row checks -----------------------------------------------------------------------------
// Every cell is evaluated when called: D is the only value, and it is read first. Each template
// reads its own outcome cells and leaves the others'.

constexpr void checkStaging(Check& check, const HeroSkill& m) {
    check.required(".masks.length", m.masks.length, Phase::called);
    check.times(".anims", m.anims, Phase::called);
    check.times(".sounds", m.sounds, Phase::called);
    check.flash(".flash", m.flash, Phase::called);
    check.flash(".flashPerTarget", m.flashPerTarget, Phase::called);
    check.series(".effects", m.effects);
    for (const Effect& fx : m.effects) check.effect(".effects", fx, Phase::called);
    check.series(".onEveryTarget", m.onEveryTarget);
    for (const Effect& fx : m.onEveryTarget) check.effect(".onEveryTarget", fx, Phase::called);
}
constexpr void checkEnd(Check& check, const HeroSkill& m) {
    check.buff(".buff", m.buff, Phase::called);
    check.hook(".extra", m.extra, Phase::called);
    check.required(".duration", m.duration, Phase::called);
    check.reading(".D", D, m.D, false);
}
constexpr void checkStrike(Check& check, const HeroSkill& m) {
    checkStaging(check, m);
    check.cell(".blow", m.blow.at, Phase::called);
    check.unread(".heals", !m.heals.empty() || m.healShow.given(), "by a strike");
    check.unread(".reactions", !m.reactions.empty(), "by a strike");
    checkEnd(check, m);
}
constexpr void checkHeal(Check& check, const HeroSkill& m) {
    checkStaging(check, m);
    check.unread(".blow", m.blow.given(), "by a heal");
    if (m.heals.empty()) check.fail(".heals", "must be given: a heal heals");
    check.times(".heals", m.heals, Phase::called);
    check.required(".healShow", m.healShow.at, Phase::called);
    check.unread(".reactions", !m.reactions.empty(), "by a heal");
    checkEnd(check, m);
}
constexpr void checkCharm(Check& check, const HeroSkill& m) {
    checkStaging(check, m);
    check.unread(".blow", m.blow.given(), "by a charm");
    check.unread(".heals", !m.heals.empty() || m.healShow.given(), "by a charm");
    check.times(".reactions", m.reactions, Phase::called);
    checkEnd(check, m);
}
static_assert(valid<firstFault(kStrikes, checkStrike)>());
static_assert(valid<firstFault(kHeals, checkHeal)>());
static_assert(valid<firstFault(kCharms, checkCharm)>());

// ---- the templates ------------------------------------------------------------------------------

/// How many targets the member treats: the first (none of an empty list), or every one.
std::size_t struckCount(const HeroSkill& m, ActorList tg) {
    return m.targets == Targets::every ? tg.size() : std::min<std::size_t>(tg.size(), 1);
}

/// What the three templates share: D, the charge-up and the black-out, the sponsor's animations and
/// sounds, the flashes and the effects.
Strike stage(const HeroSkill& m, const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    Host& host = ctx.host();
    Strike s = Strike::onFirst(ctx, sp, tg, pa, tl);
    s.read(D, m.D);

    // 1. The charge-up and the black-out.
    const Prologue prologue{.effectAt = chargeAt(host, s.S), .commonLength = m.charge.length,
                            .restLength = m.masks.length(s.v), .animation = m.charge.name};
    chargeUp(ctx, s.S, tl, prologue);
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

    // 2. The sponsor's animations, the race voice and the other sounds, the flashes.
    play(s, m.anims);
    play(s, m.sounds);
    if (m.flash.given()) flashOf(s, m.flash);
    if (m.flashPerTarget.given())
        for (std::size_t a = 0; a < tg.size(); ++a) flashOf(s, m.flashPerTarget);

    // 3. The effects: once, then on every target.
    for (const Effect& fx : m.effects) {
        s.effect = createEffect(s, fx);
        finishEffect(s, fx);
    }
    if (!m.onEveryTarget.empty()) {
        for (std::size_t a = 0; a < tg.size(); ++a) {
            Strike t = s.on(a);
            for (const Effect& fx : m.onEveryTarget) {
                t.effect = createEffect(t, fx);
                finishEffect(t, fx);
            }
        }
    }
    return s;
}

/// The stagger of the a-th struck target's reports.
double staggerOf(std::size_t a) { return static_cast<double>(a) * 0.5; }

/// What a template does on its a-th struck target.
using Outcome = void (*)(const HeroSkill& m, const Strike& t, std::size_t a);

/// The staging, the outcome on each struck target, the member's own step.
double perform(const HeroSkill& m, Outcome outcome, const Context& ctx, ActorList sp, ActorList tg, const Params& pa,
               double tl) {
    if (sp.empty() || (m.targets == Targets::first && tg.empty())) return 0;
    const Strike s = stage(m, ctx, sp, tg, pa, tl);
    for (std::size_t a = 0; a < struckCount(m, tg); ++a) outcome(m, s.on(a), a);
    if (m.extra.given()) m.extra.run(s);
    return m.duration(s.v);
}

/// A strike: the blow, and the buff on a landed one.
void blow(const HeroSkill& m, const Strike& t, std::size_t a) {
    if (m.blow.given()) {
        const double h = t.at(m.blow.at);
        if (t.hit.hit()) {
            hitReaction(t.ctx, t.T, h, m.blow.hurt);
            reportHpLoss(t.ctx, t.T, h, t.hit.damage(), t.sp, staggerOf(a));
            if (const Choreography* display = elementDisplay(t.hit, t.pa.firstSponsor()))
                showDisplay(t.ctx, *display, h, t.T, t.hit.damage(), 1, 0);
        } else {
            showDisplay(t.ctx, hurtDisplay(3), h, t.T, t.hit.damage(), 1, 0);
        }
    }
    if (m.buff.given() && t.hit.hit()) handOver(t, m.buff);
}
double strike(const HeroSkill& m, const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    return perform(m, blow, ctx, sp, tg, pa, tl);
}

/// A heal: the heal in equal parts, its numbers, and the buff.
void healOne(const HeroSkill& m, const Strike& t, std::size_t a) {
    // The heal comes as a negative damage; its negation is reported and shown.
    const double share = -t.hit.damage() / static_cast<double>(m.heals.size());
    for (const Formula& at : m.heals)
        t.ctx.addEvent(t.T, t.at(at), EventType::ADD_HP, EventParams::of(share, t.sp, staggerOf(a)));
    show(t, m.healShow, true, {});
    if (m.buff.given()) handOver(t, m.buff);
}
double heal(const HeroSkill& m, const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    return perform(m, healOne, ctx, sp, tg, pa, tl);
}

/// A charm: the target reels, hit or not, and takes the buff.
void charmOne(const HeroSkill& m, const Strike& t, std::size_t) {
    for (const Hurt& r : m.reactions) hitReaction(t.ctx, t.T, t.at(r.at), r.length);
    if (m.buff.given()) handOver(t, m.buff);
}
double charm(const HeroSkill& m, const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    return perform(m, charmOne, ctx, sp, tg, pa, tl);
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
// it five times and returns. D, here `skill1`, is the length of the sponsor's "Skill1".
double skill20020(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const Actor S = first(sp), T = first(tg);
    if (!S || !T) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const HitRecord& hit = pa.hitRecord(0);
    const double skill1 = host.getAnimDuration(S, "Skill1");
    const Point home = positionOf(host, S);
    const Point foe = positionOf(host, T);

    // 1. The charge, 20 in front of the sponsor and higher than usual, held for 1.2 s; the
    // background is black from the start.
    prologue(ctx, S, tl,
             {.effectAt = {host.getFrontX(S, 20), home.y + 150, home.z}, .commonLength = 1.2, .restLength = skill1 + 0.8});

    // 2. Laughter and a fire behind the sponsor that flies in front of the target.
    playSound(ctx, S, s.at(0.5), "sound/FireHit.wav");
    playSound(ctx, S, s.at(0.5), "sound/Demon_Laugh.wav");
    const Actor fire = host.particleEffect("EFF_Demon_5.pe", S, s.at(0.5), host.getFrontX(S, -50), -20, home.z + 0.1);
    host.addAction(fire, s.at(1.18), action::moveTo(host.getFrontX(T, 200), foe.y, foe.z, 0.2, Easing::linear));
    host.addAction(fire, s.at(skill1 + 1.2), kRemove);

    // 3. A second fire behind the sponsor.
    host.particleEffect("EFF_Demon_3.pe", S, s.at(0.6), host.getFrontX(S, -30), -40, home.z + 0.1);

    // 4. The jump in front of the target under a flash, and the way back.
    const double jumpX = host.getFrontX(T, 150);
    host.addAction(S, s.at(1.2), action::moveTo(jumpX, foe.y, foe.z - 0.1, 0, Easing::linear));
    flash(ctx, S, {jumpX, foe.y + 100, foe.z - 0.1}, s.at(1.2), tl, s.at(1.5));
    returnMove(ctx, S, home, s.at(skill1 + 1.2));

    // 5. The combo animation.
    playAnim(ctx, S, s.at(1.3), "Skill1", 0);

    // 6. Five blows, each with its axe sound, its effect at the target and its voice.
    for (const ComboBlow& b : kComboBlows) {
        playSound(ctx, S, s.at(b.at), "sound/Fuzikan.wav");
        host.particleEffect(b.effect, S, s.at(b.at), host.getFrontX(T, b.front), b.y, foe.z - 0.1);
        playSound(ctx, S, s.at(b.at), b.voice);
    }

    // 7. The outcome on the target: the fire style of the numbers whatever the element.
    if (hit.hit()) {
        const double dm = hit.damage();
        for (std::size_t i = 0; i < std::size(kComboHits); ++i)
            hitReaction(ctx, T, s.at(kComboHits[i]), i + 1 < std::size(kComboHits) ? 0.3 : 1.5);
        for (std::size_t i = 0; i < std::size(kComboHits); ++i)
            reportHpLoss(ctx, T, s.at(kComboHits[i]), i + 1 < std::size(kComboHits) ? dm / 6 : dm / 3, sp, 0);
        const Choreography& display = hurtDisplay(hit.kz == 1.0 ? 6 : 1);
        showDisplay(ctx, display, s.at(1.5), T, dm / 6, 4, 0.3);
        showDisplay(ctx, display, s.at(2.7), T, dm / 3, 1, 0);
        handOverBuff(ctx, T, hit, "920010", s.at(skill1 - 0.1));
    } else {
        showDisplay(ctx, hurtDisplay(3), s.at(1.5), T, hit.damage(), 5, 0.3);
    }

    // 8. The white flash of the last blow.
    host.mask(s.at(2.7), 0.4, 0xffffff, maskOpacity(1));
    return skill1 + 1.3;
}

// ---- skill_20021: the Demon meteor rain ---------------------------------------------------------

constexpr int kMeteors = 15;  // three waves of five

// The sponsor conjures fifteen meteors that rain across the stage while every target is struck
// five times. E is the time of "cast" in the sponsor's "Skill2", D (`skill2`) the length of "Skill2".
double skill20021(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const Actor S = first(sp);
    if (!S) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const double E = host.getAnimEventTime(S, "Skill2", "cast");
    const double skill2 = host.getAnimDuration(S, "Skill2");

    // 1. The charge plays "Skill2" itself; the background is black from the start (8).
    prologue(ctx, S, tl,
             {.effectAt = chargeAt(host, S, 180), .commonLength = 0, .restLength = E + 2.5, .animation = "Skill2"});
    playSound(ctx, S, s.at(0.5), "sound/Demon_Skill0_0.wav");

    // 2. The flash, 50 along from the sponsor and high.
    flash(ctx, S, {getX(host, S, 50), host.getY(S) + 180, host.getZ(S) - 0.1}, s.at(0.4), s.at(0.6), s.at(0.9));

    // 3. The stage shakes with each wave, hardest at the end.
    for (double t : {1.3, 1.7, 2.1, 2.5}) host.quake(s.at(t), 0.2, 90, 5, 0.1);
    host.quake(s.at(2.9), 0.2, 90, 10, 0.1);

    // 4. The fire.
    playSound(ctx, S, s.at(E + 0.9), "sound/Fire2.wav");
    playSound(ctx, S, s.at(E + 0.3), "sound/Fire2.wav");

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
            const double at = s.at(E + 0.5 + (-0.6 + 0.1 * w + 0.4 * j));
            const int toX = fromLeft ? ctx.random().uniform(520, 824) : ctx.random().uniform(136, 440);
            const int toY = ctx.random().uniform(156, 354);
            const Actor meteor = host.particleEffect("EFF_Demon_13.pe", stage, at, startX[n], 550, z);
            host.addAction(meteor, at, action::moveTo(toX, toY, 0, 0.8, Easing::linear));
            if (n == kMeteors - 1) host.addAction(meteor, s.at(E + 2.9), kRemove);
        }
    }

    // 6. The sponsor's triumph until the end of the rain.
    playAnim(ctx, S, s.at(skill2), "Win", E + 2.6 - skill2);

    // 7. Every target: five blows, the reactions on a 0.3 s beat, the reports and numbers on a
    // 0.4 s beat; the fire style of the numbers whatever the element.
    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Actor T = tg[a];
        const HitRecord& hit = pa.hitRecord(a);
        const double share = hit.damage() / 5;
        if (!hit.hit()) {
            showDisplay(ctx, hurtDisplay(3), s.at(E + 0.6), T, share, 5, 0.4);
            continue;
        }
        if (const Value* burn = getBuff(hit, "ba", "920090")) {
            host.addAction(T, s.at(E + 1.4), action::color(0xff6630, 1, 0.2, Easing::linear));
            ctx.addEvent(T, s.at(E + 2.8), EventType::ADD_BUFF, EventParams::ofBuff("920090", burn));
        }
        for (double t : {0.6, 0.9, 1.2, 1.5}) hitReaction(ctx, T, s.at(E + t), 0.3);
        hitReaction(ctx, T, s.at(E + 1.8), 1.5);
        const double stagger = static_cast<double>(a) * 0.5;
        for (double t : {0.6, 1.0, 1.4, 1.8, 2.2}) reportHpLoss(ctx, T, s.at(E + t), share, sp, stagger);
        showDisplay(ctx, hurtDisplay(hit.kz == 1.0 ? 6 : 1), s.at(E + 0.6), T, share, 5, 0.4);
    }
    return E + 3.0;
}

constexpr auto kEntries = join(entriesOf<kStrikes, strike, Kind::skill>(), entriesOf<kHeals, heal, Kind::skill>(),
                               entriesOf<kCharms, charm, Kind::skill>(),
                               std::array{Choreography{"skill_20020", Kind::skill, skill20020},
                                          Choreography{"skill_20021", Kind::skill, skill20021}});

}  // namespace

std::span<const Choreography> heroSkillEntries() { return kEntries; }
std::span<const CatalogueCheck> heroSkillCatalogues() {
    static constexpr CatalogueCheck kChecks[] = {
        rows::checkOf<kStrikes, checkStrike>("skills/hero.cpp kStrikes"),
        rows::checkOf<kHeals, checkHeal>("skills/hero.cpp kHeals"),
        rows::checkOf<kCharms, checkCharm>("skills/hero.cpp kCharms"),
    };
    return kChecks;
}

}  // namespace battlefx::battle
