// Playback: the state of every actor of a run at any time, worked out from the recorded trace
// and the scene. This is the one place where the timeline's rules are applied (how moves,
// fades, tints and animations play, when effects exist, what the HP is); the page and the
// timing checks read it.
#pragma once

#include <battlefx/stage/recording_host.hpp>
#include <battlefx/stage/scene.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace battlefx::stage {

/// The opacity of a mask scheduled without one.
inline constexpr double kMaskDefaultOpacity = 1.0;

/// A mask or a quake of the run, as scheduled.
struct SceneSpan {
    std::size_t record;  ///< index into the trace's records
    double t = 0, duration = 0;
    std::uint32_t rgb = 0;                  ///< masks: the colour
    double opacity = 1;                     ///< masks: the opacity (kMaskDefaultOpacity when none is passed)
    double a = 0, b = 0, c = 0;             ///< quakes: as scheduled
};

/// What kind of actor a track follows.
enum class ActorKind : std::uint8_t { unit, particle, spine, text };

/// The skeletal animation an actor plays at a time.
struct Playing {
    std::string name;
    double start = 0;    ///< when it started (for an effect, not before the effect exists)
    double length = 0;   ///< how long it plays: the play length, or the animation's own length for 0
    double elapsed = 0;  ///< how far into it the time is
};

/// The state of one actor at one time.
struct ActorState {
    bool present = false;  ///< created and not yet removed (units are always present)
    double x = 0, y = 0, z = 0;
    double sx = 1, sy = 1;
    double rotation = 0;  ///< degrees
    double opacity = 1;
    std::uint32_t tint = 0xffffff;  ///< 0xffffff is no tint
    double facing = 1;              ///< 1 faces +x, −1 faces −x
    std::optional<Playing> animation;
    std::optional<double> hp;                 ///< units only
    std::vector<std::string> attachments;     ///< particle files bound to the unit's slots
};

/// Everything playback knows about one actor of the run.
struct ActorTrack {
    std::string id;     ///< the name the trace uses: unit name or effect id
    ActorKind kind = ActorKind::unit;
    std::string file;   ///< effect asset or text atlas
    std::string owner;  ///< effects and texts: the owning unit, or "scene"
    std::string text;   ///< texts: what they show
    std::size_t record = 0;                ///< effects and texts: their creation record
    double created = 0;                    ///< effects and texts: from when they show
    std::optional<double> removed;         ///< when a `remove` takes it off the stage
    std::optional<std::size_t> removedBy;  ///< the record of that `remove`
    bool endsByItself = false;  ///< a particle effect never removed: shown for kParticleShown
};

/// How long the stage shows a particle effect that is never removed (it ends by itself).
inline constexpr double kParticleShown = 1.0;

/// A scene effect at a time: the masks and quakes active then.
struct SceneState {
    std::vector<std::size_t> masks;  ///< indexes into Playback::masks(), in scheduling order
    std::vector<std::size_t> quakes;  ///< indexes into Playback::quakes()
    /// The stage's displacement by the active quakes: each shakes it b units along the
    /// direction a (degrees), once every c seconds, dying down over its duration.
    double shakeX = 0, shakeY = 0;
};


class Playback {
public:
    /// Plays back `trace`, a run on `scene`.
    Playback(const Trace& trace, const Scene& scene);
    ~Playback();
    Playback(Playback&&) noexcept;
    Playback& operator=(Playback&&) noexcept;

    /// Every actor of the run: the scene's units in file order, then effects and texts in
    /// creation order.
    const std::vector<ActorTrack>& actors() const noexcept { return tracks_; }
    /// The track of the actor the trace names so, or none.
    const ActorTrack* find(std::string_view id) const noexcept;

    /// The state of the actor `id` at time `t`. An unknown id reads as absent.
    ActorState at(std::string_view id, double t) const;
    ActorState at(std::size_t track, double t) const;
    /// The masks and quakes active at `t` (from their time, for their duration).
    SceneState sceneAt(double t) const;

    const std::vector<SceneSpan>& masks() const noexcept { return masks_; }
    const std::vector<SceneSpan>& quakes() const noexcept { return quakes_; }

    /// How long an animation scheduled by the action record `record` plays (its play length,
    /// or for 0 the animation's own length from the scene; 0 when the scene lacks it).
    double animationLength(std::size_t record) const;
    /// The named events of the animation that the action record `record` starts, as the scene
    /// gives them: (name, time from the animation's start) in time order; none when the scene
    /// lacks the animation.
    const std::vector<std::pair<std::string, double>>& animationEvents(std::size_t record) const;
    /// The time from which the action record `record` takes effect: its own time, or for an
    /// action on an effect scheduled before the effect exists, the effect's creation.
    double effectiveTime(std::size_t record) const;

    /// The first and the last moment anything happens: the start, every record, the end of
    /// every action, animation, mask and quake, every removal, and the returned duration.
    double begin() const noexcept { return begin_; }
    double end() const noexcept { return end_; }

    /// Data playback needed and the scene lacks (an animation played at its own length that
    /// the scene gives no length for).
    const std::vector<std::string>& warnings() const noexcept { return warnings_; }

private:
    struct Impl;
    std::vector<ActorTrack> tracks_;
    std::vector<SceneSpan> masks_, quakes_;
    std::vector<std::string> warnings_;
    double begin_ = 0, end_ = 0;
    std::unique_ptr<Impl> impl_;
};

/// The value of an easing at progress p (0 to 1).
double ease(Easing e, double p) noexcept;

}  // namespace battlefx::stage
