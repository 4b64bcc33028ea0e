// The damage and heal number displays, explem and the two display selection rules.
#include "support/records.hpp"
#include "support/trace_helpers.hpp"

#include "battle/idioms.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace battlefx::testing {
namespace {

// ---- helpers ------------------------------------------------------------------------------------

// A scene with one unit "foe" at (700, 0, 150) on which the display shows, and the display's
// positional list.
std::string displayScene(const std::string& list, double start = 10) {
    // std::to_string writes six decimals, so 10 goes in as 10.000000, still a valid JSON number.
    // The list is spliced in unquoted, so a caller passes a whole JSON array such as [120, 1, 0]:
    // amount, count and interval in seconds.
    return R"({"start": )" + std::to_string(start) + R"(,
      "units": {"foe": {"x": 700, "y": 0, "z": 150, "facing": -1,
                        "animations": {"Hurt": {"duration": 0.4}}},
                "hero": {"x": 200, "z": 120}},
      "sponsors": ["foe"], "targets": [], "params": )" +
           list + "}";
}

// A random source that answers from a script, and remembers the ranges it was asked for.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<int> answers) : answers_(std::move(answers)) {}
    int uniform(int low, int high) override {
        // The range is noted before the answer is chosen, so a draw made after the script has run
        // out still shows up in ranges.
        ranges.emplace_back(low, high);
        // An exhausted script falls back to the low end. Scripted answers are handed out as they
        // are, without clamping to the range, so a test must script values that fit.
        if (answers_.empty()) return low;
        const int v = answers_.front();
        answers_.pop_front();
        return v;
    }
    // Public so that a test can compare the whole sequence of draws, which checks both the bounds
    // and how many times a display asked.
    std::vector<std::pair<int, int>> ranges;

private:
    std::deque<int> answers_;
};

// Calls a registered display straight through a context on a recording stage, so that a
// collector and a scripted random source can be given.
class DisplayCall : public ::testing::Test {
protected:
    // Members initialise in declaration order, and these depend on it: host is built from sc, and
    // foe is obtained from host.
    stage::Scene sc = scene(R"({"units": {"foe": {"x": 700, "y": 0, "z": 150}}})");
    stage::RecordingHost host{sc};
    Actor foe = host.unit(0);

    // Returns what the display itself returns, or -1 when the name is not registered. The default
    // start of 10 matches displayScene.
    double call(std::string_view name, Params pa, RandomSource& random, double tl = 10) {
        const Choreography* c = root().find(name);
        // EXPECT rather than ASSERT, because the fatal googletest macros only compile in functions
        // returning void. The check below then keeps the null pointer from being called.
        EXPECT_NE(c, nullptr) << name;
        if (!c) return -1;
        const Context ctx(host, random, &host);
        return (*c)(ctx, {&foe, 1}, {}, pa, tl);
    }
    // Goes through the JSON form of the records, so tests can read fields by name. The order of
    // recording is kept, which lets index i stand for the i-th repetition.
    std::vector<TraceJson> recordsOf(std::string_view op) {
        std::vector<TraceJson> out;
        for (const auto& r : all(host.records()))
            if (r["op"] == op) out.push_back(r);
        return out;
    }
};

// The plain styles hurt0 to hurt4, the styles hurt5 to hurt9 with the reflect sound, and the
// default hurt. The heal display addhp is not among them and is tested separately.
constexpr const char* kDamageDisplays[] = {"hurt0", "hurt1", "hurt2", "hurt3", "hurt4", "hurt5",
                                           "hurt6", "hurt7", "hurt8", "hurt9", "hurt"};

// ---- the damage number timeline -----------------------------------------------------------------

TEST(DisplayTimeline, OneNumberPopsShakesRisesFadesAndGoes) {
    const auto t = play("hurt1", displayScene("[120, 1, 0]"));
    // The returned duration is count times interval, here 1 * 0, and not how long the number stays
    // visible: its remove comes 1.5 seconds after the start.
    EXPECT_EQ(t.duration, 0);
    EXPECT_TRUE(t.warnings.empty()) << ::testing::PrintToString(t.warnings);
    // Builds the expected text of one shake step, a linear moveBy on the number with no z shift.
    // Numbers are formatted by stage::traceNumber so that steps like 0.02 come out as they do in
    // the trace.
    const auto lin = [](double dx, double dy, double d) {
        return "action fx2 moveBy [" + stage::traceNumber(dx).dump() + "," + stage::traceNumber(dy).dump() +
               ",0," + stage::traceNumber(d).dump() + ",\"linear\"]";
    };
    // The low end of the jitter, -50, shifts x and y alike: x 700 - 50, y = z 150 + 100 - 50.
    expectTimeline(t.records, {
                                  {"particle fx1 HitSpark_1.pe foe 700 0 149.9", 10},
                                  {"text fx2 Num/Number0_2.atlas 120 foe 650 200 -0.01", 10},
                                  {R"(action fx2 scaleTo [2,2,0,"linear"])", 10},
                                  {R"(action fx2 scaleTo [1,1,0.25,"pow2In"])", 10.2},
                                  {lin(20, 0, 0.02), 10.10},
                                  {lin(-20, -10, 0.02), 10.12},
                                  {lin(20, 10, 0.02), 10.14},
                                  {lin(-20, 0, 0.02), 10.16},
                                  {lin(20, -10, 0.02), 10.18},
                                  {lin(-20, 10, 0.02), 10.20},
                                  {lin(20, 0, 0.02), 10.22},
                                  {lin(-20, -10, 0.02), 10.24},
                                  {lin(20, 10, 0.02), 10.26},
                                  {lin(-20, 0, 0.01), 10.28},
                                  {lin(20, -10, 0.02), 10.28},
                                  {lin(-20, 10, 0.02), 10.32},
                                  {lin(0, 0, 0.02), 10.34},
                                  {R"(action fx2 moveBy [0,80,0,0.7,"linear"])", 10.8},
                                  {R"(action fx2 alpha [0,0.2,"linear"])", 11.3},
                                  {"action fx2 remove []", 11.5},
                              });
}

// The x steps alternate between 20 and -20 and the y steps cycle through 0, -10 and 10, closing
// with a zero step, so both sums cancel. If one step changed alone, the number would rise from the
// wrong place.
TEST(DisplayTimeline, TheShakeEndsWhereItBeganAndOnlyTheRiseMovesTheNumber) {
    const auto t = play("hurt7", displayScene("[55, 1, 0]"));
    double dx = 0, dy = 0, dz = 0, shakeDx = 0, shakeDy = 0;
    int shakes = 0, at028 = 0, at030 = 0;
    for (const auto& r : actions(t, "moveBy", "fx2")) {
        // Offsets are taken from the scene's start of 10, so the limits below read as seconds into
        // the display.
        const double off = r["t"].get<double>() - 10;
        const Action a = typed(r).action();
        dx += a.x(), dy += a.y(), dz += a.z();
        // The last shake step starts at 0.34 and the rise at 0.8, so 0.5 separates the two groups.
        if (off < 0.5) {
            ++shakes;
            shakeDx += a.x(), shakeDy += a.y();
            // The comparison adds 0 or 1. It needs a tolerance because 10.28 - 10 is not exactly
            // 0.28 in binary floating point.
            at028 += std::fabs(off - 0.28) < 1e-9;
            at030 += std::fabs(off - 0.30) < 1e-9;
        }
    }
    EXPECT_EQ(shakes, 13);
    // The tenth step lasts 0.01 instead of 0.02 and shares its start with the eleventh; the
    // twelfth follows at 0.32. That uneven spot is pinned here, with nothing starting at 0.30.
    EXPECT_EQ(at028, 2);
    EXPECT_EQ(at030, 0);
    // Exact comparison is fine for these sums, since the steps are small whole numbers that a
    // double adds without rounding.
    EXPECT_EQ(shakeDx, 0);
    EXPECT_EQ(shakeDy, 0);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 80);
    EXPECT_EQ(dz, 0);
}

// Each of the eleven damage displays: its font, its text and whether it plays the reflect sound.
TEST(DisplayStyles, FontTextAndSoundOfEveryDamageDisplay) {
    struct Case {
        const char* name;
        const char* atlas;
        // True for the styles that play the reflect sound and turn the amount into a string with a
        // leading k. The others pass the amount on as a number.
        bool advantage;
    } cases[] = {
        {"hurt0", "Num/Number0_1.atlas", false}, {"hurt1", "Num/Number0_2.atlas", false},
        {"hurt2", "Num/Number0_3.atlas", false}, {"hurt3", "Num/Number0_4.atlas", false},
        {"hurt4", "Num/Number0_5.atlas", false}, {"hurt5", "Num/Number1_1.atlas", true},
        {"hurt6", "Num/Number1_2.atlas", true},  {"hurt7", "Num/Number1_3.atlas", true},
        {"hurt8", "Num/Number1_4.atlas", true},  {"hurt9", "Num/Number1_5.atlas", true},
        {"hurt", "Num/Number0.atlas", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A whole amount and a repeating fraction show both forms of the text: 100 becomes k100,
        // and 33.333333333333336 is cut to 14 significant digits, k33.333333333333.
        for (const double amount : {100.0, 100.0 / 3}) {
            // The amount is written with dump because std::to_string would shorten it to
            // 33.333333, and the fraction checks below would then fail.
            const auto t = play(c.name, displayScene("[" + TraceJson(amount).dump() + ", 1, 0]"));
            const auto texts = records(t, "text");
            // Fatal, because the next checks index texts[0].
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0]["atlas"], c.atlas);
            if (c.advantage)
                EXPECT_EQ(texts[0]["text"], amount == 100 ? "k100" : "k33.333333333333");
            else
                EXPECT_EQ(texts[0]["text"], TraceJson(amount)) << "the plain styles pass the number itself";
            const auto sounds = actions(t, "sound");
            if (c.advantage) {
                ASSERT_EQ(sounds.size(), 1u);
                EXPECT_EQ(brief(sounds[0]), R"(action foe 10 sound ["sound/Reflect.wav"])");
                EXPECT_EQ(brief(t.records[0]), brief(sounds[0])) << "the sound comes first";
            } else {
                EXPECT_TRUE(sounds.empty());
            }
        }
    }
}

TEST(DisplayRepetitions, CountZeroShowsNothingInAnyDisplay) {
    for (const char* name : kDamageDisplays) {
        // The interval is deliberately not zero here: 0 * 0.5 gives the duration of 0, and neither
        // spark nor sound may appear without a repetition.
        const auto t = play(name, displayScene("[120, 0, 0.5]"));
        EXPECT_EQ(t.duration, 0) << name;
        EXPECT_TRUE(t.records.empty()) << name;
    }
}

TEST(DisplayRepetitions, FiveEveryFifthOfASecondReturnOneAndTheLastGoesAt2Point3) {
    const auto t = play("hurt", displayScene("[40, 5, 0.2]", 0));
    // 5 * 0.2 gives 1.0, which covers the five intervals only. The last number starts at 0.8 and
    // lives 1.5 seconds, so its remove falls at 2.3, well after the returned time.
    EXPECT_DOUBLE_EQ(t.duration, 1.0);
    const auto removes = actions(t, "remove");
    ASSERT_EQ(removes.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(removes[i]["t"].get<double>(), 0.2 * static_cast<double>(i) + 1.5, 1e-9);
    EXPECT_NEAR(removes.back()["t"].get<double>(), 2.3, 1e-9);
    const auto texts = records(t, "text");
    ASSERT_EQ(texts.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(texts[i]["t"].get<double>(), 0.2 * static_cast<double>(i), 1e-9);
        // Each repetition sits 0.01 lower in z than the one before, from -0.01 for the first to
        // -0.05 for the fifth, so overlapping numbers get distinct depths.
        EXPECT_NEAR(texts[i]["z"].get<double>(), -0.01 - 0.01 * static_cast<double>(i), 1e-12);
    }
}

TEST_F(DisplayCall, ThreeAtOnceEachWithItsOwnJitterAndDepth) {
    // One answer per number. A second draw within a repetition would shift the later answers and
    // add entries to ranges.
    ScriptedRandom random({-50, 7, 50});
    const double returned = call("hurt6", Params::forDisplay(90, 3, 0), random);
    EXPECT_EQ(returned, 0);
    // Three draws for three numbers: a single value per repetition serves both x and y.
    EXPECT_EQ(random.ranges, (std::vector<std::pair<int, int>>{{-50, 50}, {-50, 50}, {-50, 50}}));

    const auto texts = recordsOf("text");
    const auto sparks = recordsOf("particle");
    ASSERT_EQ(texts.size(), 3u);
    ASSERT_EQ(sparks.size(), 3u);
    const int jitter[] = {-50, 7, 50};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i]["t"], 10);
        EXPECT_EQ(texts[i]["text"], "k90");
        // With the scripted jitter x is 650, 707 and 750, while y is 200, 257 and 300. The base of
        // 250 for y is the unit's z of 150 plus 100.
        EXPECT_EQ(texts[i]["x"], 700 + jitter[i]);
        EXPECT_EQ(texts[i]["y"], 250 + jitter[i]);
        EXPECT_DOUBLE_EQ(texts[i]["z"].get<double>(), -0.01 * static_cast<double>(i + 1));
        // The spark takes no jitter and no depth step; it stays at the unit's place, with z 0.1
        // below the unit's 150. Its id is read from the record because it differs per repetition.
        EXPECT_EQ(brief(sparks[i]), "particle " + sparks[i]["id"].get<std::string>() + " HitSpark_1.pe foe 10 700 0 149.9");
    }
    int reflects = 0;
    // The action name is tested first, so sound() is read only from sound actions.
    for (const auto& r : recordsOf("action")) reflects += r["action"] == "sound" && typed(r).action().sound() == "sound/Reflect.wav";
    EXPECT_EQ(reflects, 3);

    // Each repetition is whole before the next begins: sound, spark, number, its actions.
    const auto& all = host.records();
    // 21 records per repetition: the sound, the spark, the number and 18 actions on it, namely 2
    // scalings, 13 shake steps, the rise, the fade and the remove. A plain style has 20, as it
    // plays no sound. Changing the timeline means changing this figure and the index steps below.
    ASSERT_EQ(all.size(), 3u * 21u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto* sound = std::get_if<stage::ActionRecord>(&all[21 * i]);
        ASSERT_NE(sound, nullptr) << i;
        EXPECT_EQ(sound->action().sound(), "sound/Reflect.wav") << i;
        EXPECT_EQ(stage::opName(all[21 * i + 1]), "particle") << i;
        EXPECT_EQ(stage::opName(all[21 * i + 2]), "text") << i;
    }
}

TEST_F(DisplayCall, JitterStaysWithinFiftyAndShiftsXAndYAlike) {
    SeededRandom random(99);
    // 300 numbers from a fixed seed give a wide sample that repeats from run to run.
    call("hurt", Params::forDisplay(7, 300, 0.01), random);
    const auto texts = recordsOf("text");
    ASSERT_EQ(texts.size(), 300u);
    bool sawNegative = false, sawPositive = false;
    for (const auto& r : texts) {
        const double jx = r["x"].get<double>() - 700, jy = r["y"].get<double>() - 250;
        ASSERT_GE(jx, -50);
        ASSERT_LE(jx, 50);
        // The jitter is a whole number, so both differences are exact and can be compared without
        // a tolerance.
        ASSERT_EQ(jx, jy);
        sawNegative |= jx < 0, sawPositive |= jx > 0;
    }
    // Guards against a jitter that stays within bounds but leans to one side only.
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST_F(DisplayCall, TheCollectorGainsExactlyTheNumbersInOrder) {
    for (const char* name : {"hurt2", "hurt8", "hurt", "addhp"}) {
        SCOPED_TRACE(name);
        // The four displays share the fixture's host, so old records must go or recordsOf would
        // return the numbers of earlier displays too.
        host.records().clear();
        SeededRandom random(3);
        std::vector<Actor> collected{Actor{1}};  // what the list held before stays
        // 4 * 0.25 gives 1.0, the same rule for damage and heal displays.
        EXPECT_DOUBLE_EQ(call(name, Params::forDisplay(12, 4, 0.25, &collected), random), 1.0);
        const auto texts = recordsOf("text");
        ASSERT_EQ(texts.size(), 4u);
        ASSERT_EQ(collected.size(), 5u);
        EXPECT_EQ(collected[0], Actor{1});
        // Name each collected actor by scheduling on it; it must be the i-th number.
        for (std::size_t i = 0; i < 4; ++i) {
            // The added action lands at the end of the records, after texts was copied, so it can
            // be read back from there and does not disturb the comparison.
            host.addAction(collected[i + 1], 0, action::remove());
            EXPECT_EQ(std::get<stage::ActionRecord>(host.records().back()).actor, texts[i]["id"].get<std::string>());
        }
    }
}

TEST(DisplayCollector, ACollectorChangesNothingElse) {
    const stage::Scene sc = scene(R"({"units": {"foe": {"x": 700, "y": 0, "z": 150}}})");
    for (const char* name : {"hurt5", "addhp"}) {
        SCOPED_TRACE(name);
        const Choreography* c = root().find(name);
        ASSERT_NE(c, nullptr);
        // Index 0 holds the run without a collector, index 1 the run with one.
        std::vector<std::string> seen[2];
        std::vector<Actor> collected;
        for (int withCollector = 0; withCollector < 2; ++withCollector) {
            // Host and random script are made anew for each run, so effect ids and jitter start
            // out the same and a difference can only come from the collector.
            stage::RecordingHost host(sc);
            ScriptedRandom random({3, -4, 12});
            const Context ctx(host, random, &host);
            const Actor foe = host.unit(0);
            (*c)(ctx, {&foe, 1}, {}, Params::forDisplay(12, 3, 0.5, withCollector ? &collected : nullptr), 10);
            seen[withCollector] = briefs(host.records());
        }
        EXPECT_EQ(seen[0], seen[1]);
        // Only the second run was given the list, so three numbers mean one entry each.
        EXPECT_EQ(collected.size(), 3u);
    }
}

// ---- addhp and explem ---------------------------------------------------------------------------

TEST(DisplayHeal, EachHealNumberPopsRisesAndLivesOneSecond) {
    const auto t = play("addhp", displayScene("[25, 2, 0.5]"));
    EXPECT_DOUBLE_EQ(t.duration, 1.0);
    // Unlike a damage number, a heal number has no jitter and keeps the same depth on each
    // repetition: 100 above the unit's y, with z at 150 - 0.1. The entries are grouped by number,
    // not sorted by time, so the second scaling at 10.1 stands before the rise at 10.
    expectTimeline(t.records, {
                                  {"text fx1 Num/Number2.atlas +25 foe 700 100 149.9", 10},
                                  {R"(action fx1 scaleTo [2,2,0.1,"pow2Out"])", 10},
                                  {R"(action fx1 scaleTo [1,1,0.1,"pow2In"])", 10.1},
                                  {R"(action fx1 moveBy [0,100,0,1,"linear"])", 10},
                                  {"action fx1 remove []", 11},
                                  {"text fx2 Num/Number2.atlas +25 foe 700 100 149.9", 10.5},
                                  {R"(action fx2 scaleTo [2,2,0.1,"pow2Out"])", 10.5},
                                  {R"(action fx2 scaleTo [1,1,0.1,"pow2In"])", 10.6},
                                  {R"(action fx2 moveBy [0,100,0,1,"linear"])", 10.5},
                                  {"action fx2 remove []", 11.5},
                              });
}

TEST(DisplayHeal, CountIntervalAndTheTextOfTheAmount) {
    // The plus sign is put in front whatever the amount is, hence +-40. For count zero the text is
    // a mere placeholder, as the loop over the numbers does not run.
    struct Case {
        const char* what;
        const char* list;
        double returned;
        std::size_t numbers;
        const char* text;
    } cases[] = {
        {"five every quarter second", "[40, 5, 0.25]", 1.25, 5, "+40"},
        {"a fraction to 14 digits", "[33.333333333333336, 1, 0]", 0, 1, "+33.333333333333"},
        {"a negative amount keeps its sign", "[-40, 1, 0]", 0, 1, "+-40"},
        {"count zero", "[40, 0, 0.3]", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = play("addhp", displayScene(c.list));
        EXPECT_DOUBLE_EQ(t.duration, c.returned);
        const auto texts = records(t, "text");
        ASSERT_EQ(texts.size(), c.numbers);
        for (const auto& r : texts) {
            EXPECT_EQ(r["text"], c.text);
            // Filtered by the number's own id, so each number must have exactly one remove, one
            // second after it appears.
            const auto removes = actions(t, "remove", r["id"].get<std::string>());
            ASSERT_EQ(removes.size(), 1u);
            EXPECT_NEAR(removes[0]["t"].get<double>() - r["t"].get<double>(), 1.0, 1e-9);
        }
        EXPECT_TRUE(records(t, "particle").empty()) << "no spark";
        EXPECT_TRUE(actions(t, "sound").empty()) << "no sound";
        EXPECT_TRUE(actions(t, "alpha").empty()) << "no fade";
    }
}

// The damage comes from dm of the first target record, yet the numbers appear on the first
// sponsor. The second sponsor, the second record's 5 and the ht of 0 have no effect on what is
// shown.
TEST(DisplayExplem, TheFirstTargetsDamageFiveTimesOverTheFirstSponsor) {
    const auto t = play("explem", R"({"start": 4,
      "units": {"hero": {"x": 200, "z": 120}, "foe": {"x": 700, "z": 150}, "foe2": {"x": 800}},
      "sponsors": ["hero", "foe2"], "targets": ["foe", "foe2"],
      "params": {"sp": [{"acel": 3}], "tg": [{"dm": 77, "ht": 0, "kz": 1}, {"dm": 5}]}})");
    EXPECT_DOUBLE_EQ(t.duration, 1.0);
    ASSERT_FALSE(t.records.empty());
    // explem plays the default display with a count of 5 and an interval of 0.2, whence the
    // returned 5 * 0.2 = 1.0.
    EXPECT_EQ(brief(t.records[0]), "display 4 hurt hero [77,5,0.2] 1");
    const auto texts = records(t, "text");
    ASSERT_EQ(texts.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(texts[i]["owner"], "hero");
        EXPECT_EQ(texts[i]["atlas"], "Num/Number0.atlas");
        EXPECT_EQ(texts[i]["text"], 77);
        EXPECT_NEAR(texts[i]["t"].get<double>(), 4 + 0.2 * static_cast<double>(i), 1e-9);
    }
}

// A sponsor is needed to carry the numbers, and beyond that either a target or a record is enough.
// A target lacking a record counts as damage 0 and still shows five numbers.
TEST(DisplayExplem, WithoutAFirstRecordOrSponsor) {
    struct Case {
        const char* what;
        const char* scene;
        double returned;
        // Null means that no record at all is expected. The scenes give no start, so the others
        // begin at 0.
        const char* first;
    } cases[] = {
        {"a target without a record shows 0", R"({"units": {"hero": {}, "foe": {}}, "sponsors": ["hero"],
          "targets": ["foe"], "params": {"tg": []}})",
         1.0, "display 0 hurt hero [0,5,0.2] 1"},
        {"a record without a target still shows", R"({"units": {"hero": {}}, "sponsors": ["hero"],
          "targets": [], "params": {"tg": [{"dm": 9}]}})",
         1.0, "display 0 hurt hero [9,5,0.2] 1"},
        {"neither target nor record", R"({"units": {"hero": {}}, "sponsors": ["hero"], "targets": []})", 0, nullptr},
        {"no sponsor", R"({"units": {"foe": {}}, "sponsors": [], "targets": ["foe"],
          "params": {"tg": [{"dm": 9}]}})",
         0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = play("explem", c.scene);
        EXPECT_DOUBLE_EQ(t.duration, c.returned);
        if (c.first) {
            ASSERT_FALSE(t.records.empty());
            EXPECT_EQ(brief(t.records[0]), c.first);
        } else {
            EXPECT_TRUE(t.records.empty());
        }
    }
}

// ---- the selection rules ------------------------------------------------------------------------

std::string nameOf(const Choreography* c) { return c ? std::string(c->name) : "none"; }

// Only a kz of exactly 1 selects the upper five: acel 3 gives hurt7 with it and hurt2 without it.
// An absent kz, 2 or 0.5 all count as without. The acel must be a whole number from 1 to 5;
// anything else here, or none, yields a null pointer, which nameOf turns into "none".
TEST(SelectionElementKeyed, AdvantageAndElementPickTheDisplay) {
    const std::optional<double> none;
    struct Case {
        std::optional<double> kz, acel;
        const char* display;
    } cases[] = {
        {1, 1, "hurt5"},    {1, 2, "hurt6"},    {1, 3, "hurt7"},    {1, 4, "hurt8"},    {1, 5, "hurt9"},
        {0, 1, "hurt0"},    {0, 2, "hurt1"},    {0, 3, "hurt2"},    {0, 4, "hurt3"},    {0, 5, "hurt4"},
        {none, 3, "hurt2"}, {2, 5, "hurt4"},    {0.5, 1, "hurt0"},  {1, 0, "none"},     {0, 6, "none"},
        {1, none, "none"},  {0, 2.5, "none"},   {1, -1, "none"},
    };
    for (const Case& c : cases) {
        const HitRecord hit{.kz = c.kz};
        const SponsorRecord sponsor{.acel = c.acel};
        EXPECT_EQ(nameOf(battle::elementDisplay(hit, sponsor)), c.display)
            << "kz " << c.kz.value_or(-99) << " acel " << c.acel.value_or(-99);
    }
}

// The hit is tested before the flag, so a miss gives hurt3 even with the flag set. After a hit
// only a flag of exactly 1 picks hurt1; 0, 2 and an absent flag fall through to hurt. Some display
// is returned in each case, so no null check is needed.
TEST(SelectionTwoStyle, NonHitThenFlagThenDefault) {
    const std::optional<double> none;
    struct Case {
        const char* what;
        bool hit;
        std::optional<double> flag;
        const char* display;
    } cases[] = {
        {"not hit, flag set", false, 1, "hurt3"},
        {"not hit, no flag", false, none, "hurt3"},
        {"hit with the flag", true, 1, "hurt1"},
        {"hit, flag 0", true, 0, "hurt"},
        {"hit, flag absent", true, none, "hurt"},
        {"hit, flag 2", true, 2, "hurt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(battle::twoStyleDisplay(c.hit, c.flag).name), c.display) << c.what;
}

// Compares the functions behind the entries, which ties the selection rules above to the displays
// that the registry finds by name. Registering another function under one of these names breaks
// the match.
TEST(SelectionDisplays, TheSharedDisplaysAreTheRegisteredOnes) {
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(battle::hurtDisplay(i).fn, root().find("hurt" + std::to_string(i))->fn) << i;
    EXPECT_EQ(battle::defaultHurtDisplay().fn, root().find("hurt")->fn);
    EXPECT_EQ(battle::healDisplay().fn, root().find("addhp")->fn);
}

}  // namespace
}  // namespace battlefx::testing
