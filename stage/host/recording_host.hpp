// The reference stage: a host that answers queries from a scene and records every call.
#pragma once

#include "stage/input/scene.hpp"

#include <battlefx/registry.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace battlefx::stage {

using TraceJson = nlohmann::ordered_json;

/// What one run of a choreography recorded.
struct Trace {
    std::string name;
    double start = 0;
    double duration = 0;
    std::vector<TraceJson> records;    ///< in call order, nested displays included
    std::vector<std::string> warnings;  ///< missing data the stage answered with a default
    /// Each nested display: the index of its `display` record and one past its last record.
    std::vector<std::pair<std::size_t, std::size_t>> displays;
    /// In a run of several choreography calls (a battle): the index of each call's first record and
    /// its start time, in record order. A record made at once, such as a counter reset, happens at
    /// the start of the call that made it; with no entry, at `start`.
    std::vector<std::pair<std::size_t, double>> callStarts;
};

/// A host and event sink that answers from a scene, as it stands when the choreography is
/// called, and records every call it receives.
class RecordingHost final : public Host, public EventSink {
public:
    explicit RecordingHost(const Scene& scene);

    /// The actor of the scene's unit at `index`.
    Actor unit(std::size_t index) const noexcept { return Actor{index + 2}; }
    /// The scene's sponsor and target lists as actors.
    ActorList sponsors() const noexcept { return sponsors_; }
    ActorList targets() const noexcept { return targets_; }

    std::vector<TraceJson>& records() noexcept { return records_; }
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
    void quake(double time, double duration, double a, double b, double c) override;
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
    TraceJson actorName(Actor a);
    Actor newEffect(ActorKind kind, std::string_view file, double x, double y, double z);
    const Animation* animation(const ActorInfo& who, std::string_view name);
    void warn(std::string message);

    const Scene& scene_;
    std::vector<ActorInfo> actors_;  // index = handle − 1
    std::vector<Actor> sponsors_, targets_;
    std::size_t effectCount_ = 0;
    std::vector<TraceJson> records_;
    std::vector<std::size_t> openDisplays_;
    std::vector<std::pair<std::size_t, std::size_t>> displays_;
    std::vector<std::string> warnings_;
};

/// Which random source a run uses.
struct RandomChoice {
    enum class Mode { seeded, low, high } mode = Mode::seeded;
    std::uint64_t seed = 1;
};

/// Runs `c` on the stage with the scene's lists and records; `start` overrides the scene's.
/// Displays and buff visuals take the scene's positional list; a scene that gives records
/// instead shows the first target's `dm` once ([dm, 1, 0]; buffs [dm]).
Trace run(const Choreography& c, const Scene& scene, std::optional<double> start = std::nullopt,
          RandomChoice random = {});

/// A number for the trace: whole numbers as integers, others as the double that reads back.
TraceJson traceNumber(double v);

/// The trace as JSON text (the documented format).
std::string traceJson(const Trace& trace);
/// The trace as a table for a person: one line per record sorted by time (records of one
/// time in call order), then the duration and the warnings.
std::string traceTable(const Trace& trace);

}  // namespace battlefx::stage
