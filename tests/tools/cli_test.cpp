// The battlefx command: its output, messages and exit codes.
#include "support/tool_run.hpp"

#include <gtest/gtest.h>
#include <battlefx/version.hpp>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using battlefx::testing::slurp;
using battlefx::testing::ToolRun;

// Runs the command with `args` (a shell fragment), capturing both streams; with `megabytes`, under
// that limit of address space.
ToolRun tool(const std::string& args, const std::string& input = "", int megabytes = 0) {
    // The folder is named apart from the ones the other test files use. A value of 0 for
    // `megabytes`, the default, stands for no limit.
    return battlefx::testing::runTool(args, battlefx::testing::scratchDir("cli"), {.input = input, .megabytes = megabytes});
}

// Takes the text unchecked, so tests can write broken scenes too. The returned path goes into
// `args` in single quotes. The file is closed before the function returns, and an earlier one of
// the same name is replaced.
std::string writeScene(const std::string& name, const std::string& text) {
    const auto p = battlefx::testing::scratchDir("cli") / name;
    std::ofstream(p) << text;
    return p.string();
}

// Looks for a sample of whole lines, at least one for each of the kinds skill, attack, display and
// buff. The line break after the family shows that plain `list` prints no fourth column.
TEST(Cli, ListsEveryNameWithItsKindAndFamily) {
    const ToolRun r = tool("list");
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* line : {"skill_common\tskill\tgeneric skill\n", "ac_2\tattack\tgeneric attack\n",
                             "hurt\tdisplay\tdisplay\n", "buff_920122_add\tbuff\tbuff\n",
                             "attack_10031\tattack\thero attack\n", "attack_11000\tattack\tpet attack\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    // rfind with position 0 looks only at the start of the output, so this fixes which entry comes
    // first.
    EXPECT_EQ(r.out.rfind("ac_0\t", 0), 0u) << "sorted by name";
}

TEST(Cli, ListsTheSameAsJsonForTools) {
    const ToolRun text = tool("list");
    const ToolRun r = tool("list --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    ASSERT_TRUE(doc.is_array());
    std::string lines;
    for (const auto& e : doc) {
        // Exactly name, kind and family: the summary is added by --long alone, so a fourth key
        // here would change the format for tools that read it.
        ASSERT_EQ(e.size(), 3u) << e;
        lines += e["name"].get<std::string>() + "\t" + e["kind"].get<std::string>() + "\t" +
                 e["family"].get<std::string>() + "\n";
    }
    // Since the lines are rebuilt in the order of the array, equality covers order and number of
    // the entries as well as their fields.
    EXPECT_EQ(lines, text.out);
    EXPECT_EQ(doc[0], nlohmann::json::parse(R"({"name": "ac_0", "kind": "attack", "family": "generic attack"})"));
}

TEST(Cli, PlaysSkillCommonOnTheDemoSceneAsJson) {
    const ToolRun r = tool("play skill_common --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["name"], "skill_common");
    EXPECT_EQ(doc["duration"], 3);
    // ASSERT, because records 0 and 1 are read next and must exist.
    ASSERT_EQ(doc["records"].size(), 2u);
    // Parsed values are compared, so the order of keys is free, but a missing or an extra key
    // fails.
    EXPECT_EQ(doc["records"][0],
              nlohmann::json::parse(R"({"op":"action","actor":"hero","t":0,"action":"spineAnim","args":["Common",3]})"));
    // The opacity has to be there as null; leaving the key out would not be equal. The mask starts
    // at 0 and lasts 3, which agrees with the duration of 3 above.
    EXPECT_EQ(doc["records"][1], nlohmann::json::parse(R"({"op":"mask","t":0,"duration":3,"rgb":100,"opacity":null})"));
}

// Times in the records are absolute: the mask that is at 0 in the test above moves to 10 + 0 = 10,
// along with the `start` of the document.
TEST(Cli, StartOverridesTheScene) {
    const ToolRun r = tool("play skill_common --json --start 10");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["start"], 10);
    EXPECT_EQ(doc["records"][1]["t"], 10);
}

TEST(Cli, TheTableForAPersonEndsWithTheDuration) {
    const ToolRun r = tool("play skill_common");
    ASSERT_EQ(r.code, 0) << r.err;
    // The actor is padded to a column of ten characters: "hero" and six spaces, then the action.
    EXPECT_NE(r.out.find("hero      spineAnim Common, 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("duration 3\n"), std::string::npos) << r.out;
}

// No --start is given, so the 2 from the file has to come through. The scene names no targets,
// which is only warned about, so the run succeeds and stderr is not checked here.
TEST(Cli, PlaysAScene) {
    const std::string path = writeScene("ok.json", R"({"start": 2, "units": {"u": {}}, "sponsors": ["u"]})");
    const ToolRun r = tool("play skill_common '" + path + "' --json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["start"], 2);
}

TEST(Cli, UsageErrorsExitWithTwoAndSayWhy) {
    // The number is given as a string; it has to be refused with the path of the field, not
    // converted to 200.
    const std::string bad = writeScene("bad.json", R"({"units": {"hero": {"x": "200"}}})");
    const std::string broken = writeScene("broken.json", R"({"units": )");
    // Only the second value, the count of 1e6, is out of range, and the message has to name it by
    // its index: params[1].
    const std::string counted = writeScene("counted.json", R"({"units": {"u": {}}, "sponsors": ["u"], "params": [100, 1e6, 0.1]})");
    // The count is a valid 1 here, so the reader gets past it and the error falls on the interval,
    // params[2].
    const std::string spaced = writeScene("spaced.json", R"({"units": {"u": {}}, "sponsors": ["u"], "params": [1, 1, 1e6]})");
    // Correct JSON, but past the largest double, about 1.8e308, so the number cannot be held and
    // must not turn into infinity.
    const std::string huge = writeScene("huge.json", R"({"units": {"u": {"x": 1e400}}})");
    // 50,000 brackets against a limit of 200 levels. The nesting has to end in a message and exit
    // code 2, not in a stack that runs out.
    const std::string deep = writeScene("deep.json", R"({"params":{"tg":[{"ba":)" + std::string(50000, '[') +
                                                         std::string(50000, ']') + "}]}}");
    // No field for the exit code, unlike the table in the other test: every row here expects 2.
    struct Case {
        const char* what;
        std::string args;
        std::string message;
    } cases[] = {
        {"unknown choreography", "play skill_comon", "unknown choreography 'skill_comon'; closest: skill_common"},
        {"wrong field", "play skill_common '" + bad + "'", bad + ": units.hero.x: expected a number"},
        {"not JSON", "play skill_common '" + broken + "'", broken + ": not valid JSON"},
        {"missing scene file", "play skill_common /nonexistent.json", "/nonexistent.json"},
        {"bad random mode", "play skill_common --random middle", "--random"},
        {"seed with a fixed random mode", "play skill_common --random low --seed 3", "excludes"},
        {"start that is no number", "play skill_common --start soon", "--start"},
        {"start that is not finite", "play skill_common --start inf", "finite"},
        {"no subcommand", "", "subcommand"},
        {"unknown subcommand", "dance", "battlefx: unknown command 'dance'; the commands are: list, play, value, view, check"},
        {"a misspelt play", "plya ac_0", "battlefx: unknown command 'plya'; closest: play\n"},
        {"a misspelt list", "lst", "battlefx: unknown command 'lst'; closest: list\n"},
        {"a misspelt value write", "value writ", "battlefx value: unknown command 'writ'; closest: write\n"},
        {"play without a name", "play", "name"},
        {"list with two patterns", "list ac_0 extra", "extra"},
        {"a negative seed", "play skill_common --seed -1", "--seed: expected a whole number from 0 to 18446744073709551615"},
        {"a seed past 2^64 - 1", "play skill_common --seed 18446744073709551616", "--seed: expected a whole number"},
        {"a seed that is no number", "play skill_common --seed 0x10", "--seed: expected a whole number"},
        {"a start beyond a million", "play skill_common --start 2e6", "--start: expected a finite number of seconds"},
        // view, check and battle read the same options with the same rules.
        {"view with a negative seed", "view ac_0 --seed -1 -o /dev/null", "--seed: expected a whole number"},
        {"check with a start beyond a million", "check ac_0 --start 2e6", "--start: expected a finite number of seconds"},
        {"battle with a seed that is no number", "battle --seed 0x10", "--seed: expected a whole number"},
        {"a count beyond a display's", "play hurt '" + counted + "'", counted + ": params[1]: expected a whole number"},
        {"an interval beyond a display's", "play hurt '" + spaced + "'", spaced + ": params[2]: expected a number"},
        {"a number beyond a double", "play skill_common '" + huge + "'", huge + ": units.u.x: number out of range"},
        {"a ba nested 50,000 deep", "play ac_0 '" + deep + "'",
         deep + ": params.tg[0].ba: nested deeper than the value text's 200 levels"},
    };
    for (const Case& c : cases) {
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, 2) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // A refused run prints nothing on standard output, so a program that reads it never gets
        // half a result.
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
    }
}

// 18446744073709551615 is 2^64 - 1, the last value an unsigned 64-bit integer holds. The table
// above has the number after it, which is refused, so the two tests fix the limit from both sides.
TEST(Cli, TheLargestSeedIsAccepted) {
    const ToolRun r = tool("play hurt5 --json --seed 18446744073709551615");
    EXPECT_EQ(r.code, 0) << r.err;
    // Decimal, also with a leading zero (not octal).
    EXPECT_EQ(tool("play hurt5 --json --seed 010").out, tool("play hurt5 --json --seed 10").out);
}

// A misspelt field is named even when the scene is then refused: it is often why.
TEST(Cli, UnknownFieldsAreNamedBeforeALaterError) {
    // The first error brings about the second: with "unit" for "units" the scene has no units, so
    // the sponsor hero cannot be found. The message about the field is what leads the user to the
    // cause.
    const std::string path = writeScene("typo.json", R"({"unit": {"hero": {}}, "sponsors": ["hero"]})");
    const ToolRun r = tool("play ac_0 '" + path + "'");
    EXPECT_EQ(r.code, 2);
    const auto field = r.err.find(path + ": unit: unknown field, ignored");
    const auto error = r.err.find(path + ": sponsors[0]: no unit named 'hero'");
    // Both have to be found before they are compared. npos is the largest value of its type, so
    // with the error missing, `field < error` would hold and the test would pass for the wrong
    // reason.
    ASSERT_NE(field, std::string::npos) << r.err;
    ASSERT_NE(error, std::string::npos) << r.err;
    EXPECT_LT(field, error);
}

// A scene without sponsors, or without targets for an attack or a skill, plays as before and
// says so on stderr; the trace is the same.
TEST(Cli, MissingSponsorsAndTargetsAreWarnedAbout) {
    // Two scenes that differ in one thing: this one has neither sponsors nor targets, the next has
    // a sponsor and lacks only targets.
    const std::string lonely = writeScene("lonely.json", R"({"units": {"u": {}}})");
    const std::string alone = writeScene("alone.json", R"({"units": {"u": {}}, "sponsors": ["u"]})");
    // `warnings` is the full list for a run: their number is checked too, so an empty list means
    // that no warning may be printed.
    struct Case {
        const char* what;
        std::string args;
        std::vector<std::string> warnings;
    } cases[] = {
        {"an attack with neither", "play ac_0 '" + lonely + "' --json",
         {lonely + ": no sponsors; ac_0 plays with none", lonely + ": no targets; ac_0 plays with none"}},
        {"a skill with no targets", "play skill_common '" + alone + "' --json", {alone + ": no targets; skill_common"}},
        {"a display needs no targets", "play hurt '" + alone + "' --json", {}},
        {"a display with no unit to show on", "play hurt '" + lonely + "' --json", {lonely + ": no sponsors; hurt"}},
    };
    for (const Case& c : cases) {
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, 0) << c.what << ": " << r.err;
        // accept() only says whether the text is JSON, without throwing. It shows that the
        // warnings stay on stderr and do not get mixed into the document.
        EXPECT_TRUE(nlohmann::json::accept(r.out)) << c.what;
        std::size_t lines = 0;
        // Each comparison adds 0 or 1, so this counts line breaks, one to a warning.
        for (char ch : r.err) lines += ch == '\n';
        // The search below finds the warnings that are expected; this count catches one that is
        // not, such as a display warned about its missing targets.
        EXPECT_EQ(lines, c.warnings.size()) << c.what << ": " << r.err;
        for (const std::string& w : c.warnings) EXPECT_NE(r.err.find("battlefx: " + w), std::string::npos) << c.what << ": " << r.err;
    }
}

// A run that runs out of memory part-way ends with a message and exit code 1, never an abort:
// the largest display a scene allows, under address-space limits from too small to enough.
TEST(Cli, RunningOutOfMemoryPartWayNeverAborts) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#else
    // The second parameter is the count, here 1000, the most the docs allow, so the run needs as
    // much memory as a display can ask for.
    const std::string path =
        writeScene("big.json", R"({"units": {"u": {}}, "sponsors": ["u"], "params": [5, 1000, 0.01]})");
    int outOfMemory = 0, played = 0;
    // From 16 MB: below that the program cannot even be loaded, which no code of its own can answer.
    for (int megabytes = 16; megabytes <= 96; megabytes += 4) {
        // JSON, the table (no option) and the picture are written in different ways, so each has
        // its own places where memory can run out.
        for (const char* output : {"--json", "", "--svg /dev/null"}) {
            const ToolRun r = tool("play hurt5 '" + path + "' " + output, "", megabytes);
            // Two endings are accepted: 0 for a run that had enough memory and 2 for one that
            // stopped with a message. Any other code ends the test at once, with the limit and the
            // output that led to it.
            ASSERT_TRUE(r.code == 0 || r.code == 2) << megabytes << " MB " << output << ": " << r.code << " " << r.err;
            if (r.code == 2) {
                EXPECT_NE(r.err.find("battlefx: out of memory"), std::string::npos) << r.err;
                ++outOfMemory;
            } else {
                ++played;
            }
        }
    }
    // The limits must reach both sides. If no run failed, or none played, the range would no
    // longer fit the program's needs and the loop would have shown nothing about the change from
    // one to the other.
    EXPECT_GT(outOfMemory, 0);
    EXPECT_GT(played, 0);
#endif
}

TEST(Cli, DrawsTheTimelineAsAPicture) {
    const auto svg = battlefx::testing::scratchDir("cli") / "timeline.svg";
    const ToolRun r = tool("play skill_common --svg '" + svg.string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string picture = slurp(svg);
    EXPECT_EQ(picture.rfind("<svg", 0), 0u);
    // The angle brackets make this the whole text of an element, a label of its own, and not a
    // part of some longer text.
    EXPECT_NE(picture.find(">hero<"), std::string::npos);
    EXPECT_NE(picture.find("spineAnim Common"), std::string::npos);
    // The folder does not exist, so the picture cannot be written, and that alone makes the run
    // fail.
    EXPECT_EQ(tool("play skill_common --svg /nonexistent/dir/t.svg").code, 2);
}

// ---- the README and the docs, as a new user reads them ----------------------------------------

std::string readme() { return slurp(std::filesystem::path(BATTLEFX_SOURCE_DIR) / "README.md"); }
// The path starts from the source folder set by the build, so the tests read the docs of the
// source tree whatever folder they are run from.
std::string doc(const char* name) { return slurp(std::filesystem::path(BATTLEFX_SOURCE_DIR) / "docs" / name); }

// The text with each run of spaces and line breaks as one space, as a reader reads it.
std::string flowing(const std::string& text) {
    // For "two  \n words" the result is "two words". A run at the very start is kept as one space,
    // and a tab counts as an ordinary character.
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n';
        // The test for an empty string has to come first, as back() on one is undefined.
        if (space && !out.empty() && out.back() == ' ') continue;
        out += space ? ' ' : c;
    }
    return out;
}

// The first command builds the command it runs, not the test suite.
TEST(Readme, TheFirstCommandBuildsOnlyTheCommand) {
    const std::string text = readme();
    // Four spaces make an indented code block in Markdown, so this finds the command to copy, not
    // a mention of the script in a sentence.
    const auto first = text.find("    ./scripts/setup.sh");
    ASSERT_NE(first, std::string::npos);
    // Cuts out the one line. The build and the first run have to be on that same line, since the
    // search below sees nothing else.
    const std::string line = text.substr(first, text.find('\n', first) - first);
    EXPECT_NE(line.find("cmake --build build --target battlefx_tool && ./build/battlefx play ac_0"), std::string::npos)
        << line;
}

// The example scene holds everything the example command reads: a timeline with no warning.
TEST(Readme, TheExampleScenePlaysWithNoWarning) {
    const std::string text = doc("command.md");
    const auto command = text.find("`./build/battlefx play ac_0 scene.json`");
    ASSERT_NE(command, std::string::npos);
    // Searching from the command onward gives the first JSON block after it, so in command.md the
    // example scene has to follow the command that plays it, with no other JSON block in between.
    const auto begin = text.find("```json\n", command);
    ASSERT_NE(begin, std::string::npos);
    // The opening fence "```json\n" is 8 characters long. Starting after it keeps the search from
    // finding the opening fence again, and the same 8 come off the length of the text below.
    const auto end = text.find("```", begin + 8);
    const std::string path = writeScene("readme.json", text.substr(begin + 8, end - begin - 8));
    const ToolRun r = tool("play ac_0 '" + path + "' --json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // From here on `doc` is the parsed output and hides the function of that name, which has done
    // its work above.
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["warnings"], nlohmann::json::array());
    for (const auto& record : doc["records"]) {
        // Not every record needs to have a time; those that do must not lie before the start of
        // the run.
        if (record.contains("t")) {
            EXPECT_GE(record["t"].get<double>(), doc["start"].get<double>()) << record;
        }
    }
    // Without records the loop above would have passed on nothing.
    EXPECT_FALSE(doc["records"].empty());
}

// The README leads to pages that exist; `battlefx help scene` is the scene reference as the docs
// hold it, with a row for every record field a designer fills in.
TEST(Readme, LinksLeadToTheDocsAndHelpSceneIsTheSceneReference) {
    const std::string text = readme();
    std::size_t links = 0;
    // `at` is the position of "](docs/", and the target runs from two characters further to the
    // closing bracket. For "](docs/a.md)" at 0 the bracket is at 11, so the length is 11 - 0 - 2 =
    // 9: "docs/a.md". A link with an anchor after the file name would fail, as the target is taken
    // whole as a path.
    for (auto at = text.find("](docs/"); at != std::string::npos; at = text.find("](docs/", at + 1), ++links) {
        const std::string target = text.substr(at + 2, text.find(')', at) - at - 2);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(BATTLEFX_SOURCE_DIR) / target)) << target;
    }
    // Guards the loop: if the links were written in another form, none would be found and none
    // checked.
    EXPECT_GE(links, 4u);
    const ToolRun r = tool("help scene");
    EXPECT_EQ(r.code, 0);
    // Equal byte for byte, so a change to the page has to reach the command's help as well.
    EXPECT_EQ(r.out, doc("scene-and-script.md"));
    // Each field is looked for as the first cell of a table row, in backquotes, so a mention in
    // the text around the table does not count.
    for (const char* field : {"dm", "ht", "kz", "ct", "ba", "acel", "ak"})
        EXPECT_NE(r.out.find(std::string("| `") + field + "`"), std::string::npos) << field;
}

// `battlefx value --help` says what the value text is and what the JSON conversion drops.
TEST(Readme, ValueHelpDescribesTheValueText) {
    const ToolRun r = tool("value --help");
    EXPECT_EQ(r.code, 0);
    // The help is searched as printed, so a phrase here must not be broken over two lines of it.
    // "\\000" is the four characters \000, not a null character.
    for (const char* fact : {"14 significant digits", "longer integers are rounded", "\\000", "200 levels",
                             "never evaluated", "drops nulls", "order of object keys"})
        EXPECT_NE(r.out.find(fact), std::string::npos) << fact << "\n" << r.out;
    // The docs are wrapped at some width, and a phrase can fall across a line break; flowing()
    // joins it again before the search.
    const std::string text = flowing(doc("value-text.md") + doc("scene-and-script.md"));
    for (const char* fact : {"14 significant digits", "200 levels", "never evaluated", "drops what the value text",
                             "a whole number from 0 to 1000", "within ±1000000"})
        EXPECT_NE(text.find(fact), std::string::npos) << fact;
}

// Help that is asked for goes to standard output with exit code 0, unlike the call with no
// subcommand, which is a usage error with 2.
TEST(Cli, HelpExitsWithZero) {
    const ToolRun r = tool("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("play"), std::string::npos);
}

}  // namespace

namespace {

// The command says which version it is, the same one the library answers.
TEST(Cli, VersionIsTheProjectVersion) {
    const ToolRun r = tool("--version");
    EXPECT_EQ(r.code, 0);
    // The version and a line break are the whole output, so a script can take it as it is.
    EXPECT_EQ(r.out, std::string(BATTLEFX_VERSION_STRING) + "\n");
    // The macro comes in when this test is compiled, the text from the library when it runs. They
    // differ if the test was built with the headers of one version and linked to the library of
    // another; the next line compares the same two sides as values.
    EXPECT_EQ(std::string(battlefx::libraryVersion().text), BATTLEFX_VERSION_STRING);
    EXPECT_TRUE(battlefx::libraryVersion() == battlefx::kHeaderVersion);
}

}  // namespace
