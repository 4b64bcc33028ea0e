// The steps that the choreographies share, written once. Each family calls them with its own
// constants. All times passed in are absolute (the start time plus the member's offset).
#pragma once

#include "battle/host_queries.hpp"

#include <battlefx/context.hpp>
#include <battlefx/registry.hpp>

#include <array>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string_view>

namespace battlefx::battle {

/// A point on the stage.
struct Point {
    double x = 0, y = 0, z = 0;
};

/// Where the actor stands now (as read at call time).
inline Point positionOf(Host& host, Actor a) { return {host.getX(a), host.getY(a), host.getZ(a)}; }

/// The first actor of a list, or none.
inline Actor first(ActorList list) noexcept { return list.empty() ? Actor{} : list[0]; }

// ---- number texts -------------------------------------------------------------------------------

/// A number written by the label rule: decimal, at most 14 significant digits, whole numbers
/// without a point, after an optional prefix ("k", "b", "+"). Held in a fixed buffer.
class NumberText {
public:
    /// Inline for the common case, a whole amount of fewer than seven digits, written digit by
    /// digit; any other amount takes the general path, which writes the same text for these.
    explicit NumberText(double amount, std::string_view prefix = {}) noexcept {
        if (prefix.size() <= 16 && amount > -1e6 && amount < 1e6) {
            const int whole = static_cast<int>(amount);
            if (static_cast<double>(whole) == amount) {  // -0 lands here too, and writes as 0
                writeWhole(prefix, whole);
                return;
            }
        }
        compose(amount, prefix);
    }
    std::string_view view() const noexcept { return {buf_.data(), len_}; }

private:
    void writeWhole(std::string_view prefix, int whole) noexcept {
        std::memcpy(buf_.data(), prefix.data(), prefix.size());
        std::size_t len = prefix.size();
        if (whole < 0) buf_[len++] = '-';
        unsigned u = whole < 0 ? 0u - static_cast<unsigned>(whole) : static_cast<unsigned>(whole);
        // Below a million: at most six digits, written two at a time from the last.
        const std::size_t digits = u < 100 ? (u < 10 ? 1 : 2)
                                   : u < 10000 ? (u < 1000 ? 3 : 4)
                                               : (u < 100000 ? 5 : 6);
        len += digits;
        std::size_t at = len;
        for (; u >= 100; u /= 100) {
            at -= 2;
            std::memcpy(buf_.data() + at, kDigitPairs + (u % 100) * 2, 2);
        }
        if (u >= 10)
            std::memcpy(buf_.data() + at - 2, kDigitPairs + u * 2, 2);
        else
            buf_[at - 1] = static_cast<char>('0' + u);
        len_ = len;
    }
    static constexpr char kDigitPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    void compose(double amount, std::string_view prefix) noexcept;

    // Only buf_[0, len_) is ever read, so the buffer is left unset.
    std::array<char, 48> buf_;
    std::size_t len_ = 0;
};

// ---- flash effect -------------------------------------------------------------------------------

/// The usual flash anchor at a unit: (x + dx, y + dy, z − 0.1).
inline Point flashAtUnit(Host& host, Actor unit, double dx = 0, double dy = 100) {
    return {host.getX(unit) + dx, host.getY(unit) + dy, host.getZ(unit) - 0.1};
}
/// The flash anchor in front of a unit: (front x at `front`, y + dy, z − 0.1).
inline Point flashInFront(Host& host, Actor unit, double front, double dy = 100) {
    return {host.getFrontX(unit, front), host.getY(unit) + dy, host.getZ(unit) - 0.1};
}

/// "guang.json" owned by `owner`, created at `createAt`, its animation "guang" (play length 0)
/// at `animAt`, removed at `removeAt`. Returns the effect.
Actor flash(const Context& ctx, Actor owner, Point at, double createAt, double animAt, double removeAt);
/// The common timing: animation at creation, removal 0.3 later.
inline Actor flash(const Context& ctx, Actor owner, Point at, double t0) {
    return flash(ctx, owner, at, t0, t0, t0 + 0.3);
}

// ---- hit reaction and hit spark -----------------------------------------------------------------

/// The target's hurt voice: its event string "Behit1" or "Behit2", drawn at call time.
void hurtVoice(const Context& ctx, Actor target, double t);
/// The target's "Hurt" animation with the given play length.
inline void hurtAnim(const Context& ctx, Actor target, double t, double playLength) {
    ctx.host().addAction(target, t, action::spineAnim("Hurt", playLength));
}
/// Hurt voice at t + voiceShift and "Hurt" at t.
void hitReaction(const Context& ctx, Actor target, double t, double playLength = 0.2, double voiceShift = 0);
/// "HitSpark_1.pe" owned by the target at (x + 10, 0, z − 0.1); it ends by itself.
Actor hitSpark(const Context& ctx, Actor target, double t);

// ---- dash and return ----------------------------------------------------------------------------

/// The sponsor moves to (front x of the target at `distance`, y, z of the target − 0.1).
void dash(const Context& ctx, Actor sponsor, Actor target, double t, double distance, double duration = 0.1,
          double y = 0);
/// The sponsor moves back to where it stood when called.
inline void returnMove(const Context& ctx, Actor sponsor, Point home, double t, double duration = 0.1) {
    ctx.host().addAction(sponsor, t, action::moveTo(home.x, home.y, home.z, duration, Easing::linear));
}

// ---- skill dimming and the charge-up prologue ---------------------------------------------------

/// An opacity as the host's mask takes it.
inline std::optional<double> maskOpacity(double opacity) noexcept { return opacity; }

/// A black scene mask at `opacity` from `t` for `duration`.
inline void dim(const Context& ctx, double t, double duration, double opacity = 0.40) {
    ctx.host().mask(t, duration, 0x000000, maskOpacity(opacity));
}

/// The stage dimmed for a member's whole `duration` from its start `tl`, the way most members
/// end; returns the duration.
inline double dimmedFor(const Context& ctx, double tl, double duration) {
    dim(ctx, tl, duration);
    return duration;
}

/// The charge-up prologue at `tl`: "EFF_Common_1.pe" at `effectAt`, "sound/SkillPre.wav" and
/// "Common" (with `commonLength`; some skills play their own animation in its place) on the
/// sponsor, a black mask for 0.5 s at `firstOpacity` and a second one from 0.5 for `restLength`
/// at `restOpacity`.
struct Prologue {
    Point effectAt{};
    double commonLength = 0.5;
    double firstOpacity = 1.0;
    double restLength = 0;
    double restOpacity = 1.0;
    std::string_view animation = "Common";
};
void prologue(const Context& ctx, Actor sponsor, double tl, const Prologue& p);
/// The prologue's charge alone: the effect, the sound and the animation, without the masks.
void chargeUp(const Context& ctx, Actor sponsor, double tl, const Prologue& p);
/// The prologue's masks alone: black from `tl` for 0.5 s, then from `tl` + 0.5 for `restLength`.
void blackOut(const Context& ctx, double tl, const Prologue& p);
/// The charge particle's common place at a unit: (x + 20, y + `dy`, z).
inline Point chargeAt(Host& host, Actor unit, double dy = 120) {
    return {host.getX(unit) + 20, host.getY(unit) + dy, host.getZ(unit)};
}

// ---- displays -----------------------------------------------------------------------------------

/// The damage displays by index 0..9 ("hurt0".."hurt9") and the default "hurt".
const Choreography& hurtDisplay(int index) noexcept;
const Choreography& defaultHurtDisplay() noexcept;
/// The heal number display "addhp".
const Choreography& healDisplay() noexcept;

/// A heal number: `text` ("+" and the amount) in "Num/Number2.atlas", over the unit at
/// (x, 100, z). "addhp" and the buff visuals' heals animate it.
inline Actor healNumber(const Context& ctx, Actor unit, double t, const NumberText& text, double z) {
    Host& host = ctx.host();
    return host.floatTextEffect("Num/Number2.atlas", FloatText::of(text.view()), unit, t, host.getX(unit), 100, z);
}
/// The removal of an actor.
inline constexpr Action kRemove = action::remove();
/// How a heal number rises: 100 in 1 s.
inline constexpr Action kHealRise = action::moveBy(0, 100, 0, 1, Easing::linear);
/// How many numbers a display with `count` repetitions shows: one for each i = 0, 1, … with
/// i <= count − 1, counted in whole numbers so that the loop ends for every finite count (a
/// double counter stops advancing at 2^53). None for a count below 1 or NaN; the largest
/// std::uint64_t for counts beyond it.
constexpr std::uint64_t displayRepetitions(double count) noexcept {
    const double last = count - 1;  // the largest i shown
    if (!(last >= 0)) return 0;
    if (last >= 18446744073709551616.0) return ~std::uint64_t{0};
    return static_cast<std::uint64_t>(last) + 1;  // the whole part of last, plus i = 0
}

/// Start a display through addRef on one unit at `t`; returns what the display returns.
inline double showDisplay(const Context& ctx, const Choreography& display, double t, const Actor& on, double amount,
                          double count, double interval) {
    return ctx.addRef(display, t, ActorList{&on, 1}, {}, Params::forDisplay(amount, count, interval));
}

/// Element-keyed selection: `kz` 1 picks the advantage style of `acel` 1..5 (hurt5..hurt9),
/// otherwise the normal one (hurt0..hurt4); any other `acel` picks nothing.
const Choreography* elementDisplay(const HitRecord& hit, const SponsorRecord& sponsor) noexcept;
/// Two-style selection: not hit "hurt3"; hit with the flag "hurt1"; hit without it "hurt".
const Choreography& twoStyleDisplay(bool hit, std::optional<double> flag) noexcept;

// ---- the pets' hammer and the faint effect ----------------------------------------------------

/// The lengths that the turtle's hammer gives: b, its "Skill", and e, the time of "hurt" in it.
struct HammerTimes {
    double b = 0, e = 0;
};
/// The turtle's hammer (attack_11014 and skill_31015): "EFF_Pet_0.json" owned by the sponsor at
/// (front x of T at 50, 130, z of T), made and playing "Skill" at `t` and removed at `removeAt`,
/// "sound/Hammer.wav" on the sponsor and the blue screen flash at `t`, whatever the outcome.
HammerTimes hammerFalls(const Context& ctx, Actor sponsor, Actor target, double t, double removeAt);
/// The faint effect that shows buff 920101: "EFF_2.json" over the target at (x, y + 200, z − 0.1),
/// made at `createAt`, its "Skill" at `animAt`, removed at `removeAt`, and "sound/Faint.wav" on the
/// target at `soundAt`.
void faint(const Context& ctx, Actor target, double createAt, double animAt, double removeAt, double soundAt);

// ---- events -------------------------------------------------------------------------------------

/// `DECREASE_HP` (amount).
inline void reportHpLoss(const Context& ctx, Actor target, double t, double amount) {
    ctx.addEvent(target, t, EventType::DECREASE_HP, EventParams::of(amount));
}
/// `DECREASE_HP` (amount, sponsors, stagger).
inline void reportHpLoss(const Context& ctx, Actor target, double t, double amount, ActorList sponsors,
                         double stagger) {
    ctx.addEvent(target, t, EventType::DECREASE_HP, EventParams::of(amount, sponsors, stagger));
}
/// Buff hand-over: if the hit record holds data under `id`, `ADD_BUFF` (id, data) at `t`.
/// Returns whether it was there.
bool handOverBuff(const Context& ctx, Actor target, const HitRecord& hit, std::string_view id, double t);

// ---- one-shot labels ----------------------------------------------------------------------------

/// A floating text over `unit` at (x of unit, 100, z) from `t`: it fades out and rises 100 in
/// 1 s and is removed at t + 1.
Actor oneShotLabel(const Context& ctx, Actor unit, double t, std::string_view atlas, FloatText text, double z);
/// The non-hit label "w" in "Num/Cha.atlas", at z of the unit − 0.1 (or `z` when given).
Actor missLabel(const Context& ctx, Actor unit, double t, std::optional<double> z = std::nullopt);

// ---- units --------------------------------------------------------------------------------------

/// The unit's id: its "ID" string read as a decimal number (spaces around allowed); none
/// when the text is not a number.
std::optional<double> unitId(Host& host, Actor unit);

/// A voiced sound name: prefix + the sponsor's "gd" (absent counts as 0) + ".wav".
class VoiceName {
public:
    /// Inline for the common case, a voice variant from 0 to 9, which is written as one digit;
    /// the caller's constant prefix then costs a few stores.
    VoiceName(Host& host, Actor sponsor, std::string_view prefix)
        : VoiceName(prefix, host.getProperty(sponsor, "gd")) {}
    /// The same with the sponsor's "gd" already read (a caller that also chooses by it).
    VoiceName(std::string_view prefix, std::optional<double> gdProperty) noexcept {
        const double gd = gdProperty.value_or(0);
        if (prefix.size() + 5 <= buf_.size() && gd >= 0 && gd <= 9 && gd == static_cast<double>(static_cast<int>(gd))) {
            std::memcpy(buf_.data(), prefix.data(), prefix.size());
            buf_[prefix.size()] = static_cast<char>('0' + static_cast<int>(gd));
            std::memcpy(buf_.data() + prefix.size() + 1, ".wav", 4);
            len_ = prefix.size() + 5;
        } else {
            compose(prefix, gd);
        }
    }
    std::string_view view() const noexcept { return {buf_.data(), len_}; }

private:
    void compose(std::string_view prefix, double gd) noexcept;  // any other gd, or a long prefix

    std::array<char, 128> buf_;  // only the first len_ are written and read
    std::size_t len_ = 0;
};

/// Schedule a sound on an actor.
inline void playSound(const Context& ctx, Actor a, double t, std::string_view name) {
    ctx.host().addAction(a, t, action::sound(name));
}
/// Schedule a skeletal animation on an actor.
inline void playAnim(const Context& ctx, Actor a, double t, std::string_view name, double playLength) {
    ctx.host().addAction(a, t, action::spineAnim(name, playLength));
}

}  // namespace battlefx::battle
