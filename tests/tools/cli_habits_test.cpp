// The command's habits, alike in every subcommand: exit 0 for success, 1 only for what `check`
// and `diff` find, 2 for every usage, input or output error, with the message that says why.
#include "support/tool_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using battlefx::testing::ToolRun;

// The folder that writeFile() writes into and tool() passes to runTool, so the tests in this file
// share one place. A file name used by two tests would be one file, which is why each test picks
// its own.
std::filesystem::path scratch() { return battlefx::testing::scratchDir("habits"); }

// Callers put file paths in single quotes inside `args`, so that a path with a space stays one
// argument of the command.
ToolRun tool(const std::string& args, const std::string& input = "") {
    return battlefx::testing::runTool(args, scratch(), {.input = input});
}

// Writes `text` as it stands, valid or not, and returns the path for use in `args`. The stream is
// a temporary: it is flushed and closed at the end of that statement, so the text is on disk
// before a command can read it. A second call with the same name replaces the file.
std::string writeFile(const std::string& name, const std::string& text) {
    const auto p = scratch() / name;
    std::ofstream(p) << text;
    return p.string();
}

TEST(CliHabits, EachCaseExitsWithItsCodeAndSaysWhy) {
    // The closing brace is left out, so the text breaks off inside a table and `value read` has to
    // refuse it.
    const std::string badText = writeFile("bad.txt", "{[1]=2");
    const std::string badJson = writeFile("bad.json", "{\"a\":");
    // This one is valid JSON, unlike bad.json: it gets through the parser and is refused only in
    // the conversion, which has its own message.
    const std::string nullJson = writeFile("null.json", "null");
    // A unit without a single field, both sponsor and target. It is enough of a scene to run
    // `check` on, and little enough that the check has something to find: exit 1, not 2.
    const std::string bare = writeFile("bare.json", R"({"units": {"u": {}}, "sponsors": ["u"], "targets": ["u"]})");
    // One row is one run of the command. `args` and `message` are strings, not literals, because
    // some rows hold paths known only at run time.
    struct Case {
        const char* what;
        std::string args;
        int code;
        std::string message;  // on stderr; empty: stderr stays empty
    } cases[] = {
        // 0: success
        {"a play", "play ac_0", 0, ""},
        {"help alone is the overview", "help", 0, ""},
        {"help of a command", "help play", 0, ""},
        {"help of a subcommand", "help value read", 0, ""},
        {"the scene reference", "help scene", 0, ""},
        {"the demo scene", "scene --demo", 0, ""},
        {"the bash completion", "completion bash", 0, ""},
        {"a check that finds nothing", "check ac_0", 0, ""},
        {"a check as JSON that finds nothing", "check ac_0 --json", 0, ""},
        // 1: findings only
        {"a check that finds", "check ac_0 '" + bare + "'", 1, ""},
        {"a check as JSON that finds", "check ac_0 '" + bare + "' --json", 1, ""},
        {"two runs that differ", "diff ac_0 ac_2", 1, ""},
        // 2: usage errors, alike in every subcommand
        {"a misspelt option of play", "play ac_0 --jsn", 2, "battlefx play: unknown option --jsn; did you mean --json?\n"},
        {"a misspelt option of list", "list --jsno", 2, "battlefx list: unknown option --jsno; did you mean --json?\n"},
        {"a misspelt option of check", "check --al", 2, "battlefx check: unknown option --al; did you mean --all?\n"},
        {"a misspelt option of view", "view ac_0 --outptu x.html", 2,
         "battlefx view: unknown option --outptu; did you mean --output?\n"},
        {"a misspelt option with its value", "play ac_0 --sed=3", 2, "battlefx play: unknown option --sed; did you mean --seed"},
        {"an unknown option before the file after it", "play ac_0 --unit foe", 2,
         "battlefx play: unknown option --unit; see battlefx play --help\n"},
        {"an unknown option of value read", "value read --strict", 2, "battlefx value read: unknown option --strict"},
        {"a negative value is no option", "play ac_0 --start -1 --jsn", 2, "unknown option --jsn; did you mean --json?\n"},
        {"help of no command", "help plya", 2, "battlefx: no command or topic 'plya'; closest: play\n"},
        {"help of no subcommand", "help value wirte", 2, "battlefx value: no command or topic 'wirte'; closest: write\n"},
        {"an unknown kind of record", "play ac_0 --only sound,evnt", 2, "no kind of record 'evnt'; did you mean event?"},
        {"an actor who is not in the run", "play ac_0 --actor villain", 2,
         "battlefx: no record of ac_0 is about 'villain'; the actors are: hero, foe"},
        {"the table's filters with --json", "play ac_0 --only sound --json", 2, "excludes"},
        {"only the failing rows of one run", "check ac_0 --failing", 2, "--failing requires --all"},
        {"scene without --demo", "scene", 2, "--demo is required"},
        {"a shell with no completion", "completion zsh", 2, "shell: zsh not in {bash}"},
        {"a misspelt family", "list --family \"pet atack\"", 2, "--family: no family 'pet atack'; did you mean pet attack?"},
        {"no such kind", "list --kind nope", 2, "--kind: no kind 'nope'; the kinds are: attack, display, buff, skill"},
        // 2: input that cannot be read, in every subcommand alike
        {"a value text that is no value", "value read '" + badText + "'", 2, badText + ": not a value text"},
        {"JSON that is no JSON", "value write '" + badJson + "'", 2, badJson + ": "},
        {"JSON with no value text", "value write '" + nullJson + "'", 2, nullJson + ": null has no value text\n"},
        {"a scene that is no JSON", "play ac_0 '" + badJson + "'", 2, badJson + ": not valid JSON"},
        {"a check of a scene that is no JSON", "check --all '" + badJson + "'", 2, badJson + ": not valid JSON"},
        // 2: output that cannot be written
        {"a page into a missing folder", "view ac_0 -o /nonexistent/dir/p.html", 2, "/nonexistent/dir/p.html"},
        {"a picture into a missing folder", "play ac_0 --svg /nonexistent/dir/p.svg", 2, "/nonexistent/dir/p.svg"},
        {"a battle page into a missing folder", "battle -o /nonexistent/dir/p.html", 2, "/nonexistent/dir/p.html"},
    };
    // The checks are EXPECT, not ASSERT, so a row that fails does not hide the rows after it;
    // `what` names the row in the output.
    for (const Case& c : cases) {
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
        // An empty message needs its own branch: find("") succeeds on every string, so the search
        // below would accept whatever stderr held.
        if (c.message.empty()) {
            EXPECT_EQ(r.err, "") << c.what;
        } else {
            // A search, not a comparison, so a row gives only the part that matters. Where the
            // message ends in a line break, nothing may follow it on that line; without one, as in
            // "did you mean --seed", the rest is left open.
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        }
    }
}

// `battlefx help COMMAND` is the same text as `battlefx COMMAND --help`, named by its whole path.
TEST(CliHabits, HelpOfACommandIsItsHelp) {
    // "value read" stands for the nested commands: its help has to be found by two words, not one.
    for (const char* command : {"play", "check", "list", "value read"}) {
        const ToolRun help = tool(std::string("help ") + command);
        const ToolRun flag = tool(std::string(command) + " --help");
        EXPECT_EQ(help.out, flag.out) << command;
        // Comparing the two outputs alone would also pass if both were empty or both named the
        // wrong command, so the usage line is looked for as well.
        EXPECT_NE(help.out.find(std::string("Usage: battlefx ") + command), std::string::npos) << help.out;
    }
    // The line break and two spaces before a name tie it to the start of a line in the list of
    // commands; the bare word "play" inside a sentence would not do.
    const ToolRun overview = tool("help");
    for (const char* line : {"Usage: battlefx", "\n  play ", "\n  help ", "\n  scene "})
        EXPECT_NE(overview.out.find(line), std::string::npos) << line << "\n" << overview.out;
}

// The demo scene printed by `scene --demo` is a scene file that plays as the built-in one does.
TEST(CliHabits, TheDemoSceneAsAFilePlaysAsTheBuiltInOne) {
    const ToolRun demo = tool("scene --demo");
    // Without the scene there is nothing to write to demo.json, and the comparisons below would
    // only report the same failure again.
    ASSERT_EQ(demo.code, 0);
    const std::string path = writeFile("demo.json", demo.out);
    for (const char* name : {"ac_0", "skill_common", "buff_920010_update"}) {
        // With no scene file named, the command plays the built-in demo scene; the next run gets
        // the same scene as a file.
        const ToolRun builtIn = tool(std::string("play ") + name + " --json");
        const ToolRun fromFile = tool(std::string("play ") + name + " '" + path + "' --json");
        // A field that the reader does not know, or missing sponsors, would be warned about on
        // stderr, so the printed scene has to be complete and spelt as the reader expects.
        EXPECT_EQ(fromFile.err, "") << name;
        // The two are compared as text, not as parsed JSON, so the order of the records and the
        // way numbers are written count too.
        EXPECT_EQ(builtIn.out, fromFile.out) << name;
    }
}

// The table's filters keep the rows of that actor or kind, in the same order, with the header
// and the duration of the whole run.
TEST(CliHabits, PlayFiltersTheTableByActorAndKind) {
    // The unfiltered table is the source of what is expected below: each case picks rows out of it
    // instead of listing them.
    const ToolRun all = tool("play ac_0");
    ASSERT_EQ(all.code, 0);
    std::vector<std::string> lines;
    // Splits the table into lines without their line breaks. For "a\nb\n", `next` is 1, then 3,
    // and `at` goes 0, 2, 4, which is the size and ends the loop. This relies on the output ending
    // in a line break.
    for (std::size_t at = 0, next; at < all.out.size(); at = next + 1) {
        next = all.out.find('\n', at);
        lines.push_back(all.out.substr(at, next - at));
    }
    // `keeps` is a plain function pointer, so the lambdas below can capture nothing: a row is
    // judged by its text alone.
    struct Case {
        const char* what;
        std::string options;
        bool (*keeps)(const std::string& row);
    } cases[] = {
        {"one actor", "--actor foe", [](const std::string& row) { return row.substr(12, 10) == "foe       "; }},
        {"one action kind", "--only sound", [](const std::string& row) { return row.find("  sound sound/") != std::string::npos; }},
        {"an op and an action kind", "--only event,spineAnim",
         [](const std::string& row) {
             // Kinds joined by a comma widen the filter: either is enough. The event is told by
             // its name, DECREASE_HP, the action by its kind. An actor and a kind given together
             // narrow it instead, as the next case shows.
             return row.find(" DECREASE_HP ") != std::string::npos || row.find(" spineAnim ") != std::string::npos;
         }},
        {"an actor and a kind", "--actor hero --only moveTo",
         [](const std::string& row) { return row.find("hero      moveTo ") != std::string::npos; }},
    };
    for (const Case& c : cases) {
        const ToolRun r = tool("play ac_0 " + c.options);
        ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
        std::string expected = lines.front() + "\n";
        std::size_t kept = 0;
        // Starts after the header and stops before the last line. The duration test comes first,
        // so `keeps` sees only rows of records. rfind with position 0 means "starts with", and the
        // comma puts both the append and the count under the one condition.
        for (std::size_t i = 1; i + 1 < lines.size(); ++i)
            if (lines[i].rfind("duration ", 0) != 0 && c.keeps(lines[i])) expected += lines[i] + "\n", ++kept;
        // The duration stays 1.5 whatever the filter, even if the rows that are kept end sooner.
        expected += "duration 1.5\n";
        // A filter and a `keeps` that both match nothing would agree on header and duration alone;
        // this makes sure the case compares rows.
        EXPECT_GT(kept, 0u) << c.what;
        EXPECT_EQ(r.out, expected) << c.what;
    }
}

// `check --json` holds each finding as data; `--all --failing` keeps only the runs with findings,
// as the table keeps only their rows, and the totals are those of every run.
TEST(CliHabits, CheckFindingsAsDataAndOnlyTheFailingRows) {
    // Named apart from the bare.json of the first test, as both are written to the same folder.
    const std::string bare = writeFile("bare2.json", R"({"units": {"u": {}}, "sponsors": ["u"], "targets": ["u"]})");
    const ToolRun one = tool("check ac_0 '" + bare + "' --json");
    // Findings exit with 1 and still print the whole document on standard output, so it can be
    // parsed.
    ASSERT_EQ(one.code, 1) << one.err;
    const auto doc = nlohmann::json::parse(one.out);
    EXPECT_EQ(doc["name"], "ac_0");
    // With no findings the loop below would pass without checking anything.
    ASSERT_FALSE(doc["findings"].empty());
    const ToolRun text = tool("check ac_0 '" + bare + "'");
    for (const auto& f : doc["findings"]) {
        // The text output writes a finding as its check, a colon and its message; the JSON holds
        // the two as separate fields.
        EXPECT_NE(text.out.find(f["check"].get<std::string>() + ": " + f["message"].get<std::string>()), std::string::npos)
            << f;
        // A null index means the finding points at no single record, so there is no record to look
        // for. Otherwise the text shows it as one line of compact JSON, indented by four spaces.
        if (!f["index"].is_null()) {
            EXPECT_NE(text.out.find("    " + f["record"].dump()), std::string::npos) << f;
        }
    }

    const ToolRun table = tool("check --all");
    const ToolRun failing = tool("check --all --failing");
    // Hiding the rows without findings must not change the exit code; only equality is asked for
    // here.
    EXPECT_EQ(table.code, failing.code);
    const ToolRun json = tool("check --all --failing --json");
    // `auto` copies the array out of the parsed document, which is a temporary; a reference would
    // be left dangling after this line.
    const auto runs = nlohmann::json::parse(json.out)["choreographies"];
    ASSERT_FALSE(runs.empty());
    for (const auto& run : runs) {
        EXPECT_FALSE(run["findings"].empty()) << run["name"];
        // The line break and the space enclose the name, so the row of ac_2 could not be mistaken
        // for that of a longer name beginning with ac_2.
        EXPECT_NE(failing.out.find("\n" + run["name"].get<std::string>() + " "), std::string::npos) << run["name"];
    }
    // ac_0 is the counterexample: missing from the filtered table here, present in the whole one
    // on the next line. Without both, a filter that drops nothing would pass.
    EXPECT_EQ(failing.out.find("\nac_0 "), std::string::npos) << "ac_0 fires nothing on the demo scene";
    EXPECT_NE(table.out.find("\nac_0 "), std::string::npos);
    // The totals and the summary are the same as the whole table's.
    EXPECT_EQ(failing.out.substr(failing.out.find("\nall ")), table.out.substr(table.out.find("\nall ")));
}

// `list` keeps the lines of the entries that every filter keeps, as the whole list writes them;
// --long adds a summary made from the entry's kind, family and name.
TEST(CliHabits, ListFiltersAndSummaries) {
    struct Case {
        const char* what;
        std::string args;
        std::vector<std::string> lines;  // every line, in order
    } cases[] = {
        {"a part of the name", "list 920122", {"buff_920122_add\tbuff\tbuff", "buff_920122_remove\tbuff\tbuff"}},
        {"a glob and a kind", "list --kind buff 'buff_92000*'",
         {"buff_920000_remove\tbuff\tbuff", "buff_920000_update\tbuff\tbuff"}},
        {"a family", "list --family \"generic attack\"", {"ac_0\tattack\tgeneric attack", "ac_2\tattack\tgeneric attack"}},
        {"a kind and a family that share nothing", "list --kind buff --family \"hero skill\"", {}},
        {"summaries", "list --long 'buff_92009*'",
         {"buff_920090_remove\tbuff\tbuff\tbuff 920090's end", "buff_920090_update\tbuff\tbuff\tbuff 920090's tick"}},
        {"a landing's summary", "list --long buff_920123", {"buff_920123_add\tbuff\tbuff\tbuff 920123's landing"}},
        {"a numbered entry's summary", "list --long attack_11004", {"attack_11004\tattack\tpet attack\tpet attack 11004"}},
    };
    for (const Case& c : cases) {
        const ToolRun r = tool(c.args);
        // A filter that leaves nothing is still a success: exit 0 with empty output, as the case
        // with an empty `lines` expects.
        EXPECT_EQ(r.code, 0) << c.what << ": " << r.err;
        std::string expected;
        for (const std::string& l : c.lines) expected += l + "\n";
        // The whole output is compared, so one entry too many fails as surely as one missing or
        // out of order.
        EXPECT_EQ(r.out, expected) << c.what;
    }
    // Every entry has a summary, the same in the text and the JSON.
    const ToolRun text = tool("list --long");
    const auto doc = nlohmann::json::parse(tool("list --long --json").out);
    std::string lines;
    for (const auto& e : doc) {
        EXPECT_FALSE(e["summary"].get<std::string>().empty()) << e;
        // Builds the text form from the JSON fields, four columns with tabs between them.
        // Comparing it with the real text at the end also shows that both list the same entries in
        // the same order.
        lines += e["name"].get<std::string>() + "\t" + e["kind"].get<std::string>() + "\t" + e["family"].get<std::string>() +
                 "\t" + e["summary"].get<std::string>() + "\n";
    }
    EXPECT_EQ(lines, text.out);
}

}  // namespace
