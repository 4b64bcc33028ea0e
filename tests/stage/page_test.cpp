// The page of a run: what its data tells the script, and that no string in a run can change how
// the browser parses the page.
#include "stage/report/checks.hpp"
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

// The text of the data element, between its tags.
std::string_view dataOf(std::string_view html) {
    constexpr std::string_view open = R"(<script type="application/json" id="battlefx-data">)";
    const auto from = html.find(open);
    if (from == std::string_view::npos) return {};
    const auto to = html.find("</script>", from);
    return html.substr(from + open.size(), to - from - open.size());
}

std::size_t count(std::string_view html, std::string_view s) {
    std::size_t n = 0;
    for (auto at = html.find(s); at != std::string_view::npos; at = html.find(s, at + 1)) ++n;
    return n;
}

TEST(PageHtml, NoStringOfTheRunChangesHowThePageIsParsed) {
    // Unit names that end the data element, open an HTML comment that swallows the page's script
    // ("<!--<script>" puts the parser in a state where the next "</script>" does not end the
    // element), or carry markup; and a `ba` string with both, and the line separators of JavaScript.
    const stage::Scene sc = scene(R"({
      "units": {"<!--<script>": {"x": 200}, "</script><script>alert(1)</script>": {"x": 700, "facing": -1}},
      "sponsors": ["<!--<script>"], "targets": ["</script><script>alert(1)</script>"],
      "params": {"sp": [{"acel": 2}],
                 "tg": [{"dm": 5, "ht": 1, "ba": {"920010": "<!--<script> & </script>\u2028\u2029"}}]}
    })");
    const stage::Trace t = play("attack_11004", sc);
    const stage::Playback p(t, sc);
    TraceJson d = stage::pageData(t, p, stage::checkRun(t, p));
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"the choreography's name", d["name"]},
        {"a name that closes the title", "</title><script>alert(1)</script>"},
        {"a name that holds the place of the data", "@@DATA@@ & @@TITLE@@"},
    };
    for (const auto& c : cases) {
        d["name"] = c.name;
        const std::string html = stage::pageHtml(d);
        const std::string_view data = dataOf(html);
        // Nothing in the data that the HTML parser reads, and the data reads back whole.
        EXPECT_EQ(data.find_first_of("<>&"), std::string_view::npos) << c.what;
        EXPECT_EQ(data.find("\xe2\x80\xa8"), std::string_view::npos) << c.what;
        EXPECT_EQ(data.find("\xe2\x80\xa9"), std::string_view::npos) << c.what;
        EXPECT_EQ(TraceJson::parse(data), d) << c.what;
        // The page's own elements and nothing more: two scripts, no comment.
        EXPECT_EQ(count(html, "<script"), 2u) << c.what;
        EXPECT_EQ(count(html, "</script>"), 2u) << c.what;
        EXPECT_EQ(count(html, "<!--"), 0u) << c.what;
        EXPECT_EQ(count(html, "</title>"), 1u) << c.what;
        EXPECT_EQ(count(html, "@@"), 2 * count(c.name, "@@")) << c.what;  // the name's, in the title and the data
    }
    // The title, escaped: the name reads as it stands.
    d["name"] = "a<b>&\"c\"";
    const std::string html = stage::pageHtml(d);
    EXPECT_NE(html.find("<title>a&lt;b&gt;&amp;&quot;c&quot; · battlefx</title>"), std::string::npos);
    // The units' names are in the data, as names.
    const TraceJson back = TraceJson::parse(dataOf(html));
    bool named = false;
    for (const auto& l : back["lanes"]) named = named || l["label"] == "<!--<script>";
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace battlefx::testing
