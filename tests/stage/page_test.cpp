// The page of a run: what its data tells the script.
#include "stage/report/page.hpp"

#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace battlefx::testing {
namespace {

TEST(PageData, ATextIsDrawnInTheColourOfItsAtlas) {
    const struct {
        const char* atlas;
        const char* colour;
    } cases[] = {
        {"Num/Number0_1.atlas", "#2f7fd8"},  // water, normal
        {"Num/Number0_2.atlas", "#e0442b"},  // fire, normal
        {"Num/Number1_3.atlas", "#33a447"},  // wood, advantage: the element decides
        {"Num/Number0_4.atlas", "#e6a700"},
        {"Num/Number1_5.atlas", "#8e5bd0"},
        {"Num/Number0.atlas", "#f4f4f4"},    // the plain number
        {"Num/Number1.atlas", "#ff7a1a"},    // the critical one
        {"Num/Number2.atlas", "#25b35a"},    // the heal
        {"Num/Cha.atlas", "#7b8794"},        // the non-hit label
        {"Num/Number1_7.atlas", "#333333"},  // no such element
        {"Num/Number3.atlas", "#333333"},    // no such style
        {"Num/Number12.atlas", "#333333"},
        {"Num/Number1_2.atlas.bak", "#333333"},
        {"Num/Other.atlas", "#333333"},
    };
    const stage::Scene sc = scene(R"({"units": {"hero": {}}, "sponsors": ["hero"], "targets": []})");
    stage::RecordingHost host(sc);
    for (const auto& c : cases) host.floatTextEffect(c.atlas, FloatText::of(120), host.unit(0), 0, 0, 100, 0);
    stage::Trace t;
    t.duration = 1;
    t.records = host.records();
    const stage::Playback p(t, sc);
    const TraceJson d = stage::pageData(t, p, {});
    std::size_t texts = 0;
    for (const auto& a : d["frames"]["actors"]) {
        if (a["kind"] != "text") {
            EXPECT_FALSE(a.contains("colour")) << a["id"];
            continue;
        }
        ASSERT_LT(texts, std::size(cases));
        EXPECT_EQ(a["file"], cases[texts].atlas);
        EXPECT_EQ(a["colour"], cases[texts].colour) << cases[texts].atlas;
        ++texts;
    }
    EXPECT_EQ(texts, std::size(cases));
}

TEST(PageData, TheNumbersOfADisplayCarryTheirColour) {
    const stage::Scene sc = stage::demoScene();
    for (const auto& [name, colour] : {std::pair{"hurt1", "#e0442b"}, std::pair{"hurt8", "#e6a700"}}) {
        const stage::Trace t = play(name, sc);
        const stage::Playback p(t, sc);
        const TraceJson d = stage::pageData(t, p, {});
        bool seen = false;
        for (const auto& a : d["frames"]["actors"])
            if (a["kind"] == "text") {
                EXPECT_EQ(a["colour"], colour) << name << " " << a["file"];
                seen = true;
            }
        EXPECT_TRUE(seen) << name;
    }
}

}  // namespace
}  // namespace battlefx::testing
