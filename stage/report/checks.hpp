// Timing checks: what a run schedules that cannot be meant.
#pragma once

#include "stage/report/playback.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::stage {

/// One kind of check.
struct CheckKind {
    std::string_view id;     ///< a short name, for tables ("before-start")
    std::string_view title;  ///< what it finds
};

/// Every check, in the order in which tables list them.
std::span<const CheckKind> checkKinds() noexcept;

/// A check that fired, with the record it fired on (none for data the scene lacks and for the
/// returned duration).
struct Finding {
    std::string_view check;  ///< a CheckKind id
    std::string message;
    std::optional<std::size_t> record;
};

/// How long a display's numbers may stay after the action ends.
inline constexpr double kNumbersOutliveAllowance = 1.0;

/// Runs every check on a run and its playback, in record order within each check.
std::vector<Finding> checkRun(const Trace& trace, const Playback& playback);

}  // namespace battlefx::stage
