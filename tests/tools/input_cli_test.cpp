// What the battlefx command reads and writes: only regular input files within a bound, skeleton
// files that stay in the scene's folder, and outputs that are written whole or not at all.
#include "support/tool_run.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using battlefx::testing::slurp;
using battlefx::testing::ToolRun;

constexpr std::uintmax_t kPastTheBound = (std::uintmax_t{256} << 20) + 1;

// A folder of scenes, skeleton files, links and pipes of its own, emptied for each test.
class InputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = battlefx::testing::scratchDir("input");
        dir_ = root_ / "scenes";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) const {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return at(name);
    }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }
    std::string fifo(const std::string& name) const {
        fs::create_directories((dir_ / name).parent_path());
        EXPECT_EQ(::mkfifo(at(name).c_str(), 0600), 0);
        return at(name);
    }
    // A file of `size` bytes that takes no room on the disk.
    std::string sparse(const std::string& name, std::uintmax_t size) const {
        write(name, "");
        fs::resize_file(dir_ / name, size);
        return at(name);
    }
    // A scene whose unit hero takes its animations from `skeleton`.
    std::string sceneWithSkeleton(const std::string& skeleton, const std::string& name = "scene.json") const {
        return write(name, R"({"units": {"hero": {"skeleton": ")" + skeleton + R"("}}, "sponsors": ["hero"]})");
    }

    // Runs the command under a time limit (exit 124 when it is reached), with `feed` a shell
    // command whose output is its standard input (none: an empty one).
    // `prefix` is shell text run before it (limits); with `out`, its standard output goes there.
    ToolRun run(const std::string& args, const std::string& feed = "", const std::string& out = "",
                const std::string& prefix = "") const {
        const std::string cmd = prefix + (feed.empty() ? std::string() : feed + " | ") + "timeout 30 '" +
                                BATTLEFX_TOOL_PATH + "' " + args + (feed.empty() ? " </dev/null" : "") + " >'" +
                                (out.empty() ? (root_ / "out").string() : out) + "' 2>'" + (root_ / "err").string() + "'";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(root_ / "out"), slurp(root_ / "err")};
    }

    fs::path root_, dir_;
};

// A device, a pipe or a file past 256 MiB is refused before it is read, by every command alike:
// /dev/zero would read without end, a pipe would wait for a writer for ever.
TEST_F(InputFiles, OnlyRegularFilesWithinTheBoundAreRead) {
    const std::string pipe = fifo("pipe.json");
    const std::string big = sparse("big.json", kPastTheBound);
    fifo("skel/pipe.json");
    sparse("skel/big.json", kPastTheBound);
    const std::string pipedSkeleton = sceneWithSkeleton("skel/pipe.json", "piped.json");
    const std::string bigSkeleton = sceneWithSkeleton("skel/big.json", "large.json");
    const std::string device = "is a device, a pipe or a socket, not a ";
    struct Case {
        const char* what;
        std::string args;
        std::string message;
    } cases[] = {
        {"a scene that is /dev/zero", "play ac_0 /dev/zero", "battlefx: /dev/zero: " + device + "scene file\n"},
        {"a page of /dev/zero", "view ac_0 /dev/zero -o " + at("p.html"), "battlefx: /dev/zero: " + device + "scene file\n"},
        {"a script that is /dev/zero", "battle /dev/zero", "battlefx: /dev/zero: " + device + "battle script\n"},
        {"a value text that is /dev/zero", "value read /dev/zero",
         "battlefx: /dev/zero: can not read: it is a device, a pipe or a socket, not a regular file\n"},
        {"JSON that is /dev/zero", "value write /dev/zero", "battlefx: /dev/zero: can not read: it is a device"},
        {"a scene that is a pipe", "check ac_0 '" + pipe + "'", "battlefx: " + pipe + ": " + device + "scene file\n"},
        {"a value text that is a pipe", "value read '" + pipe + "'", "battlefx: " + pipe + ": can not read: it is a device"},
        {"a skeleton file that is a pipe", "play ac_0 '" + pipedSkeleton + "'",
         "battlefx: " + pipedSkeleton + ": units.hero.skeleton: " + at("skel/pipe.json") + ": " + device + "skeleton file\n"},
        {"a scene past 256 MiB", "play ac_0 '" + big + "'",
         "battlefx: " + big + ": is larger than 256 MiB, the most an input may hold\n"},
        {"a skeleton file past 256 MiB", "play ac_0 '" + bigSkeleton + "'",
         "battlefx: " + bigSkeleton + ": units.hero.skeleton: " + at("skel/big.json") + ": is larger than 256 MiB"},
        {"a script past 256 MiB", "battle '" + big + "'", "battlefx: " + big + ": is larger than 256 MiB"},
        {"JSON past 256 MiB", "value write '" + big + "'", "battlefx: " + big + ": can not read: it is larger than 256 MiB"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

// Standard input has no size to look at first; it is read up to the same bound.
TEST_F(InputFiles, StandardInputIsBoundedAlike) {
    for (const char* command : {"value read", "value write"}) {
        const ToolRun r = run(command, "head -c " + std::to_string(kPastTheBound) + " /dev/zero");
        EXPECT_EQ(r.code, 2) << command << ": " << r.err;
        EXPECT_EQ(r.err, "battlefx: <stdin>: can not read: it is larger than 256 MiB, the most an input may hold\n")
            << command;
    }
    const ToolRun small = run("value write", "printf '[1, 2]'");
    EXPECT_EQ(small.code, 0) << small.err;
    EXPECT_EQ(small.out, "{\n[1]=1,\n[2]=2,\n}\n");
}

// The command refuses a skeleton link out of the scene's folder without a byte of what it
// leads to, for a file link and a folder link alike.
TEST_F(InputFiles, SkeletonLinksOutOfTheScenesFolderShowNothingOfWhatTheyLeadTo) {
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "passwords") << "hunter2 is not JSON";
    fs::create_symlink(outside / "passwords", dir_ / "hero.json");
    fs::create_symlink(outside, dir_ / "shared");
    for (const char* skeleton : {"hero.json", "shared/passwords"}) {
        const std::string scene = sceneWithSkeleton(skeleton);
        const ToolRun r = run("play ac_0 '" + scene + "'");
        EXPECT_EQ(r.code, 2) << skeleton;
        EXPECT_EQ(r.err, "battlefx: " + scene +
                             ": units.hero.skeleton: the path leads out of the scene file's folder through a symbolic link\n")
            << skeleton;
        EXPECT_EQ(r.err.find("hunter2"), std::string::npos) << r.err;
    }
    fs::remove_all(outside);
}

// Standard output that cannot be written (a full disk) fails the command, whatever it printed.
TEST_F(InputFiles, OutputThatCannotBeWrittenIsNeverASuccess) {
    const std::string value = write("value.txt", "{\n[1]=2,\n}");
    const std::string json = write("value.json", "[1, 2]");
    for (const std::string& args : std::vector<std::string>{"list", "list --json", "play ac_0", "play ac_0 --json", "battle", "battle --json",
                                   "check ac_0", "check --all", "value read '" + value + "'",
                                   "value write '" + json + "'", "--help"}) {
        const ToolRun r = run(args, "", "/dev/full");
        EXPECT_EQ(r.code, 2) << args << ": " << r.err;
        EXPECT_NE(r.err.find("battlefx: cannot write the standard output"), std::string::npos) << args << ": " << r.err;
    }
    const ToolRun fine = run("list", "", "/dev/null");
    EXPECT_EQ(fine.code, 0) << fine.err;
    EXPECT_EQ(fine.err, "");
}

// No output is written over a file the run reads: the scene, the script or a skeleton file,
// by its own name, by another path or through a link.
TEST_F(InputFiles, AnOutputThatIsAnInputIsRefused) {
    const std::string skeleton = write("skel/hero.json", R"({"animations": {"Attack": {}}})");
    const std::string scene = sceneWithSkeleton("skel/hero.json");
    const std::string script = write("battle.json", R"({"units": {"hero": {"skeleton": "skel/hero.json"}}, "actions": []})");
    fs::create_symlink(dir_ / "scene.json", dir_ / "link.html");
    const std::string sceneText = slurp(scene), skeletonText = slurp(skeleton), scriptText = slurp(script);
    struct Case {
        const char* what;
        std::string args;
        std::string output;
        std::string input;  // as the message names it
    } cases[] = {
        {"a page over the scene", "view ac_0 '" + scene + "' -o '" + scene + "'", scene, scene},
        {"a page over the scene by another path", "view ac_0 '" + scene + "' -o '" + at("skel/../scene.json") + "'",
         at("skel/../scene.json"), scene},
        {"a page over the scene through a link", "view ac_0 '" + scene + "' -o '" + at("link.html") + "'", at("link.html"), scene},
        {"a page over a skeleton file", "view ac_0 '" + scene + "' -o '" + skeleton + "'", skeleton, at("skel/hero.json")},
        {"a picture over the scene", "play ac_0 '" + scene + "' --svg '" + scene + "'", scene, scene},
        {"a picture over a skeleton file", "play ac_0 '" + scene + "' --svg '" + skeleton + "'", skeleton, skeleton},
        {"a battle's page over its script", "battle '" + script + "' -o '" + script + "'", script, script},
        {"a battle's page over a skeleton file", "battle '" + script + "' -o '" + skeleton + "'", skeleton, skeleton},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("battlefx: " + c.output + ": is an input of the run (" + c.input + "); the "),
                  std::string::npos)
            << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(slurp(scene), sceneText) << c.what;
        EXPECT_EQ(slurp(skeleton), skeletonText) << c.what;
        EXPECT_EQ(slurp(script), scriptText) << c.what;
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.html"));
}

// A page is written whole or not at all: a write that fails part-way (here the file size limit)
// leaves the page that was there, and no part of the new one.
TEST_F(InputFiles, AFailedWriteLeavesTheFileAsItWas) {
    const std::string page = write("ac_0.html", "the page of yesterday");
    const std::string limited = "trap '' XFSZ; ulimit -f 4; ";  // 2 KiB: the page is larger
    for (const std::string& args : {"view ac_0 -o '" + page + "'", "battle -o '" + page + "'",
                                   "play ac_0 --svg '" + page + "'"}) {
        const ToolRun r = run(args, "", "", limited);
        EXPECT_EQ(r.code, 2) << args << ": " << r.err;
        EXPECT_NE(r.err.find(page + ": cannot write the "), std::string::npos) << args << ": " << r.err;
        EXPECT_EQ(slurp(page), "the page of yesterday") << args;
        const ToolRun fresh = run("view ac_0 -o '" + at("new.html") + "'", "", "", limited);
        EXPECT_EQ(fresh.code, 2) << fresh.err;
        EXPECT_FALSE(fs::exists(dir_ / "new.html"));
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
        EXPECT_EQ(files, 1u) << args << ": a file was left behind";
    }
    // Written whole, it takes the place of the old page, keeping its permissions; a device
    // is written as it is.
    fs::permissions(page, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const ToolRun whole = run("view ac_0 -o '" + page + "'");
    EXPECT_EQ(whole.code, 0) << whole.err;
    EXPECT_EQ(slurp(page).rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(fs::status(page).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const ToolRun discarded = run("view ac_0 -o /dev/null");
    EXPECT_EQ(discarded.code, 0) << discarded.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Keys given twice are said on stderr with the file and the path, in every input the command
// reads; what is read is what the last of them gives.
TEST_F(InputFiles, KeysGivenTwiceAreSaidForEveryInput) {
    const std::string scene = write("scene.json", R"({"units": {"hero": {"x": 1, "x": 200}}, "sponsors": ["hero"]})");
    const std::string script = write("battle.json", R"({"units": {"hero": {}}, "actions": [], "actions": []})");
    const std::string json = write("value.json", R"({"buff": {"920010": 1, "920010": 2}})");
    struct Case {
        const char* what;
        std::string args;
        std::string warning;
    } cases[] = {
        {"a scene", "play hurt '" + scene + "' --json", scene + ": units.hero.x"},
        {"a script", "battle '" + script + "'", script + ": actions"},
        {"JSON to convert", "value write '" + json + "'", json + ": buff.920010"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.code, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.err, "battlefx: " + c.warning + ": duplicate key, the last one is used\n") << c.what;
    }
    EXPECT_EQ(run("value write '" + json + "'").out, "{\n[\"buff\"]={\n[\"920010\"]=2,\n},\n}\n");
}

// Names and fields from an input reach the terminal with their control characters written out,
// so that a scene cannot move the cursor, recolour or retitle the terminal.
TEST_F(InputFiles, ControlCharactersOfAnInputAreWrittenOutOnStderr) {
    const std::string scene = write("scene.json", R"({"units": {"\u001b[31mred": {"fa\u0007ce": 1, "\u001b]0;x": 2}},
                                                       "sponsors": ["\u001b[31mred", "gh\u007fost\r"]})");
    const ToolRun r = run("play ac_0 '" + scene + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "battlefx: " + scene + R"(: units.\x1b[31mred.fa\x07ce: unknown field, ignored
battlefx: )" + scene + R"(: units.\x1b[31mred.\x1b]0;x: unknown field, ignored
battlefx: )" + scene + R"(: sponsors[1]: no unit named 'gh\x7fost\x0d')" + "\n");
    const ToolRun name = run("play 'ac_0\x1b[2J'");
    EXPECT_EQ(name.code, 2);
    EXPECT_NE(name.err.find("unknown choreography 'ac_0\\x1b[2J'"), std::string::npos) << name.err;
}

// A tick heals by its amount: it stays where hit points stay.
TEST_F(InputFiles, ATicksAmountIsBoundedAsHitPointsAre) {
    const std::string script = write("tick.json", R"({"units": {"hero": {"hp": 1e15}},
        "actions": [{"tick": "920010", "on": "hero", "amount": 1e300}]})");
    const ToolRun r = run("battle '" + script + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "battlefx: " + script + ": actions[0].amount: expected a number from -1000000000000000 to 1000000000000000\n");
}

}  // namespace
