// Comparing two runs: records matched by actor, kind and name, each change one line with its
// shift, added and removed records, the duration; and the command around it.
#include "stage/input/trace_file.hpp"
#include "stage/report/diff.hpp"

#include "support/tool_run.hpp"
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace battlefx::stage {
namespace {

using Json = nlohmann::json;

// A duel ac_0 reads everything of: the hero's attack with its hurt event, both units' sounds.
Json duel() {
    return Json::parse(R"({
      "units": {"hero": {"x": 200, "z": 150,
                         "strings": {"ID": "1", "Attack": "sound/a.wav", "Fight": "sound/f.wav",
                                     "Behit1": "sound/b1.wav", "Behit2": "sound/b2.wav"},
                         "animations": {"Attack": {"duration": 1.2, "events": {"hurt": 0.6}}}},
                "foe": {"x": 700, "z": 150, "facing": -1,
                        "strings": {"ID": "2", "Behit1": "sound/fb1.wav", "Behit2": "sound/fb2.wav"}},
                "foe2": {"x": 800, "z": 100, "facing": -1,
                         "strings": {"ID": "3", "Behit1": "sound/gb1.wav", "Behit2": "sound/gb2.wav"}}},
      "sponsors": ["hero"], "targets": ["foe"], "params": {"tg": [{"dm": 120, "ht": 1}]}})");
}

// Text after the last line break is dropped, so the table must end each line with one: "a\nb\n"
// gives a and b, and an empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
    return out;
}

// The first pair is the run before and the second the run after; swapping them turns added into
// removed and reverses the sign of each shift.
std::vector<std::string> diffLines(std::string_view a, const Json& sa, std::string_view b, const Json& sb) {
    const Trace ta = testing::play(a, testing::scene(sa.dump()));
    const Trace tb = testing::play(b, testing::scene(sb.dump()));
    return lines(diffTable(diffRuns(ta, tb)));
}

TEST(Diff, SaysWhatMovedAndByHowMuch) {
    struct Case {
        const char* what;
        const char* name;
        // Edits the scene of the second run only; the first run always plays the unedited duel.
        std::function<void(Json&)> edit;
        std::vector<std::string> expected;
    };
    // In the first case the attack starts at 0.1 s, so moving its hurt event from 0.6 to 1.0 moves
    // the blow from 0.7 to 1.1. The hero's way back moves by 0.3 s and not 0.4, which shows that
    // each line's shift comes from that record's own two times. In the last case no time changes,
    // so the line shows the two values and no shift.
    const Case cases[] = {
        {"the hurt event 0.4 s later", "ac_0",
         [](Json& s) { s["units"]["hero"]["animations"]["Attack"]["events"]["hurt"] = 1.0; },
         {"sound sound/a.wav on hero  0.7 → 1.1  (+0.4 s)", "sound sound/f.wav on hero  0.7 → 1.1  (+0.4 s)",
          "sound sound/fb1.wav on foe  0.72 → 1.12  (+0.4 s)", "spineAnim Hurt on foe  0.7 → 1.1  (+0.4 s)",
          "DECREASE_HP on foe  0.7 → 1.1  (+0.4 s)", "moveTo on hero  1.3 → 1.6  (+0.3 s)",
          "duration 1.5 → 1.8  (+0.3 s)"}},
        // A pet's attack that misses: no hurt, no loss, and the miss display instead of the hit's.
        {"a miss", "attack_11004", [](Json& s) { s["params"]["tg"][0]["ht"] = 0; },
         {"- sound sound/fb1.wav on foe at 0.6", "- spineAnim Hurt on foe for 1.5 s at 0.6",
          "- DECREASE_HP on foe 120 at 0.6"}},
        {"more damage", "ac_0", [](Json& s) { s["params"]["tg"][0]["dm"] = 150; },
         {"DECREASE_HP on foe  120 by hero → 150 by hero"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json b = duel();
        c.edit(b);
        const auto got = diffLines(c.name, duel(), c.name, b);
        // The display's own records follow the number; compare the choreography's lines.
        std::vector<std::string> own;
        // Drops the lines of the hit display: its numbers, its spark and the display call. The
        // expected lists then stay free of the display's details.
        for (const auto& l : got)
            if (l.find("Num/") == std::string::npos && l.find("HitSpark") == std::string::npos &&
                l.find("display") == std::string::npos)
                own.push_back(l);
        // Compares the order of the lines as well as their text.
        EXPECT_EQ(own, c.expected);
    }
}

TEST(Diff, ATargetAddedShowsAsAddedRecords) {
    Json b = duel();
    // Both lists grow together, so that the second target has parameters of its own. The braces of
    // two plain strings make a json array, while the pairs in the next line make an object.
    b["targets"] = {"foe", "foe2"};
    b["params"]["tg"].push_back({{"dm", 80}, {"ht", 1}});
    // skill_common strikes every target: the second one's records are new, the first one's stay.
    const auto got = diffLines("skill_common", duel(), "skill_common", b);
    for (const auto& l : got) {
        // The space after foe matters: without it the lines on foe2, which are expected, would
        // match as well.
        EXPECT_EQ(l.find("on foe "), std::string::npos) << l;
        // The duration line carries no plus sign, and a second target may change the duration, so
        // it is let through.
        if (l.rfind("duration", 0) != 0) {
            EXPECT_EQ(l.rfind("+ ", 0), 0u) << l;
        }
    }
}

TEST(Diff, ARunAgainstItselfHasNoChanges) {
    // Runs of different kinds, an attack, a skill, a hurt and a buff update, so that the matching
    // meets different mixes of records.
    for (const char* name : {"ac_0", "skill_20001", "hurt5", "buff_920010_update"}) {
        const Trace t = testing::play(name, testing::scene(duel().dump()));
        EXPECT_TRUE(diffRuns(t, t).empty()) << name;
    }
}

TEST(Diff, EffectsAreMatchedByWhatTheyAreNotByTheirIds) {
    // ac_2 makes no effect before its number; ac_0's numbers and sparks get other ids than in a
    // run with a flash first, but they are named by file and owner.
    const Trace t = testing::play("ac_0", testing::scene(duel().dump()));
    // Putting a record in front moves all the others one place on. Matching by position would
    // report nearly everything as changed; matching by name leaves one added line.
    Trace shifted = t;
    // The position is not set and so shows as (0, 0, 0). The #1 in the expected line numbers the
    // effects of the same file and owner.
    shifted.records.insert(shifted.records.begin(), EffectRecord{.kind = EffectRecord::Kind::spine, .id = "fx0",
                                                                 .file = "guang.json", .owner = "hero", .t = 0});
    EXPECT_EQ(lines(diffTable(diffRuns(t, shifted))), std::vector<std::string>{"+ spine guang.json #1 of hero at (0, 0, 0) at 0"});
}

TEST(Diff, TheMatchPairsRecordsAndPutsEachEffectWhereTheOtherRunHasIt) {
    // A spark of the same file made first in the other run takes the name "#1 of hero": the first
    // run's spark is that one there, and the other run's own spark, "#2", is its owner's in the first.
    const Trace t = testing::play("hurt5", testing::scene(duel().dump()));
    // The size of the list stands for not found, and the loop ends at the first particle effect.
    // The assertion after it keeps the index valid for the lines below.
    std::size_t made = t.records.size();
    for (std::size_t i = 0; i < t.records.size() && made == t.records.size(); ++i)
        if (const auto* e = std::get_if<EffectRecord>(&t.records[i]); e && e->kind == EffectRecord::Kind::particle) made = i;
    ASSERT_LT(made, t.records.size()) << "hurt5 makes a spark on the duel";
    const EffectRecord spark = std::get<EffectRecord>(t.records[made]);
    Trace other = t;
    EffectRecord first = spark;
    // A new id for the spark put in front, while the original keeps its own id. The two sparks
    // then share file and owner and differ by id, and their order decides which is #1.
    first.id = "fx9";
    other.records.insert(other.records.begin(), first);

    // From the first run to the other one: records gives, for each record of t, its partner's
    // index in other. The spark pairs with index 0, the inserted one, and not with its own copy at
    // made + 1.
    const RunMatch there = matchRuns(t, other);
    ASSERT_EQ(there.records.size(), t.records.size());
    EXPECT_EQ(there.records[made], 0u) << "the first spark made is the first spark made";
    for (std::size_t i = 0; i < t.records.size(); ++i) {
        // Tells whether a record acts on the spark. Some record types have no actor field, so the
        // requires test picks the branch at compile time, and an actor that is not set counts as
        // no.
        const bool onSpark = std::visit([&](const auto& r) {
            if constexpr (requires { r.actor; }) return r.actor && *r.actor == spark.id;
            else return false;
        }, t.records[i]);
        // Everything else sits one place later because of the insertion. The spark's own records
        // are left out: in the other run those actions belong to the second spark, not to the one
        // it is paired with.
        if (i != made && !onSpark) EXPECT_EQ(there.records[i], i + 1) << "record " << i;
    }
    EXPECT_EQ(there.actors.at(spark.id), "fx9");

    // The same match the other way round. Here the run with two sparks comes first, so one of them
    // has no partner.
    const RunMatch back = matchRuns(other, t);
    EXPECT_EQ(back.records[0], made);
    EXPECT_EQ(back.actors.at("fx9"), spark.id);
    EXPECT_FALSE(back.actors.contains(spark.id)) << "the second spark of hero is only in this run";
    // An effect without a partner is placed with its owner instead, so it is found in owners and
    // not in actors.
    EXPECT_EQ(back.owners.at(spark.id), *spark.owner);
}

TEST(TraceFile, ASavedTraceReadsBackToTheSameRecords) {
    for (const char* name : {"ac_0", "skill_20001", "attack_11004", "hurt5", "skill_30017"}) {
        const Trace t = testing::play(name, testing::scene(duel().dump()));
        const Trace back = parseTrace(traceJson(t), "t.json");
        // The text comparison catches a field that is lost or altered in reading back; the diff
        // below checks that the comparison of runs sees no change either.
        EXPECT_EQ(traceJson(back), traceJson(t)) << name;
        EXPECT_TRUE(diffRuns(t, back).empty()) << name;
    }
}

TEST(TraceFile, AWrongFieldIsRefusedWithItsPath) {
    struct Case {
        const char* text;
        // Just the beginning of the message, so details from the JSON parser may follow it.
        const char* message;
    };
    // Goes from the wrong outer shape to a missing field, a wrong argument, an unknown op and text
    // that isn't JSON. Indexes in a path count from 0: args[1] is the "two".
    const Case cases[] = {
        {"[]", "t.json: expected a trace: an object with name, start, duration and records"},
        {R"({"name": "x", "start": 0, "duration": 1})", "t.json: no field records"},
        {R"({"name": "x", "start": 0, "duration": 1, "records": [{"op": "action", "actor": "hero", "t": 0,
            "action": "moveTo", "args": [1, "two", 3, 0.1, "linear"]}]})",
         "t.json: records[0].args[1]: expected a number"},
        {R"({"name": "x", "start": 0, "duration": 1, "records": [{"op": "dance"}]})", "t.json: records[0].op: unknown op dance"},
        {"{", "t.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        try {
            parseTrace(c.text, "t.json");
            // Reached when nothing was thrown, so a wrong text that is accepted fails the test. An
            // exception of another type isn't caught here and fails it as well.
            ADD_FAILURE() << c.text;
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(DiffCommand, ExitsZeroWhenSameOneWhenDifferentTwoOnBadInput) {
    // The scenes and traces are written here first, because the command reads them from disk.
    const auto dir = testing::scratchDir("diff");
    const Json a = duel();
    Json b = duel();
    b["units"]["hero"]["animations"]["Attack"]["events"]["hurt"] = 1.0;
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the command opens it.
    std::ofstream(dir / "a.json") << a.dump();
    std::ofstream(dir / "b.json") << b.dump();
    const std::string d = dir.string() + "/";
    // Saved traces of the same two scenes, so comparing the files has to give the same first
    // change as running the choreography on both scenes.
    std::ofstream(dir / "a.trace.json") << traceJson(testing::play("ac_0", testing::scene(a.dump())));
    std::ofstream(dir / "b.trace.json") << traceJson(testing::play("ac_0", testing::scene(b.dump())));
    struct Case {
        std::string args;
        int code;
        std::string firstLines;  // stdout starts so, or stderr for code 2
    };
    // The forms of the command: one choreography with two scenes, two saved traces, or two
    // choreographies on the demo scene. ac_O ends in a letter O, not a zero, to draw the
    // suggestion. In the last case no choreography is named, so the scene files are read as traces
    // and refused for their missing name.
    const Case cases[] = {
        {"diff ac_0 " + d + "a.json " + d + "a.json --random low", 0, "ac_0 on " + d + "a.json → ac_0 on " + d + "a.json\nno differences\n"},
        {"diff ac_0 " + d + "a.json " + d + "b.json --random low", 1,
         "ac_0 on " + d + "a.json → ac_0 on " + d + "b.json\nsound sound/a.wav on hero  0.7 → 1.1  (+0.4 s)\n"},
        {"diff " + d + "a.trace.json " + d + "b.trace.json", 1,
         d + "a.trace.json → " + d + "b.trace.json\nsound sound/a.wav on hero  0.7 → 1.1  (+0.4 s)\n"},
        {"diff " + d + "a.trace.json " + d + "a.trace.json", 0, d + "a.trace.json → " + d + "a.trace.json\nno differences\n"},
        {"diff ac_0 ac_0", 0, "ac_0 on the demo scene → ac_0 on the demo scene\nno differences\n"},
        {"diff ac_0 " + d + "a.json", 2, "battlefx: diff ac_0 needs two scenes to compare"},
        {"diff ac_O " + d + "a.json " + d + "b.json", 2, "battlefx: unknown choreography 'ac_O'; closest: ac_0"},
        {"diff " + d + "nothing.json " + d + "a.json", 2, "battlefx: " + d + "nothing.json: cannot open the file"},
        {"diff " + d + "a.json " + d + "b.json", 2, "battlefx: " + d + "a.json: no field name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto r = testing::runTool(c.args, dir);
        EXPECT_EQ(r.code, c.code) << r.err;
        // Errors go to stderr, so code 2 is checked there and the results of a comparison on
        // stdout.
        const std::string& shown = c.code == 2 ? r.err : r.out;
        // substr cuts at the end of the text, so an output that is too short fails the comparison
        // instead of throwing.
        EXPECT_EQ(shown.substr(0, c.firstLines.size()), c.firstLines) << shown;
    }
    const auto json = testing::runTool("diff ac_0 " + d + "a.json " + d + "b.json --json --random low", dir);
    // Asking for JSON changes the output but not the exit code: 1 still means that the runs
    // differ.
    EXPECT_EQ(json.code, 1);
    const Json doc = Json::parse(json.out);
    EXPECT_EQ(doc["same"], false);
    EXPECT_EQ(doc["changes"][0]["kind"], "moved");
    EXPECT_EQ(doc["changes"][0]["what"], "sound sound/a.wav on hero");
    // The shift is a difference of floating point times, 1.1 − 0.7, so it is compared with a
    // tolerance and not for equality.
    EXPECT_NEAR(doc["changes"][0]["shift"].get<double>(), 0.4, 1e-9);
}

}  // namespace
}  // namespace battlefx::stage
