// The report of a run, in one place for every command that shows one: its playback, its timing
// checks, its page and its timeline picture.
#pragma once

#include "stage/report/checks.hpp"
#include "stage/report/page.hpp"
#include "stage/report/playback.hpp"

#include <string>
#include <vector>

namespace battlefx::stage {

/// What a run shows: its playback and the checks that fire on it. It reads from the trace and
/// the scene it was made of, which must outlive it.
struct Report {
    Playback playback;
    std::vector<Finding> findings;
};

/// Plays back `trace`, a run on `scene`, and runs the timing checks on it.
Report report(const Trace& trace, const Scene& scene);

/// The run's page: one HTML file with the timeline, the stage view and the checks. Throws
/// PageTooLarge past kPageMaxBytes.
std::string reportPage(const Trace& trace, const Report& report, const std::vector<PageAction>& actions = {});
/// The same, with what the page shows beside the run (its actions, hits and source).
std::string reportPage(const Trace& trace, const Report& report, const PageInfo& info);

/// The run's timeline as an SVG picture.
std::string reportSvg(const Trace& trace);

}  // namespace battlefx::stage
