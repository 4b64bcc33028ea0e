// The battlefx command: its output, messages and exit codes.
#include <gtest/gtest.h>
#include <battlefx/version.hpp>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ToolRun {
    int code;
    std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the command with `args` (a shell fragment), capturing both streams.
ToolRun tool(const std::string& args, const std::string& input = "") {
    const auto dir = std::filesystem::temp_directory_path() / ("battlefx-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "in") << input;
    const std::string cmd = std::string("'") + BATTLEFX_TOOL_PATH + "' " + args + " <'" + (dir / "in").string() +
                            "' >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out"), slurp(dir / "err")};
}

std::string writeScene(const std::string& name, const std::string& text) {
    const auto p = std::filesystem::temp_directory_path() / ("battlefx-cli-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(p) << text;
    return p.string();
}

TEST(Cli, ListsEveryNameWithItsKindAndFamily) {
    const ToolRun r = tool("list");
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* line : {"skill_common\tskill\tgeneric skill\n", "ac_2\tattack\tgeneric attack\n",
                             "hurt\tdisplay\tdisplay\n", "buff_920122_add\tbuff\tbuff\n",
                             "attack_10031\tattack\thero attack\n", "attack_11000\tattack\tpet attack\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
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
        ASSERT_EQ(e.size(), 3u) << e;
        lines += e["name"].get<std::string>() + "\t" + e["kind"].get<std::string>() + "\t" +
                 e["family"].get<std::string>() + "\n";
    }
    EXPECT_EQ(lines, text.out);
    EXPECT_EQ(doc[0], nlohmann::json::parse(R"({"name": "ac_0", "kind": "attack", "family": "generic attack"})"));
}

TEST(Cli, PlaysSkillCommonOnTheDemoSceneAsJson) {
    const ToolRun r = tool("play skill_common --json");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["name"], "skill_common");
    EXPECT_EQ(doc["duration"], 3);
    ASSERT_EQ(doc["records"].size(), 2u);
    EXPECT_EQ(doc["records"][0],
              nlohmann::json::parse(R"({"op":"action","actor":"hero","t":0,"action":"spineAnim","args":["Common",3]})"));
    EXPECT_EQ(doc["records"][1], nlohmann::json::parse(R"({"op":"mask","t":0,"duration":3,"rgb":100,"opacity":null})"));
}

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
    EXPECT_NE(r.out.find("hero      spineAnim Common, 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("duration 3\n"), std::string::npos) << r.out;
}

TEST(Cli, PlaysAScene) {
    const std::string path = writeScene("ok.json", R"({"start": 2, "units": {"u": {}}, "sponsors": ["u"]})");
    const ToolRun r = tool("play skill_common '" + path + "' --json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["start"], 2);
}

TEST(Cli, UsageErrorsExitWithTwoAndSayWhy) {
    const std::string bad = writeScene("bad.json", R"({"units": {"hero": {"x": "200"}}})");
    const std::string broken = writeScene("broken.json", R"({"units": )");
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
        {"unknown subcommand", "dance", "subcommand"},
        {"play without a name", "play", "name"},
        {"list with an argument", "list ac_0", "ac_0"},
    };
    for (const Case& c : cases) {
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, 2) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
    }
}

TEST(Cli, DrawsTheTimelineAsAPicture) {
    const auto svg = std::filesystem::temp_directory_path() / ("battlefx-cli-" + std::to_string(::getpid()) + ".svg");
    const ToolRun r = tool("play skill_common --svg '" + svg.string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string picture = slurp(svg);
    EXPECT_EQ(picture.rfind("<svg", 0), 0u);
    EXPECT_NE(picture.find(">hero<"), std::string::npos);
    EXPECT_NE(picture.find("spineAnim Common"), std::string::npos);
    EXPECT_EQ(tool("play skill_common --svg /nonexistent/dir/t.svg").code, 1);
}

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
    EXPECT_EQ(r.out, std::string(BATTLEFX_VERSION_STRING) + "\n");
    EXPECT_EQ(std::string(battlefx::libraryVersion().text), BATTLEFX_VERSION_STRING);
    EXPECT_TRUE(battlefx::libraryVersion() == battlefx::kHeaderVersion);
}

}  // namespace
