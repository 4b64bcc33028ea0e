// The subcommands of the battlefx command, each a thin layer over the library and the stage.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

namespace battlefx::tool {

/// A subcommand: its CLI11 app, and what runs it once parsed (returns the exit code).
struct Command {
    CLI::App* app;
    std::function<int()> run;
};

/// Exit code of a usage error or of input that cannot be read.
inline constexpr int kUsageError = 2;

Command addListCommand(CLI::App& parent);
Command addPlayCommand(CLI::App& parent);
Command addValueCommand(CLI::App& parent);
Command addViewCommand(CLI::App& parent);
Command addCheckCommand(CLI::App& parent);
Command addBattleCommand(CLI::App& parent);

}  // namespace battlefx::tool
