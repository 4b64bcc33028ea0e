/*
 * Chains playback and the timing checks into one result, and passes that result or the bare trace
 * on to the page and SVG builders.
 */
#include "stage/report/report.hpp"

#include "stage/report/page.hpp"
#include "stage/report/timeline_svg.hpp"

#include <utility>

namespace battlefx::stage {

Report report(const Trace& trace, const Scene& scene) {
    Playback playback(trace, scene);
    // The checks read the playback, so they must run before the next line moves it into the
    // result.
    std::vector<Finding> findings = checkRun(trace, playback);
    return {std::move(playback), std::move(findings)};
}

std::string reportPage(const Trace& trace, const Report& report, const std::vector<PageAction>& actions) {
    return pageHtml(pageData(trace, report.playback, report.findings, actions));
}

std::string reportPage(const Trace& trace, const Report& report, const PageInfo& info) {
    return pageHtml(pageData(trace, report.playback, report.findings, info));
}

std::string reportSvg(const Trace& trace) { return traceSvg(trace); }

}  // namespace battlefx::stage
