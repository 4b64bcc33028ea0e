// Timing checks, and the page data they appear in.
#include "stage/report/checks.hpp"
#include "stage/report/page.hpp"

#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace battlefx::testing {
namespace {

// Neither unit has animations here and guang.json is the single effect with data, so a case that
// asks for a unit's animation lacks data by design. Giving the hero a Skill3 or Skill9 would
// silence the last case below.
constexpr std::string_view kScene = R"({
  "units": {"hero": {"x": 200, "z": 150}, "foe": {"x": 700, "z": 150, "facing": -1}},
  "effects": {"guang.json": {"animations": {"guang": {"duration": 0.3}}}},
  "sponsors": ["hero"], "targets": ["foe"],
  "params": {"sp": [{"acel": 2}], "tg": [{"dm": 120, "ht": 1, "kz": 0}]}
})";

// Keeps the order and the repeats of the findings, so a check that fires twice appears twice in
// the result. The playback is built from the same trace and scene as the run being checked,
// because some findings come from the trace and others from playing it back.
std::vector<std::string> firedChecks(const stage::Trace& t, const stage::Scene& sc) {
    std::vector<std::string> out;
    for (const auto& f : stage::checkRun(t, stage::Playback(t, sc))) out.emplace_back(f.check);
    return out;
}

TEST(TimingChecks, EachCheckFiresOnWhatCannotBeMeantAndOnlyThere) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below must capture nothing; what they need
        // comes in as the host and the hero.
        void (*schedule)(stage::RecordingHost&, Actor hero);
        double duration;
        // The exact list expected, in order and with repeats; an empty list means that no check
        // may fire.
        std::vector<std::string> fired;
    } cases[] = {
        {"a clean run", [](stage::RecordingHost& h, Actor hero) {
             // The effect is created at 1 s, so the animation at 0.5 s comes before it exists and
             // must still pass. It is removed at 1.3 s, which also keeps the check for skeletal
             // effects left behind quiet.
             const Actor fx = h.spineEffect("guang.json", hero, 1, 0, 0, 0);
             h.addAction(fx, 0.5, action::spineAnim("guang", 0));  // the allowed early animation
             h.addAction(fx, 1.3, action::remove());
             h.addAction(fx, 1.3, action::alpha(0, 0, Easing::linear));  // at the removal, not after
         }, 2, {}},
        {"a record before the start",
         [](stage::RecordingHost& h, Actor hero) { h.addAction(hero, -0.1, action::sound("s.wav")); }, 1,
         {"before-start"}},
        {"an action after the removal", [](stage::RecordingHost& h, Actor hero) {
             // Lives from 0 to 0.3 s, so the move at 0.4 s comes 0.1 s too late. Without the
             // removal this case would test something else: a skeletal effect that stays.
             const Actor fx = h.spineEffect("guang.json", hero, 0, 0, 0, 0);
             h.addAction(fx, 0.3, action::remove());
             h.addAction(fx, 0.4, action::moveBy(0, 10, 0, 0.1, Easing::linear));
         }, 1, {"after-removal"}},
        {"an action before the effect exists", [](stage::RecordingHost& h, Actor hero) {
             // A particle effect needs no removal, so the move at 0.2 s, ahead of the creation at
             // 0.5 s, is the one thing to report.
             const Actor fx = h.particleEffect("x.pe", hero, 0.5, 0, 0, 0);
             h.addAction(fx, 0.2, action::moveBy(0, 10, 0, 0.1, Easing::linear));
         }, 1, {"before-creation"}},
        {"an event after the end", [](stage::RecordingHost& h, Actor hero) {
             // The run lasts 1 s. The loss at 1.5 s is reported and the one at exactly 1 s is not,
             // so the comparison with the end must stay strict.
             h.onEvent(hero, 1.5, EventType::DECREASE_HP, EventParams::of(10));
             h.onEvent(hero, 1, EventType::DECREASE_HP, EventParams::of(10));  // at the end: fine
         }, 1, {"event-after-end"}},
        {"a negative duration", [](stage::RecordingHost&, Actor) {}, -0.4, {"negative-duration"}},
        {"a skeletal effect never removed",
         [](stage::RecordingHost& h, Actor hero) {
             // Neither effect is removed, yet one finding is expected, and it belongs to the
             // skeletal one.
             h.spineEffect("guang.json", hero, 0, 0, 0, 0);
             h.particleEffect("x.pe", hero, 0, 0, 0, 0);  // particles end by themselves
         }, 1, {"skeletal-kept"}},
        {"data the scene lacks", [](stage::RecordingHost& h, Actor hero) {
             // The two gaps reach the checks by different ways: this call leaves a warning in the
             // host, while the animation below is an ordinary record whose data is missed when the
             // trace is played. Both have to end up as missing-data, hence the name twice.
             h.getAnimDuration(hero, "Skill3");                   // the stage's warning
             h.addAction(hero, 0, action::spineAnim("Skill9", 0));  // playback's
         }, 1, {"missing-data", "missing-data"}},
    };
    // Each case gets its own scene and host, so records and warnings can't leak from one case into
    // the next.
    for (const Case& c : cases) {
        const stage::Scene sc = scene(kScene);
        stage::RecordingHost host(sc);
        // Unit 0 is the hero. The schedule has to run before the records and warnings are taken
        // from the host below.
        c.schedule(host, host.unit(0));
        stage::Trace t;
        // Set by hand because no choreography runs here; this is how a case can have a negative
        // duration.
        t.duration = c.duration;
        t.records = host.records();
        // Without the warnings the last case would report missing-data once instead of twice.
        t.warnings = host.warnings();
        EXPECT_EQ(firedChecks(t, sc), c.fired) << c.what;
    }
}

TEST(TimingChecks, ADisplaysNumbersMayOutliveTheActionByASecond) {
    const stage::Scene sc = stage::demoScene();
    // ac_0's number goes 0.6 s after the attack ends.
    EXPECT_EQ(firedChecks(play("ac_0", sc), sc), std::vector<std::string>{});
    // explem shows five numbers 0.2 s apart and returns 1: the last one goes at 2.3.
    const stage::Trace t = play("explem", sc);
    // The limit is one second after the end: 2.3 − 1 = 1.3 s is over it, while the 0.6 s of ac_0
    // is under it.
    const auto findings = stage::checkRun(t, stage::Playback(t, sc));
    // One finding for the whole display, naming the number that goes last, not one for each late
    // number. The assertion also guards the indexing below.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].check, "numbers-outlive");
    EXPECT_EQ(findings[0].message, "hurt on hero: its number fx10 shows until 2.3, 1.3 s after the end 1");
    // The record index is optional, so it is asserted before it is dereferenced. It leads to the
    // display call that made the numbers, not to the effect record of fx10.
    ASSERT_TRUE(findings[0].record);
    EXPECT_TRUE(std::holds_alternative<stage::DisplayRecord>(t.records[*findings[0].record]));
}

TEST(PageData, LanesMarksAndFramesOfAc0) {
    const stage::Scene sc = stage::demoScene();
    const stage::Trace t = play("ac_0", sc);
    const stage::Playback p(t, sc);
    // The findings are made from the same trace and playback that the page shows, so the record
    // indexes in them fit the page's records.
    const TraceJson d = stage::pageData(t, p, stage::checkRun(t, p));
    std::vector<std::string> lanes;
    for (const auto& l : d["lanes"]) lanes.push_back(l["label"]);
    // The order matters as well as the text: marks refer to a lane by its position here, 0 for the
    // stage, 1 for the hero, 2 for the foe. Effects follow the units.
    EXPECT_EQ(lanes, (std::vector<std::string>{"stage", "hero", "foe", "foe2", "fx1 HitSpark_1.pe · foe",
                                               "fx2 “120” Num/Number0_2.atlas · foe"}));
    // Finds the first mark with this label and returns a copy. A missing label fails the test
    // without stopping it, and the null value returned makes the comparison that asked for it fail
    // too.
    const auto mark = [&](std::string_view label) {
        for (const auto& m : d["marks"])
            if (m["label"] == label) return m;
        ADD_FAILURE() << "no mark " << label;
        return TraceJson();
    };
    EXPECT_EQ(mark("Attack 1.2 s")["len"], 1.2);  // an animation of play length 0 has its own length
    EXPECT_EQ(mark("Attack 1.2 s")["lane"], 1);
    // The animation's hurt event of the scene, 0.5 s into it: where the blow lands.
    EXPECT_EQ(mark("Attack 1.2 s")["events"], TraceJson::parse(R"([["hurt", 0.6]])"));
    // Event times are on the run's clock, not the animation's: the attack starts at 0.1 s and 0.1
    // + 0.5 = 0.6, the very time of the HP loss.
    EXPECT_EQ(mark("Attack 1.2 s")["events"][0][1], mark("−120 HP")["t"]);
    EXPECT_EQ(mark("−120 HP")["lane"], 2);
    EXPECT_EQ(mark("−120 HP")["t"], 0.6);
    EXPECT_EQ(mark("hurt1 120")["cls"], "display");
    EXPECT_EQ(mark("−120 HP")["say"], "−120 HP on foe at 0.6 s");
    EXPECT_EQ(mark("Attack 1.2 s")["say"], "Attack 1.2 s on hero from 0.1 to 1.3 s");
    // A prefix test: rfind from position 0 can match at the start and nowhere else, so the rest of
    // the path stays open.
    EXPECT_EQ(mark("♪ hero_attack")["say"].get<std::string>().rfind("sound sound/", 0), 0u);
    EXPECT_EQ(mark("✕ remove")["t"], 2.1);
    EXPECT_EQ(mark("“120”")["len"], 1.5);  // the number's life on its lane
    // A mark's record is an index into the page's own list of records, which ties what is drawn to
    // what was scheduled.
    EXPECT_EQ(d["records"][mark("−120 HP")["record"].get<std::size_t>()]["type"], "DECREASE_HP");

    const auto& f = d["frames"];
    EXPECT_GE(f["fps"].get<double>(), 60);
    // Time of the last frame. The frames must reach the number's removal at 2.1 s, which lies
    // after the action's own end.
    EXPECT_GE(f["t0"].get<double>() + (f["count"].get<double>() - 1) / f["fps"].get<double>(), 2.1);
    // A field's value at a frame: the last of its change points [frame, value, ...] at or before it.
    const auto at = [](const TraceJson& points, std::size_t frame) {
        TraceJson v;
        for (std::size_t i = 0; i + 1 < points.size() && points[i].get<std::size_t>() <= frame; i += 2) v = points[i + 1];
        return v;
    };
    const auto& hero = f["actors"][0];
    EXPECT_EQ(hero["id"], "hero");
    // The frame numbers from here on assume a start at 0 and 60 frames a second: frame 3 is 3 / 60
    // = 0.05 s and frame 36 is 0.6 s.
    EXPECT_EQ(at(hero["x"], 3), 390);  // halfway through the 0.1 s dash at 0.05
    EXPECT_EQ(at(hero["anim"], 36), "Attack");
    EXPECT_EQ(hero["first"], 0);  // a unit: the whole run
    EXPECT_EQ(hero["last"], f["count"].get<std::size_t>() - 1);
    const auto& foe = f["actors"][1];
    EXPECT_EQ(at(foe["hp"], 35), 1000);
    EXPECT_EQ(at(foe["hp"], 36), 880);
    // The foe's HP changes once: one change point before the hit and one at it.
    EXPECT_EQ(foe["hp"], TraceJson::array({0, 1000, 36, 880}));
    // The stage has a lane but no actor, so the number fx2 is at index 4 here and at 5 among the
    // lanes.
    const auto& number = f["actors"][4];
    EXPECT_EQ(number["kind"], "text");
    EXPECT_EQ(number["first"], 36);  // shown from 0.6
    // The removal at 2.1 s falls on frame 126, and the last frame shown is the one before it.
    EXPECT_EQ(number["last"], 125);  // until its removal at 2.1
}

TEST(PageData, MasksInTheirColourAndTheFramesThatShowThem) {
    const stage::Scene sc = stage::demoScene();
    const stage::Trace t = play("skill_common", sc);
    const stage::Playback p(t, sc);
    const TraceJson d = stage::pageData(t, p, {});
    // The masks are listed once, and maskOn holds change points whose values are lists of indexes
    // into them. Frame 180 is 3 s at 60 frames a second, where the list becomes empty.
    const auto& masks = d["frames"]["masks"];
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0]["rgb"], "#000064");
    EXPECT_EQ(masks[0]["opacity"], 1);  // none passed
    // Shown from the first frame until 3 s, then none.
    EXPECT_EQ(d["frames"]["maskOn"], TraceJson::parse("[0, [0], 180, []]"));
    bool drawn = false;
    // One mark has to meet all three conditions. The class is tested first so that the colour is
    // read from mask marks alone; reading an absent key of a const json object is undefined.
    for (const auto& m : d["marks"]) drawn = drawn || (m["cls"] == "mask" && m["colour"] == "#000064" && m["len"] == 3);
    EXPECT_TRUE(drawn);
}

TEST(PageHtml, IsSelfContainedAndKeepsRecordTextInsideItsData) {
    // The ba value holds a closing script tag. Written unescaped into the page, it would end the
    // data element early and turn the rest into markup.
    const stage::Scene sc = scene(R"({
      "units": {"hero": {}, "foe": {}}, "sponsors": ["hero"], "targets": ["foe"],
      "params": {"sp": [{"acel": 2}], "tg": [{"dm": 5, "ht": 1, "ba": {"920010": "</script><b>x</b>"}}]}
    })");
    const stage::Trace t = play("attack_11004", sc);
    const stage::Playback p(t, sc);
    const std::string html = stage::pageHtml(stage::pageData(t, p, stage::checkRun(t, p)));
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    const auto count = [&](std::string_view s) {
        std::size_t n = 0;
        // Moves on by one character after each hit, so overlapping matches count too.
        for (auto at = html.find(s); at != std::string::npos; at = html.find(s, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("</script>"), 2u);  // the data element and the script, nothing from the record
    // The angle brackets are written as JSON unicode escapes, which a JSON parser turns back into
    // the same text. The doubled backslashes stand for single ones in the page.
    EXPECT_EQ(count("\\u003c/script\\u003e\\u003cb\\u003ex\\u003c/b\\u003e"), 1u);
    EXPECT_EQ(count("http://") + count("https://"), count("http://www.w3.org/2000/svg"));  // no fetch
    EXPECT_EQ(count(" src="), 0u);
}

}  // namespace
}  // namespace battlefx::testing

namespace battlefx::testing {
namespace {

// The example scene of the command's reference (docs/command.md) is complete: on it no choreography lacks data, so that
// `battlefx check --all` fires only what the choreographies themselves cause.
TEST(ReadmeScene, GivesEveryChoreographyTheDataItReads) {
    // parent_path works on the text of the path alone: two steps up from the test data directory
    // is the directory that holds docs.
    const auto readme = std::filesystem::path(BATTLEFX_TEST_DATA).parent_path().parent_path() / "docs" / "command.md";
    std::ifstream in(readme);
    ASSERT_TRUE(in) << readme;
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::string json;
    // Takes the first json block that mentions units and skips other examples. The 8 is the length
    // of the opening fence with its line break, so the block starts right after it.
    for (auto at = s.find("```json\n"); at != std::string::npos && json.empty(); at = s.find("```json\n", at + 1)) {
        const auto end = s.find("\n```", at + 8);
        const std::string block = s.substr(at + 8, end - at - 8);
        if (block.find("\"units\"") != std::string::npos) json = block;
    }
    // Stops here if the document has lost its example, or the parse below would fail with a less
    // helpful message.
    ASSERT_FALSE(json.empty()) << "no example scene in " << readme;
    const stage::Scene sc = stage::parseScene(json, "docs/command.md");
    // Goes through every registered choreography, so a new one that reads further data fails here
    // until the example scene is extended.
    for (const Choreography* c : root().entries()) {
        const stage::Trace t = stage::run(*c, sc);
        const stage::Playback p(t, sc);
        // Other checks may fire on this scene; missing-data alone counts as a failure.
        for (const auto& f : stage::checkRun(t, p))
            EXPECT_NE(f.check, "missing-data")
                << c->name << ": " << f.message << " (complete the example scene in docs/command.md)";
    }
}

}  // namespace
}  // namespace battlefx::testing
