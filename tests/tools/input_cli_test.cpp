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
    ToolRun run(const std::string& args, const std::string& feed = "") const {
        const std::string cmd = (feed.empty() ? std::string() : feed + " | ") + "timeout 30 '" + BATTLEFX_TOOL_PATH +
                                "' " + args + (feed.empty() ? " </dev/null" : "") + " >'" + (root_ / "out").string() +
                                "' 2>'" + (root_ / "err").string() + "'";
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

}  // namespace
