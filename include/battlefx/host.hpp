// battlefx — the presentation host interface.
//
// A client implements `Host` against its engine: the stage, its actors (units, effects, floating
// texts), the timeline, skeletal animation, particles, bitmap-font text and sound. Choreographies
// only query it and schedule on it; nothing is played during a call.
//
// Positions: x across the stage, y height, z depth; an actor is drawn at height y + z and a
// smaller z is drawn in front. Times are absolute seconds on the battle timeline, and every
// duration and interval (of an action, a mask, a quake, the repetitions of a display) is in
// seconds too.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace battlefx {

/// An opaque handle of the host for a unit, an effect, a floating text or the stage itself.
/// The value 0 is "no actor"; every other value means what the host that handed it out says.
struct Actor {
    std::uintptr_t handle = 0;

    constexpr explicit operator bool() const noexcept { return handle != 0; }
    friend constexpr bool operator==(Actor, Actor) noexcept = default;
};

/// A list of actors, counted from the first element.
using ActorList = std::span<const Actor>;

/// How an action moves between its start and end values.
enum class Easing : std::uint8_t { linear, pow2In, pow2Out, sineIn, sineOut };

/// The name of an easing as the host tables spell it ("linear", "pow2In", ...).
std::string_view easingName(Easing e) noexcept;

/// Which builder made an action.
enum class ActionKind : std::uint8_t {
    moveTo,
    moveBy,
    scaleTo,
    rotateTo,
    alpha,
    color,
    spineAnim,
    sound,
    remove,
    flip,
    bindParticles,
    unbindParticles,
};

/// The name of an action kind ("moveTo", "spineAnim", ...).
std::string_view actionName(ActionKind k) noexcept;

/// A scheduled action, made by one of the builders in `battlefx::action`. Read its values by
/// name, for its kind:
///
/// | kind            | values                                               |
/// |-----------------|------------------------------------------------------|
/// | moveTo          | `x()`, `y()`, `z()`: the point; `duration()`, `easing` |
/// | moveBy          | `x()`, `y()`, `z()`: the offset; `duration()`, `easing` |
/// | scaleTo         | `sx()`, `sy()`; `duration()`, `easing`               |
/// | rotateTo        | `degrees()`; `duration()`, `easing`                  |
/// | alpha           | `opacity()`; `duration()`, `easing`                  |
/// | color           | `rgb()`, `strength()`; `duration()`, `easing`        |
/// | spineAnim       | `animation()`, `playLength()`                        |
/// | sound           | `sound()`                                            |
/// | bindParticles   | `slot()`, `file()`                                   |
/// | unbindParticles | `slot()`                                             |
/// | remove, flip    | nothing                                              |
///
/// A value the kind does not have reads as 0 or the empty text. The strings are views: a host
/// that keeps an action past `addAction` copies them.
struct Action {
    ActionKind kind = ActionKind::remove;
    Easing easing = Easing::linear;
    /// The numbers, in the order of the builder's arguments; read them through the accessors.
    double v[4] = {0, 0, 0, 0};
    std::string_view text{};
    std::string_view text2{};

    /// moveTo: the x, y, z to reach; moveBy: the offset along each.
    constexpr double x() const noexcept { return isMove() ? v[0] : 0; }
    constexpr double y() const noexcept { return isMove() ? v[1] : 0; }
    constexpr double z() const noexcept { return isMove() ? v[2] : 0; }
    /// scaleTo: the scale to reach across and up (1 is the actor's own size).
    constexpr double sx() const noexcept { return kind == ActionKind::scaleTo ? v[0] : 0; }
    constexpr double sy() const noexcept { return kind == ActionKind::scaleTo ? v[1] : 0; }
    /// rotateTo: the angle to reach, in degrees, in the sense of `Host::getDegrees`.
    constexpr double degrees() const noexcept { return kind == ActionKind::rotateTo ? v[0] : 0; }
    /// alpha: the opacity to reach, 0 (invisible) to 1 (opaque).
    constexpr double opacity() const noexcept { return kind == ActionKind::alpha ? v[0] : 0; }
    /// color: the 24-bit tint to reach (0xffffff is no tint) and its strength (1 is the full tint).
    constexpr std::uint32_t rgb() const noexcept {
        return kind == ActionKind::color ? static_cast<std::uint32_t>(v[0]) : 0;
    }
    constexpr double strength() const noexcept { return kind == ActionKind::color ? v[1] : 0; }
    /// The time in seconds the change takes (0: at once); 0 for kinds that happen at once.
    constexpr double duration() const noexcept {
        switch (kind) {
            case ActionKind::moveTo:
            case ActionKind::moveBy: return v[3];
            case ActionKind::scaleTo:
            case ActionKind::color: return v[2];
            case ActionKind::rotateTo:
            case ActionKind::alpha: return v[1];
            default: return 0;
        }
    }
    /// spineAnim: the animation's name, and how long it plays in seconds (0: once, at the
    /// animation's own length; more: held that long).
    constexpr std::string_view animation() const noexcept { return kind == ActionKind::spineAnim ? text : std::string_view{}; }
    constexpr double playLength() const noexcept { return kind == ActionKind::spineAnim ? v[0] : 0; }
    /// sound: a sound file name, or a unit's sound text.
    constexpr std::string_view sound() const noexcept { return kind == ActionKind::sound ? text : std::string_view{}; }
    /// bindParticles, unbindParticles: the unit's attachment slot.
    constexpr std::string_view slot() const noexcept {
        return kind == ActionKind::bindParticles || kind == ActionKind::unbindParticles ? text : std::string_view{};
    }
    /// bindParticles: the particle effect's file.
    constexpr std::string_view file() const noexcept { return kind == ActionKind::bindParticles ? text2 : std::string_view{}; }

private:
    constexpr bool isMove() const noexcept { return kind == ActionKind::moveTo || kind == ActionKind::moveBy; }
};

/// The action builders. Durations are in seconds (0: at once); the last argument is an easing.
namespace action {
/// Move to (x, y, z) over `duration`.
constexpr Action moveTo(double x, double y, double z, double duration, Easing e) {
    return {ActionKind::moveTo, e, {x, y, z, duration}};
}
/// Move by (dx, dy, dz) over `duration`; overlapping moveBy actions all apply.
constexpr Action moveBy(double dx, double dy, double dz, double duration, Easing e) {
    return {ActionKind::moveBy, e, {dx, dy, dz, duration}};
}
/// Scale to (sx, sy) over `duration`.
constexpr Action scaleTo(double sx, double sy, double duration, Easing e) {
    return {ActionKind::scaleTo, e, {sx, sy, duration}};
}
/// Rotate to `degrees` over `duration`, in the sense in which `Host::getDegrees` answers (0 along
/// +x, growing toward a greater drawn height).
constexpr Action rotateTo(double degrees, double duration, Easing e) {
    return {ActionKind::rotateTo, e, {degrees, duration}};
}
/// Fade to `opacity` (0 to 1) over `duration`.
constexpr Action alpha(double opacity, double duration, Easing e) {
    return {ActionKind::alpha, e, {opacity, duration}};
}
/// Tint with the 24-bit `rgb` until tinted again; 0xffffff is no tint. A `strength` of 1 is the
/// full tint; what other strengths do is the host's.
constexpr Action color(std::uint32_t rgb, double strength, double duration, Easing e) {
    return {ActionKind::color, e, {static_cast<double>(rgb), strength, duration}};
}
/// Play a skeletal animation; play length 0 plays it once at its own length, more holds it that long.
constexpr Action spineAnim(std::string_view name, double playLength) {
    return {ActionKind::spineAnim, Easing::linear, {playLength}, name};
}
/// Play a sound: a file name or a unit's sound text.
constexpr Action sound(std::string_view name) {
    return {ActionKind::sound, Easing::linear, {}, name};
}
/// Remove the actor from the stage.
constexpr Action remove() { return {ActionKind::remove}; }
/// Reverse the unit's facing.
constexpr Action flip() { return {ActionKind::flip}; }
/// Attach the particle effect `file` to the unit's slot.
constexpr Action bindParticles(std::string_view slot, std::string_view file) {
    return {ActionKind::bindParticles, Easing::linear, {}, slot, file};
}
/// Detach the particle effect of the unit's slot.
constexpr Action unbindParticles(std::string_view slot) {
    return {ActionKind::unbindParticles, Easing::linear, {}, slot};
}
}  // namespace action

/// The text of a floating text: a number, or a string such as "k100", "+25" or "w".
struct FloatText {
    bool isNumber = false;
    double number = 0;
    std::string_view text{};

    static constexpr FloatText of(double n) { return {true, n, {}}; }
    static constexpr FloatText of(std::string_view s) { return {false, 0, s}; }
};

/// What a client implements against its engine. Queries answer at once, from the stage as it
/// stands when the choreography is called; scheduled actions never change what they answer
/// during the call. Strings passed in are views valid for the call only.
///
/// Host calls arrive in the order the choreography makes them, not in time order: the host orders
/// them by time. Each scheduled call (an action, an effect, a mask, a quake) carries its time; a
/// host files it there on its own timeline. Events reach the EventSink the same way: in call
/// order, each with its time.
///
/// A host call may throw: the exception passes through the choreography (and any display it
/// runs) to the one who called it, and the choreography makes no further host call. What it
/// scheduled before stays scheduled, for the client to keep or clear; `displayEnded` is not
/// told of a display that the exception cut short.
class Host {
public:
    virtual ~Host() = default;

    // ---- actor queries -------------------------------------------------------------------
    /// Where the actor stands; for an effect, where it was placed.
    virtual double getX(Actor a) = 0;
    virtual double getY(Actor a) = 0;
    virtual double getZ(Actor a) = 0;
    /// x of the point `d` in front of the actor as it faces; negative `d` is behind.
    virtual double getFrontX(Actor a, double d) = 0;
    /// Length in seconds of a unit's or skeletal effect's animation.
    virtual double getAnimDuration(Actor a, std::string_view animation) = 0;
    /// Time in seconds of a named event ("hurt", "cast", ...) within an animation.
    virtual double getAnimEventTime(Actor a, std::string_view animation, std::string_view event) = 0;
    /// The unit's text for a key ("ID", "Attack", "Fight", "Behit1", ...). The view stays
    /// valid until the choreography call returns.
    virtual std::string_view getEventString(Actor a, std::string_view key) = 0;
    /// The unit's value for a property ("gd"), or none.
    virtual std::optional<double> getProperty(Actor a, std::string_view key) = 0;
    /// Direction from `a` to `b`, in degrees: 0 points along +x and the angle grows toward a
    /// greater drawn height (y + z), so 90 is straight up the screen (atan2 of the height and x
    /// differences, -180 to 180; the reference stage answers so). `action::rotateTo` reads
    /// degrees in the same sense.
    virtual double getDegrees(Actor a, Actor b) = 0;

    /// Reset the unit's hit counter; done at once, not scheduled.
    virtual void clearHitNum(Actor unit) = 0;
    /// Reset the unit's common attack counter; done at once, not scheduled.
    virtual void clearCommonAckNum(Actor unit) = 0;

    // ---- the timeline --------------------------------------------------------------------
    /// Schedule `act` on `a` at absolute `time`. Of two moveTo of one actor starting at one
    /// time, the later scheduled governs.
    virtual void addAction(Actor a, double time, const Action& act) = 0;

    // ---- effects (spriteEffect) ----------------------------------------------------------
    /// A particle effect from a ".pe" file, shown from `time`; it ends by itself.
    virtual Actor particleEffect(std::string_view file, Actor owner, double time, double x, double y,
                                 double z) = 0;
    /// A skeletal effect from a ".json" file, shown from `time` until a `remove`; it plays the
    /// animations that spineAnim actions give it.
    virtual Actor spineEffect(std::string_view file, Actor owner, double time, double x, double y,
                              double z) = 0;
    /// A text in the bitmap font of an ".atlas" file.
    virtual Actor floatTextEffect(std::string_view atlas, FloatText text, Actor owner, double time,
                                  double x, double y, double z) = 0;

    // ---- scene effects (sceneEffect) -----------------------------------------------------
    /// Colour the stage behind units and effects, which stay visible even at opacity 1: black at
    /// 0.4 dims, black at 1 hides the background, a colour at 1 for under a second flashes.
    /// `opacity` may be absent; the host then picks its own.
    virtual void mask(double time, double duration, std::uint32_t rgb, std::optional<double> opacity) = 0;
    /// Shake the stage from `time` for `duration` seconds: it swings `amplitude` stage units
    /// along the direction `directionDegrees` (0 along +x, 90 straight up the screen), one swing
    /// every `period` seconds, dying down over the duration (the reference stage plays it so). A
    /// heavier blow has a larger amplitude; the choreographies use directions of 90, amplitudes
    /// of 2 to 10, periods of 0.05 or 0.1 s and durations of 0.1 to 0.4 s.
    virtual void quake(double time, double duration, double directionDegrees, double amplitude, double period) = 0;

    /// The stage itself, owner of effects placed at fixed stage points.
    virtual Actor scene() = 0;

    // ---- nested displays -----------------------------------------------------------------
    /// A nested display (a damage or heal number) starts: `name` is the display, `start` its
    /// start time, `sponsors` the units it shows on, `amount` the number shown, `count` how many
    /// times and `interval` the seconds between them. Its host calls follow, then `displayEnded`
    /// with its duration in seconds. Nothing needs to be done; a host that profiles or traces
    /// may use them.
    virtual void displayStarted(std::string_view name, double start, ActorList sponsors, double amount,
                                double count, double interval) {
        (void)name, (void)start, (void)sponsors, (void)amount, (void)count, (void)interval;
    }
    virtual void displayEnded(double returned) { (void)returned; }
};

}  // namespace battlefx
