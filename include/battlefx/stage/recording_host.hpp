// battlefx::stage — the reference stage: a host that answers queries from a scene and records
// every call, and a run of a choreography on it. A client's tests run a choreography by name on a
// scene (read from a file or text, or built in code) and assert on the trace: its typed records
// and the duration the choreography returned. `battlefx play` prints the same trace.
//
// Host calls arrive in the order the choreography makes them, not in time order: the host orders
// them by time. The trace keeps that call order; find a record by what it is, not by its place.
#pragma once

#include <battlefx/registry.hpp>
#include <battlefx/stage/scene.hpp>
#include <battlefx/stage/trace.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace battlefx::stage {

/// A host and event sink that answers from a scene, as it stands when the choreography is
/// called, and records every call it receives.
class RecordingHost final : public Host, public EventSink {
public:
    /// The host answers from `scene`, which must outlive it.
    explicit RecordingHost(const Scene& scene);
    RecordingHost(Scene&&) = delete;

    /// The actor of the scene's unit at `index`.
    Actor unit(std::size_t index) const noexcept { return Actor{index + 2}; }
    /// The scene's sponsor and target lists as actors.
    ActorList sponsors() const noexcept { return sponsors_; }
    ActorList targets() const noexcept { return targets_; }

    std::vector<Record>& records() noexcept { return records_; }

    /// Moves the scene's unit at `index` to (x, y, z) facing `facing`, as the stage stands at a
    /// later time, so that the queries of the next call answer from there (a battle's actions).
    void placeUnit(std::size_t index, double x, double y, double z, double facing);
    std::vector<std::string>& warnings() noexcept { return warnings_; }
    std::vector<std::pair<std::size_t, std::size_t>>& displays() noexcept { return displays_; }

    double getX(Actor a) override;
    double getY(Actor a) override;
    double getZ(Actor a) override;
    double getFrontX(Actor a, double d) override;
    double getAnimDuration(Actor a, std::string_view animation) override;
    double getAnimEventTime(Actor a, std::string_view animation, std::string_view event) override;
    std::string_view getEventString(Actor a, std::string_view key) override;
    std::optional<double> getProperty(Actor a, std::string_view key) override;
    double getDegrees(Actor a, Actor b) override;
    void clearHitNum(Actor unit) override;
    void clearCommonAckNum(Actor unit) override;
    void addAction(Actor a, double time, const Action& act) override;
    Actor particleEffect(std::string_view file, Actor owner, double time, double x, double y, double z) override;
    Actor spineEffect(std::string_view file, Actor owner, double time, double x, double y, double z) override;
    Actor floatTextEffect(std::string_view atlas, FloatText text, Actor owner, double time, double x, double y,
                          double z) override;
    void mask(double time, double duration, std::uint32_t rgb, std::optional<double> opacity) override;
    void quake(double time, double duration, double directionDegrees, double amplitude, double period) override;
    Actor scene() override { return Actor{1}; }
    void displayStarted(std::string_view name, double start, ActorList sponsors, double amount, double count,
                        double interval) override;
    void displayEnded(double returned) override;

    void onEvent(Actor unit, double time, EventType type, const EventParams& params) override;

private:
    enum class ActorKind { scene, unit, particle, spine, text };
    struct ActorInfo {
        ActorKind kind;
        std::string name;  // unit name, effect id or "scene"
        std::string file;  // effect asset
        double x = 0, y = 0, z = 0, facing = 1;
        const Unit* unit = nullptr;
    };

    const ActorInfo* info(Actor a);
    ActorName actorName(Actor a);
    Actor newEffect(ActorKind kind, std::string_view file, double x, double y, double z);
    const Animation* animation(const ActorInfo& who, std::string_view name);
    void warn(std::string message);

    const Scene& scene_;
    std::vector<ActorInfo> actors_;  // index = handle − 1
    std::vector<Actor> sponsors_, targets_;
    std::size_t effectCount_ = 0;
    std::vector<Record> records_;
    std::vector<std::size_t> openDisplays_;
    std::vector<std::pair<std::size_t, std::size_t>> displays_;
    std::vector<std::string> warnings_;
};

/// Which random source a run uses.
struct RandomChoice {
    enum class Mode { seeded, low, high } mode = Mode::seeded;
    std::uint64_t seed = 1;
};

/// The parameters of a call of `c` with these sponsor and hit records. Displays and buff
/// visuals take the positional `list` ([amount, count, interval]; buffs [amount]); without one
/// they show the first hit record's `dm` once ([dm, 1, 0]; buffs [dm]).
Params paramsOf(const Choreography& c, std::span<const SponsorRecord> sp, std::span<const HitRecord> tg,
                const std::optional<std::vector<double>>& list);

/// Runs `c` on the stage with the scene's lists and records; `start` overrides the scene's.
/// Displays and buff visuals take the scene's positional list; a scene that gives records
/// instead shows the first target's `dm` once ([dm, 1, 0]; buffs [dm]).
Trace run(const Choreography& c, const Scene& scene, std::optional<double> start = std::nullopt,
          RandomChoice random = {});
/// Runs the registered choreography `name` ("ac_0", "skill_common", ...) as `run` above does, with
/// the seeded random source of `battlefx play` unless told otherwise. A name that is not
/// registered throws std::invalid_argument ("no choreography is named ac_9").
Trace run(std::string_view name, const Scene& scene, std::optional<double> start = std::nullopt,
          RandomChoice random = {});

}  // namespace battlefx::stage
