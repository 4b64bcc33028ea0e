// Scenes with a wrong field are refused with the file, the field's path and the reason.
#include "stage/scene.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace battlefx::stage {
namespace {

TEST(SceneErrors, NameTheFieldPathAndTheReason) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    } cases[] = {
        {"not JSON", "{", "s.json: not valid JSON: "},
        {"not an object", "[1, 2]", "s.json: expected an object"},
        {"a number beyond a double", R"({"start": 1e400})", "s.json: number overflow parsing '1e400'"},
        {"start", R"({"start": "10"})", "s.json: start: expected a number"},
        {"unit position", R"({"units": {"hero": {"x": "200"}}})", "s.json: units.hero.x: expected a number"},
        {"unit itself", R"({"units": {"hero": 3}})", "s.json: units.hero: expected an object"},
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
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
        }
    }
}

TEST(SceneErrors, AbsentAndNullFieldsTakeTheirDefaults) {
    const Scene s = parseScene(R"({"units": {"u": {"x": null}}, "sponsors": ["u"],
                                   "params": {"tg": [{"dm": null, "ht": 1, "ba": {"920010": [1, 2]}}]}})",
                               "s.json");
    ASSERT_EQ(s.units.size(), 1u);
    EXPECT_EQ(s.units[0].x, 0);
    EXPECT_EQ(s.units[0].facing, 1);
    ASSERT_EQ(s.tg.size(), 1u);
    EXPECT_FALSE(s.tg[0].dm.has_value());
    EXPECT_EQ(s.tg[0].ht, 1);
    EXPECT_NE(s.tg[0].ba, nullptr);
}

TEST(SceneErrors, UnknownFieldsAreReportedNotFatal) {
    std::vector<std::string> ignored;
    parseScene(R"({"units": {"u": {"facng": -1}}, "comment": "x", "params": {"tg": [{"dmg": 5}]}})", "s.json", &ignored);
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
        loadScene("/tmp");
        ADD_FAILURE() << "accepted";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), "/tmp: is a directory, not a scene file");
    }
}

TEST(SceneErrors, TheDemoSceneReads) {
    const Scene s = demoScene();
    EXPECT_GE(s.units.size(), 3u);
    EXPECT_FALSE(s.sponsors.empty());
    EXPECT_GE(s.targets.size(), 2u);
}

}  // namespace
}  // namespace battlefx::stage
