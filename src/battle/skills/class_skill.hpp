// What the class skills of the four races share: the voiced sound by race and skill number, the
// sponsor's animation set, the flash variants, the jump of the members that reach the target, the
// main effects made one per target, and the outcome steps of a struck target.
//
// A class skill is performed by the first sponsor alone. It opens with its race's voice, stages a
// main effect on or before its target, strikes the first target or every target (or only hands a
// buff over), and dims the stage for its whole duration. There is no charge-up prologue.
#pragma once

#include "battle/idioms.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace battlefx::battle::class_skill {

// ---- the voiced sound ---------------------------------------------------------------------------

/// The race digit of the id 300xy.
enum class Race : std::uint8_t { human, fairy, demon, elf };

/// "sound/" + the race word + "_Skill" + k + "_", for the skill numbers 0 to 3 that the members use.
constexpr std::string_view voicePrefix(Race race, int k) {
    constexpr std::string_view kPrefixes[4][4] = {
        {"sound/Human_Skill0_", "sound/Human_Skill1_", "sound/Human_Skill2_", "sound/Human_Skill3_"},
        {"sound/Fairy_Skill0_", "sound/Fairy_Skill1_", "sound/Fairy_Skill2_", "sound/Fairy_Skill3_"},
        {"sound/Demon_Skill0_", "sound/Demon_Skill1_", "sound/Demon_Skill2_", "sound/Demon_Skill3_"},
        {"sound/Elf_Skill0_", "sound/Elf_Skill1_", "sound/Elf_Skill2_", "sound/Elf_Skill3_"},
    };
    return kPrefixes[static_cast<int>(race)][k];
}

/// The voiced sound on the sponsor at `t`: the prefix, its "gd" and ".wav".
[[gnu::always_inline]] inline void voice(const Context& ctx, Actor sponsor, double t, Race race, int k) {
    const VoiceName name(ctx.host(), sponsor, voicePrefix(race, k));
    playSound(ctx, sponsor, t, name.view());
}

/// Whether the sponsor plays its animation set B: its "gd" is a number other than 0. Set A when
/// "gd" is 0 or absent.
inline bool playsSetB(Host& host, Actor sponsor) {
    const std::optional<double> gd = host.getProperty(sponsor, "gd");
    return gd.has_value() && *gd != 0;
}

// ---- flashes ------------------------------------------------------------------------------------

/// The standard flash: created at `tl` at (x of S + dx, y of S + 100, z of S − 0.1), "guang" at
/// once, removed 0.3 later.
inline void standardFlash(const Context& ctx, Actor sponsor, double tl, double dx = 0) {
    flash(ctx, sponsor, flashAtUnit(ctx.host(), sponsor, dx), tl);
}

/// The Demon flash: later and higher, created at 0.2 at (x of S, y of S + 180, z of S − 0.1),
/// "guang" at once, removed at 0.5. Two members ask for the sponsor's x with an extra number,
/// which shifts it.
inline void demonFlash(const Context& ctx, Actor sponsor, double tl, double xShift = 0) {
    Host& host = ctx.host();
    const Point at{getX(host, sponsor, xShift), host.getY(sponsor) + 180, host.getZ(sponsor) - 0.1};
    flash(ctx, sponsor, at, tl + 0.2);
}

/// The flash of the members that reach the target: the standard timing at (front x of T at d,
/// y of T + 100, z of T − 0.1).
inline void flashBeforeTarget(const Context& ctx, Actor sponsor, Actor target, double tl, double d) {
    flash(ctx, sponsor, flashInFront(ctx.host(), target, d), tl);
}

// ---- the jump -----------------------------------------------------------------------------------

/// The sponsor is put at once before the target: (front x of T at d, y of T, z of T − 0.1).
inline void jumpTo(const Context& ctx, Actor sponsor, Actor target, double t, double d) {
    dash(ctx, sponsor, target, t, d, 0, ctx.host().getY(target));
}
/// And at once back where it stood when called.
inline void jumpBack(const Context& ctx, Actor sponsor, Point home, double t) { returnMove(ctx, sponsor, home, t, 0); }

// ---- the outcome on a struck target ---------------------------------------------------------------

/// A display on the target by the two-style selection on `ct`: `hurt3` when the blow did not
/// land, `hurt1` for a critical hit, `hurt` otherwise.
inline void showOn(const Context& ctx, Actor target, const HitRecord& hit, double t, double amount, double count,
                   double interval) {
    showDisplay(ctx, twoStyleDisplay(hit.hit(), hit.ct), t, target, amount, count, interval);
}

/// The buff colours of the class skills.
inline constexpr std::uint32_t kGreen = 0x60ff55;   // 920000
inline constexpr std::uint32_t kOrange = 0xff6630;  // 920090
inline constexpr std::uint32_t kBlue = 0x00ccff;    // 920100

/// A buff hand-over that tints the target: when the hit record holds data under `id`, the tint at
/// `tintAt` (strength 1, 0.2 s, linear) and `ADD_BUFF` at `at`; without data neither.
inline void handOverTinted(const Context& ctx, Actor target, const HitRecord& hit, std::string_view id, double at,
                           std::uint32_t rgb, double tintAt) {
    const Value* data = getBuff(hit, "ba", id);
    if (data == nullptr) return;
    ctx.host().addAction(target, tintAt, action::color(rgb, 1, 0.2, Easing::linear));
    ctx.addEvent(target, at, EventType::ADD_BUFF, EventParams::ofBuff(id, data));
}

// ---- main effects, one per target -----------------------------------------------------------------

/// The main effects of a member that strikes every target: one per target, all made when the
/// member is called, in list order, so that their animation data is known before anything is
/// scheduled. The handles of the first kKept are held here; a longer list (no battle comes near)
/// makes each further effect when its target's turn comes, so none is lost.
template <class Make>
class EffectPerTarget {
public:
    static constexpr std::size_t kKept = 16;

    EffectPerTarget(ActorList targets, Make make) : targets_(targets), make_(make) {
        const std::size_t n = std::min(targets.size(), kKept);
        for (std::size_t a = 0; a < n; ++a) kept_[a] = make_(targets[a]);
    }
    /// The first target's effect, the one whose animation data every target shares; none for an
    /// empty list.
    Actor first() const noexcept { return kept_[0]; }
    /// The effect of the a-th target; asked once per target, in list order.
    Actor of(std::size_t a) { return a < kKept ? kept_[a] : make_(targets_[a]); }

private:
    ActorList targets_;
    Make make_;
    std::array<Actor, kKept> kept_{};
};

/// The length of an effect's animation, 0 when there is no effect (an empty target list).
inline double lengthOn(Host& host, Actor effect, std::string_view animation) {
    return effect ? host.getAnimDuration(effect, animation) : 0;
}
/// The time of an event in an effect's animation, 0 when there is no effect.
inline double eventOn(Host& host, Actor effect, std::string_view animation, std::string_view event) {
    return effect ? host.getAnimEventTime(effect, animation, event) : 0;
}

// ---- the class skill template ----------------------------------------------------------------------
// A member is a row of its family's table, read cell by cell against the tables of the class
// skills: staging first (the struck targets, the skill number, the animations, the cast moment,
// the main effect, the sounds, the flash), then the outcome on each struck target (the hit
// reaction, the HP loss report, the displays, the non-hit branch, the buff hand-over) and the
// duration. Times are formulas over the member's values:
//   c   the cast moment, read from the sponsor when called (or fixed);
//   D   D(X), the length of the sponsor's cast animation X that "Win" and the jump back follow;
//   De  the length of the main effect's "Skill", read from it once it exists; for a particle
//       effect its fixed life L, which stands where skeletal members have De;
//   b   the length of the main effect's "SkillB" (the travelling sword light);
//   Ee  the time of "hurt" in the main effect's "Skill";
//   H   the strike moment, c + Ee unless the row says otherwise.
// With an empty target list a member that strikes every target makes no main effect, and De, L,
// b and Ee count as 0 in every formula.

namespace row {

using namespace rows;

enum Slot : int { kC, kD, kDe, kB, kEe, kH };
inline constexpr Formula c = Formula::value(kC);
inline constexpr Formula D = Formula::value(kD);
inline constexpr Formula De = Formula::value(kDe);
inline constexpr Formula L = Formula::value(kDe);
inline constexpr Formula b = Formula::value(kB);
inline constexpr Formula Ee = Formula::value(kEe);
inline constexpr Formula H = Formula::value(kH);

/// The cast moment fixed by the row, not read.
constexpr Reading fixedAt(double t) { return {Reading::From::nothing, {}, {}, t}; }
/// The fixed life L of a particle main effect, which stands where skeletal members read De.
constexpr Reading life(double seconds) { return {Reading::From::nothing, {}, {}, seconds}; }
/// De("Skill") and Ee("hurt") of the main effect.
inline constexpr Reading kSkillLength = effectLengthOf("Skill");
inline constexpr Reading kHurtOfSkill = effectEventOf("Skill", "hurt");

/// Who is struck: the first target, or every target with a main effect of its own.
enum class Struck : std::uint8_t { first, every };

/// The flash variants.
struct Flash {
    enum class Kind : std::uint8_t { standard, demon, beforeTarget, perTarget };
    Kind kind = Kind::standard;
    double dx = 0;  // standard: x of S + dx; demon: x of S asked with this extra number
    double d = 0;   // beforeTarget: the front distance
};
constexpr Flash standardFlash() { return {}; }
constexpr Flash flashLeftOfS(double dx) { return {Flash::Kind::standard, -dx}; }
constexpr Flash demonFlash(double xShift = 0) { return {Flash::Kind::demon, xShift}; }
constexpr Flash flashBeforeTarget(double d) { return {Flash::Kind::beforeTarget, 0, d}; }
/// One standard flash per struck target, all at the same place.
constexpr Flash flashPerTarget() { return {Flash::Kind::perTarget}; }

/// "Win" at the end of the cast animation, held for a formula's length.
struct Win {
    Formula at{};  // none: the member plays no "Win"
    Formula length{};
};

struct Call;
/// A member's step on its main effect beyond the template: the effect, the target it belongs to.
using EffectStep = void (*)(const Call&, Actor effect, Actor target);

/// The main effect, made at `createAt` where `at` says and owned by S or by the struck target:
/// a skeletal effect plays its animation at `animAt` and is removed at `removeAt`; a particle
/// effect has the fixed life L (the row's `.De = life(L)`) and is removed at `removeAt`, c + L.
struct MainEffect {
    enum class Type : std::uint8_t { none, skeletal, particle };
    enum class Owner : std::uint8_t { sponsor, target };
    Type type = Type::none;
    std::string_view file{};
    Owner owner = Owner::sponsor;
    Place at{};  // "T" in a place is the struck target: T, or each Ta
    Formula createAt = c;
    std::string_view anim = "Skill";
    Formula animAt = c;
    Formula removeAt = c + De;
    EffectStep step = nullptr;

    // What a row says beyond the common form.
    constexpr MainEffect madeAt(Formula t) const { return with(&MainEffect::createAt, t); }
    constexpr MainEffect playsAt(Formula t) const { return with(&MainEffect::animAt, t); }
    constexpr MainEffect removedAt(Formula t) const { return with(&MainEffect::removeAt, t); }
    constexpr MainEffect playing(std::string_view name) const {
        MainEffect e = *this;
        e.anim = name;
        return e;
    }
    constexpr MainEffect then(EffectStep s) const {
        MainEffect e = *this;
        e.step = s;
        return e;
    }

private:
    constexpr MainEffect with(Formula MainEffect::*cell, Formula t) const {
        MainEffect e = *this;
        e.*cell = t;
        return e;
    }
};
constexpr MainEffect skeletal(std::string_view file, MainEffect::Owner owner, Place at) {
    return {MainEffect::Type::skeletal, file, owner, at};
}
constexpr MainEffect particle(std::string_view file, MainEffect::Owner owner, Place at) {
    return {MainEffect::Type::particle, file, owner, at};
}
inline constexpr auto byS = MainEffect::Owner::sponsor;
inline constexpr auto byT = MainEffect::Owner::target;

/// The non-hit label: "w" over T at (x of T, 100, z of T − 0.1), when `ht` is exactly 0, or
/// whenever it is not 1.
struct MissLabel {
    enum class When : std::uint8_t { never, htZero, htNotOne };
    When when = When::never;
    Formula at{};
};
constexpr MissLabel labelWhenHtZero(Formula at) { return {MissLabel::When::htZero, at}; }
constexpr MissLabel labelWhenNotHit(Formula at) { return {MissLabel::When::htNotOne, at}; }

/// The buff hand-over, with its colour tint where there is one.
struct Buff {
    enum class When : std::uint8_t { onHit, always };
    std::string_view id{};
    Formula at{};
    When when = When::onHit;
    std::uint32_t tint = 0;  // 0: none
    Formula tintAt{};
};
constexpr Buff onHit(std::string_view id, Formula at) { return {id, at}; }
constexpr Buff onHit(std::string_view id, Formula at, std::uint32_t tint, Formula tintAt) {
    return {id, at, Buff::When::onHit, tint, tintAt};
}
constexpr Buff always(std::string_view id, Formula at) { return {id, at, Buff::When::always}; }

/// A display of the damage: its start and (dm / divideBy, count, interval).
constexpr Show show(Formula at, double divideBy, double count, double interval) {
    return {at, divideBy, count, interval};
}

struct ClassSkill {
    std::string_view name;
    // table A: staging
    Struck struck = Struck::first;
    Race race = Race::human;
    int k = 0;
    std::array<Anim, 3> anims{};   // the only set, or set B ("gd" not 0)
    std::array<Anim, 3> animsA{};  // set A ("gd" 0), for members with two sets
    Win win{};
    double jump = 0;  // the members that reach the target: the front distance; back at D
    Reading c{};      // the cast moment (set B's, where there are two)
    Reading cA{};     // set A's cast moment
    Reading D{};      // the cast animation's length
    Reading De = kSkillLength;  // or the particle effect's life
    Reading b{};
    Reading Ee{};
    Formula strike = row::c + row::Ee;  // H
    MainEffect effect{};
    std::array<Sound, 9> sounds{};           // on S, once
    std::array<Sound, 5> soundsPerTarget{};  // on S, once for each struck target
    Flash flash{};
    // table B: outcome per struck target
    Formula hurtVoice{};
    bool voiceWhateverOutcome = false;  // the hurt voice also on a non-hit
    std::array<Hurt, 6> hurts{};
    Formula hpLossAt{};  // none: no HP loss
    std::array<Show, 2> shows{};
    std::array<Show, 2> showsCritical{};  // where a critical hit shows at other moments
    std::array<Show, 2> missShows{};
    MissLabel label{};
    Buff buff{};
    Formula duration{};

    constexpr bool twoSets() const { return !animsA[0].name.empty(); }
};

/// One call of a member: what it read, and the actors it works on.
struct Call {
    const Context& ctx;
    Actor S;
    double tl;
    Values v{};

    double at(const Formula& f) const { return tl + f(v); }
};

}  // namespace row

// The template is compiled once per member with the member's row in hand, so the row's choices
// (which cells are given, which values, which coordinates) are settled while it is compiled.
namespace detail {

using namespace row;

// A value read when called: from the sponsor, or fixed by the row.
[[gnu::always_inline]] inline double readValue(Host& host, Actor S, const Reading& r) {
    if (r.from == Reading::From::nothing) return r.plus;
    return read(host, S, {}, r);
}
// A value of the main effect, read from it once it exists (or its fixed life); 0 without one.
[[gnu::always_inline]] inline double readEffectValue(Host& host, Actor effect, const Reading& r) {
    if (!effect) return 0;
    if (r.from == Reading::From::nothing) return r.plus;
    return read(host, {}, effect, r);
}

// Calls f(i) for i = 0 .. N − 1 as constants, so that each step of a row's series is settled
// while the member is compiled and an empty cell costs nothing.
template <std::size_t N, class F>
[[gnu::always_inline]] inline void unrolled(F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) { (f(std::integral_constant<std::size_t, I>{}), ...); }(
        std::make_index_sequence<N>{});
}

template <const ClassSkill& m>
[[gnu::always_inline]] inline Actor makeEffect(const Call& call, Actor target) {
    Host& host = call.ctx.host();
    const Point p = placeOf(host, call.S, target, m.effect.at);
    const Actor owner = m.effect.owner == byS ? call.S : target;
    const double t = call.at(m.effect.createAt);
    if constexpr (m.effect.type == MainEffect::Type::skeletal) return host.spineEffect(m.effect.file, owner, t, p.x, p.y, p.z);
    else return host.particleEffect(m.effect.file, owner, t, p.x, p.y, p.z);
}

template <const ClassSkill& m>
[[gnu::always_inline]] inline void stageEffect(const Call& call, Actor effect, Actor target) {
    if constexpr (m.effect.type == MainEffect::Type::skeletal) playAnim(call.ctx, effect, call.at(m.effect.animAt), m.effect.anim, 0);
    if constexpr (m.effect.step != nullptr) m.effect.step(call, effect, target);
    call.ctx.host().addAction(effect, call.at(m.effect.removeAt), action::remove());
}

template <const ClassSkill& m, auto cell>
[[gnu::always_inline]] inline void playSounds(const Call& call) {
    unrolled<(m.*cell).size()>([&](auto i) {
        constexpr const Sound& snd = (m.*cell)[i];
        if constexpr (!snd.name.empty()) playSound(call.ctx, call.S, call.at(snd.at), snd.name);
    });
}

template <const ClassSkill& m, auto cell>
[[gnu::always_inline]] inline void playAnims(const Call& call) {
    unrolled<(m.*cell).size()>([&](auto i) {
        constexpr const Anim& a = (m.*cell)[i];
        if constexpr (!a.name.empty()) playAnim(call.ctx, call.S, call.at(a.at), a.name, a.length);
    });
}

template <const ClassSkill& m, auto cell>
[[gnu::always_inline]] inline void showAll(const Call& call, Actor target, const HitRecord& hit) {
    unrolled<(m.*cell).size()>([&](auto i) {
        constexpr const Show& sh = (m.*cell)[i];
        if constexpr (sh.at.given())
            showOn(call.ctx, target, hit, call.at(sh.at), hit.damage() / sh.divideBy, sh.count, sh.interval);
    });
}

// Table B on one struck target.
template <const ClassSkill& m>
[[gnu::always_inline]] inline void outcome(const Call& call, Actor target, const HitRecord& hit) {
    const Context& ctx = call.ctx;
    if (hit.hit()) {
        if constexpr (m.hurtVoice.given()) hurtVoice(ctx, target, call.at(m.hurtVoice));
        unrolled<m.hurts.size()>([&](auto i) {
            constexpr const Hurt& h = m.hurts[i];
            if constexpr (h.at.given()) hurtAnim(ctx, target, call.at(h.at), h.length);
        });
        if constexpr (m.hpLossAt.given()) reportHpLoss(ctx, target, call.at(m.hpLossAt), hit.damage());
        if constexpr (!m.buff.id.empty() && m.buff.when == Buff::When::onHit) {
            if constexpr (m.buff.tint != 0) handOverTinted(ctx, target, hit, m.buff.id, call.at(m.buff.at), m.buff.tint,
                                                           call.at(m.buff.tintAt));
            else handOverBuff(ctx, target, hit, m.buff.id, call.at(m.buff.at));
        }
        if constexpr (m.showsCritical[0].at.given()) {
            if (hit.ct == 1.0) showAll<m, &ClassSkill::showsCritical>(call, target, hit);
            else showAll<m, &ClassSkill::shows>(call, target, hit);
        } else {
            showAll<m, &ClassSkill::shows>(call, target, hit);
        }
    } else {
        if constexpr (m.voiceWhateverOutcome) hurtVoice(ctx, target, call.at(m.hurtVoice));
        showAll<m, &ClassSkill::missShows>(call, target, hit);
        if constexpr (m.label.when == MissLabel::When::htNotOne) missLabel(ctx, target, call.at(m.label.at));
    }
    if constexpr (m.label.when == MissLabel::When::htZero)
        if (hit.ht == 0.0) missLabel(ctx, target, call.at(m.label.at));
    if constexpr (m.buff.when == Buff::When::always) handOverBuff(ctx, target, hit, m.buff.id, call.at(m.buff.at));
}

}  // namespace detail

/// The class skill template, for the row `m`.
template <const row::ClassSkill& m>
double classSkill(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    using namespace row;
    constexpr bool every = m.struck == Struck::every;
    if (sp.empty() || (!every && tg.empty())) return 0;
    Host& host = ctx.host();
    Call call{ctx, sp[0], tl};
    const Actor S = call.S;

    // Values read when called: the animation set, the cast moment, the cast animation's length.
    bool setB = true;
    if constexpr (m.twoSets()) setB = playsSetB(host, S);
    call.v[kC] = detail::readValue(host, S, setB ? m.c : m.cA);
    if constexpr (m.D.from != Reading::From::nothing) call.v[kD] = detail::readValue(host, S, m.D);

    // The main effects are made now, at their own start, so that their data is known.
    Actor first{};
    auto make = [&](Actor target) { return detail::makeEffect<m>(call, target); };
    EffectPerTarget effects(every ? tg : tg.first(0), make);
    if constexpr (m.effect.type != MainEffect::Type::none) {
        if constexpr (every) first = effects.first();
        else first = make(tg[0]);
        if constexpr (m.De.from != Reading::From::nothing || m.De.plus != 0)
            call.v[kDe] = detail::readEffectValue(host, first, m.De);
        if constexpr (m.b.from != Reading::From::nothing) call.v[kB] = detail::readEffectValue(host, first, m.b);
        if constexpr (m.Ee.from != Reading::From::nothing) call.v[kEe] = detail::readEffectValue(host, first, m.Ee);
    }
    call.v[kH] = m.strike(call.v);

    // Staging: the voice, the cast, the jump, the flash.
    voice(ctx, S, tl, m.race, m.k);
    if (setB) detail::playAnims<m, &ClassSkill::anims>(call);
    else detail::playAnims<m, &ClassSkill::animsA>(call);
    if constexpr (m.win.at.given()) playAnim(ctx, S, call.at(m.win.at), "Win", m.win.length(call.v));
    Point home{};
    if constexpr (m.jump != 0) {
        home = positionOf(host, S);
        jumpTo(ctx, S, tg[0], tl, m.jump);
    }
    if constexpr (m.flash.kind == Flash::Kind::standard) class_skill::standardFlash(ctx, S, tl, m.flash.dx);
    else if constexpr (m.flash.kind == Flash::Kind::demon) class_skill::demonFlash(ctx, S, tl, m.flash.dx);
    else if constexpr (m.flash.kind == Flash::Kind::beforeTarget) class_skill::flashBeforeTarget(ctx, S, tg[0], tl, m.flash.d);
    else
        for (std::size_t a = 0; a < tg.size(); ++a) class_skill::standardFlash(ctx, S, tl);

    // The main effect, the sounds and the outcome on each struck target.
    if constexpr (every) {
        detail::playSounds<m, &ClassSkill::sounds>(call);
        for (std::size_t a = 0; a < tg.size(); ++a) {
            const Actor Ta = tg[a];
            if constexpr (m.effect.type != MainEffect::Type::none) detail::stageEffect<m>(call, effects.of(a), Ta);
            detail::playSounds<m, &ClassSkill::soundsPerTarget>(call);
            detail::outcome<m>(call, Ta, pa.hitRecord(a));
        }
    } else {
        if constexpr (m.effect.type != MainEffect::Type::none) detail::stageEffect<m>(call, first, tg[0]);
        detail::playSounds<m, &ClassSkill::sounds>(call);
        detail::outcome<m>(call, tg[0], pa.hitRecord(0));
    }
    if constexpr (m.jump != 0) jumpBack(ctx, S, home, call.at(D));

    const double duration = m.duration(call.v);
    dim(ctx, tl, duration);
    return duration;
}

/// The registry entries of a family's rows.
template <const auto& kRows, std::size_t... I>
constexpr std::array<Choreography, sizeof...(I)> entriesOf(std::index_sequence<I...>) {
    return {{{kRows[I].name, Kind::skill, classSkill<kRows[I]>}...}};
}

}  // namespace battlefx::battle::class_skill
