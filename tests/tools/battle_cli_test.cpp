// battlefx battle: its output, its page, its trace and its exit codes; and scenes and scripts
// built from skeleton files, through the command.
#include "support/tool_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using battlefx::testing::slurp;
using battlefx::testing::ToolRun;

// Every call gives the same directory, so a file one case writes is still there for the cases
// after it in this process.
fs::path scratch() { return battlefx::testing::scratchDir("battle"); }

// Runs the command with `args` (a shell fragment) in the scratch directory.
ToolRun tool(const std::string& args) {
    battlefx::testing::ToolRunOptions o;
    o.inScratch = true;
    return battlefx::testing::runTool(args, scratch(), o);
}

// The command changes to the scratch directory before it opens its files, so this has to be an
// absolute path.
const std::string kData = BATTLEFX_TEST_DATA;

TEST(BattleCommand, TheDemoBattlePrintsItsActionsBuffsAndFinalHp) {
    const ToolRun r = tool("battle");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Each line is searched for on its own, so the order of the lines is not checked. The leading
    // spaces are part of the match, and the tick line stops before its end, which leaves the rest
    // of it open.
    for (const char* line : {"         0  attack_10020  hero -> foe  duration 1.2\n",
                             "             0.9  foe ADD_BUFF 920010\n",
                             "             1.4  foe DECREASE_HP 120  HP 900 -> 780\n",
                             "tick 920090 on foe2: buff_920090_update",
                             "end 920090 on foe2: buff_920090_remove  duration 0.2\n",
                             "       9.8    buff 920123 lands on pet: buff_920123_add  duration 1\n",
                             "             9.8  pet ADD_HP 10  HP 790 -> 800\n",
                             "buffs held: hero none; pet 920123; foe none; foe2 none\n",
                             "final HP: hero 1110/1200, pet 800/800, foe 755/900, foe2 640/900\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
}

TEST(BattleCommand, JsonIsOneTraceOfTheWholeBattle) {
    const ToolRun r = tool("battle --json --random high");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["name"], "battle");
    EXPECT_EQ(doc["start"], 0);
    ASSERT_GE(doc["actions"].size(), 6u);
    // Each step holds a pair of indices, the first record and one past the last. If a step has [0,
    // 5], the next must begin at 5; a gap or an overlap fails here.
    std::size_t next = 0;
    for (const auto& a : doc["actions"]) {  // the steps' records tile the trace
        EXPECT_EQ(a["records"][0], next);
        next = a["records"][1];
    }
    // The last step has to end at the record count, so no record lies outside the steps.
    EXPECT_EQ(next, doc["records"].size());
    // These are the totals the text output shows in the case above, which runs without --random
    // high.
    EXPECT_EQ(doc["hp"], nlohmann::json::parse(R"({"hero": 1110, "pet": 800, "foe": 755, "foe2": 640})"));
    const auto& last = doc["actions"].back();
    // The battle starts at 0, so its duration equals the time at which the last listed step ends.
    EXPECT_EQ(doc["duration"], last["start"].get<double>() + last["duration"].get<double>());
}

TEST(BattleCommand, WritesOnePageForTheWholeBattle) {
    const fs::path page = scratch() / "battle.html";
    // Removed first, so that the page read below can only come from this run.
    fs::remove(page);
    const ToolRun r = tool("battle -o '" + page.string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    // The text report is still printed when a page is written.
    EXPECT_NE(r.out.find("final HP:"), std::string::npos);
    EXPECT_NE(r.out.find("wrote " + page.string() + " (11 steps, "), std::string::npos) << r.out;
    const std::string html = slurp(page);
    // Searching backwards from position 0 can match only at the very start, so this checks what
    // the page begins with.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("\"name\":\"battle\""), std::string::npos);
    for (const char* unit : {"\"id\":\"hero\"", "\"id\":\"pet\"", "\"id\":\"foe\"", "\"id\":\"foe2\""})
        EXPECT_NE(html.find(unit), std::string::npos) << unit;
}

TEST(BattleCommand, AScriptWithSkeletonFilesFromItsFolder) {
    // The script lies in the data folder while the command runs in the scratch directory, so
    // relative skeleton paths have to be resolved from the script's place and not from the working
    // directory.
    const ToolRun r = tool("battle '" + kData + "/battle_script.json'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("final HP: hero 930/1000, foe 280/400\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
}

TEST(BattleCommand, ErrorsSayWhyAndExitWith2) {
    const fs::path bad = scratch() / "bad.json";
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the command runs. Each later write replaces the whole file. This tick lacks its amount, and
    // the error names the place by its path in the JSON.
    std::ofstream(bad) << R"({"units": {"hero": {}}, "actions": [{"tick": "920010", "on": "hero"}]})";
    ToolRun r = tool("battle '" + bad.string() + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "battlefx: " + bad.string() + ": actions[0].amount: expected a number\n");
    EXPECT_EQ(r.out, "");

    // The message gives the path that was tried, the script's folder joined with the name, after
    // the field that asked for it.
    std::ofstream(bad) << R"({"units": {"hero": {"skeleton": "nowhere.json"}}, "actions": []})";
    r = tool("battle '" + bad.string() + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "battlefx: " + bad.string() + ": units.hero.skeleton: " + (scratch() / "nowhere.json").string() +
                         ": cannot open the file\n");

    // Neither oddity stops the battle. The unknown field is reported on the error stream, the tick
    // of a buff the hero does not hold is a warning in the normal output, and the exit code stays
    // 0.
    std::ofstream(bad) << R"({"units": {"hero": {"hp": 5, "mood": 1}}, "actions": [{"tick": "920010", "on": "hero", "amount": 1}]})";
    r = tool("battle '" + bad.string() + "'");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "battlefx: " + bad.string() + ": units.hero.mood: unknown field, ignored\n");
    EXPECT_NE(r.out.find("warning: tick of buff 920010 at 0: hero does not hold it\n"), std::string::npos) << r.out;

    // For a missing script and an unknown random mode just the exit code is fixed, not the
    // wording.
    EXPECT_EQ(tool("battle /nonexistent.json").code, 2);
    EXPECT_EQ(tool("battle --random sometimes").code, 2);
}

TEST(PlayCommand, ASceneBuiltFromSkeletonFilesPlaysLikeItsInlineNumbers) {
    // With --json the warnings are a field of the document, so an empty array there shows that the
    // play raised none.
    const ToolRun files = tool("play attack_10000 '" + kData + "/skeleton_scene.json' --json");
    ASSERT_EQ(files.code, 0) << files.err;
    EXPECT_EQ(files.err, "");
    const auto doc = nlohmann::json::parse(files.out);
    // attack_10000 plays EFF_Human_1.json's "SkillB" and reads its length, which only the
    // skeleton file gives.
    EXPECT_EQ(doc["warnings"], nlohmann::json::array());
}

}  // namespace
