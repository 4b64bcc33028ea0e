// The page of a run: what its data tells the script, and that no string in a run can change how
// the browser parses the page.
#include "stage/report/checks.hpp"
#include "stage/report/page.hpp"
#include "stage/report/report.hpp"
#include "stage/script/battle.hpp"

#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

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

// What a call shows on a target its blow misses (`ht` other than exactly 1, or none) is marked
// with that `ht`: the HP event, the display and the number; what it shows on a target it hits,
// and on the attacker, is not, and neither is a blow that lands whatever the record says.
TEST(PageData, WhatACallShowsOnAMissedTargetIsMarked) {
    const struct {
        const char* choreography;
        const char* hit;  // foe's hit record; foe2's lands
        TraceJson ht;     // the mark's `ht`; absent when it lands
        std::vector<std::string> missed;
    } cases[] = {
        {"skill_20001", R"({"dm": 120, "ht": 1})", nullptr, {}},
        {"skill_20001", R"({"dm": 120, "ht": 0})", 0, {"hurt3 120", "“120”"}},
        {"skill_20001", R"({"dm": 120, "ht": 2})", 2, {"hurt3 120", "“120”"}},
        {"skill_20001", R"({"dm": 120})", nullptr, {"hurt3 120", "“120”"}},
        // ac_0 lands every blow and reports the HP loss whatever the record says: not a miss.
        {"ac_0", R"({"dm": 120, "ht": 0})", nullptr, {}},
        // A display reads no hit record: its numbers are not misses.
        {"hurt1", R"({"dm": 120, "ht": 0})", nullptr, {}},
    };
    for (const auto& c : cases) {
        const stage::Scene sc = scene(std::string(R"({"units": {"hero": {"x": 200, "z": 150}, "foe": {"x": 700, "z": 150},
                                                  "foe2": {"x": 800, "z": 150}},
                                        "sponsors": ["hero"], "targets": ["foe", "foe2"],
                                        "params": {"sp": [{"acel": 2}], "tg": [)") +
                                      c.hit + R"(, {"dm": 80, "ht": 1}]}})");
        const stage::Trace t = play(c.choreography, sc);
        const stage::Playback p(t, sc);
        stage::PageInfo info;
        info.hits = stage::sceneHits(*root().find(c.choreography), sc, t.records.size());
        const TraceJson d = stage::pageData(t, p, {}, info);
        const std::string what = std::string(c.choreography) + " " + c.hit;
        std::vector<std::string> missed;
        for (const auto& m : d["marks"])
            if (m.contains("ht")) {
                missed.push_back(m["label"]);
                EXPECT_EQ(m["ht"], c.ht) << what;
                EXPECT_NE(m["say"].get<std::string>().find(", a miss ("), std::string::npos) << what;
            }
        EXPECT_EQ(missed, c.missed) << what;
        // The number on the stage carries the miss too, and only the missed target's.
        for (const auto& a : d["frames"]["actors"]) {
            if (a["kind"] != "text") continue;
            EXPECT_EQ(a.contains("ht"), !c.missed.empty() && a["owner"] == "foe") << what << " " << a["id"];
        }
        // Without the hits the page marks nothing.
        const TraceJson plain = stage::pageData(t, p, {});
        for (const auto& m : plain["marks"]) EXPECT_FALSE(m.contains("ht")) << what;
    }
}

// The header's facts: the file, the random source, the start and the records, as the command
// tells them; a page not told has none.
TEST(PageData, TheSourceNamesWhatMadeThePage) {
    const stage::Scene sc = scene(R"({"start": 2.5, "units": {"hero": {"x": 200}, "foe": {"x": 700}},
                                      "sponsors": ["hero"], "targets": ["foe"], "params": {"tg": [{"dm": 5, "ht": 1}]}})");
    const stage::Trace t = play("ac_0", sc);
    const stage::Playback p(t, sc);
    EXPECT_TRUE(stage::pageData(t, p, {})["source"].is_null());
    const struct {
        stage::PageSource source;
        const char* json;
    } cases[] = {
        {{"scene", "scenes/<hero>&foe.json", {}}, R"({"input": "scene", "file": "scenes/<hero>&foe.json", "random": "seed 1"})"},
        {{"scene", "", {stage::RandomChoice::Mode::seeded, 18446744073709551615u}}, R"({"input": "scene", "file": "", "random": "seed 18446744073709551615"})"},
        {{"script", "b.json", {stage::RandomChoice::Mode::low, 7}}, R"({"input": "script", "file": "b.json", "random": "random low"})"},
        {{"script", "b.json", {stage::RandomChoice::Mode::high, 7}}, R"({"input": "script", "file": "b.json", "random": "random high"})"},
    };
    for (const auto& c : cases) {
        stage::PageInfo info;
        info.source = c.source;
        const TraceJson d = stage::pageData(t, p, {}, info);
        TraceJson want = TraceJson::parse(c.json);
        want["start"] = 2.5;
        want["records"] = t.records.size();
        EXPECT_EQ(d["source"], want) << c.json;
        // Written into the page as every string of its data is: no markup the parser reads.
        const std::string html = stage::pageHtml(d);
        EXPECT_EQ(TraceJson::parse(dataOf(html))["source"], want) << c.json;
        EXPECT_EQ(dataOf(html).find_first_of("<>&"), std::string_view::npos) << c.json;
    }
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


// A battle of `units` units side by side, each of `actions` ac_0 steps by one unit on the next.
stage::BattleScript bigBattle(int units, int actions) {
    std::string json = R"({"start": 0, "units": {)";
    for (int u = 0; u < units; ++u)
        json += (u ? "," : "") + std::string("\"u") + std::to_string(u) + R"(": {"x": )" + std::to_string(100 * u) +
                R"(, "z": 150, "hp": 1000000, "animations": {"Attack": {"duration": 1.2, "events": {"hurt": 0.5}}}})";
    json += R"(}, "actions": [)";
    for (int k = 0; k < actions; ++k)
        json += (k ? "," : "") + std::string(R"({"name": "ac_0", "sponsors": ["u)") + std::to_string(k % units) +
                R"("], "targets": ["u)" + std::to_string((k + 1) % units) +
                R"("], "params": {"sp": [{"acel": 2}], "tg": [{"dm": 120, "ht": 1}]}})";
    return stage::parseBattle(json + "]}", "big.json");
}

struct BigPage {
    std::size_t bytes, records;
};
BigPage bigPage(int units, int actions) {
    const stage::BattleScript script = bigBattle(units, actions);
    const stage::BattleRun run = stage::runBattle(script, {stage::RandomChoice::Mode::low, 1});
    const stage::Report report = stage::report(run.trace, script.scene);
    return {stage::reportPage(run.trace, report).size(), run.trace.records.size()};
}

// The page grows with what changes on the stage: each action adds its records, its effects
// over their lives and the few frames where a unit's state changes, whatever the number of
// units standing still and however long the battle has run.
TEST(PageSize, GrowsWithWhatChangesNotWithUnitsTimesTime) {
    const struct {
        int units, actions;
    } cases[] = {{2, 20}, {300, 20}, {300, 300}};
    std::vector<BigPage> pages;
    for (const auto& c : cases) pages.push_back(bigPage(c.units, c.actions));
    // Standing units cost a little each, not a frame each: 300 units over 20 actions.
    EXPECT_LT(pages[1].bytes - pages[0].bytes, 298u * 1000) << pages[1].bytes << " against " << pages[0].bytes;
    // Fifteen times the actions: the page no more than about fifteen times as large, within a
    // bound linear in the records.
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_LT(pages[i].bytes, 200'000 + 1000 * cases[i].units + 600 * pages[i].records)
            << cases[i].units << " units, " << cases[i].actions << " actions: " << pages[i].bytes << " bytes for "
            << pages[i].records << " records";
    EXPECT_LT(pages[2].bytes - pages[1].bytes, 16 * (pages[1].bytes - pages[0].bytes + 100'000));
}

// A page past the largest a browser opens is refused, saying how large it would be.
TEST(PageSize, APagePastTheLimitIsRefusedWithItsSize) {
    const stage::Scene sc = stage::demoScene();
    const stage::Trace t = play("ac_0", sc);
    const stage::Playback p(t, sc);
    const TraceJson d = stage::pageData(t, p, {});
    const std::size_t bytes = stage::pageHtml(d).size();
    EXPECT_EQ(stage::pageHtml(d, bytes).size(), bytes);  // at the limit: written
    try {
        (void)stage::pageHtml(d, bytes - 1);
        ADD_FAILURE() << "a page past its limit is written";
    } catch (const stage::PageTooLarge& e) {
        EXPECT_EQ(e.bytes(), bytes);
    }
    // The message names both sizes in MB, rounded up.
    const stage::PageTooLarge big(std::size_t{596} << 20, stage::kPageMaxBytes);
    EXPECT_STREQ(big.what(), "the page would be 596 MB, past the 64 MB a browser opens; show fewer actions or a shorter run");
}

}  // namespace
}  // namespace battlefx::testing
