// The basic attacks of the fifteen pets: one template and fourteen rows, and one member written
// out (attack_11014, which needs two steps beyond the template).
//
// Every member moves to the first target (a dash or an instant move), plays the pet's voice and
// one animation, shows its flash and its own effect, hands over the buffs that do not depend on
// the outcome, strikes the first target once (one HP loss of the whole damage, one to five
// pop-ups), moves back and dims the stage for its whole duration. No pet attack shows a hit spark
// of its own. A row reads like the two tables of the family: staging (A), then the outcome (B).
#include "battle/pets.hpp"
#include "battle/families.hpp"
#include "battle/idioms.hpp"
#include "battle/strike.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

namespace battlefx::battle {

namespace {

// ---- members written out ------------------------------------------------------------------------
// Before the template's values, so that a member written out names its own values as its table does.

// attack_11014 (pet 7): the template's steps and two more, the blue screen flash as the hammer
// falls and the faint effect that shows buff 920101, so it is written out over the idioms. The
// dash is overridden at once by an instant move to T's height; the hammer falls at A − 0.3.
double turtleHammer(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    const rows::Strike s = rows::Strike::onFirst(ctx, sp, tg, pa, tl);
    Host& host = s.host();
    const double A = host.getAnimDuration(s.S, "Skill2");

    dash(ctx, s.S, s.T, tl, 150, 0.1, 0);
    dash(ctx, s.S, s.T, tl, 150, 0, host.getY(s.T));
    playSound(ctx, s.S, tl, kPets[7].attackVoice);
    playAnim(ctx, s.S, tl, "Skill2", 0);
    flash(ctx, s.S, {host.getFrontX(s.T, 150) + 10, host.getY(s.T) + 160, host.getZ(s.T) - 0.1}, s.at(0.1),
          s.at(0.1), s.at(0.4));
    const auto [b, e] = hammerFalls(ctx, s.S, s.T, s.at(A - 0.3), s.at(A));

    const double h = A - 0.3;  // the hit moment
    if (s.hit.hit()) {
        hurtVoice(ctx, s.T, s.at(h));
        hurtAnim(ctx, s.T, s.at(h), 1);
        if (handOverBuff(ctx, s.T, s.hit, "920101", s.at(b + A - 0.3)))
            faint(ctx, s.T, s.at(A + e - 0.4), s.at(A - 0.3), s.at(A), s.at(A - 0.4));
        reportHpLoss(ctx, s.T, s.at(h), s.hit.damage());
        showDisplay(ctx, twoStyleDisplay(true, s.hit.kz), s.at(h), s.T, s.hit.damage(), 1, 0);
    } else {
        showDisplay(ctx, twoStyleDisplay(false, s.hit.kz), s.at(h), s.T, s.hit.damage(), 1, 0);
    }

    returnMove(ctx, s.S, {s.home.x, 0, s.home.z}, s.at(A), 0);
    returnMove(ctx, s.S, s.home, s.at(b + A - 0.2));
    return dimmedFor(ctx, tl, b + A - 0.1);
}

using namespace rows;

// ---- the row ------------------------------------------------------------------------------------

/// The move in at 0, to (front x of T at `front`, y, z of T − 0.1): a dash over 0.1 s or an
/// instant move.
struct Move {
    double duration = 0;
    double front = 0;
    Coord y{};
};
constexpr Move dashTo(double front, double y) { return {0.1, front, fixed(y)}; }
constexpr Move instantTo(double front, Coord y) { return {0, front, y}; }

/// The move back: a return move over 0.1 s to where S stood, or an instant move to (x of S, 0,
/// z of S).
struct MoveBack {
    enum class Kind : std::uint8_t { toStart, instant };
    Kind kind = Kind::toStart;
    Formula at{};
};
constexpr MoveBack returnAt(Formula at) { return {MoveBack::Kind::toStart, at}; }
constexpr MoveBack instantBackAt(Formula at) { return {MoveBack::Kind::instant, at}; }

struct PetAttack {
    std::string_view name;
    std::size_t pet;  // the pet table's number; its voice is the attack's
    // the member's own values
    Reading c{}, A{}, b{}, e{};
    // table A: staging
    Formula voiceAt;
    Move moveIn;
    Anim anim;
    Flash flash{};
    Effect effect{};
    Series<Sound, 3> sounds{};
    MoveBack moveBack;
    Formula duration;
    // table B: outcome on the target
    Formula hitMoment;
    Series<Hurt, 5> hurts{};
    Series<Formula, 3> hurtVoices{};  // the i-th voice sounds just before the i-th "Hurt"
    Formula hpLossAt;
    Popups show;        // hit branch: `hurt1` or `hurt` by `kz`
    Popups missShow{};  // non-hit branch, `hurt3`; none: the shape of `show`
    Buff anyOutcome{};  // handed over before the outcome, whatever it is
    Buff landed{};      // on a landed blow
    Hook onLanded{};    // a further step of a landed blow, beside its buff
    Hook onMiss{};      // a further step of the non-hit branch
};

// ---- the members' own steps ---------------------------------------------------------------------

// Buff 920090 shows as an orange tint, from the last "Hurt" of the member.
constexpr std::uint32_t kOrange = 0xffaa77;

// attack_11008: a landed blow flashes the screen red.
void redFlash(const Strike& s) { s.ctx.host().mask(s.at(h), 0.2, 0xff0000, 1); }

// attack_11026: on a non-hit it also asks its particle effect for "Skill" at c and removes it a
// second time when that animation would end, as long as the host says it is.
void replayAndRemoveAgain(const Strike& s) {
    Host& host = s.ctx.host();
    playAnim(s.ctx, s.effect, s.at(c), "Skill", 0);
    const double length = host.getAnimDuration(s.effect, "Skill");
    host.addAction(s.effect, s.at(s[c] + length), kRemove);
}

// ---- the catalogue ------------------------------------------------------------------------------

constexpr Place flashInFrontOfT(double front, double dy) { return {frontOfT(front), ofT(dy), ofT(-0.1)}; }
constexpr Series<Hurt, 5> kFourHurts = {{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.2}, {h + 0.6, 1}};

constexpr PetAttack kPetAttacks[] = {
    {.name = "attack_11000", .pet = 0, .A = lengthOf("Skill1"),
     .voiceAt = 0, .moveIn = dashTo(120, -10), .anim = {0, "Skill1", 0},
     .flash = {1.0, 0.9, 1.2, flashInFrontOfT(150, 120)},
     .sounds = {{A - 0.6, "sound/hudiemabi.wav"}},
     .moveBack = returnAt(A), .duration = A,
     .hitMoment = A - 0.5, .hurts = {{h, 1}}, .hurtVoices = {h}, .hpLossAt = h,
     .show = {.at = h, .every = 0.2},
     .anyOutcome = {.id = "920080", .at = A - 0.7}},
    // c is read from "Skill2" although S plays "Skill1".
    {.name = "attack_11002", .pet = 1, .c = eventOf("Skill2", "cast"),
     .voiceAt = 0, .moveIn = dashTo(120, -10), .anim = {0, "Skill1", 0},
     .flash = {0.1, 0, 0.3, flashInFrontOfT(120, 100)},
     .effect = ownedByTarget(particle("EFF_Pet_16.pe", c, {frontOfT(0), ofT(50), ofT(0)}, c + 1.6)),
     .sounds = {{0.3, "sound/Qin.wav"}},
     .moveBack = returnAt(c + 1.6), .duration = c + 1.7,
     .hitMoment = 0.8, .hurts = {{0.8, 0.4}, {1.2, 0.4}, {1.6, 1}}, .hurtVoices = {0.8, 1.2, 1.6},
     .hpLossAt = 1.2,
     .show = {.at = 0.8, .count = 3, .every = 0.4, .damage = splitDamage}},
    {.name = "attack_11004", .pet = 2, .A = lengthOf("Skill2"),
     .voiceAt = 0.1, .moveIn = dashTo(200, 0), .anim = {0, "Skill2", 1.5},
     .flash = {0.1, 0, 0.3, flashInFrontOfT(200, 100)},
     .effect = particle("EFF_Pet_15.pe", 0.3, {frontOfT(0), fixed(0), ofT(-0.1)}),
     .sounds = {{0.5, "sound/Water.wav"}},
     .moveBack = returnAt(1.8), .duration = 2.0,
     .hitMoment = 0.6, .hurts = {{0.6, 1.5}}, .hurtVoices = {0.6}, .hpLossAt = 0.6,
     .show = {.at = 0.6, .every = 0.5},
     .anyOutcome = {.id = "920030", .at = 1.9}, .landed = {.id = "920010", .at = A - 0.1}},
    {.name = "attack_11006", .pet = 3, .c = eventOf("Skill1", "cast"),
     .voiceAt = 0, .moveIn = dashTo(120, -10), .anim = {0, "Skill1", 1},
     .flash = {0.2, 0.2, 0.5, flashInFrontOfT(180, 140)},
     .effect = particle("EFF_Pet_10.pe", c, {frontOfT(80), fixed(0), ofT(0)}, c + 1),
     .sounds = {{c, "sound/FireHit.wav"}},
     .moveBack = returnAt(c + 0.8), .duration = c + 1,
     .hitMoment = c + 0.2, .hurts = {{h, 1}}, .hurtVoices = {h}, .hpLossAt = h,
     .show = {.at = h, .every = 0.2}},
    // The HP loss falls at the fixed 1.0, whatever the hit moment.
    {.name = "attack_11008", .pet = 4, .A = lengthOf("Skill1"), .b = effectLengthOf("Skill"),
     .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0, .moveIn = instantTo(150, fixed(0)), .anim = {0, "Skill1", 0},
     .flash = {0, 0, 0.3, flashInFrontOfT(150, 100)},
     .effect = skeletal("EFF_Pet_0.json", 0, {frontOfT(50), fixed(130), ofT(0)}, {A - 0.6, "Skill", 0},
                        b + A - 0.2),
     .sounds = {{A - 0.7, "sound/SuperPause.wav"}},
     .moveBack = instantBackAt(A), .duration = b + A - 0.2,
     .hitMoment = b + e + 0.5, .hurts = {{h, 1}}, .hurtVoices = {h}, .hpLossAt = 1.0,
     .show = {.at = h},
     .onLanded = step(redFlash, h)},
    // No flash and no effect of its own; three slashes, the HP loss at the last.
    {.name = "attack_11010", .pet = 5, .A = lengthOf("Skill1"),
     .voiceAt = 0, .moveIn = instantTo(100, ofT(0)), .anim = {0, "Skill1", 0},
     .sounds = {{0.2, "sound/Slash1.wav"}, {0.7, "sound/Slash1.wav"}, {1.2, "sound/Slash1.wav"}},
     .moveBack = instantBackAt(A), .duration = A,
     .hitMoment = 0.2, .hurts = {{0.2, 0.5}, {0.7, 0.5}, {1.2, 1}}, .hurtVoices = {0.2, 0.7, 1.2},
     .hpLossAt = 1.2,
     .show = {.at = 0.15, .count = 3, .every = 0.5, .damage = splitDamage},
     .landed = {.id = "920010", .at = A - 0.1}},
    {.name = "attack_11012", .pet = 6, .c = eventOf("Skill2", "cast", -0.1),
     .voiceAt = 0, .moveIn = dashTo(200, 0), .anim = {0, "Skill2", 1.5},
     .flash = {0.1, 0, 0.3, flashInFrontOfT(200, 100)},
     .effect = particle("EFF_Pet_13.pe", c, {frontOfT(120), fixed(120), ofT(-0.1)}, c + 1.8),
     .sounds = {{c, "sound/Jianqi.wav"}},
     .moveBack = returnAt(c + 1.7), .duration = c + 1.8,
     .hitMoment = c + 0.3, .hurts = kFourHurts, .hurtVoices = {h}, .hpLossAt = h + 0.6,
     .show = {.at = h, .count = 4, .every = 0.2, .damage = splitDamage},
     .landed = {.id = "920090", .at = c + 1.7, .tint = {kOrange, h + 0.6}}},
    // No "Hurt" longer than 0.2; the HP loss after the last one.
    {.name = "attack_11016", .pet = 8, .c = eventOf("Skill1", "cast"),
     .voiceAt = 0.5, .moveIn = dashTo(200, 0), .anim = {0, "Skill1", 1.6},
     .flash = {0, 0, 0.3, flashInFrontOfT(200, 80)},
     .effect = ownedByTarget(particle("EFF_Pet_8.pe", c, {frontOfT(0), ofT(250), ofT(0)}, c + 1.2)),
     .sounds = {{c, "sound/LockBefore.wav"}},
     .moveBack = returnAt(c + 1.1), .duration = c + 1.2,
     .hitMoment = c + 0.1, .hurts = {{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.2}}, .hurtVoices = {c + 0.3},
     .hpLossAt = c + 0.7,
     .show = {.at = h, .count = 3, .every = 0.2, .damage = splitDamage},
     .anyOutcome = {.id = "920030", .at = c + 1.1}},
    {.name = "attack_11018", .pet = 9,
     .voiceAt = 0.1, .moveIn = dashTo(120, 0), .anim = {0, "Skill1", 2},
     .flash = {0.1, 0, 0.3, flashInFrontOfT(200, 100)},
     .effect = particle("EFF_Pet_17.pe", 0.7, {frontOfT(-10), fixed(80), ofT(-0.1)}),
     .sounds = {{0.6, "sound/Water.wav"}},
     .moveBack = returnAt(2.1), .duration = 2.2,
     .hitMoment = 0.8, .hurts = {{0.8, 1.5}}, .hurtVoices = {0.8}, .hpLossAt = 0.8,
     .show = {.at = 0.8, .every = 0.5},
     .anyOutcome = {.id = "920030", .at = 2.1}, .landed = {.id = "920010", .at = 1.4}},
    {.name = "attack_11020", .pet = 10, .c = eventOf("Skill1", "cast"),
     .voiceAt = 0.5, .moveIn = dashTo(200, 0), .anim = {0.1, "Skill1", 0},
     .flash = {0.1, 0, 0.4, flashInFrontOfT(200, 100)},
     .effect = particle("EFF_Pet_9.pe", 0.5, {frontOfT(150), ofT(55), ofT(0)}),
     .sounds = {{c, "sound/Fire.wav"}},
     .moveBack = returnAt(c + 1.9), .duration = c + 2,
     .hitMoment = c + 0.3, .hurts = {{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.2}, {h + 0.6, 0.2}, {h + 0.8, 1.2}},
     .hurtVoices = {h}, .hpLossAt = h + 0.8,
     .show = {.at = h, .count = 5, .every = 0.2, .damage = splitDamage},
     .landed = {.id = "920090", .at = c + 1.9, .tint = {kOrange, h + 0.8}}},
    {.name = "attack_11022", .pet = 11,
     .voiceAt = 0.1, .moveIn = dashTo(180, -10), .anim = {0.1, "Skill2", 1},
     .flash = {0.2, 0.2, 0.5, flashInFrontOfT(180, 140)},
     .sounds = {{0.5, "sound/LightHit.wav"}},
     .moveBack = returnAt(1.2), .duration = 1.4,
     .hitMoment = 0.6, .hurts = {{0.6, 1}}, .hurtVoices = {0.6}, .hpLossAt = 0.6,
     .show = {.at = 0.6, .every = 0.2}},
    {.name = "attack_11024", .pet = 12, .c = eventOf("Skill1", "cast", -0.1),
     .voiceAt = 0, .moveIn = dashTo(200, 0), .anim = {0, "Skill1", 1.5},
     .flash = {0.1, 0, 0.3, flashInFrontOfT(200, 100)},
     .effect = particle("EFF_Pet_12.pe", c, {frontOfT(150), fixed(105), ofT(-0.1)}, c + 1.8),
     .sounds = {{c, "sound/Fire.wav"}},
     .moveBack = returnAt(c + 1.7), .duration = c + 1.8,
     .hitMoment = c + 0.3, .hurts = kFourHurts, .hurtVoices = {h}, .hpLossAt = h + 0.6,
     .show = {.at = h, .count = 4, .every = 0.2, .damage = splitDamage},
     .landed = {.id = "920090", .at = c + 1.7, .tint = {kOrange, h + 0.6}}},
    // The default `hurt` at the hit moment, `hurt1` 0.1 s later.
    {.name = "attack_11026", .pet = 13, .c = eventOf("Skill1", "cast"),
     .voiceAt = 0.3, .moveIn = dashTo(150, 0), .anim = {0, "Skill1", 1.8},
     .flash = {0.1, 0, 0.3, {frontOfT(130), fixed(60), ofT(-0.1)}},
     .effect = particle("EFF_Pet_14.pe", 0.1, {frontOfT(100), fixed(110), ofT(0)}, c + 1.8),
     .sounds = {{c - 0.2, "sound/Adddefense.wav"}},
     .moveBack = returnAt(c + 1.7), .duration = c + 1.8,
     .hitMoment = c, .hurts = {{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.2}, {h + 0.6, 0.2}, {h + 0.8, 1.5}},
     .hurtVoices = {h}, .hpLossAt = h + 0.8,
     .show = {.at = h, .flaggedAt = h + 0.1, .count = 5, .every = 0.2, .damage = splitDamage},
     .onMiss = step(replayAndRemoveAgain, c)},
    {.name = "attack_11028", .pet = 14, .c = eventOf("Skill2", "cast"), .A = lengthOf("Skill2"),
     .voiceAt = 0.1, .moveIn = dashTo(200, 0), .anim = {0, "Skill2", 1.5},
     .flash = {0.1, 0, 0.3, flashInFrontOfT(200, 100)},
     .effect = particle("EFF_Pet_11.pe", c - 0.2, {frontOfT(140), fixed(125), ofT(-0.1)}),
     .sounds = {{c, "sound/Water.wav"}},
     .moveBack = returnAt(c + 1.3), .duration = c + 1.5,
     .hitMoment = 0.6, .hurts = {{0.6, 1}}, .hurtVoices = {0.6}, .hpLossAt = 0.6,
     .show = {.at = 0.6, .every = 0.5},
     .anyOutcome = {.id = "920030", .at = c + 1.4}, .landed = {.id = "920010", .at = A - 0.1}},
};

// Each row is its pet's attack.
static_assert([] {
    for (const PetAttack& m : kPetAttacks)
        if (m.pet >= kPets.size() || idOf(m.name) != kPets[m.pet].attackId) return false;
    return true;
}());

// ---- the row check ------------------------------------------------------------------------------
// The cells in the order the template evaluates them, each at its phase.

constexpr void checkRow(Check& check, const PetAttack& m) {
    check.required(".voiceAt", m.voiceAt, Phase::called);
    check.required(".anim", m.anim.at, Phase::called);
    check.flash(".flash", m.flash, Phase::called);
    check.unread(".effect.afterAnim", m.effect.afterAnim.given(), "by this family");
    check.effect(".effect", m.effect, Phase::called);
    check.times(".sounds", m.sounds, Phase::effect);
    check.buff(".anyOutcome", m.anyOutcome, Phase::effect);  // handed over before the hit moment exists
    check.required(".hitMoment", m.hitMoment, Phase::effect);
    check.times(".hurtVoices", m.hurtVoices, Phase::staged);
    check.times(".hurts", m.hurts, Phase::staged);
    check.buff(".landed", m.landed, Phase::staged);
    check.hook(".onLanded", m.onLanded, Phase::staged);
    check.required(".hpLossAt", m.hpLossAt, Phase::staged);
    check.displays(m.show, m.missShow, Phase::staged);
    check.hook(".onMiss", m.onMiss, Phase::staged);
    check.required(".moveBack", m.moveBack.at, Phase::staged);
    check.required(".duration", m.duration, Phase::staged);
    // c and A are read when called, b and e once the main effect exists.
    for (const auto& [cell, v, r] : {std::tuple{".c", c, m.c}, {".A", A, m.A}, {".b", b, m.b}, {".e", e, m.e}})
        check.reading(cell, v, r, m.effect.given());
}
static_assert(valid<firstFault(kPetAttacks, checkRow)>());

// ---- the template -------------------------------------------------------------------------------

double strike(const PetAttack& m, const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    Host& host = ctx.host();
    Strike s = Strike::onFirst(ctx, sp, tg, pa, tl);
    s.read(c, m.c);
    s.read(A, m.A);

    // Move in, voice and animation, the flash.
    dash(ctx, s.S, s.T, tl, m.moveIn.front, m.moveIn.duration, placeOf(host, s.S, s.T, {{}, m.moveIn.y, {}}).y);
    playSound(ctx, s.S, s.at(m.voiceAt), kPets[m.pet].attackVoice);
    play(s, m.anim);
    if (m.flash.given()) flashOf(s, m.flash);

    // The main effect: its animation data is read from it once it exists.
    if (m.effect.given()) {
        s.effect = createEffect(s, m.effect);
        s.read(b, m.b);
        s.read(e, m.e);
        finishEffect(s, m.effect);
    }
    play(s, m.sounds);

    // Buffs that land whatever the outcome.
    if (m.anyOutcome.given()) handOver(s, m.anyOutcome);

    // The outcome on the first target.
    s.workOut(h, m.hitMoment);
    if (s.hit.hit()) {
        // One hurt voice per hit where the member voices each hit.
        const std::size_t n = std::max(m.hurts.size(), m.hurtVoices.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (i < m.hurtVoices.size()) hurtVoice(ctx, s.T, s.at(m.hurtVoices[i]));
            if (i < m.hurts.size()) hurtAnim(ctx, s.T, s.at(m.hurts[i].at), m.hurts[i].length);
        }
        if (m.landed.given()) handOver(s, m.landed);
        if (m.onLanded.given()) m.onLanded.run(s);
        reportHpLoss(ctx, s.T, s.at(m.hpLossAt), s.hit.damage());
        show(s, m.show, true, s.hit.kz);
    } else {
        show(s, nonHit(m.show, m.missShow), false, s.hit.kz);
        if (m.onMiss.given()) m.onMiss.run(s);
    }

    // Move back.
    if (m.moveBack.kind == MoveBack::Kind::toStart) returnMove(ctx, s.S, s.home, s.at(m.moveBack.at));
    else returnMove(ctx, s.S, {s.home.x, 0, s.home.z}, s.at(m.moveBack.at), 0);
    return dimmedFor(ctx, tl, m.duration(s.v));
}

constexpr auto kEntries =
    entriesOf<kPetAttacks, strike, Kind::attack>(Choreography{"attack_11014", Kind::attack, turtleHammer});

}  // namespace

std::span<const Choreography> petAttackEntries() { return kEntries; }
std::span<const CatalogueCheck> petAttackCatalogues() {
    return rows::checkOnly<kPetAttacks, checkRow>("attacks/pets.cpp kPetAttacks");
}

}  // namespace battlefx::battle
