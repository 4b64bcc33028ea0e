// Scenes with a wrong field are refused with the file, the field's path and the reason.
#include <battlefx/stage/scene.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace battlefx::stage {
namespace {

// Feeds small scene texts to parseScene and checks either the fields that come back or the exact
// refusal. Most tests are tables: each row holds a text and the message it must give, and a loop
// parses the rows one by one. A wrong type, a number out of bounds or too deep a nesting throws a
// SceneError that begins with the file's name and the field's path. Unknown and repeated keys do
// not stop the reading; they are collected in lists the caller may pass. The last tests read from
// disk and check the built-in demo scene.
TEST(SceneErrors, NameTheFieldPathAndTheReason) {
    struct Case {
        const char* what;
        // A std::string and not a plain pointer, because one text has a zero byte in its middle
        // and a pointer would end there. That text puts 12 characters before the zero byte, so the
        // message names column 13.
        std::string text;
        // The beginning of the expected message. What follows, such as the JSON parser's own words
        // after "not valid JSON: ", is not pinned.
        const char* message;
    } cases[] = {
        {"not JSON", "{", "s.json: not valid JSON: "},
        {"not an object", "[1, 2]", "s.json: expected an object"},
        {"a number beyond a double", R"({"start": 1e400})", "s.json: start: number out of range"},
        {"a number beyond a double in a list", R"({"params": [1, -1e999]})", "s.json: params[1]: number out of range"},
        {"a number beyond a double at the top", "1e400", "s.json: number out of range at line 1, column 1"},
        {"a zero byte, and bytes after it", std::string(R"({"start": 1})") + '\0' + "garbage",
         "s.json: not valid JSON: a zero byte at line 1, column 13"},
        {"ba a number", R"({"params": {"tg": [{"ba": 7}]}})", "s.json: params.tg[0].ba: expected an object"},
        {"ba a string", R"({"params": {"tg": [{}, {"ba": "920010"}]}})", "s.json: params.tg[1].ba: expected an object"},
        {"ba a list", R"({"params": {"tg": [{"ba": [1, 2]}]}})", "s.json: params.tg[0].ba: expected an object"},
        {"start", R"({"start": "10"})", "s.json: start: expected a number"},
        {"unit position", R"({"units": {"hero": {"x": "200"}}})", "s.json: units.hero.x: expected a number"},
        {"unit itself", R"({"units": {"hero": 3}})", "s.json: units.hero: expected an object"},
        // The trace names the stage "scene" and effects fx1, fx2, ...: units may not take those names.
        {"a unit named scene", R"({"units": {"scene": {}}})",
         "s.json: units.scene: a unit cannot be named \"scene\" or fx and a number: the trace names the stage and its effects so"},
        {"a unit named like an effect", R"({"units": {"hero": {}, "fx12": {}}})",
         "s.json: units.fx12: a unit cannot be named \"scene\" or fx and a number"},
        {"facing", R"({"units": {"hero": {"facing": true}}})", "s.json: units.hero.facing: expected a number"},
        {"a string", R"({"units": {"hero": {"strings": {"ID": 21070}}}})", "s.json: units.hero.strings.ID: expected a string"},
        {"a property", R"({"units": {"hero": {"properties": {"gd": "1"}}}})", "s.json: units.hero.properties.gd: expected a number"},
        {"an animation duration", R"({"units": {"h": {"animations": {"Attack": {"duration": []}}}}})",
         "s.json: units.h.animations.Attack.duration: expected a number"},
        {"an event time", R"({"units": {"h": {"animations": {"Attack": {"events": {"hurt": null}}}}}})",
         "s.json: units.h.animations.Attack.events.hurt: expected a number"},
        {"an effect", R"({"effects": {"EFF.json": {"animations": []}}})", "s.json: effects.EFF.json.animations: expected an object"},
        {"sponsors", R"({"sponsors": "hero"})", "s.json: sponsors: expected a list"},
        {"an unknown sponsor", R"({"units": {"hero": {}}, "sponsors": ["hero", "ghost"]})",
         "s.json: sponsors[1]: no unit named 'ghost'"},
        {"a target name", R"({"targets": [1]})", "s.json: targets[0]: expected a string"},
        {"params", R"({"params": "x"})", "s.json: params: expected an object with sp and tg, or a list of numbers"},
        {"a display list entry", R"({"params": [10, "1", 0]})", "s.json: params[1]: expected a number"},
        {"a hit record field", R"({"params": {"tg": [{"dm": 1}, {"ht": "1"}]}})", "s.json: params.tg[1].ht: expected a number"},
        {"a hit record", R"({"params": {"tg": [7]}})", "s.json: params.tg[0]: expected an object"},
        {"a sponsor record", R"({"params": {"sp": [{"acel": [2]}]}})", "s.json: params.sp[0].acel: expected a number"},
    };
    for (const Case& c : cases) {
        try {
            parseScene(c.text, "s.json");
            // Makes an accepted text fail the test; otherwise a missing refusal would go
            // unnoticed.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const SceneError& e) {
            // rfind with position 0 looks for the message at the very start only, so this is a
            // test for a prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
        }
    }
}

// Times, durations and coordinates stay within a million, a display repeats at most 1000 times
// at most 60 s apart: a scene can not ask for a run or a picture without end.
TEST(SceneErrors, NumbersOutsideTheSceneBoundsAreRefused) {
    // The bounds themselves are accepted and the first values past them refused: a count of 1000
    // passes and 1001 does not. The count 9007199254740992 is 2 to the 53rd, where adding 1 to a
    // double no longer changes it, so a loop counting up to it in doubles could never get past.
    // The bound on hit points, 10 to the 15th, lies below that, where whole numbers are still
    // exact.
    struct Case {
        const char* what;
        const char* text;
        const char* message;  // none: accepted
    } cases[] = {
        {"start at the bound", R"({"start": -1000000})", nullptr},
        {"start beyond", R"({"start": 1000000.5})", "s.json: start: expected a number from -1000000 to 1000000"},
        {"x beyond", R"({"units": {"u": {"x": 1e7}}})", "s.json: units.u.x: expected a number from -1000000 to 1000000"},
        {"y beyond", R"({"units": {"u": {"y": -2e6}}})", "s.json: units.u.y: expected a number"},
        {"z beyond", R"({"units": {"u": {"z": 1e300}}})", "s.json: units.u.z: expected a number"},
        {"a duration beyond", R"({"units": {"u": {"animations": {"Attack": {"duration": 1e308}}}}})",
         "s.json: units.u.animations.Attack.duration: expected a number from -1000000 to 1000000"},
        {"an event time beyond", R"({"effects": {"E.json": {"animations": {"Skill": {"events": {"hurt": 3e6}}}}}})",
         "s.json: effects.E.json.animations.Skill.events.hurt: expected a number from -1000000"},
        {"the largest display", R"({"params": [5, 1000, 60]})", nullptr},
        {"no repetition", R"({"params": [5, 0, 0]})", nullptr},
        {"a count beyond", R"({"params": [5, 1001, 0.1]})",
         "s.json: params[1]: expected a whole number from 0 to 1000 (a display's count)"},
        {"a count that never ends a double loop", R"({"params": [5, 9007199254740992, 0]})", "s.json: params[1]: "},
        {"a count not whole", R"({"params": [5, 2.5, 0.1]})", "s.json: params[1]: expected a whole number"},
        {"a count below 0", R"({"params": [5, -1, 0.1]})", "s.json: params[1]: expected a whole number"},
        {"an interval beyond", R"({"params": [1, 1, 1e6]})",
         "s.json: params[2]: expected a number from 0 to 60 (a display's interval in seconds)"},
        {"an interval below 0", R"({"params": [1, 3, -0.1]})", "s.json: params[2]: expected a number from 0 to 60"},
        {"an amount is not bounded", R"({"params": [1e300, 1, 0]})", nullptr},
        // Damage is bounded as hit points are: a heal or loss built from it keeps HP whole and finite.
        {"damage at the bound", R"({"params": {"tg": [{"dm": -1000000000000000}]}})", nullptr},
        {"damage beyond", R"({"params": {"tg": [{"dm": 1e300}]}})",
         "s.json: params.tg[0].dm: expected a number from -1000000000000000 to 1000000000000000"},
        // Hit points stay where whole numbers are exact, and their sums finite.
        {"hit points at the bound", R"({"units": {"u": {"hp": 1000000000000000}}})", nullptr},
        {"hit points beyond", R"({"units": {"u": {"hp": 1.7e308}}})",
         "s.json: units.u.hp: expected a number from -1000000000000000 to 1000000000000000"},
        {"hit points just beyond", R"({"units": {"u": {"hp": -1000000000000001}}})", "s.json: units.u.hp: expected"},
    };
    for (const Case& c : cases) {
        try {
            parseScene(c.text, "s.json");
            // Reached only when the text was accepted, which is right just for the rows without a
            // message.
            EXPECT_EQ(c.message, nullptr) << c.what << ": accepted";
        } catch (const SceneError& e) {
            // Must come before the comparison below, which would otherwise be given a null pointer
            // for a row that should have been accepted.
            ASSERT_NE(c.message, nullptr) << c.what << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
        }
    }
}

// Nesting is refused while the text is read, before anything walks it recursively.
TEST(SceneErrors, DeepNestingIsRefusedWhileReading) {
    // Builds a list inside a list, depth levels in all: a depth of 3 gives [[[]]]. The innermost
    // list is empty.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The object that is the value of ba counts as a level itself, so 199 lists inside it make
    // exactly the 200 allowed and 200 lists make one too many. Four levels enclose ba, namely the
    // scene, params, tg and the record, which is how 200 levels inside it agree with the general
    // limit of 204. In the row a million deep, the path in the message is cut short after seven
    // indexes.
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // none: accepted
    } cases[] = {
        {"ba 50000 deep", R"({"params":{"tg":[{"ba":[)" + nested(50000) + "]}]}}",
         "s.json: params.tg[0].ba: nested deeper than the value text's 200 levels"},
        {"ba at the value text's limit", R"({"params":{"tg":[{"ba":{"920010":)" + nested(199) + "}}]}}", nullptr},
        {"ba one past it", R"({"params":{"tg":[{"ba":{"920010":)" + nested(200) + "}}]}}",
         "s.json: params.tg[0].ba: nested deeper than the value text's 200 levels"},
        {"a million deep, then a sibling key", R"({"a":)" + nested(1000000) + R"(,"b":1})",
         "s.json: a[0][0][0][0][0][0][0]…: nested deeper than 204 levels"},
    };
    for (const Case& c : cases) {
        try {
            const Scene s = parseScene(c.text, "s.json");
            EXPECT_EQ(c.message, nullptr) << c.what << ": accepted";
        } catch (const SceneError& e) {
            ASSERT_NE(c.message, nullptr) << c.what << ": " << e.what();
            // Compares the whole message, unlike the tables above, so the shortened path is pinned
            // as well.
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
}

// A hundred thousand units, all of them targets with a record each: read without a scan per
// name (a speed of its own belongs in a benchmark; this keeps the large scene read right).
TEST(SceneErrors, AHundredThousandUnitsAndTargetsRead) {
    constexpr std::size_t n = 100000;
    std::string text = R"({"units": {)";
    // The first entry goes in without a comma before it and the others with one, because JSON
    // allows no comma after the last entry.
    for (std::size_t i = 0; i < n; ++i) text += (i ? ",\"u" : "\"u") + std::to_string(i) + R"(": {"x": 1})";
    text += R"(}, "sponsors": ["u0"], "targets": [)";
    // The targets are named in reverse, from u99999 down to u0. A reader that took a target's
    // place in the list for its unit's index would therefore fail the checks on the first and last
    // target below.
    for (std::size_t i = 0; i < n; ++i) text += (i ? ",\"u" : "\"u") + std::to_string(n - 1 - i) + "\"";
    text += R"(], "params": {"tg": [)";
    for (std::size_t i = 0; i < n; ++i) text += i ? R"(,{"dm": 1})" : R"({"dm": 1})";
    text += "]}}";
    // Each of the hundred thousand target names has to be resolved to the index of its unit here.
    const Scene s = parseScene(text, "s.json");
    ASSERT_EQ(s.units.size(), n);
    EXPECT_EQ(s.units[12345].name, "u12345");  // in file order
    ASSERT_EQ(s.targets.size(), n);
    EXPECT_EQ(s.targets.front(), n - 1);
    EXPECT_EQ(s.targets.back(), 0u);
    EXPECT_EQ(s.tg.size(), n);
}

TEST(SceneErrors, AKeyGivenTwiceKeepsTheLaterValueInTheEarlierPlace) {
    // Each of the 40 entries ends in a comma, so the text is complete only once the repeated u3 is
    // put after them.
    std::string units;
    for (int i = 0; i < 40; ++i) units += "\"u" + std::to_string(i) + "\": {\"x\": " + std::to_string(i) + "},";
    const Scene s = parseScene(R"({"units": {"a": {"x": 1}, "b": {}, "a": {"x": 2}}})", "s.json");
    ASSERT_EQ(s.units.size(), 2u);
    // The repeated a keeps its first place, before b, but carries the later x of 2. Indexes into
    // units therefore do not shift when a key is repeated.
    EXPECT_EQ(s.units[0].name, "a");
    EXPECT_EQ(s.units[0].x, 2);
    // Past the keys an object scans, the same.
    const Scene many = parseScene(R"({"units": {)" + units + R"("u3": {"x": 99}}})", "s.json");
    // Still 40 and not 41: the second u3 replaced the first in place, so index 3 now holds x 99.
    // The larger object must behave just like the small one above.
    ASSERT_EQ(many.units.size(), 40u);
    EXPECT_EQ(many.units[3].x, 99);
}

// A key given twice is taken at its last value, as before, and said: with the file and the
// key's path, wherever it stands.
TEST(SceneErrors, KeysGivenTwiceAreWarnedAboutWithTheirPath) {
    // Enough keys for the case of a large object, each with a trailing comma so that the repeated
    // u7 can close the list.
    std::string many;
    for (int i = 0; i < 40; ++i) many += "\"u" + std::to_string(i) + "\": {},";
    struct Case {
        const char* what;
        std::string text;
        // The full list in order, with one line for each repetition and not for each key: start
        // given three times yields two equal lines.
        std::vector<std::string> warnings;
    } cases[] = {
        {"none", R"({"units": {"hero": {"x": 1}, "foe": {"x": 1}}})", {}},
        {"a unit's x", R"({"units": {"hero": {"x": 1, "x": 2}}})",
         {"scene.json: units.hero.x: duplicate key, the last one is used"}},
        {"at the top, twice", R"({"start": 1, "start": 2, "start": 3})",
         {"scene.json: start: duplicate key, the last one is used", "scene.json: start: duplicate key, the last one is used"}},
        {"a unit", R"({"units": {"a": {}, "b": {}, "a": {"x": 2}}})", {"scene.json: units.a: duplicate key, the last one is used"}},
        {"in a record of a list", R"({"params": {"tg": [{}, {"dm": 1, "ht": 1, "dm": 2}]}})",
         {"scene.json: params.tg[1].dm: duplicate key, the last one is used"}},
        {"in buff data", R"({"params": {"tg": [{"ba": {"920010": 1, "920010": 2}}]}})",
         {"scene.json: params.tg[0].ba.920010: duplicate key, the last one is used"}},
        {"past the keys an object scans", R"({"units": {)" + many + R"("u7": {"x": 1}}})",
         {"scene.json: units.u7: duplicate key, the last one is used"}},
    };
    for (const Case& c : cases) {
        // A fresh list for each case, so that the comparison sees the lines of one text only.
        std::vector<std::string> warnings;
        parseScene(c.text, "scene.json", nullptr, &warnings);
        EXPECT_EQ(warnings, c.warnings) << c.what;
    }
    // No list for warnings is passed here, and the later value is used all the same.
    const Scene last = parseScene(R"({"units": {"hero": {"x": 1, "x": 2}}})", "scene.json");
    EXPECT_EQ(last.units[0].x, 2);

    // A file of duplicates is told of in a bounded number of lines.
    std::string repeated = R"({"start": 0)";
    // One start is already in the text, so these 150 are all repetitions. The first 100 get a line
    // each and the other 50 are summed up in a last line, which makes 101.
    for (int i = 0; i < 150; ++i) repeated += R"(, "start": 0)";
    std::vector<std::string> warnings;
    parseScene(repeated + "}", "scene.json", nullptr, &warnings);
    ASSERT_EQ(warnings.size(), 101u);
    EXPECT_EQ(warnings.back(), "scene.json: 50 more duplicate keys, the last of each is used");
}

// A null is treated like a missing field: x falls back to 0, and the absent facing to 1.
TEST(SceneErrors, AbsentAndNullFieldsTakeTheirDefaults) {
    const Scene s = parseScene(R"({"units": {"u": {"x": null}}, "sponsors": ["u"],
                                   "params": {"tg": [{"dm": null, "ht": 1, "ba": {"920010": [1, 2]}}]}})",
                               "s.json");
    ASSERT_EQ(s.units.size(), 1u);
    EXPECT_EQ(s.units[0].x, 0);
    EXPECT_EQ(s.units[0].facing, 1);
    ASSERT_EQ(s.tg.size(), 1u);
    // The missing damage stays empty and does not become 0, so a reader can tell "not given" from
    // "no damage".
    EXPECT_FALSE(s.tg[0].dm.has_value());
    EXPECT_EQ(s.tg[0].ht, 1);
    EXPECT_NE(s.tg[0].ba, nullptr);
}

TEST(SceneErrors, UnknownFieldsAreReportedNotFatal) {
    std::vector<std::string> ignored;
    // Two of these keys are misspellings of real fields, facng and dmg, which would otherwise
    // silently leave the defaults in place.
    parseScene(R"({"units": {"u": {"facng": -1}}, "comment": "x", "params": {"tg": [{"dmg": 5}]}})", "s.json", &ignored);
    // The order is part of the check: the unknown key at the top comes first, although the text
    // has the misspelled unit field before it.
    EXPECT_EQ(ignored, (std::vector<std::string>{"comment", "units.u.facng", "params.tg[0].dmg"}));
}

TEST(SceneErrors, UnreadableFiles) {
    try {
        loadScene("/nonexistent/scene.json");
        ADD_FAILURE() << "accepted";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/scene.json: cannot open the file");
    }
    try {
        // A directory gets a message of its own. On Linux, opening one for reading can succeed and
        // fail only at the first read, so it is not covered by the case of a file that cannot be
        // opened.
        loadScene("/tmp");
        ADD_FAILURE() << "accepted";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), "/tmp: is a directory, not a scene file");
    }
}

// Asks for minimum counts and not exact ones, so the demo scene can grow without breaking this
// test. Other tests run the choreographies on it and need units, a sponsor and targets to be
// there.
TEST(SceneErrors, TheDemoSceneReads) {
    const Scene s = demoScene();
    EXPECT_GE(s.units.size(), 3u);
    EXPECT_FALSE(s.sponsors.empty());
    EXPECT_GE(s.targets.size(), 2u);
}

}  // namespace
}  // namespace battlefx::stage
