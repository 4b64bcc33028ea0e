// The basic attacks of the four hero races: one template, eight rows.
//
// Every member dashes to the first target, plays its race voice and animations under a flash,
// shows its own effect, strikes the first target once (one HP loss of the whole damage, one to
// five pop-ups), returns and dims the stage for its whole duration. A row reads like the two
// tables of the family: staging (A) first, then the outcome on the target (B).
#include "battle/families.hpp"
#include "battle/idioms.hpp"

#include <array>
#include <cstddef>
#include <utility>

namespace battlefx::battle {

namespace {

using namespace rows;

// ---- the member's own values --------------------------------------------------------------------
// c, b, k and A are read when called, as each row says; e is an event of the main effect's
// "Skill"; h is the hit moment, worked out from the others.
enum Slot : int { kC, kB, kK, kA, kE, kH };
constexpr Formula c = Formula::value(kC);
constexpr Formula b = Formula::value(kB);
constexpr Formula k = Formula::value(kK);
constexpr Formula A = Formula::value(kA);
constexpr Formula e = Formula::value(kE);
constexpr Formula h = Formula::value(kH);

// ---- the row ------------------------------------------------------------------------------------

struct Strike;
/// A member's step beyond the template.
using Extra = void (*)(const Strike&);

/// A buff hand-over on a landed blow, and what shows when its data is there.
struct Buff {
    std::string_view id{};
    Formula at{};
    Extra withData = nullptr;
};

/// The member's main effect on the sponsor.
struct Effect {
    enum class Type : std::uint8_t { none, skeletal, particle };
    Type type = Type::none;
    std::string_view file{};
    Formula createAt{};
    Place at{};
    Anim anim{};                // skeletal only
    Extra afterAnim = nullptr;  // a member's further steps on the effect
    Formula removeAt{};         // none: never removed
};
constexpr Effect skeletal(std::string_view file, Formula createAt, Place at, Anim anim, Formula removeAt,
                          Extra afterAnim = nullptr) {
    return {Effect::Type::skeletal, file, createAt, at, anim, afterAnim, removeAt};
}
constexpr Effect particle(std::string_view file, Formula createAt, Place at, Formula removeAt = {}) {
    return {Effect::Type::particle, file, createAt, at, {}, nullptr, removeAt};
}

struct RaceHeroAttack {
    std::string_view name;
    std::string_view voice;
    // the member's own values
    Reading c{}, b{}, k{}, A{}, e{};
    // table A: staging
    Formula voiceAt;
    double dashDistance;
    std::array<Anim, 2> anims{};
    Formula guangAt;  // the flash is created at 0.1 and removed at 0.3
    Place flashAt;
    Effect effect{};
    std::array<Sound, 2> sounds{};
    Formula returnAt;
    Formula duration;
    // table B: outcome on the target
    Formula hitMoment;
    std::array<Hurt, 5> hurts{};
    Formula hurtVoiceAt;
    bool spark = false;
    Formula hpLossAt;
    Show show;      // hit branch, `hurt1` or `hurt` by `kz`
    Show missShow;  // non-hit branch, `hurt3`
    Buff buff{};
    /// When a member starts its hit-branch display at another time by style.
    Formula (*showAt)(bool advantage) = nullptr;
};

/// One call of a member: what it read, and the actors it works on.
struct Strike {
    const Context& ctx;
    Actor S, T;
    Point home;
    const HitRecord& hit;
    double tl;
    Values v{};
    Actor effect{};

    double at(const Formula& f) const { return tl + f(v); }
};

// ---- the members' own steps ---------------------------------------------------------------------

// attack_10000: after its charge the sword light plays "SkillE" and travels by the difference
// from the sponsor to the target.
void travelToTarget(const Strike& s) {
    Host& host = s.ctx.host();
    playAnim(s.ctx, s.effect, s.at(c + b), "SkillE", 0.6);
    host.addAction(s.effect, s.at(c + b),
                   action::moveBy(host.getX(s.T) - host.getX(s.S), host.getY(s.T) - host.getY(s.S), 0, 0.6,
                                  Easing::pow2In));
}

// attack_10010: buff 920100 shows as a blue tint from the hit moment.
void blueTint(const Strike& s) {
    s.ctx.host().addAction(s.T, s.at(h), action::color(0x00ccff, 1, 0.2, Easing::linear));
}
// attack_10010: `hurt1` at the hit moment, the default `hurt` 0.1 s later.
constexpr Formula fairyShowAt(bool advantage) { return advantage ? h : h + 0.1; }

// ---- the catalogue ------------------------------------------------------------------------------

constexpr Place kElfSwarmAt{frontOfT(-10), fixed(0), ofT(0)};

constexpr RaceHeroAttack kRaceHeroAttacks[] = {
    // Human: a travelling sword light.
    {.name = "attack_10000", .voice = "sound/Human_Skill1_1.wav",
     .c = eventOf("Skill1", "cast"), .b = effectLengthOf("SkillB"),
     .voiceAt = 0.1, .dashDistance = 180, .anims = {{{0.1, "Skill1", 0}}},
     .guangAt = 0.1, .flashAt = {frontOfT(190), ofS(100), ofS(-0.1)},
     .effect = skeletal("EFF_Human_1.json", c, {frontOfT(130), fixed(0), ofT(-0.1)}, {c, "SkillB", 0}, c + b + 0.6,
                        travelToTarget),
     .sounds = {{{c + 0.2, "sound/Jianqi.wav"}}},
     .returnAt = c + b + 0.6, .duration = c + b + 0.7,
     .hitMoment = c + b + 0.2, .hurts = {{{h, 1}}}, .hurtVoiceAt = h, .spark = true, .hpLossAt = h + 0.1,
     .show = {h, 1, 1, 0}, .missShow = {h, 1, 1, 0}},
    // Human: a plain slash.
    {.name = "attack_10001", .voice = "sound/Human_Skill1_0.wav",
     .c = eventOf("Skill1", "cast"),
     .voiceAt = 0.1, .dashDistance = 120, .anims = {{{0.1, "Skill1", 1.1}}},
     .guangAt = 0.1, .flashAt = {frontOfT(130), ofS(100), ofS(-0.1)},
     .sounds = {{{c + 0.2, "sound/Slash1.wav"}}},
     .returnAt = c + 0.7, .duration = c + 0.8,
     .hitMoment = c + 0.2, .hurts = {{{h, 1}}}, .hurtVoiceAt = h, .spark = true, .hpLossAt = h + 0.1,
     .show = {h, 1, 1, 0}, .missShow = {h, 1, 1, 0}},
    // Fairy: an arrow effect behind the target, buff 920100.
    {.name = "attack_10010", .voice = "sound/Fairy_Skill0_1.wav",
     .b = effectLengthOf("Skill"), .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0, .dashDistance = 200, .anims = {{{0, "Skill1B", 1.3}, {1.3, "Skill1E", 0.6}}},
     .guangAt = 0, .flashAt = {frontOfT(200), ofS(100), ofS(-0.1)},
     .effect = skeletal("EFF_Fairy_2.json", 0, {frontOfT(-120), fixed(110), ofT(-0.1)}, {0, "Skill", 0}, b),
     .sounds = {{{0.5, "sound/Lagong.wav"}, {e, "sound/Slash0.wav"}}},
     .returnAt = b, .duration = b,
     .hitMoment = e, .hurts = {{{h, 1}}}, .hurtVoiceAt = h, .spark = true, .hpLossAt = h,
     .show = {h, 1, 1, 0}, .missShow = {h + 0.1, 1, 1, 0},  // the hit display's time by style: fairyShowAt
     .buff = {"920100", b - 0.1, blueTint}, .showAt = fairyShowAt},
    // Fairy: ice, three pop-ups.
    {.name = "attack_10011", .voice = "sound/Fairy_Skill0_0.wav",
     .k = lengthOf("Skill2", 0.2),
     .voiceAt = 0, .dashDistance = 200, .anims = {{{0.1, "Skill1", 0}, {0.7, "Skill2", 0}}},
     .guangAt = 0, .flashAt = {frontOfT(200), ofT(100), ofT(-0.1)},
     .effect = particle("EFF_Fairy_3.pe", k, {frontOfT(140), fixed(60), ofT(-0.1)}, k + 1.2),
     .sounds = {{{k + 0.2, "sound/ice.wav"}}},
     .returnAt = k + 0.9, .duration = k + 1.2,
     .hitMoment = k + 0.1, .hurts = {{{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 1}}}, .hurtVoiceAt = h,
     .hpLossAt = h + 0.4,
     .show = {h, 3, 3, 0.2}, .missShow = {h, 1, 3, 0.2}},
    // Demon: an axe with its own fire, buff 920010.
    {.name = "attack_10020", .voice = "sound/Demon_Skill2_1.wav",
     .A = lengthOf("Attack1"),
     .voiceAt = 0.3, .dashDistance = 120, .anims = {{{0.1, "Attack1", 0}}},
     .guangAt = 0, .flashAt = {frontOfT(150), ofT(100), ofT(-0.1)},
     .effect = particle("EFF_Demon_11.pe", 0.3, {ofT(80), fixed(250), ofT(0)}),
     .sounds = {{{0.3, "sound/Fuzikan.wav"}}},
     .returnAt = A + 0.1, .duration = A + 0.2,
     .hitMoment = 0.4, .hurts = {{{0.4, 1}}}, .hurtVoiceAt = 0.4, .spark = true, .hpLossAt = 1.4,
     .show = {0.4, 1, 1, 0.5}, .missShow = {0.4, 1, 1, 0.5},
     .buff = {"920010", A - 0.1}},
    // Demon: the same axe without the fire.
    {.name = "attack_10021", .voice = "sound/Demon_Skill2_0.wav",
     .A = lengthOf("Attack1"),
     .voiceAt = 0.3, .dashDistance = 120, .anims = {{{0.1, "Attack1", 0}}},
     .guangAt = 0, .flashAt = {frontOfT(150), ofT(100), ofT(-0.1)},
     .sounds = {{{0.3, "sound/Fuzikan.wav"}}},
     .returnAt = A + 0.1, .duration = A + 0.2,
     .hitMoment = 0.4, .hurts = {{{0.4, 1}}}, .hurtVoiceAt = 0.4, .spark = true, .hpLossAt = 1.4,
     .show = {0.4, 1, 1, 0.5}, .missShow = {0.4, 1, 1, 0.5},
     .buff = {"920010", A - 0.1}},
    // Elf: an insect swarm, five pop-ups; A here is D("Skill1"), which times only the return.
    {.name = "attack_10030", .voice = "sound/Elf_Skill1_1.wav",
     .A = lengthOf("Skill1"),
     .voiceAt = 0.1, .dashDistance = 120, .anims = {{{0.1, "Skill1", 0}}},
     .guangAt = 0, .flashAt = {frontOfT(120), ofT(100), ofT(-0.1)},
     .effect = particle("EFF_Elf_4.pe", 0.7, kElfSwarmAt, 2.5),
     .sounds = {{{0.7, "sound/Insect.wav"}}},
     .returnAt = A + 0.2, .duration = 2.5,
     .hitMoment = 1.0, .hurts = {{{1.0, 0.2}, {1.2, 0.2}, {1.4, 0.2}, {1.6, 0.2}, {1.8, 1}}}, .hurtVoiceAt = 1.0,
     .hpLossAt = 1.8,
     .show = {1.0, 5, 5, 0.2}, .missShow = {1.0, 5, 5, 0.2}},
    {.name = "attack_10031", .voice = "sound/Elf_Skill1_0.wav",
     .A = lengthOf("Skill1"),
     .voiceAt = 0.1, .dashDistance = 120, .anims = {{{0.1, "Skill1", 0}}},
     .guangAt = 0, .flashAt = {frontOfT(120), ofT(100), ofT(-0.1)},
     .effect = particle("EFF_Elf_4.pe", 0.7, kElfSwarmAt, 2.5),
     .sounds = {{{0.7, "sound/Insect.wav"}}},
     .returnAt = A + 0.2, .duration = 2.5,
     .hitMoment = 1.0, .hurts = {{{1.0, 0.2}, {1.2, 0.2}, {1.4, 0.2}, {1.6, 0.2}, {1.8, 1}}}, .hurtVoiceAt = 1.0,
     .hpLossAt = 1.8,
     .show = {1.0, 5, 5, 0.2}, .missShow = {1.0, 5, 5, 0.2}},
};

// ---- the template -------------------------------------------------------------------------------

void showOn(const Strike& s, const Choreography& display, double t, const Show& show) {
    showDisplay(s.ctx, display, t, s.T, s.hit.damage() / show.divideBy, show.count, show.interval);
}

// The template is compiled once per member, with the member's row in hand: the compiler then
// resolves the row's formulas, places and readings where they stand instead of at every call.
template <std::size_t I>
double strike(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    constexpr const RaceHeroAttack& m = kRaceHeroAttacks[I];
    if (sp.empty() || tg.empty()) return 0;
    Host& host = ctx.host();
    Strike s{ctx, sp[0], tg[0], positionOf(host, sp[0]), pa.hitRecord(0), tl};
    s.v[kC] = read(host, s.S, {}, m.c);
    s.v[kK] = read(host, s.S, {}, m.k);
    s.v[kA] = read(host, s.S, {}, m.A);

    // Dash, voice and animations, the flash.
    dash(ctx, s.S, s.T, tl, m.dashDistance);
    playSound(ctx, s.S, s.at(m.voiceAt), m.voice);
    for (const Anim& a : m.anims)
        if (!a.name.empty()) playAnim(ctx, s.S, s.at(a.at), a.name, a.length);
    flash(ctx, s.S, placeOf(host, s.S, s.T, m.flashAt), tl + 0.1, s.at(m.guangAt), tl + 0.3);

    // The main effect: its animation data is read from it once it exists.
    constexpr const Effect& fx = m.effect;
    if (fx.type != Effect::Type::none) {
        const Point p = placeOf(host, s.S, s.T, fx.at);
        const double createAt = s.at(fx.createAt);
        s.effect = fx.type == Effect::Type::skeletal ? host.spineEffect(fx.file, s.S, createAt, p.x, p.y, p.z)
                                                     : host.particleEffect(fx.file, s.S, createAt, p.x, p.y, p.z);
        s.v[kB] = read(host, s.S, s.effect, m.b);
        s.v[kE] = read(host, s.S, s.effect, m.e);
        if (!fx.anim.name.empty()) playAnim(ctx, s.effect, s.at(fx.anim.at), fx.anim.name, fx.anim.length);
        if constexpr (fx.afterAnim != nullptr) fx.afterAnim(s);
        if (fx.removeAt.given()) host.addAction(s.effect, s.at(fx.removeAt), action::remove());
    }
    for (const Sound& snd : m.sounds)
        if (!snd.name.empty()) playSound(ctx, s.S, s.at(snd.at), snd.name);

    // The outcome on the first target.
    s.v[kH] = m.hitMoment(s.v);
    if (s.hit.hit()) {
        if (m.spark) hitSpark(ctx, s.T, s.at(h));
        hurtVoice(ctx, s.T, s.at(m.hurtVoiceAt));
        for (const Hurt& hurt : m.hurts)
            if (hurt.at.given()) hurtAnim(ctx, s.T, s.at(hurt.at), hurt.length);
        if (!m.buff.id.empty() && handOverBuff(ctx, s.T, s.hit, m.buff.id, s.at(m.buff.at))) {
            if constexpr (m.buff.withData != nullptr) m.buff.withData(s);
        }
        reportHpLoss(ctx, s.T, s.at(m.hpLossAt), s.hit.damage());
        const bool advantage = s.hit.kz == 1.0;
        double showAt = 0;
        if constexpr (m.showAt != nullptr) showAt = s.at(m.showAt(advantage));
        else showAt = s.at(m.show.at);
        showOn(s, twoStyleDisplay(true, s.hit.kz), showAt, m.show);
    } else {
        showOn(s, twoStyleDisplay(false, s.hit.kz), s.at(m.missShow.at), m.missShow);
    }

    returnMove(ctx, s.S, s.home, s.at(m.returnAt));
    const double duration = m.duration(s.v);
    dim(ctx, tl, duration);
    return duration;
}

template <std::size_t... I>
constexpr std::array<Choreography, sizeof...(I)> entriesOf(std::index_sequence<I...>) {
    return {{{kRaceHeroAttacks[I].name, Kind::attack, strike<I>}...}};
}

constexpr auto kEntries = entriesOf(std::make_index_sequence<std::size(kRaceHeroAttacks)>{});

}  // namespace

std::span<const Choreography> raceHeroAttackEntries() { return kEntries; }

}  // namespace battlefx::battle
