// Animation data from skeleton files: lengths and events as the stage reads them, a scene built
// from skeleton files against the same numbers written inline, and every refusal.
#include "stage/report/playback.hpp"
#include <battlefx/stage/recording_host.hpp>
#include "stage/input/skeleton.hpp"

#include <battlefx/registry.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace battlefx::stage {
namespace {

namespace fs = std::filesystem;

// Tests reading animation lengths and events out of skeleton files, alone and through scenes that
// name such files. The first test loads a scene with skeleton files and its twin with inline
// numbers, runs each choreography on both and expects equal traces. The next ones give
// parseSkeleton small texts and check the result or the refusal. The fixture at the end writes
// real files to a temporary folder, because relative paths, symbolic links and sharing between
// units can only be seen through loadScene. This constant is the test data folder, set by the
// build.
const std::string kData = BATTLEFX_TEST_DATA;

// The numbers of tests/data/skeletons/*.json and tests/data/skeleton_scene.json, written inline.
constexpr std::string_view kInlineScene = R"json({
  "start": 0,
  "units": {
    "hero": {
      "x": 200, "y": 0, "z": 150, "facing": 1,
      "strings": {"ID": "21070", "Attack": "sound/hero_attack.wav", "Fight": "sound/hero_fight.wav",
                  "Behit1": "sound/hero_behit1.wav", "Behit2": "sound/hero_behit2.wav"},
      "properties": {"gd": 1},
      "animations": {
        "Attack":  {"duration": 1.2, "events": {"hurt": 0.5}},
        "Attack1": {"duration": 1.0, "events": {"hurt": 0.4}},
        "Skill1":  {"duration": 1.3, "events": {"cast": 0.5, "hurt": 0.7}},
        "Skill1B": {"duration": 1.3, "events": {"cast": 0.6}},
        "Skill1E": {"duration": 0.6},
        "Skill2":  {"duration": 1.0, "events": {"cast": 0.4, "hurt": 0.6}},
        "Common":  {"duration": 0.5},
        "Hurt":    {"duration": 0.25}
      }
    },
    "foe": {
      "x": 700, "y": 0, "z": 150, "facing": -1,
      "strings": {"ID": "30001", "Attack": "sound/foe_attack.wav", "Fight": "sound/foe_fight.wav",
                  "Behit1": "sound/foe_behit1.wav", "Behit2": "sound/foe_behit2.wav"},
      "animations": {"Attack": {"duration": 1.0, "events": {"hurt": 0.4}}, "Hurt": {"duration": 0.4}}
    },
    "foe2": {
      "x": 780, "y": 0, "z": 110, "facing": -1,
      "strings": {"ID": "30002", "Attack": "sound/foe_attack.wav", "Fight": "sound/foe_fight.wav",
                  "Behit1": "sound/foe_behit1.wav", "Behit2": "sound/foe_behit2.wav"},
      "animations": {"Attack": {"duration": 1.0, "events": {"hurt": 0.4}}, "Hurt": {"duration": 0.4}}
    }
  },
  "effects": {
    "guang.json": {"animations": {"guang": {"duration": 0.3}}},
    "EFF_Human_1.json": {"animations": {"SkillB": {"duration": 0.4}, "SkillE": {"duration": 0.6},
                                         "Skill": {"duration": 1.0, "events": {"hurt": 0.5}}}}
  },
  "sponsors": ["hero"],
  "targets": ["foe", "foe2"],
  "params": {
    "sp": [{"acel": 2, "ak": 25}],
    "tg": [{"dm": 120, "ht": 1, "kz": 0, "ct": 0, "ba": {"920010": {"turns": 2}, "920100": {"turns": 1}}},
           {"dm": 80, "ht": 1, "kz": 1, "ct": 1}]
  }
})json";

TEST(SkeletonScene, GivesTheSameTraceAsTheSameNumbersInline) {
    // Neither scene is const, because the loop below changes who acts and who is hit in both of
    // them.
    Scene files = loadScene(kData + "/skeleton_scene.json");
    Scene inlined = parseScene(kInlineScene, "inline.json");
    ASSERT_EQ(files.units.size(), 3u);
    // The lengths come from the latest key of each animation, wherever it lies.
    EXPECT_EQ(files.units[0].animations().at("Attack").duration, 1.2);  // a slot timeline
    EXPECT_EQ(files.units[0].animations().at("Attack1").duration, 1.0);  // a deform timeline
    EXPECT_EQ(files.units[0].animations().at("Hurt").duration, 0.25);    // the inline entry over the file's
    EXPECT_EQ(files.units[1].animations().at("Hurt").duration, 0.4);     // an attachments timeline
    EXPECT_EQ(files.effects.at("EFF_Human_1.json").at("SkillE").duration, 0.6);  // a physics timeline

    // Every choreography with the hero acting on both foes, then with a foe acting on the
    // hero and the other foe; the trace and the length playback gives each animation match.
    std::size_t compared = 0;
    // The numbers are unit indexes: 0 is the hero, 1 and 2 are the foes. Taking a foe as the
    // sponsor makes the runs use the foes' animations as well as the hero's.
    for (const std::vector<std::size_t>& sponsors : {std::vector<std::size_t>{0}, std::vector<std::size_t>{1}}) {
        // Both scenes get the same indexes, which is right only as long as their units stand in
        // the same order.
        files.sponsors = inlined.sponsors = sponsors;
        files.targets = inlined.targets = sponsors[0] == 0 ? std::vector<std::size_t>{1, 2} : std::vector<std::size_t>{0, 2};
        for (const Choreography* c : root().entries()) {
            // The same random choice is used for both runs, so a difference between the traces can
            // only come from the scenes.
            const RandomChoice random{RandomChoice::Mode::high, 1};
            const Trace a = run(*c, files, std::nullopt, random);
            const Trace b = run(*c, inlined, std::nullopt, random);
            // The traces are compared as text, which covers the records in their order. The name
            // of the choreography is added so a failure can be placed.
            EXPECT_EQ(traceJson(a), traceJson(b)) << c->name;
            // Equal traces are not enough on their own: a recorded play length may be 0, in which
            // case the real length comes from the scene. Playback does that lookup, so its lengths
            // are compared record by record too.
            const Playback pa(a, files), pb(b, inlined);
            for (std::size_t i = 0; i < a.records.size(); ++i)
                EXPECT_EQ(pa.animationLength(i), pb.animationLength(i)) << c->name << " record " << i;
            // Counts the runs that recorded something. A choreography that does nothing would
            // match itself without showing anything.
            compared += a.records.empty() ? 0 : 1;
        }
    }
    // The count covers both rounds of sponsors, so one choreography can add up to 2 to it.
    EXPECT_GT(compared, 40u);  // the comparison saw real timelines, not empty ones
}

// The length of an animation is not stored in the file; it is the time of the latest key in its
// timelines. In the bone case the keys lie at 0.2, 0.7 and 0.3, so the length is 0.7. Events count
// as keys too: one at 0.95 extends an animation whose last bone key is at 0.4. The cases cover
// each group of timelines, with both layouts for deformed attachments and both spellings of the
// draw order.
TEST(SkeletonFile, LengthIsTheLatestKeyOfAnyTimeline) {
    struct Case {
        const char* what;
        const char* animation;  // the JSON of one animation
        // The expected length in seconds, 0 when there are no timelines or no key has a time.
        double length;
    } cases[] = {
        {"no timelines", "{}", 0},
        {"keys without a time are at 0", R"({"bones": {"b": {"rotate": [{"angle": 5}, {}]}}})", 0},
        {"bone", R"({"bones": {"b": {"rotate": [{"time": 0.2}, {"time": 0.7}], "scale": [{"time": 0.3}]}}})", 0.7},
        {"slot, past every bone key", R"({"bones": {"b": {"rotate": [{"time": 0.5}]}},
                                          "slots": {"s": {"attachment": [{"time": 0.9, "name": "a"}]}}})", 0.9},
        {"ik", R"({"ik": {"aim": [{"mix": 1}, {"time": 0.8}]}})", 0.8},
        {"transform", R"({"transform": {"t": [{"time": 0.6}]}})", 0.6},
        {"path", R"({"path": {"p": {"position": [{"time": 0.3}], "spacing": [{"time": 1.1}]}}})", 1.1},
        {"physics", R"({"physics": {"": {"reset": [{"time": 0.45}]}}})", 0.45},
        {"deform (3.x)", R"({"deform": {"default": {"s": {"a": [{"time": 1.25}]}}}})", 1.25},
        {"attachments (4.x)", R"({"attachments": {"default": {"s": {"a": {"deform": [{"time": 1.5}],
                                                                          "sequence": [{"time": 0.5}]}}}}})", 1.5},
        {"drawOrder", R"({"drawOrder": [{"time": 2.0, "offsets": []}]})", 2.0},
        {"draworder (older exports)", R"({"draworder": [{"time": 2.5}]})", 2.5},
        {"an event past every other key", R"({"bones": {"b": {"rotate": [{"time": 0.4}]}},
                                              "events": [{"time": 0.95, "name": "hurt"}]})", 0.95},
        {"fields not read are left alone", R"({"bones": {"b": {"rotate": [{"time": 0.4, "curve": [0.25, 0, 0.75, 1]}]}},
                                               "unknown": 7, "slots": {"s": {"rgba": [{"time": 0.1, "color": 5}]}}})", 0.4},
    };
    for (const Case& c : cases) {
        // Wraps the one animation under the name A, so the table can hold just the part that
        // differs.
        const std::string text = std::string(R"({"animations": {"A": )") + c.animation + "}}";
        const Skeleton s = parseSkeleton(text, "k.json");
        // Stops here if the animation is missing, since at() below would throw and hide which case
        // it was.
        ASSERT_EQ(s.animations.count("A"), 1u) << c.what;
        EXPECT_DOUBLE_EQ(s.animations.at("A").length, c.length) << c.what;
    }
}

// The events are given out of order, one of them without a time. That one is taken at 0 and comes
// first. The two at 0.3, cast and fly, keep the order they have in the file, so the sorting must
// be stable.
TEST(SkeletonFile, EventsAreSortedByTimeAndTheEarliestOfANameAnswers) {
    const Skeleton s = parseSkeleton(R"({"animations": {"Skill": {"events": [
        {"time": 0.9, "name": "hurt"}, {"time": 0.3, "name": "cast", "string": "x"},
        {"name": "start"}, {"time": 0.6, "name": "hurt"}, {"time": 0.3, "name": "fly"}]}}})",
                                     "k.json");
    const auto& events = s.animations.at("Skill").events;
    // Name and time are copied into pairs so the whole sequence can be compared at once, order
    // included.
    std::vector<std::pair<std::string, double>> got;
    for (const auto& e : events) got.emplace_back(e.name, e.time);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, double>>{
                       {"start", 0}, {"cast", 0.3}, {"fly", 0.3}, {"hurt", 0.6}, {"hurt", 0.9}}));
    // There are no other timelines, so the length is that of the last event, the second hurt at
    // 0.9.
    EXPECT_EQ(s.animations.at("Skill").length, 0.9);

    // The scene's form keeps one time for each event name. Of the two hurt events the earlier one,
    // at 0.6, is the one kept, even though the file lists the one at 0.9 first.
    const Animations a = animationsOf(s);
    EXPECT_EQ(a.at("Skill").duration, 0.9);
    EXPECT_EQ(a.at("Skill").events.at("hurt"), 0.6);
    EXPECT_EQ(a.at("Skill").events.at("start"), 0);
}

TEST(SkeletonFile, WrongFieldsAreRefusedWithTheirPath) {
    struct Case {
        const char* what;
        const char* text;
        // The start of the message for the first table, where the parser's own words may follow,
        // and the whole message for the second table further down.
        const char* message;
    } cases[] = {
        {"not JSON", R"({"animations": )", "k.json: not valid JSON: "},
        {"not an object", "[]", "k.json: expected an object"},
        {"animations", R"({"animations": []})", "k.json: animations: expected an object"},
        {"an animation", R"({"animations": {"A": 1}})", "k.json: animations.A: expected an object"},
        {"a bone", R"({"animations": {"A": {"bones": {"b": []}}}})", "k.json: animations.A.bones.b: expected an object"},
        {"a key list", R"({"animations": {"A": {"slots": {"s": {"color": {}}}}}})",
         "k.json: animations.A.slots.s.color: expected a list of keys"},
        {"a key", R"({"animations": {"A": {"ik": {"aim": [{"time": 0}, 3]}}}})", "k.json: animations.A.ik.aim[1]: expected an object"},
        {"a key time", R"({"animations": {"A": {"bones": {"b": {"rotate": [{"time": "0.5"}]}}}}})",
         "k.json: animations.A.bones.b.rotate[0].time: expected a number"},
        {"a negative time", R"({"animations": {"A": {"drawOrder": [{"time": -1}]}}})",
         "k.json: animations.A.drawOrder[0].time: expected a time from 0 to 1000000 seconds"},
        {"a time beyond the bound", R"({"animations": {"A": {"transform": {"t": [{"time": 2e6}]}}}})",
         "k.json: animations.A.transform.t[0].time: expected a time from 0 to 1000000 seconds"},
        {"a number beyond a double", R"({"animations": {"A": {"events": [{"time": 1e400}]}}})",
         "k.json: animations.A.events[0].time: number out of range"},
        {"an event without a name", R"({"animations": {"A": {"events": [{"time": 0.5}]}}})",
         "k.json: animations.A.events[0].name: expected the event's name"},
        {"an event named by a number", R"({"animations": {"A": {"events": [{"time": 0.5, "name": 3}]}}})",
         "k.json: animations.A.events[0].name: expected the event's name"},
        {"4.x attachments", R"({"animations": {"A": {"attachments": {"default": {"s": {"a": [{"time": 1}]}}}}}})",
         "k.json: animations.A.attachments.default.s.a: expected an object"},
        {"3.x deform", R"({"animations": {"A": {"deform": {"default": {"s": {"a": {"time": 1}}}}}}})",
         "k.json: animations.A.deform.default.s.a: expected a list of keys"},
        {"events", R"({"animations": {"A": {"events": {"hurt": 0.5}}}})", "k.json: animations.A.events: expected a list of keys"},
    };
    for (const Case& c : cases) {
        try {
            parseSkeleton(c.text, "k.json");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const SceneError& e) {
            // Only the beginning is compared, because the text after "not valid JSON: " belongs to
            // the JSON parser.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
        }
    }
    // The file is read in one pass, but what it refuses is what a reading of the whole document
    // finds first: animations and names in sorted order, the groups in their order, keys by
    // index, and of a key given twice only the last value.
    const Case firstFound[] = {
        {"a later name sorts first", R"({"animations": {"B": {"events": [{"time": "x"}]}, "A": {"ik": {"c": 5}}}})",
         "k.json: animations.A.ik.c: expected a list of keys"},
        {"bones before slots", R"({"animations": {"A": {"slots": {"s": {"c": 1}}, "bones": {"b": {"r": [{"time": -2}]}}}}})",
         "k.json: animations.A.bones.b.r[0].time: expected a time from 0 to 1000000 seconds"},
        {"a wrong key before a wrong time", R"({"animations": {"A": {"ik": {"c": [{"time": 1}, [], {"time": "x"}]}}}})",
         "k.json: animations.A.ik.c[1]: expected an object"},
        {"the time before the name", R"({"animations": {"A": {"events": [{"name": 1, "time": "x"}]}}})",
         "k.json: animations.A.events[0].time: expected a number"},
        {"the last time of a key", R"({"animations": {"A": {"ik": {"c": [{"time": 1, "time": {"t": 1}}]}}}})",
         "k.json: animations.A.ik.c[0].time: expected a number"},
        {"the last list of a group", R"({"animations": {"A": {"events": [], "events": [{"time": 1}]}}})",
         "k.json: animations.A.events[0].name: expected the event's name"},
        {"the last animations", R"({"animations": {"A": {"events": [{}]}}, "animations": {"B": 1}})",
         "k.json: animations.B: expected an object"},
        {"a null under a bone", R"({"animations": {"A": {"bones": {"b": {"rotate": null}}}}})",
         "k.json: animations.A.bones.b.rotate: expected a list of keys"},
    };
    for (const Case& c : firstFound) {
        try {
            parseSkeleton(c.text, "k.json");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const SceneError& e) {
            // Compares the complete message. These texts hold more than one error or a repeated
            // key, so the exact path shows which error was picked.
            EXPECT_EQ(e.what(), std::string(c.message)) << c.what;
        }
    }
    // A refused value that a later one of the same key replaces is not read.
    const Skeleton replaced = parseSkeleton(R"({"animations": {"A": {"bones": {"b": {"r": [{"time": "x"}]}}}, "A": {"events": [
        {"time": 2, "name": 5, "name": "hit"}, {"time": "x", "time": 0.5, "name": "cast"}]}},
        "bones": [{"name": "root", "length": "long"}], "skins": {"default": {"s": {"a": {"vertices": [1, "x"]}}}}})",
                                            "k.json");
    // The second A replaces the first as a whole, so the wrong bone time of the first one neither
    // raises an error nor adds to the length. The wrong values under the top-level bones and skins
    // do not matter either, as nothing is read from there.
    ASSERT_EQ(replaced.animations.size(), 1u);
    const SkeletonAnimation& a = replaced.animations.at("A");
    // The first event is at 2 and the second at 0.5, after its text time was replaced by a later
    // one. The length is the larger of the two.
    EXPECT_DOUBLE_EQ(a.length, 2);
    ASSERT_EQ(a.events.size(), 2u);
    // Sorted by time, cast at 0.5 comes before hit, although the file lists hit first. The name
    // hit is the later of two values; the 5 before it was dropped.
    EXPECT_EQ(a.events[0].name, "cast");
    EXPECT_DOUBLE_EQ(a.events[0].time, 0.5);
    EXPECT_EQ(a.events[1].name, "hit");

    // Nesting without end, and a zero byte, are refused while the text is read.
    const std::string deep = R"({"animations": {"A": {"bones": {"b": {"rotate": [{"curve": )" + std::string(100, '[');
    // The zero byte is added as a single character, since a string literal passed as a pointer
    // would end at it and the rest of the text would be lost.
    const std::string zero = std::string(R"({"animations": {"A": {"events": [{"name": "a)") + '\0' + "\"}]}}}";
    // The pair holds std::string, which keeps the zero byte and what follows it. The deep text
    // never closes its brackets: getting the message about depth and not one about a text that
    // ends too early shows that the limit acts during reading.
    for (const auto& [text, message] : {std::pair<std::string, std::string>{deep, "nested deeper than 64 levels"},
                                        {zero, "not valid JSON"}}) {
        try {
            parseSkeleton(text, "k.json");
            ADD_FAILURE() << message << ": accepted";
        } catch (const SceneError& e) {
            // Looks for the reason anywhere in the message, so the path and position around it are
            // left open.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// Scene files and their skeleton files in a folder of their own.
class SkeletonSceneErrors : public ::testing::Test {
protected:
    // Runs before each test of the fixture. The process id in the folder's name keeps test
    // processes that run at the same time out of each other's files.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("battlefx-skeleton-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "skel");
        // The only key is the event at 0.5, so Attack has a length of 0.5; the tests below count
        // on that number.
        write("skel/good.json", R"({"animations": {"Attack": {"events": [{"time": 0.5, "name": "hurt"}]}}})");
        // Valid JSON with a time that is not a number, for the refusal that names a path inside
        // the skeleton.
        write("skel/bad.json", R"({"animations": {"Attack": {"bones": {"body": {"rotate": [{"time": true}]}}}}})");
        // Cut off in the middle, so the JSON itself cannot be read.
        write("skel/broken.json", R"({"animations": {"Attack": )");
    }
    // Removes symbolic links as links and does not follow them, so what they point to outside the
    // folder is left alone.
    void TearDown() override { fs::remove_all(dir_); }

    // The stream is a temporary that ends with the statement. The file is therefore flushed and
    // closed before the caller goes on to load it.
    void write(const std::string& name, std::string_view text) const { std::ofstream(dir_ / name) << text; }
    // The message of loading a scene whose unit hero names `skeleton`, or "" when it loads.
    std::string refusal(std::string_view skeleton) const {
        // The argument is pasted in as raw JSON, so a path must bring its own quotes. This is what
        // lets a test pass the number 7 or an empty string as the field's value.
        write("scene.json", std::string(R"({"units": {"hero": {"skeleton": )") + std::string(skeleton) + "}}}");
        try {
            // Only a SceneError is turned into text; another exception would leave the function
            // and fail the test.
            loadScene((dir_ / "scene.json").string());
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }
    std::string scenePath() const { return (dir_ / "scene.json").string(); }
    // Builds a path the way it is expected in the messages, with the scene file's folder in front.
    std::string in(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// The messages nest: first the scene file, then the field, then the skeleton file if one was
// looked for, then the reason. Paths that are empty, absolute or lead upwards are refused with the
// field alone, as no file inside the folder belongs to them.
TEST_F(SkeletonSceneErrors, NameTheSceneTheFieldTheSkeletonFileAndTheReason) {
    EXPECT_EQ(refusal(R"("skel/good.json")"), "");
    const std::string field = scenePath() + ": units.hero.skeleton: ";
    EXPECT_EQ(refusal(R"("skel/missing.json")"), field + in("skel/missing.json") + ": cannot open the file");
    EXPECT_EQ(refusal(R"("skel")"), field + in("skel") + ": is a directory, not a skeleton file");
    EXPECT_EQ(refusal(R"("skel/bad.json")"),
              field + in("skel/bad.json") + ": animations.Attack.bones.body.rotate[0].time: expected a number");
    // The parser's own explanation follows this prefix and is not pinned.
    EXPECT_EQ(refusal(R"("skel/broken.json")").rfind(field + in("skel/broken.json") + ": not valid JSON: ", 0), 0u);
    EXPECT_EQ(refusal("7"), field + "expected a string");
    EXPECT_EQ(refusal(R"("")"), field + "expected a skeleton file's path");
    // The path is refused for being absolute, whatever the file holds; its content must not show
    // up in the message.
    EXPECT_EQ(refusal(R"("/etc/passwd")"), field + "expected a path relative to the scene file's folder, not an absolute one");
    EXPECT_EQ(refusal(R"("../skel/good.json")"), field + "the path leads out of the scene file's folder");
    // Goes one folder down and two up, so it ends one level above the scene's folder although it
    // begins inside it.
    EXPECT_EQ(refusal(R"("skel/../../x.json")"), field + "the path leads out of the scene file's folder");
}

// A link in the folder that leads out of it is refused before the file it leads to is read, so
// that no message shows a byte of it; a link that stays in the folder is followed.
TEST_F(SkeletonSceneErrors, LinksThatLeadOutOfTheFolderAreRefused) {
    // A sibling of the fixture's folder, so links to it leave the scene's folder while the test
    // still controls what lies there.
    const fs::path outside = dir_.parent_path() / ("battlefx-skeleton-outside-" + std::to_string(::getpid()));
    fs::create_directories(outside);
    // Not valid JSON, so a reader that opened it would give a parse error in place of the expected
    // refusal.
    std::ofstream(outside / "secret.json") << "secret bytes";
    // A skeleton that would load without complaint: refusing it shows that the place of the file
    // decides, not its content.
    std::ofstream(outside / "good.json") << R"({"animations": {"Attack": {}}})";
    fs::create_symlink(outside / "secret.json", dir_ / "skel/file_link.json");
    fs::create_symlink(outside, dir_ / "folder_link");
    // Reading this device never comes to an end, so the refusal has to happen before the file is
    // read.
    fs::create_symlink("/dev/zero", dir_ / "skel/zero.json");
    // The target of a link is resolved from the folder the link lies in, here skel, so this leads
    // back to good.json in the same folder.
    fs::create_symlink("../skel/good.json", dir_ / "skel/alias.json");
    fs::create_directories(dir_ / "nested");
    // A link to a folder that contains ".." in its target and yet stays inside the scene's folder,
    // so it must be followed.
    fs::create_symlink("../skel", dir_ / "nested/up");
    const std::string out = scenePath() + ": units.hero.skeleton: the path leads out of the scene file's folder through a symbolic link";
    EXPECT_EQ(refusal(R"("skel/file_link.json")"), out);
    EXPECT_EQ(refusal(R"("folder_link/secret.json")"), out);
    EXPECT_EQ(refusal(R"("folder_link/good.json")"), out);
    // A file that does not exist behind the link gets the same message as one that does. The
    // answer does not tell what lies outside the folder.
    EXPECT_EQ(refusal(R"("folder_link/missing.json")"), out);
    EXPECT_EQ(refusal(R"("skel/zero.json")"), out);
    EXPECT_EQ(refusal(R"("folder_link/../skel/good.json")"), "");  // ".." taken before the link
    EXPECT_EQ(refusal(R"("skel/alias.json")"), "");
    EXPECT_EQ(refusal(R"("nested/up/good.json")"), "");
    // TearDown removes only the fixture's own folder, so the one beside it is removed here.
    fs::remove_all(outside);
}

// A key given twice in a skeleton file is said with the skeleton file's name, once however many
// units share the file.
TEST_F(SkeletonSceneErrors, KeysGivenTwiceInASkeletonFileAreWarnedAboutOnce) {
    // The two lists differ in the time of hurt, 0.5 and then 0.7, so the result shows which one
    // was used.
    write("skel/twice.json", R"({"animations": {"Attack": {"events": [{"time": 0.5, "name": "hurt"}]},
                                                 "Attack": {"events": [{"time": 0.7, "name": "hurt"}]}}})");
    // Names the same file three times, twice under a repeated hero, which adds a warning of the
    // scene's own.
    write("scene.json", R"({"units": {"hero": {"skeleton": "skel/twice.json"}, "foe": {"skeleton": "skel/twice.json"},
                                      "hero": {"skeleton": "skel/twice.json"}}})");
    std::vector<std::string> warnings;
    const Scene s = loadScene(scenePath(), nullptr, &warnings);
    // The scene's own duplicate comes first, under the scene's path. The one in the skeleton file
    // follows a single time, under the skeleton's path and without the unit's field, because it
    // belongs to the file and not to a unit.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            scenePath() + ": units.hero: duplicate key, the last one is used",
                            in("skel/twice.json") + ": animations.Attack: duplicate key, the last one is used"}));
    EXPECT_EQ(s.units[0].animations().at("Attack").events.at("hurt"), 0.7);
}

TEST_F(SkeletonSceneErrors, UnitsThatNameOneFileShareOneCopyOfIt) {
    // A hundred units of one skeleton hold its data once; a unit with entries of its own has its copy.
    std::string units;
    // Each entry ends in a comma, so the unit named own, added below, can close the list as number
    // 101.
    for (int i = 0; i < 100; ++i) units += "\"u" + std::to_string(i) + "\": {\"skeleton\": \"skel/good.json\"}, ";
    write("scene.json", R"({"units": {)" + units +
                            R"("own": {"skeleton": "skel/good.json", "animations": {"Idle": {"duration": 2}}}}})");
    const Scene s = loadScene(scenePath());
    ASSERT_EQ(s.units.size(), 101u);
    // Compares the pointers and not the contents: equal data in separate copies would fail here.
    for (std::size_t i = 1; i < 100; ++i) EXPECT_EQ(s.units[i].sharedAnimations.get(), s.units[0].sharedAnimations.get());
    EXPECT_EQ(s.units[0].animations().at("Attack").duration, 0.5);
    // Adding the inline Idle to the shared data would give it to the other hundred units too, so
    // this unit needs a copy of its own. The copy holds both the file's Attack and the inline
    // Idle.
    EXPECT_NE(s.units[100].sharedAnimations.get(), s.units[0].sharedAnimations.get());
    EXPECT_EQ(s.units[100].animations().at("Attack").duration, 0.5);
    EXPECT_EQ(s.units[100].animations().at("Idle").duration, 2);
    // Shows that the shared data was left as it was when Idle was added for the other unit.
    EXPECT_EQ(s.units[0].animations().count("Idle"), 0u);
}

// An effect may name a skeleton file just as a unit does, and entries written inline are added
// beside those of the file.
TEST_F(SkeletonSceneErrors, EffectsTooAndRelativeToTheSceneFileNotTheWorkingFolder) {
    write("scene.json", R"({"effects": {"EFF_1.json": {"skeleton": "skel/good.json",
                                                          "animations": {"Idle": {"duration": 2}}}}})");
    const fs::path before = fs::current_path();
    // Moves the working folder away from the scene's folder, so that a skeleton path resolved
    // against the working folder would not find the file.
    fs::current_path(fs::temp_directory_path());
    const Scene s = loadScene(scenePath());
    // The working folder belongs to the whole process, so it is put back before the checks, and
    // later tests do not start from the temporary folder.
    fs::current_path(before);
    const Animations& a = s.effects.at("EFF_1.json");
    EXPECT_EQ(a.at("Attack").duration, 0.5);
    EXPECT_EQ(a.at("Attack").events.at("hurt"), 0.5);
    EXPECT_EQ(a.at("Idle").duration, 2);  // inline entries beside the file's

    write("scene.json", R"({"effects": {"EFF_1.json": {"skeleton": "skel/bad.json"}}})");
    try {
        loadScene(scenePath());
        ADD_FAILURE() << "accepted";
    } catch (const SceneError& e) {
        // The field's path now starts at effects and holds the effect's name, dot included; the
        // part about the skeleton file is the same as for a unit.
        EXPECT_EQ(std::string(e.what()), scenePath() + ": effects.EFF_1.json.skeleton: " + in("skel/bad.json") +
                                             ": animations.Attack.bones.body.rotate[0].time: expected a number");
    }
}

}  // namespace
}  // namespace battlefx::stage
