// Runs the battlefx command as a user would, from the tests, and captures what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace battlefx::testing {

/// What a run of the command printed, and its exit code (-1 when it did not exit).
struct ToolRun {
    int code;
    std::string out, err;
};

/// The whole text of a file (empty when it cannot be read).
std::string slurp(const std::filesystem::path& p);

/// A scratch directory of this test process ("battlefx-TAG-PID" in the system's temporary folder),
/// removed with what it holds when the process ends.
std::filesystem::path scratchDir(std::string_view tag);

struct ToolRunOptions {
    std::string input;          ///< given on standard input
    int megabytes = 0;          ///< when set, the run's limit of address space
    bool inScratch = false;     ///< run with the scratch directory as the working directory
};

/// Runs the command with `args` (a shell fragment); its streams are kept in `scratch`.
ToolRun runTool(const std::string& args, const std::filesystem::path& scratch, const ToolRunOptions& o = {});

}  // namespace battlefx::testing
