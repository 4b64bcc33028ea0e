// What the class skills of the four races share: the voiced sound by race and skill number, the
// sponsor's animation set, the flash variants, the jump of the members that reach the target, the
// main effects made one per target, and the outcome steps of a struck target.
//
// A class skill is performed by the first sponsor alone. It opens with its race's voice, stages a
// main effect on or before its target, strikes the first target or every target (or only hands a
// buff over), and dims the stage for its whole duration. There is no charge-up prologue.
#pragma once

#include "battle/idioms.hpp"
#include "battle/strike.hpp"
#include <battlefx/value.hpp>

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
inline constexpr std::string_view kVoicePrefixes[4][4] = {
    {"sound/Human_Skill0_", "sound/Human_Skill1_", "sound/Human_Skill2_", "sound/Human_Skill3_"},
    {"sound/Fairy_Skill0_", "sound/Fairy_Skill1_", "sound/Fairy_Skill2_", "sound/Fairy_Skill3_"},
    {"sound/Demon_Skill0_", "sound/Demon_Skill1_", "sound/Demon_Skill2_", "sound/Demon_Skill3_"},
    {"sound/Elf_Skill0_", "sound/Elf_Skill1_", "sound/Elf_Skill2_", "sound/Elf_Skill3_"},
};
constexpr std::string_view voicePrefix(Race race, int k) {
    return kVoicePrefixes[static_cast<int>(race)][k];
}

/// The voiced sound on the sponsor at `t`: the prefix, its "gd" and ".wav".
inline void voice(const Context& ctx, Actor sponsor, double t, Race race, int k) {
    const VoiceName name(ctx.host(), sponsor, voicePrefix(race, k));
    playSound(ctx, sponsor, t, name.view());
}
/// The same with "gd" already read.
inline void voice(const Context& ctx, Actor sponsor, double t, Race race, int k, std::optional<double> gd) {
    const VoiceName name(voicePrefix(race, k), gd);
    playSound(ctx, sponsor, t, name.view());
}

/// Whether the sponsor plays its animation set B: its "gd" is a number other than 0. Set A when
/// "gd" is 0 or absent.
constexpr bool playsSetB(std::optional<double> gd) { return gd.has_value() && *gd != 0; }
inline bool playsSetB(Host& host, Actor sponsor) { return playsSetB(host.getProperty(sponsor, "gd")); }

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
    const Value* data = hit.ba != nullptr ? hit.ba->find(id) : nullptr;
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
        kept_[0] = Actor{};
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
    std::array<Actor, kKept> kept_;  // the first n are set; the first is none for an empty list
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
//   H   the strike moment, c + Ee unless the row says otherwise, worked out after staging.
// With an empty target list a member that strikes every target makes no main effect, and De, L,
// b and Ee count as 0 in every formula.

namespace row {

using namespace rows;

// c, D and b are the standard values; the class tables add De (or L in its slot) and Ee, and
// name the hit moment H.
enum OwnSlot : int { kDe = kOwnSlots, kEe };
inline constexpr Formula De = value(kDe, Phase::effect, "De");
inline constexpr Formula L = value(kDe, Phase::effect, "L");  // De's slot: the particle's life
inline constexpr Formula Ee = value(kEe, Phase::effect, "Ee");
inline constexpr Formula H = value(kH, Phase::staged, "H");

/// The cast moment fixed by the row, not read.
constexpr Reading fixedAt(double t) { return {Reading::From::nothing, {}, {}, t}; }
/// De("Skill") and Ee("hurt") of the main effect.
inline constexpr Reading kSkillLength = effectLengthOf("Skill");
inline constexpr Reading kHurtOfSkill = effectEventOf("Skill", "hurt");

/// Who is struck: the first target, or every target with a main effect of its own.
enum class Struck : std::uint8_t { first, every };

/// The flashes: the standard one at S (or at x of S − dx), the Demon one later and higher (x of S
/// asked with an extra number), and the one before the target at the jump distance d.
constexpr Flash flashLeftOfS(double dx) { return {0, 0, 0.3, {ofS(-dx), ofS(100), ofS(-0.1)}}; }
inline constexpr Flash kStandardFlash = flashLeftOfS(0);
constexpr Flash demonFlash(double xShift = 0) { return {0.2, 0.2, 0.5, {ofS(xShift), ofS(180), ofS(-0.1)}}; }
constexpr Flash flashBeforeTarget(double d) { return {0, 0, 0.3, {frontOfT(d), ofT(100), ofT(-0.1)}}; }

/// "Win" at the end of the cast animation, held for a formula's length.
struct Win {
    Formula at{};  // none: the member plays no "Win"
    Formula length{};
};

/// The common main effect: made at c where `at` says, owned by S (`byS`) or by the struck target
/// (`byT`); a skeletal effect plays "Skill" at c and goes at c + De, a particle effect goes at
/// c + L.
constexpr Effect skeletalAt(std::string_view file, Effect::Owner owner, Place at) {
    Effect fx = skeletal(file, c, at, {c, "Skill", 0}, c + De);
    fx.owner = owner;
    return fx;
}
constexpr Effect particleAt(std::string_view file, Effect::Owner owner, Place at) {
    Effect fx = particle(file, c, at, c + L);
    fx.owner = owner;
    return fx;
}
inline constexpr auto byS = Effect::Owner::sponsor;
inline constexpr auto byT = Effect::Owner::target;
// What a row says beyond the common form of its effect.
constexpr Effect madeAt(Effect fx, Formula t) { return fx.createAt = t, fx; }
constexpr Effect playsAt(Effect fx, Formula t) { return fx.anim.at = t, fx; }
constexpr Effect removedAt(Effect fx, Formula t) { return fx.removeAt = t, fx; }
constexpr Effect withStep(Effect fx, Hook h) { return fx.afterAnim = h, fx; }

/// The non-hit label: "w" over T at (x of T, 100, z of T − 0.1), when `ht` is exactly 0, or
/// whenever it is not 1.
struct MissLabel {
    enum class When : std::uint8_t { never, htZero, htNotOne };
    When when = When::never;
    Formula at{};
};
constexpr MissLabel labelWhenHtZero(Formula at) { return {MissLabel::When::htZero, at}; }
constexpr MissLabel labelWhenNotHit(Formula at) { return {MissLabel::When::htNotOne, at}; }

/// A damage display: its start, how many numbers, how far apart, what each shows; `flaggedAt`
/// where a critical hit shows its numbers at another moment.
constexpr Popups popups(Formula at, int count, double every, Damage damage, Formula flaggedAt = {}) {
    return {Display::twoStyle, at, flaggedAt, count, every, damage};
}

struct ClassSkill {
    std::string_view name;
    // table A: staging
    Struck struck = Struck::first;
    Race race = Race::human;
    int k = 0;
    Series<Anim, 3> anims{};   // the only set, or set B ("gd" not 0)
    Series<Anim, 3> animsA{};  // set A ("gd" 0), for members with two sets
    Win win{};
    double jump = 0;  // the members that reach the target: the front distance; back at D
    Reading c{};      // the cast moment (set B's, where there are two)
    Reading cA{};     // set A's cast moment
    Reading D{};      // the cast animation's length
    Reading De = kSkillLength;
    double life = 0;  // a particle effect's L, in De's place
    Reading b{};
    Reading Ee{};
    Formula strike = row::c + row::Ee;  // H
    Effect effect{};
    Series<Sound, 9> sounds{};           // on S, once
    Series<Sound, 5> soundsPerTarget{};  // on S, once for each struck target
    Flash flash = kStandardFlash;
    bool flashPerTarget = false;  // one standard flash per struck target, all at one place
    // table B: outcome per struck target
    Formula hurtVoice{};
    bool voiceWhateverOutcome = false;  // the hurt voice also on a non-hit
    Series<Hurt, 6> hurts{};
    Formula hpLossAt{};  // none: no HP loss
    Popups show{};       // none: no number
    Popups missShow{};   // none: the hit cell's shape
    MissLabel label{};
    Buff buff{};            // on a hit
    Buff buffWhatever{};    // whatever the outcome
    Formula duration{};

    constexpr bool twoSets() const { return !animsA.empty(); }
};

/// Whether any cell of the row uses the strike moment H (so that the row reads what H needs).
constexpr bool usesStrike(const ClassSkill& m) {
    bool uses = m.win.at.uses(kH) || m.win.length.uses(kH) || m.hurtVoice.uses(kH) || m.hpLossAt.uses(kH) ||
                m.show.at.uses(kH) || m.show.flaggedAt.uses(kH) || m.missShow.at.uses(kH) || m.label.at.uses(kH) ||
                m.buff.at.uses(kH) || m.buff.tint.at.uses(kH) || m.buffWhatever.at.uses(kH) || m.duration.uses(kH);
    for (const Anim& a : m.anims) uses = uses || a.at.uses(kH);
    for (const Anim& a : m.animsA) uses = uses || a.at.uses(kH);
    for (const Sound& snd : m.sounds) uses = uses || snd.at.uses(kH);
    for (const Sound& snd : m.soundsPerTarget) uses = uses || snd.at.uses(kH);
    for (const Hurt& h : m.hurts) uses = uses || h.at.uses(kH);
    return uses;
}

/// The template's order of evaluation, for the compile-time check of every row.
constexpr void checkRow(Check& check, const ClassSkill& m) {
    check.series(".anims", m.anims);
    check.series(".animsA", m.animsA);
    check.series(".sounds", m.sounds);
    check.series(".soundsPerTarget", m.soundsPerTarget);
    check.series(".hurts", m.hurts);
    check.effect(".effect", m.effect, Phase::called);
    if (usesStrike(m)) check.cell(".strike", m.strike, Phase::effect);
    check.times(".anims", m.anims, Phase::staged);
    check.times(".animsA", m.animsA, Phase::staged);
    check.cell(".win.at", m.win.at, Phase::staged);
    check.cell(".win.length", m.win.length, Phase::staged);
    check.flash(".flash", m.flash, Phase::staged);
    check.times(".sounds", m.sounds, Phase::staged);
    check.times(".soundsPerTarget", m.soundsPerTarget, Phase::staged);
    check.cell(".hurtVoice", m.hurtVoice, Phase::staged);
    check.times(".hurts", m.hurts, Phase::staged);
    check.cell(".hpLossAt", m.hpLossAt, Phase::staged);
    if (m.show.given() || m.missShow.given()) check.displays(m.show, m.missShow, Phase::staged);
    check.cell(".label", m.label.at, Phase::staged);
    check.buff(".buff", m.buff, Phase::staged);
    check.buff(".buffWhatever", m.buffWhatever, Phase::staged);
    check.required(".duration", m.duration, Phase::staged);
    check.unread(".cA", m.cA.given() && !m.twoSets(), "without a second animation set");
    check.unread(".life", m.life != 0 && m.effect.type != Effect::Type::particle, "without a particle effect");
    check.unread(".voiceWhateverOutcome", m.voiceWhateverOutcome && !m.hurtVoice.given(), "without a hurt voice");
    const bool fx = m.effect.given();
    // c may be fixed by the row rather than read: it is read then all the same.
    check.reading(".c", c, m.c.given() || m.c.plus != 0 || m.cA.given() ? eventOf("a fixed", "moment") : m.c, fx);
    check.reading(".D", D, m.D, fx);
    check.reading(".De", De, m.life != 0 ? effectLengthOf("life") : m.De, fx);
    check.reading(".b", b, m.b, fx);
    check.reading(".Ee", Ee, m.Ee, fx);
}

}  // namespace row

namespace detail {

using namespace row;

// A value of the sponsor, read when called, or fixed by the row.
inline double readCalled(Host& host, Actor S, const Reading& r) { return r.given() ? rows::read(host, S, {}, r) : r.plus; }
// A value of the main effect (which exists by then); 0 without one, as with an empty target list.
inline double readEffect(Host& host, Actor effect, const Reading& r) {
    return effect && r.given() ? rows::read(host, {}, effect, r) : 0;
}

// Table B on one struck target: `s` carries the target, its record and the member's values.
inline void outcome(const Strike& s, const ClassSkill& m) {
    const Context& ctx = s.ctx;
    if (s.hit.hit()) {
        if (m.hurtVoice.given()) hurtVoice(ctx, s.T, s.at(m.hurtVoice));
        for (const Hurt& h : m.hurts) hurtAnim(ctx, s.T, s.at(h.at), h.length);
        if (m.hpLossAt.given()) reportHpLoss(ctx, s.T, s.at(m.hpLossAt), s.hit.damage());
        if (m.buff.given()) handOver(s, m.buff);
        if (m.show.given()) rows::show(s, m.show, true, s.hit.ct);
    } else {
        if (m.voiceWhateverOutcome) hurtVoice(ctx, s.T, s.at(m.hurtVoice));
        if (m.show.given()) rows::show(s, nonHit(m.show, m.missShow), false, s.hit.ct);
        if (m.label.when == MissLabel::When::htNotOne) missLabel(ctx, s.T, s.at(m.label.at));
    }
    if (m.label.when == MissLabel::When::htZero && s.hit.ht == 0.0) missLabel(ctx, s.T, s.at(m.label.at));
    if (m.buffWhatever.given()) handOver(s, m.buffWhatever);
}

}  // namespace detail

/// The class skill template, for the row `m`.
inline double classSkill(const row::ClassSkill& m, const Context& ctx, ActorList sp, ActorList tg, const Params& pa,
                         double tl) {
    using namespace row;
    const bool every = m.struck == Struck::every;
    if (sp.empty() || (!every && tg.empty())) return 0;
    Host& host = ctx.host();
    // Values read when called: the animation set, the cast moment, the cast animation's length.
    // "gd" is read once: it chooses the animation set and enters the voice's name.
    const std::optional<double> gd = host.getProperty(sp[0], "gd");
    const bool setB = !m.twoSets() || playsSetB(gd);
    const double castAt = detail::readCalled(host, sp[0], setB ? m.c : m.cA);
    const double castLength = m.D.given() ? detail::readCalled(host, sp[0], m.D) : 0;
    // S's place is read only by the members that jump.
    Strike s = Strike::of(ctx, sp, tg, pa, tl, m.jump != 0 ? positionOf(host, sp[0]) : Point{});
    s.v[kC] = castAt;
    s.v[kD] = castLength;

    // The main effects are made now, at their own start, so that their data is known; with every
    // target struck, one per target, all of the same asset.
    const auto make = [&](Actor target) {
        Strike on = s;
        on.T = target;
        return createEffect(on, m.effect);
    };
    EffectPerTarget effects(every ? tg : ActorList{}, make);
    if (m.effect.given()) {
        s.effect = every ? effects.first() : createEffect(s, m.effect);
        s.v[kDe] = m.life != 0 ? (s.effect ? m.life : 0) : detail::readEffect(host, s.effect, m.De);
        if (m.b.given()) s.v[kB] = detail::readEffect(host, s.effect, m.b);
        if (m.Ee.given()) s.v[kEe] = detail::readEffect(host, s.effect, m.Ee);
    }
    s.workOut(H, m.strike);

    // Staging: the voice, the cast, the jump, the flash.
    voice(ctx, s.S, tl, m.race, m.k, gd);
    play(s, setB ? m.anims : m.animsA);
    if (m.win.at.given()) playAnim(ctx, s.S, s.at(m.win.at), "Win", m.win.length(s.v));
    if (m.jump != 0) jumpTo(ctx, s.S, s.T, tl, m.jump);
    for (std::size_t a = 0; a < (m.flashPerTarget ? tg.size() : 1); ++a) flashOf(s, m.flash);

    // The main effect, the sounds and the outcome on each struck target.
    if (every) {
        play(s, m.sounds);
        for (std::size_t a = 0; a < tg.size(); ++a) {
            Strike t = s.on(a);
            if (m.effect.given()) {
                t.effect = effects.of(a);
                finishEffect(t, m.effect);
            }
            play(t, m.soundsPerTarget);
            detail::outcome(t, m);
        }
    } else {
        if (m.effect.given()) finishEffect(s, m.effect);
        play(s, m.sounds);
        detail::outcome(s, m);
    }
    if (m.jump != 0) jumpBack(ctx, s.S, s.home, s.at(D));

    return dimmedFor(ctx, tl, m.duration(s.v));
}

}  // namespace battlefx::battle::class_skill
