// battlefx::stage — the trace of a run: one typed record per host call that the choreography
// made, in the order in which it made them. Host calls arrive in the order the choreography makes
// them, not in time order: the host orders them by time (`timeOf` gives a record's time).
// Everything that shows a run (the text table, playback, the checks, the timeline picture, the
// page, the battle runner) reads these fields; the JSON of the trace format is written from them
// in one place (traceJson, recordJson).
#pragma once

#include <battlefx/context.hpp>
#include <battlefx/host.hpp>
#include <battlefx/value.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace battlefx::stage {

using TraceJson = nlohmann::ordered_json;

/// An actor as the trace names it: a unit's name, an effect's or text's id ("fx1", ...) or
/// "scene"; none when a call named an actor that does not exist.
using ActorName = std::optional<std::string>;

/// `addAction`: an action scheduled on an actor. The action's strings are kept here; read its
/// values by name through `action()`.
struct ActionRecord {
    ActorName actor;
    double t = 0;
    ActionKind kind = ActionKind::remove;
    Easing easing = Easing::linear;
    double numbers[4] = {0, 0, 0, 0};
    std::string text, text2;

    /// The action as the choreography passed it; its views point into this record.
    Action action() const noexcept {
        return {kind, easing, {numbers[0], numbers[1], numbers[2], numbers[3]}, text, text2};
    }
};

/// `particleEffect`, `spineEffect`: an effect made.
struct EffectRecord {
    enum class Kind : std::uint8_t { particle, spine } kind = Kind::particle;
    std::string id;  ///< "fx1", "fx2", ... in creation order
    std::string file;
    ActorName owner;
    double t = 0, x = 0, y = 0, z = 0;
};

/// `floatTextEffect`: a floating text made.
struct TextRecord {
    std::string id;
    std::string atlas;
    bool isNumber = false;  ///< the text is `number`, else `text`
    double number = 0;
    std::string text;
    ActorName owner;
    double t = 0, x = 0, y = 0, z = 0;
};

/// `mask`: the stage behind units and effects coloured.
struct MaskRecord {
    double t = 0, duration = 0;
    std::uint32_t rgb = 0;
    std::optional<double> opacity;  ///< none when the choreography passed none
};

/// `quake`: the stage shaken.
struct QuakeRecord {
    double t = 0, duration = 0;
    double directionDegrees = 0, amplitude = 0, period = 0;
};

/// An event reported to the sink.
struct EventRecord {
    ActorName actor;
    double t = 0;
    EventType type = EventType::DECREASE_HP;
    EventParams::Form form = EventParams::Form::amount;
    double amount = 0;              ///< amount and amountSponsorsStagger forms
    std::vector<ActorName> sponsors;  ///< amountSponsorsStagger form
    double stagger = 0;             ///< amountSponsorsStagger form
    std::string buffId;             ///< buff form
    std::optional<Value> buffData;  ///< buff form: the data as the records gave it, or none
};

/// A nested display started (its own records follow it).
struct DisplayRecord {
    double t = 0;  ///< its start
    std::string name;
    ActorName on;  ///< the unit it shows on; none without a sponsor
    double amount = 0, count = 0, interval = 0;
    std::optional<double> returned;  ///< its duration, once it has ended
};

/// `clearHitNum`, `clearCommonAckNum`: a counter reset, done at once, so without a time.
struct CallRecord {
    enum class Kind : std::uint8_t { clearHitNum, clearCommonAckNum } kind = Kind::clearHitNum;
    ActorName actor;
};

using Record = std::variant<ActionRecord, EffectRecord, TextRecord, MaskRecord, QuakeRecord, EventRecord,
                            DisplayRecord, CallRecord>;

/// The record's op as the trace format names it ("action", "particle", "spine", "text", "mask",
/// "quake", "event", "display", "call").
std::string_view opName(const Record& r) noexcept;
/// The record's time; none for a call, done at once.
std::optional<double> timeOf(const Record& r) noexcept;
/// The actor a record is about: an action's or event's actor, an effect's or text's owner, a
/// display's unit, a call's unit; none for masks and quakes.
const ActorName* subjectOf(const Record& r) noexcept;
/// The name of a counter reset ("clearHitNum", "clearCommonAckNum").
std::string_view callName(CallRecord::Kind k) noexcept;

/// What one run of a choreography recorded.
struct Trace {
    std::string name;
    double start = 0;
    double duration = 0;
    std::vector<Record> records;        ///< in call order, nested displays included
    std::vector<std::string> warnings;  ///< missing data the stage answered with a default
    /// Each nested display: the index of its `display` record and one past its last record.
    std::vector<std::pair<std::size_t, std::size_t>> displays;
    /// In a run of several choreography calls (a battle): the index of each call's first record and
    /// its start time, in record order. A record made at once, such as a counter reset, happens at
    /// the start of the call that made it; with no entry, at `start`.
    std::vector<std::pair<std::size_t, double>> callStarts;
};

// ---- the trace format's JSON ------------------------------------------------------------------

/// A number for the trace: whole numbers as integers, others as the double that reads back.
TraceJson traceNumber(double v);
/// One record as the trace format writes it.
TraceJson recordJson(const Record& r);
/// Every record, as the trace format's `records` list.
TraceJson recordsJson(const std::vector<Record>& records);
/// The trace as JSON text (the documented format).
std::string traceJson(const Trace& trace);

// ---- for a person ------------------------------------------------------------------------------

/// A number as a person reads it: `digits` significant digits hide the last-bit noise of sums
/// such as 0.8 + 0.12 (the trace's JSON keeps every digit); -0 reads as 0.
std::string readable(double v, int digits = 10);
/// `s` safe to show on a terminal: each control byte (below 0x20, and 0x7f) written as \xNN, so
/// that no name can move the cursor, ring the bell or change colours; other bytes as they are.
std::string printable(std::string_view s);
/// The trace as a table for a person: one line per record sorted by time (records of one
/// time in call order), then the duration and the warnings.
std::string traceTable(const Trace& trace);

}  // namespace battlefx::stage
