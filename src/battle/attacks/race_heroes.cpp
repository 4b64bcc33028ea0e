// The basic attacks of the four hero races: one template, eight rows.
//
// Every member dashes to the first target, plays its race voice and animations under a flash,
// shows its own effect, strikes the first target once (one HP loss of the whole damage, one to
// five pop-ups), returns and dims the stage for its whole duration. A row reads like the two
// tables of the family: staging (A) first, then the outcome on the target (B).
#include "battle/families.hpp"
#include "battle/idioms.hpp"
#include "battle/strike.hpp"

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

namespace battlefx::battle {

namespace {

using namespace rows;

// ---- the row ------------------------------------------------------------------------------------

struct RaceHeroAttack {
    std::string_view name;
    std::string_view voice;
    // the member's own values
    Reading c{}, b{}, k{}, A{}, e{};
    // table A: staging
    Formula voiceAt;
    double dashDistance;
    Series<Anim, 2> anims{};
    Flash flash;
    Effect effect{};
    Series<Sound, 2> sounds{};
    Formula returnAt;
    Formula duration;
    // table B: outcome on the target
    Formula hitMoment;
    Series<Hurt, 5> hurts{};
    Formula hurtVoiceAt;
    bool spark = false;
    Formula hpLossAt;
    Popups show;         // hit branch: `hurt1` or `hurt` by `kz`
    Popups missShow{};   // non-hit branch, `hurt3`; none: the shape of `show`
    Buff buff{};         // on a landed blow
};

/// The flash of the family: created at 0.1 and removed at 0.3, its "guang" at `guangAt`.
constexpr Flash flashAt(Formula guangAt, Place at) { return {0.1, guangAt, 0.3, at}; }

/// A sibling of `m` that differs from it only in its name and voice.
constexpr RaceHeroAttack withVoice(RaceHeroAttack m, std::string_view name, std::string_view voice) {
    m.name = name;
    m.voice = voice;
    return m;
}
/// The same sibling without the main effect.
constexpr RaceHeroAttack withoutEffect(RaceHeroAttack m) {
    m.effect = {};
    return m;
}

// ---- the catalogue ------------------------------------------------------------------------------

constexpr RaceHeroAttack kDemonAxe = {
    .name = "attack_10020", .voice = "sound/Demon_Skill2_1.wav",
    .A = lengthOf("Attack1"),
    .voiceAt = 0.3, .dashDistance = 120, .anims = {{0.1, "Attack1", 0}},
    .flash = flashAt(0, {frontOfT(150), ofT(100), ofT(-0.1)}),
    .effect = particle("EFF_Demon_11.pe", 0.3, {ofT(80), fixed(250), ofT(0)}),
    .sounds = {{0.3, "sound/Fuzikan.wav"}},
    .returnAt = A + 0.1, .duration = A + 0.2,
    .hitMoment = 0.4, .hurts = {{0.4, 1}}, .hurtVoiceAt = 0.4, .spark = true, .hpLossAt = 1.4,
    .show = {.at = 0.4, .every = 0.5},
    .buff = {.id = "920010", .at = A - 0.1}};

constexpr RaceHeroAttack kElfSwarm = {
    .name = "attack_10030", .voice = "sound/Elf_Skill1_1.wav",
    .A = lengthOf("Skill1"),
    .voiceAt = 0.1, .dashDistance = 120, .anims = {{0.1, "Skill1", 0}},
    .flash = flashAt(0, {frontOfT(120), ofT(100), ofT(-0.1)}),
    .effect = particle("EFF_Elf_4.pe", 0.7, {frontOfT(-10), fixed(0), ofT(0)}, 2.5),
    .sounds = {{0.7, "sound/Insect.wav"}},
    .returnAt = A + 0.2, .duration = 2.5,
    .hitMoment = 1.0, .hurts = {{1.0, 0.2}, {1.2, 0.2}, {1.4, 0.2}, {1.6, 0.2}, {1.8, 1}}, .hurtVoiceAt = 1.0,
    .hpLossAt = 1.8,
    .show = {.at = 1.0, .count = 5, .every = 0.2, .damage = splitDamage}};

constexpr RaceHeroAttack kRaceHeroAttacks[] = {
    // Human: a travelling sword light.
    {.name = "attack_10000", .voice = "sound/Human_Skill1_1.wav",
     .c = eventOf("Skill1", "cast"), .b = effectLengthOf("SkillB"),
     .voiceAt = 0.1, .dashDistance = 180, .anims = {{0.1, "Skill1", 0}},
     .flash = flashAt(0.1, {frontOfT(190), ofS(100), ofS(-0.1)}),
     .effect = skeletal("EFF_Human_1.json", c, {frontOfT(130), fixed(0), ofT(-0.1)}, {c, "SkillB", 0}, c + b + 0.6,
                        step(travelToTarget, c + b)),
     .sounds = {{c + 0.2, "sound/Jianqi.wav"}},
     .returnAt = c + b + 0.6, .duration = c + b + 0.7,
     .hitMoment = c + b + 0.2, .hurts = {{h, 1}}, .hurtVoiceAt = h, .spark = true, .hpLossAt = h + 0.1,
     .show = {.at = h}},
    // Human: a plain slash.
    {.name = "attack_10001", .voice = "sound/Human_Skill1_0.wav",
     .c = eventOf("Skill1", "cast"),
     .voiceAt = 0.1, .dashDistance = 120, .anims = {{0.1, "Skill1", 1.1}},
     .flash = flashAt(0.1, {frontOfT(130), ofS(100), ofS(-0.1)}),
     .sounds = {{c + 0.2, "sound/Slash1.wav"}},
     .returnAt = c + 0.7, .duration = c + 0.8,
     .hitMoment = c + 0.2, .hurts = {{h, 1}}, .hurtVoiceAt = h, .spark = true, .hpLossAt = h + 0.1,
     .show = {.at = h}},
    // Fairy: an arrow effect behind the target, buff 920100 shown as a blue tint; `hurt1` at the
    // hit moment, the default `hurt` 0.1 s later.
    {.name = "attack_10010", .voice = "sound/Fairy_Skill0_1.wav",
     .b = effectLengthOf("Skill"), .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0, .dashDistance = 200, .anims = {{0, "Skill1B", 1.3}, {1.3, "Skill1E", 0.6}},
     .flash = flashAt(0, {frontOfT(200), ofS(100), ofS(-0.1)}),
     .effect = skeletal("EFF_Fairy_2.json", 0, {frontOfT(-120), fixed(110), ofT(-0.1)}, {0, "Skill", 0}, b),
     .sounds = {{0.5, "sound/Lagong.wav"}, {e, "sound/Slash0.wav"}},
     .returnAt = b, .duration = b,
     .hitMoment = e, .hurts = {{h, 1}}, .hurtVoiceAt = h, .spark = true, .hpLossAt = h,
     .show = {.at = h + 0.1, .flaggedAt = h},
     .buff = {.id = "920100", .at = b - 0.1, .tint = {0x00ccff, h}}},
    // Fairy: ice, three pop-ups.
    {.name = "attack_10011", .voice = "sound/Fairy_Skill0_0.wav",
     .k = lengthOf("Skill2", 0.2),
     .voiceAt = 0, .dashDistance = 200, .anims = {{0.1, "Skill1", 0}, {0.7, "Skill2", 0}},
     .flash = flashAt(0, {frontOfT(200), ofT(100), ofT(-0.1)}),
     .effect = particle("EFF_Fairy_3.pe", k, {frontOfT(140), fixed(60), ofT(-0.1)}, k + 1.2),
     .sounds = {{k + 0.2, "sound/ice.wav"}},
     .returnAt = k + 0.9, .duration = k + 1.2,
     .hitMoment = k + 0.1, .hurts = {{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 1}}, .hurtVoiceAt = h,
     .hpLossAt = h + 0.4,
     .show = {.at = h, .count = 3, .every = 0.2, .damage = splitDamage},
     .missShow = {.at = h, .count = 3, .every = 0.2}},
    // Demon: an axe with its own fire, buff 920010.
    kDemonAxe,
    // Demon: the same axe without the fire.
    withoutEffect(withVoice(kDemonAxe, "attack_10021", "sound/Demon_Skill2_0.wav")),
    // Elf: an insect swarm, five pop-ups; A here is D("Skill1"), which times only the return.
    kElfSwarm,
    withVoice(kElfSwarm, "attack_10031", "sound/Elf_Skill1_0.wav"),
};

// ---- the row check ------------------------------------------------------------------------------
// The cells in the order the template evaluates them, each at its phase.

constexpr void checkRow(Check& check, const RaceHeroAttack& m) {
    check.required(".voiceAt", m.voiceAt, Phase::called);
    check.times(".anims", m.anims, Phase::called);
    check.flash(".flash", m.flash, Phase::called);
    check.effect(".effect", m.effect, Phase::called);
    check.times(".sounds", m.sounds, Phase::effect);
    check.required(".hitMoment", m.hitMoment, Phase::effect);
    check.times(".hurts", m.hurts, Phase::staged);
    check.required(".hurtVoiceAt", m.hurtVoiceAt, Phase::staged);
    check.buff(".buff", m.buff, Phase::staged);
    check.required(".hpLossAt", m.hpLossAt, Phase::staged);
    check.displays(m.show, m.missShow, Phase::staged);
    check.required(".returnAt", m.returnAt, Phase::staged);
    check.required(".duration", m.duration, Phase::staged);
    // c, k and A are read when called, b and e once the main effect exists.
    for (const auto& [cell, v, r] : {std::tuple{".c", c, m.c}, {".k", k, m.k}, {".A", A, m.A}, {".b", b, m.b},
                                     {".e", e, m.e}})
        check.reading(cell, v, r, m.effect.given());
}
// A faulty row does not compile: a voice at b + 0.1 in attack_10000 is refused here as
// "attack_10000 .voiceAt: uses b (read from the main effect once it exists) in a cell evaluated
// when called", the text that RowCheck.EveryCatalogueIsSound prints (tests/battle/row_check_test.cpp).
static_assert(valid<firstFault(kRaceHeroAttacks, checkRow)>());

// ---- the template -------------------------------------------------------------------------------

double strike(const RaceHeroAttack& m, const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    Strike s = Strike::onFirst(ctx, sp, tg, pa, tl);
    s.read(c, m.c);
    s.read(k, m.k);
    s.read(A, m.A);

    // Dash, voice and animations, the flash.
    dash(ctx, s.S, s.T, tl, m.dashDistance);
    playSound(ctx, s.S, s.at(m.voiceAt), m.voice);
    play(s, m.anims);
    flashOf(s, m.flash);

    // The main effect: its animation data is read from it once it exists.
    if (m.effect.given()) {
        s.effect = createEffect(s, m.effect);
        s.read(b, m.b);
        s.read(e, m.e);
        finishEffect(s, m.effect);
    }
    play(s, m.sounds);

    // The outcome on the first target.
    s.workOut(h, m.hitMoment);
    if (s.hit.hit()) {
        if (m.spark) hitSpark(ctx, s.T, s.at(h));
        hurtVoice(ctx, s.T, s.at(m.hurtVoiceAt));
        for (const Hurt& hurt : m.hurts) hurtAnim(ctx, s.T, s.at(hurt.at), hurt.length);
        if (m.buff.given()) handOver(s, m.buff);
        reportHpLoss(ctx, s.T, s.at(m.hpLossAt), s.hit.damage());
        show(s, m.show, true, s.hit.kz);
    } else {
        show(s, nonHit(m.show, m.missShow), false, s.hit.kz);
    }

    returnMove(ctx, s.S, s.home, s.at(m.returnAt));
    return dimmedFor(ctx, tl, m.duration(s.v));
}

constexpr auto kEntries = entriesOf<kRaceHeroAttacks, strike, Kind::attack>();

}  // namespace

std::span<const Choreography> raceHeroAttackEntries() { return kEntries; }
std::span<const CatalogueCheck> raceHeroAttackCatalogues() {
    return rows::checkOnly<kRaceHeroAttacks, checkRow>("attacks/race_heroes.cpp kRaceHeroAttacks");
}

}  // namespace battlefx::battle
