// battlefx view and battlefx check: their files, output and exit codes.
#include "support/tool_run.hpp"

#include <gtest/gtest.h>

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

// Tests call this again after a run to find the files it wrote, so each call must name the same
// folder and leave its contents in place.
fs::path scratch() { return battlefx::testing::scratchDir("view"); }

// Runs the command with `args` (a shell fragment) in the scratch directory.
ToolRun tool(const std::string& args) {
    battlefx::testing::ToolRunOptions o;
    o.inScratch = true;
    return battlefx::testing::runTool(args, scratch(), o);
}

TEST(ViewCommand, WritesTheNamedPageOrNameDotHtml) {
    const fs::path page = scratch() / "attack.html";
    // A page left by an earlier run would satisfy the checks below even if this run wrote nothing.
    fs::remove(page);
    const ToolRun r = tool("view ac_0 -o '" + page.string() + "' --random high --start 10");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("wrote " + page.string()), std::string::npos) << r.out;
    const std::string html = slurp(page);
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("\"name\":\"ac_0\""), std::string::npos);
    EXPECT_NE(html.find("\"start\":10"), std::string::npos);

    // Without -o the page is named after the choreography and lands in the working directory,
    // which tool() makes the scratch folder.
    fs::remove(scratch() / "hurt1.html");
    ASSERT_EQ(tool("view hurt1").code, 0);
    EXPECT_TRUE(fs::exists(scratch() / "hurt1.html"));
}

TEST(ViewCommand, ErrorsSayWhy) {
    // Each message is a fragment looked for in the error output, not the whole text, so wording
    // around it may change freely.
    struct Case {
        const char* what;
        std::string args;
        int code;
        std::string message;
    } cases[] = {
        {"unknown name", "view ac_9", 2, "unknown choreography 'ac_9'"},
        {"no name", "view", 2, "name"},
        {"missing scene", "view ac_0 /nonexistent.json", 2, "/nonexistent.json"},
        {"unwritable page", "view ac_0 -o /nonexistent/dir/p.html", 2, "/nonexistent/dir/p.html: cannot write the page"},
    };
    for (const Case& c : cases) {
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST(CheckCommand, ListsFindingsWithTheirRecordsAndExitsOneWhenAnyFires) {
    const ToolRun clean = tool("check ac_0");
    EXPECT_EQ(clean.code, 0) << clean.err;
    // The whole output is compared, so an extra line fails the test even when the exit code is 0.
    EXPECT_EQ(clean.out, "ac_0: no timing check fires\n");

    const ToolRun fired = tool("check explem");
    EXPECT_EQ(fired.code, 1) << fired.err;
    EXPECT_NE(fired.out.find("numbers-outlive: hurt on hero: its number fx10 shows until 2.3"), std::string::npos)
        << fired.out;
    // The four leading spaces pin the layout: a finding's record is printed as JSON, indented.
    EXPECT_NE(fired.out.find("    {\"op\":\"display\""), std::string::npos) << fired.out;
    EXPECT_NE(fired.out.find("explem: 1 finding\n"), std::string::npos) << fired.out;
}

// view and check report one run alike: the page counts the findings that check lists.
TEST(CheckCommand, ViewAndCheckCountTheSameFindings) {
    // The closing parenthesis matters: "1 timing check)" cannot match the plural "timing checks)".
    for (const auto& [name, count] : {std::pair<std::string, std::string>{"explem", "1 timing check)"},
                                      {"ac_0", "0 timing checks)"}}) {
        const ToolRun view = tool("view " + name + " -o '" + (scratch() / "same.html").string() + "'");
        // Findings do not make view fail: it exits 0 for explem too, where check exits 1.
        EXPECT_EQ(view.code, 0) << view.err;
        EXPECT_NE(view.out.find(count), std::string::npos) << view.out;
        const ToolRun check = tool("check " + name);
        // The first character of the count picks the summary: '0' gives "ac_0: no timing check
        // fires", anything else gives "1 finding". A row with another count needs a further case
        // here.
        const std::string summary = name + ": " + (count[0] == '0' ? "no timing check fires" : "1 finding") + "\n";
        EXPECT_NE(check.out.find(summary), std::string::npos) << check.out;
    }
}

TEST(CheckCommand, AllPrintsATableOfCountsPerName) {
    const fs::path sceneFile = scratch() / "bare.json";
    // The temporary stream is closed at the end of this statement, so the scene is complete on
    // disk before the tool reads it.
    std::ofstream(sceneFile) << R"({"units": {"u": {}, "v": {}}, "sponsors": ["u"], "targets": ["v"]})";
    const ToolRun r = tool("check --all '" + sceneFile.string() + "'");
    EXPECT_EQ(r.code, 1) << r.err;  // a bare scene lacks every animation
    std::istringstream lines(r.out);
    std::string header, row;
    std::getline(lines, header);
    EXPECT_NE(header.find("before-start"), std::string::npos);
    EXPECT_NE(header.find("missing-data"), std::string::npos);
    EXPECT_NE(header.find("total"), std::string::npos);
    // Both flags stay false when their row never appears, so a missing row fails the test just as
    // a wrong one does.
    bool ac0 = false, ac2 = false;
    while (std::getline(lines, row)) {
        // The space after the name keeps longer names with the same beginning out. The row must
        // hold a lone dash in some column and end in a digit other than 0, since the total comes
        // last.
        if (row.rfind("ac_0 ", 0) == 0) ac0 = row.find("  -  ") != std::string::npos && row.back() != '0';
        if (row.rfind("ac_2 ", 0) == 0) ac2 = row.back() == '0';
    }
    EXPECT_TRUE(ac0) << r.out;
    EXPECT_TRUE(ac2) << r.out;
    EXPECT_NE(r.out.find("choreographies fire a timing check"), std::string::npos);

    struct Case {
        const char* what;
        std::string args;
        std::string message;
    } usage[] = {
        {"neither a name nor --all", "check", "needs a choreography name, or --all"},
        {"a name with --all", "check --all ac_0 '" + sceneFile.string() + "'", "takes no choreography name"},
        {"a scene that is not there", "check --all /nonexistent.json", "/nonexistent.json"},
    };
    for (const Case& c : usage) {
        const ToolRun u = tool(c.args);
        // Usage and input errors exit with 2, which keeps them apart from the 1 that means a check
        // fired.
        EXPECT_EQ(u.code, 2) << c.what;
        EXPECT_NE(u.err.find(c.message), std::string::npos) << c.what << ": " << u.err;
    }
}

}  // namespace
