/*
 * Builds a shell line that runs the command with its three standard streams redirected to the
 * files in, out and err of the scratch directory, then reads the last two back into the result.
 * Scratch directories are created on request and noted in one static set, whose destructor removes
 * them at process exit.
 */
#include "support/tool_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace battlefx::testing {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// The scratch directories this process made, removed when it ends so that test runs leave
// nothing behind in the temporary folder.
struct ScratchDirs {
    std::set<fs::path> made;
    ~ScratchDirs() {
        for (const auto& dir : made) {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    }
};

}  // namespace

fs::path scratchDir(std::string_view tag) {
    static ScratchDirs dirs;
    // The process id keeps test processes running side by side apart; the same tag gives the same
    // directory again.
    const auto dir = fs::temp_directory_path() / ("battlefx-" + std::string(tag) + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    dirs.made.insert(dir);
    return dir;
}

ToolRun runTool(const std::string& args, const fs::path& scratch, const ToolRunOptions& o) {
    std::ofstream(scratch / "in") << o.input;
    std::string cmd;
    if (o.inScratch) cmd += "cd '" + scratch.string() + "' && ";
    // The shell's ulimit -v counts in KiB, so 512 megabytes become 524288.
    if (o.megabytes) cmd += "ulimit -v " + std::to_string(o.megabytes * 1024) + "; ";
    cmd += std::string("'") + BATTLEFX_TOOL_PATH + "' " + args + " <'" + (scratch / "in").string() + "' >'" +
           (scratch / "out").string() + "' 2>'" + (scratch / "err").string() + "'";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(scratch / "out"), slurp(scratch / "err")};
}

}  // namespace battlefx::testing
