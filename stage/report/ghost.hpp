// An earlier run as the page of a later one draws it: faint, under the later run's marks, in the
// lanes of the actors they match, so that a record that moved shows where it was.
#pragma once

#include "stage/report/report.hpp"

namespace battlefx::stage {

/// The marks of run `earlier` (its page's marks, pageData's `t`, `len`, `cls`, `label`,
/// `colour`, `say` and an animation's `events`) for the page of run `current`, each with
/// - `record`: its record in `earlier`;
/// - `match`: the record of `current` diffRuns matches it with, null for a removed one;
/// - `lane`: the lane of `current` it belongs in: its actor's, an effect or text matched as
///   diffRuns names them ("guang.json #2 of hero"), its owner's where `current` has no such one;
/// - `gone`, for a mark of an effect or text `current` does not have: its id in `earlier`, and
///   `goneKind`, its lane's kind there ("particle", "spine", "text").
/// As {"start", "duration" (of `earlier`), "marks": [...] in the order of `earlier`'s page}.
TraceJson ghostData(const Trace& earlier, const Report& earlierReport, const Trace& current);

}  // namespace battlefx::stage
