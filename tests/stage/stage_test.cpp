// The reference stage: its answers to queries, and the exact records it writes.
#include "support/tool_run.hpp"
#include "support/trace_helpers.hpp"

#include "battle/host_queries.hpp"

#include <battlefx/json.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace battlefx::testing {
namespace {

// Builds small battles from JSON text or in code, puts questions and operations to a recording
// host, and compares answers, warnings and records with literal values. The StageAnswers tests
// share the scene below and call the host directly, while the StageRun tests play a choreography
// by name and inspect the finished trace. The StageTrace tests cover how numbers, JSON documents
// and tables are written. The tests rely on this scene's gaps as much as on its values: foe has no
// y, strings, properties or animations, and Bare has no duration.
constexpr std::string_view kScene = R"({
  "units": {
    "hero": {"x": 200, "y": 10, "z": 150, "facing": 1,
             "strings": {"ID": "21070", "Behit1": "sound/h1.wav"},
             "properties": {"gd": 2},
             "animations": {"Attack": {"duration": 1.2, "events": {"hurt": 0.5}}, "Bare": {}}},
    "foe": {"x": 700, "z": 110, "facing": -1}
  },
  "effects": {"EFF_Human_1.json": {"animations": {"SkillB": {"duration": 0.8, "events": {"hurt": 0.4}}}}},
  "sponsors": ["hero"], "targets": ["foe"]
})";

// GoogleTest constructs a fresh fixture for each test, so warnings, records and the fx numbering
// start over and no test sees what another one left behind.
class StageAnswers : public ::testing::Test {
protected:
    // Declaration order matters here: members are initialised from top to bottom, so the scene
    // must exist before the host built from it, and the host before the actors it hands out.
    stage::Scene sc = scene(kScene);
    stage::RecordingHost host{sc};
    // Indexes follow the order in which the scene text lists the units. Unit 0 is hero because it
    // is written first, although foe would come first by name.
    Actor hero = host.unit(0), foe = host.unit(1);
};

// The point in front is x plus facing times distance. For 120 that gives 200 + 120 = 320 for hero,
// who faces +x, and 700 - 120 = 580 for foe, who faces -x. A negative distance lands behind: 700 +
// 120 = 820.
TEST_F(StageAnswers, PositionsAndThePointInFront) {
    struct Case {
        const char* what;
        double got, want;
    } cases[] = {
        {"x", host.getX(hero), 200},
        {"y", host.getY(hero), 10},
        {"z", host.getZ(hero), 150},
        {"x plus a number", battle::getX(host, hero, -60), 140},
        {"z plus a number", battle::getZ(host, foe, 0), 110},
        {"front of a unit facing +x", host.getFrontX(hero, 120), 320},
        {"front of a unit facing -x", host.getFrontX(foe, 120), 580},
        {"behind (negative distance)", host.getFrontX(foe, -120), 820},
        {"front without a distance", battle::getFrontX(host, foe), 700},
        {"defaults of a bare unit: y", host.getY(foe), 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.got, c.want) << c.what;
    // A position left out of the scene is an ordinary default. Asking for foe's y answers 0
    // without a warning, unlike a missing animation or string.
    EXPECT_TRUE(host.warnings().empty());
}

// The angle comes from atan2 of the change in y + z over the change in x, converted to degrees.
// Here that is atan2(-50, 500), about -5.7, so a target lower in y + z gives a negative angle.
TEST_F(StageAnswers, DegreesLookAtHeightPlusDepth) {
    // (y + z) goes from 160 to 110 while x goes from 200 to 700.
    EXPECT_DOUBLE_EQ(host.getDegrees(hero, foe), std::atan2(-50.0, 500.0) * 180.0 / M_PI);
    // A unit measured against itself has both differences at zero, and atan2(0, 0) is 0, so the
    // answer is still a usable number.
    EXPECT_DOUBLE_EQ(host.getDegrees(foe, foe), 0);
}

TEST_F(StageAnswers, AnimationDataOfUnitsAndEffects) {
    EXPECT_EQ(host.getAnimDuration(hero, "Attack"), 1.2);
    EXPECT_EQ(host.getAnimEventTime(hero, "Attack", "hurt"), 0.5);
    // An effect finds its animation data under its file name in the scene's effects, not through
    // its owner: SkillB exists for this file but not on hero. The last three arguments are x, y
    // and z, and the effect answers position queries with them.
    const Actor fx = host.spineEffect("EFF_Human_1.json", hero, 0, 1, 2, 3);
    EXPECT_EQ(host.getAnimDuration(fx, "SkillB"), 0.8);
    EXPECT_EQ(host.getAnimEventTime(fx, "SkillB", "hurt"), 0.4);
    EXPECT_EQ(host.getX(fx), 1);
    EXPECT_EQ(host.getY(fx), 2);
    EXPECT_EQ(host.getZ(fx), 3);
    EXPECT_TRUE(host.warnings().empty());
}

// A lookup that fails answers 0 and leaves a warning naming what was missing and on which actor.
// The levels are told apart: no such animation, no such event in it, no duration given, or an
// actor that cannot have animation data.
TEST_F(StageAnswers, MissingDataAnswersDefaultsWithAWarning) {
    // The two effects must be created in this order, because the expected warnings name them fx1
    // and fx2.
    const Actor particle = host.particleEffect("HitSpark_1.pe", foe, 0, 0, 0, 0);
    const Actor bare = host.spineEffect("unknown.json", hero, 0, 0, 0, 0);
    struct Case {
        const char* what;
        double got;
        const char* warning;
    } cases[] = {
        {"unit animation", host.getAnimDuration(hero, "Skill3B"), "no animation Skill3B on hero"},
        {"event of a missing animation", host.getAnimEventTime(foe, "Attack", "hurt"), "no animation Attack on foe"},
        {"missing event", host.getAnimEventTime(hero, "Attack", "cast"), "no event cast in animation Attack on hero"},
        {"animation without a duration", host.getAnimDuration(hero, "Bare"), "no duration of animation Bare on hero"},
        {"asset not in the scene", host.getAnimDuration(bare, "Skill"), "no animation Skill on fx2 (unknown.json)"},
        {"particle effect", host.getAnimDuration(particle, "Skill"), "fx1 is a particle effect and has no animation data"},
    };
    // The queries already ran while the table was being initialised, so the warnings are complete
    // here. The search accepts a warning at any position and does not check their order.
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, 0) << c.what;
        EXPECT_NE(std::find(host.warnings().begin(), host.warnings().end(), c.warning), host.warnings().end())
            << c.what << ": " << c.warning;
    }
}

TEST_F(StageAnswers, StringsAndProperties) {
    EXPECT_EQ(host.getEventString(hero, "ID"), "21070");
    EXPECT_EQ(host.getEventString(hero, "Behit1"), "sound/h1.wav");
    EXPECT_EQ(host.getEventString(foe, "Behit2"), "");
    // Comparing the whole list also shows that the two successful lookups above added no warning
    // of their own.
    EXPECT_EQ(host.warnings(), std::vector<std::string>{"no string Behit2 on foe"});
    EXPECT_EQ(host.getProperty(hero, "gd"), 2);
    // An absent property is reported as nullopt, which a caller can tell apart from a property
    // whose value is 0.
    EXPECT_EQ(host.getProperty(foe, "gd"), std::nullopt);
}

// Actions are recorded, not simulated. Even a move at time 0 with duration 0 leaves the unit at
// its scene position, so a query gives the same answer however many moves were scheduled before
// it.
TEST_F(StageAnswers, ScheduledMovesDoNotChangeAnswers) {
    host.addAction(hero, 0, action::moveTo(999, 999, 999, 0, Easing::linear));
    EXPECT_EQ(host.getX(hero), 200);
    EXPECT_EQ(host.getZ(hero), 150);
}

// Records keep call order rather than time order: the remove at 10.3 stays ahead of the flip at
// 10. Spine, particle and text effects draw ids from one counter, hence fx1 to fx4 in order of
// creation. Adding or moving a call here means changing the expected list at the same place.
TEST_F(StageAnswers, RecordsEveryOpInTheDocumentedShape) {
    const Actor fx = host.spineEffect("guang.json", hero, 10.1, 320, 110, 149.9);
    host.addAction(fx, 10.1, action::spineAnim("guang", 0));
    host.addAction(hero, 10, action::moveTo(580, 0, 109.9, 0.1, Easing::linear));
    host.addAction(hero, 10, action::moveBy(-20, 10, 0, 0.02, Easing::pow2Out));
    host.addAction(hero, 10, action::scaleTo(2, 2, 0, Easing::pow2In));
    host.addAction(hero, 10, action::rotateTo(45, 0.5, Easing::sineIn));
    host.addAction(hero, 10, action::alpha(0, 1, Easing::sineOut));
    // The colour is written in hexadecimal here but recorded as a plain number: 0x00ccff is 204 *
    // 256 + 255 = 52479.
    host.addAction(foe, 10, action::color(0x00ccff, 1, 0.2, Easing::linear));
    host.addAction(foe, 10, action::sound("sound/x.wav"));
    host.addAction(fx, 10.3, action::remove());
    host.addAction(foe, 10, action::flip());
    host.addAction(hero, 10.4, action::bindParticles("attachment", "XmFire.pe"));
    host.addAction(hero, 11.2, action::unbindParticles("attachment"));
    host.particleEffect("HitSpark_1.pe", foe, 10.6, 710, 0, 109.9);
    host.floatTextEffect("Num/Number1_2.atlas", FloatText::of(std::string_view("k100")), foe, 10.6, 690, 190, -0.01);
    // A numeric text stays a JSON number in the record (33.5), while the text above is written as
    // a quoted string.
    host.floatTextEffect("Num/Number0.atlas", FloatText::of(33.5), foe, 10.6, 690, 190, -0.02);
    // A mask without an opacity is recorded with null, so the key is present either way.
    host.mask(10, 3, 100, std::nullopt);
    host.mask(10, 1.3, 0, 0.4);
    host.quake(10.5, 0.2, 90, 5, 0.05);
    host.clearHitNum(hero);
    host.clearCommonAckNum(hero);
    const Actor sp[] = {hero};
    // The span of actors inside the parameters is written as a list of unit names, giving
    // [120,["hero"],0].
    host.onEvent(foe, 10.6, EventType::DECREASE_HP, EventParams::of(120, sp, 0));
    host.onEvent(foe, 10.6, EventType::ADD_HP, EventParams::of(25));
    const Value data = json::toValue(nlohmann::json::parse(R"({"turns": 2})"));
    host.onEvent(foe, 10.6, EventType::ADD_BUFF, EventParams::ofBuff("920010", &data));
    host.displayStarted("hurt1", 10.6, {&foe, 1}, 120, 1, 0);
    // Ending the display adds no record. Its 0 appears as "returned" in the record that
    // displayStarted made, so the 26 calls give 25 records.
    host.displayEnded(0);

    // The comparison is on dumped text, so it fixes the order of keys and the spelling of numbers
    // too: a time of 10 must not become 10.0.
    const char* expected[] = {
        R"({"op":"spine","id":"fx1","file":"guang.json","owner":"hero","t":10.1,"x":320,"y":110,"z":149.9})",
        R"({"op":"action","actor":"fx1","t":10.1,"action":"spineAnim","args":["guang",0]})",
        R"({"op":"action","actor":"hero","t":10,"action":"moveTo","args":[580,0,109.9,0.1,"linear"]})",
        R"({"op":"action","actor":"hero","t":10,"action":"moveBy","args":[-20,10,0,0.02,"pow2Out"]})",
        R"({"op":"action","actor":"hero","t":10,"action":"scaleTo","args":[2,2,0,"pow2In"]})",
        R"({"op":"action","actor":"hero","t":10,"action":"rotateTo","args":[45,0.5,"sineIn"]})",
        R"({"op":"action","actor":"hero","t":10,"action":"alpha","args":[0,1,"sineOut"]})",
        R"({"op":"action","actor":"foe","t":10,"action":"color","args":[52479,1,0.2,"linear"]})",
        R"({"op":"action","actor":"foe","t":10,"action":"sound","args":["sound/x.wav"]})",
        R"({"op":"action","actor":"fx1","t":10.3,"action":"remove","args":[]})",
        R"({"op":"action","actor":"foe","t":10,"action":"flip","args":[]})",
        R"({"op":"action","actor":"hero","t":10.4,"action":"bindParticles","args":["attachment","XmFire.pe"]})",
        R"({"op":"action","actor":"hero","t":11.2,"action":"unbindParticles","args":["attachment"]})",
        R"({"op":"particle","id":"fx2","file":"HitSpark_1.pe","owner":"foe","t":10.6,"x":710,"y":0,"z":109.9})",
        R"({"op":"text","id":"fx3","atlas":"Num/Number1_2.atlas","text":"k100","owner":"foe","t":10.6,"x":690,"y":190,"z":-0.01})",
        R"({"op":"text","id":"fx4","atlas":"Num/Number0.atlas","text":33.5,"owner":"foe","t":10.6,"x":690,"y":190,"z":-0.02})",
        R"({"op":"mask","t":10,"duration":3,"rgb":100,"opacity":null})",
        R"({"op":"mask","t":10,"duration":1.3,"rgb":0,"opacity":0.4})",
        R"({"op":"quake","t":10.5,"duration":0.2,"a":90,"b":5,"c":0.05})",
        R"({"op":"call","name":"clearHitNum","actor":"hero"})",
        R"({"op":"call","name":"clearCommonAckNum","actor":"hero"})",
        R"({"op":"event","actor":"foe","t":10.6,"type":"DECREASE_HP","params":[120,["hero"],0]})",
        R"({"op":"event","actor":"foe","t":10.6,"type":"ADD_HP","params":[25]})",
        R"({"op":"event","actor":"foe","t":10.6,"type":"ADD_BUFF","params":["920010",{"turns":2}]})",
        R"({"op":"display","t":10.6,"name":"hurt1","on":"foe","params":[120,1,0],"returned":0})",
    };
    // This has to be an ASSERT, since the loop indexes the records by the length of the expected
    // list and would run past the end if there were fewer.
    ASSERT_EQ(host.records().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(stage::recordJson(host.records()[i]).dump(), expected[i]) << i;
}

// The values include ones that need many digits, such as 0.1 + 0.2, which is not the same double
// as 0.3. Reading the text back must give an equal value, not merely a close one.
TEST(StageTrace, NumbersReadBackToTheSameDouble) {
    for (double v : {0.1 + 0.2, 1.0 / 3.0, 10.0, -0.0, 1e-7, 123456789.125, 1e300}) {
        const auto text = stage::traceNumber(v).dump();
        EXPECT_EQ(nlohmann::json::parse(text).get<double>(), v) << text;
    }
    // Exact reading back is not enough: whole numbers are written without a fraction, and 1.3
    // without trailing digits.
    EXPECT_EQ(stage::traceNumber(10).dump(), "10");
    EXPECT_EQ(stage::traceNumber(1.3).dump(), "1.3");
}

TEST(StageTrace, JsonDocumentAndTableForAPerson) {
    auto t = play("skill_common", R"({"start": 10, "units": {"hero": {}}, "sponsors": ["hero"]})");
    const auto doc = nlohmann::json::parse(stage::traceJson(t));
    EXPECT_EQ(doc["name"], "skill_common");
    EXPECT_EQ(doc["start"], 10);
    EXPECT_EQ(doc["duration"], 3);
    EXPECT_EQ(doc["records"].size(), 2u);
    EXPECT_TRUE(doc["warnings"].is_array());

    // The trace is altered only after the JSON document has been made, so the two-record count
    // above is unaffected. The quake goes in front to show that the table orders by time.
    t.warnings.push_back("no animation Skill3B on hero");
    t.records.insert(t.records.begin(), stage::QuakeRecord{.t = 12, .duration = 0.2, .directionDegrees = 90, .amplitude = 5, .period = 0.05});
    const std::string table = stage::traceTable(t);
    // Sorted by time: the two records at 10 before the quake at 12, which was recorded first.
    const auto common = table.find("spineAnim Common"), mask = table.find("mask 0x000064"), quake = table.find("quake");
    // These checks must come before the comparisons: npos is the largest possible position, so a
    // missing quake would otherwise pass as coming after the mask.
    ASSERT_NE(common, std::string::npos);
    ASSERT_NE(mask, std::string::npos);
    ASSERT_NE(quake, std::string::npos);
    // Both records are at time 10, so this checks that a tie keeps the animation ahead of the
    // mask.
    EXPECT_LT(common, mask);
    EXPECT_LT(mask, quake);
    EXPECT_NE(table.find("duration 3\n"), std::string::npos);
    EXPECT_NE(table.find("warning: no animation Skill3B on hero"), std::string::npos);
}

// The chosen mode decides where the floating text lands: low gives x = -50 and high gives x = 50,
// the two ends of the range. Two seeded runs with the same seed must match in their records.
TEST(StageRun, RandomModesDrawTheEndsOfTheRange) {
    struct Recorder final : RandomSource {
        int uniform(int, int) override { return 0; }
    };
    const stage::Scene s = scene(R"({"units": {"u": {}}, "sponsors": ["u"], "params": [10, 1, 0]})");
    const auto low = play("hurt", s, {stage::RandomChoice::Mode::low});
    const auto high = play("hurt", s, {stage::RandomChoice::Mode::high});
    ASSERT_EQ(records(low, "text").size(), 1u);
    EXPECT_EQ(records(low, "text")[0]["x"], -50);
    EXPECT_EQ(records(high, "text")[0]["x"], 50);
    const auto a = play("hurt", s, {stage::RandomChoice::Mode::seeded, 5});
    const auto b = play("hurt", s, {stage::RandomChoice::Mode::seeded, 5});
    EXPECT_EQ(briefs(a.records), briefs(b.records));
}

// The display is played on sponsor u, so u owns the text, but the number 77 comes from the first
// entry of tg. The size check catches the damage being shown twice.
TEST(StageRun, DisplaysPlayedOnRecordsShowTheFirstTargetsDamageOnce) {
    const auto t = play("hurt0", R"({"units": {"u": {}, "v": {}}, "sponsors": ["u"], "targets": ["v"],
                                     "params": {"tg": [{"dm": 77}]}})");
    ASSERT_EQ(records(t, "text").size(), 1u);
    EXPECT_EQ(records(t, "text")[0]["text"], 77);
    EXPECT_EQ(records(t, "text")[0]["owner"], "u");
}

// A client's test calls a choreography by name: the trace is the one `battlefx play` prints, and a
// name that is not registered is refused with its name, written safe for a terminal.
TEST(StageRun, ByNameAsTheCommandPrintsIt) {
    const stage::Scene demo = stage::demoScene();
    for (const char* name : {"ac_0", "skill_common", "hurt"}) {
        const ToolRun cli = runTool(std::string("play ") + name + " --json", scratchDir("stage"));
        ASSERT_EQ(cli.code, 0) << cli.err;
        // The command ends its output with a newline that traceJson does not add, so it is
        // appended before comparing.
        EXPECT_EQ(stage::traceJson(stage::run(name, demo)) + "\n", cli.out) << name;
    }
    // The second name holds a real escape byte. The message must spell it as the four visible
    // characters \x1b, so printing the error cannot send a control sequence to the terminal.
    for (const auto& [name, message] : {std::pair<std::string_view, std::string_view>{"ac_9", "no choreography is named ac_9"},
                                        {"ac\x1b[2J", "no choreography is named ac\\x1b[2J"}}) {
        try {
            stage::run(name, demo);
            // Reached only when run returns normally, which turns a missing exception into a
            // failure.
            ADD_FAILURE() << name << " ran";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

// A scene built in code answers as the same scene read from its text.
TEST(StageRun, SceneBuiltInCodeAsItsText) {
    stage::Scene built;
    built.start = 10;
    stage::Unit hero{.name = "hero", .x = 200, .z = 150, .facing = 1};
    hero.strings = {{"ID", "21070"}, {"Attack", "sound/a.wav"}, {"Fight", "sound/f.wav"}};
    hero.setAnimations({{"Attack", {.duration = 1.2, .events = {{"hurt", 0.5}}}}});
    stage::Unit foe{.name = "foe", .x = 700, .z = 140, .facing = -1};
    foe.strings = {{"Behit1", "sound/b1.wav"}, {"Behit2", "sound/b2.wav"}};
    foe.setAnimations({{"Hurt", {.duration = 0.4}}});
    built.units.push_back(std::move(hero));
    built.units.push_back(std::move(foe));
    // Sponsors and targets are indexes into units, where the text form uses names. They depend on
    // hero having been pushed first and foe second.
    built.sponsors = {0};
    built.targets = {1};
    built.sp = {{.acel = 2}};
    built.tg = {{.dm = 120, .ht = 1}};
    const stage::Scene read = scene(R"({"start": 10,
      "units": {
        "hero": {"x": 200, "z": 150, "facing": 1,
                 "strings": {"ID": "21070", "Attack": "sound/a.wav", "Fight": "sound/f.wav"},
                 "animations": {"Attack": {"duration": 1.2, "events": {"hurt": 0.5}}}},
        "foe": {"x": 700, "z": 140, "facing": -1, "strings": {"Behit1": "sound/b1.wav", "Behit2": "sound/b2.wav"},
                "animations": {"Hurt": {"duration": 0.4}}}
      },
      "sponsors": ["hero"], "targets": ["foe"], "params": {"sp": [{"acel": 2}], "tg": [{"dm": 120, "ht": 1}]}})");
    const stage::Trace fromCode = stage::run("ac_0", built);
    // With no warnings and one damage event, the run found the data it asked for and did real
    // work, so the equality below does not come from two traces that both fell back to defaults.
    EXPECT_TRUE(fromCode.warnings.empty());
    EXPECT_EQ(events(fromCode, "DECREASE_HP").size(), 1u);
    EXPECT_EQ(stage::traceJson(fromCode), stage::traceJson(stage::run("ac_0", read)));
}

}  // namespace
}  // namespace battlefx::testing
