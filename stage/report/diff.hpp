// What moved between two runs, as a designer reads it: records are matched by actor, kind and
// name (the i-th "sound sound/Shua.wav on hero" of one run with the i-th of the other), not by
// line, so that one changed event time shows as the handful of records it moved.
#pragma once

#include <battlefx/stage/trace.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace battlefx::stage {

/// One difference between two runs.
struct Change {
    enum class Kind : std::uint8_t {
        moved,     ///< the same record at another time
        changed,   ///< the same record with other values (and perhaps another time)
        added,     ///< only in the second run
        removed,   ///< only in the first run
        duration,  ///< the returned duration
    };
    Kind kind = Kind::moved;
    std::string what;               ///< "sound sound/Shua.wav on hero", "spineAnim Hurt on foe", ...
    std::optional<double> before;   ///< its time in the first run (the duration for `duration`)
    std::optional<double> after;    ///< its time in the second run
    std::string valuesBefore, valuesAfter;  ///< changed: the values that differ, as the table writes them
    std::optional<std::size_t> recordBefore, recordAfter;  ///< indexes into each run's records
};

/// The changes from run `a` to run `b`, in the order of the second run's records (removed ones
/// where the first run had them), the duration last. Times within 1e-9 count as equal.
std::vector<Change> diffRuns(const Trace& a, const Trace& b);

/// How run `a` stands in run `b` as diffRuns matches them.
struct RunMatch {
    /// Per record of `a`: the record of `b` it is matched with, none for a removed one.
    std::vector<std::optional<std::size_t>> records;
    /// Per effect or text id of `a` that `b` has as well: its id in `b`, that of the effect of
    /// `b` named alike ("guang.json #2 of hero").
    std::map<std::string, std::string> actors;
    /// Per effect or text id of `a`: its owner ("nobody" for none).
    std::map<std::string, std::string> owners;
};
RunMatch matchRuns(const Trace& a, const Trace& b);

/// One line per change, for a person:
///   "spineAnim Hurt on foe  10.6 → 11  (+0.4 s)"
///   "+ sound sound/Shua.wav on hero at 10.3"
///   "duration 1.3 → 1.7  (+0.4 s)"
std::string diffTable(const std::vector<Change>& changes);
/// The changes as a JSON document: {"same": bool, "changes": [{"kind", "what", "before", "after", ...}]}.
std::string diffJson(const std::vector<Change>& changes);

}  // namespace battlefx::stage
