// A run's report: the playback, the checks, the page and the picture from one entry.
#include "stage/report/report.hpp"

#include <battlefx/registry.hpp>

#include <gtest/gtest.h>

namespace battlefx::stage {
namespace {

TEST(Report, ThePageShowsTheChecksThatFireOnTheRun) {
    const Scene scene = demoScene();
    struct Case {
        const char* name;
        std::vector<std::string_view> checks;
    } cases[] = {
        {"explem", {"numbers-outlive"}},
        {"ac_0", {}},
    };
    for (const Case& c : cases) {
        const Choreography* choreography = root().find(c.name);
        ASSERT_NE(choreography, nullptr) << c.name;
        const Trace trace = run(*choreography, scene, std::nullopt, {});
        const Report r = report(trace, scene);
        std::vector<std::string_view> fired;
        for (const Finding& f : r.findings) fired.push_back(f.check);
        EXPECT_EQ(fired, c.checks) << c.name;
        const std::string page = reportPage(trace, r);
        EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u) << c.name;
        for (std::string_view check : c.checks)
            EXPECT_NE(page.find("\"check\":\"" + std::string(check) + "\""), std::string::npos) << c.name;
        if (c.checks.empty()) {
            EXPECT_NE(page.find("\"warnings\":[]"), std::string::npos) << c.name;
        }
        EXPECT_EQ(reportSvg(trace).rfind("<svg", 0), 0u) << c.name;
        // The playback covers the scene's units and what the run created.
        EXPECT_GE(r.playback.actors().size(), scene.units.size()) << c.name;
    }
}

}  // namespace
}  // namespace battlefx::stage
