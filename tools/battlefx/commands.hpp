// The subcommands of the battlefx command, each a thin layer over the library and the stage.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string_view>
#include <vector>

namespace battlefx::tool {

/// A subcommand: its CLI11 app, and what runs it once parsed (returns the exit code).
struct Command {
    CLI::App* app;
    std::function<int()> run;
};

/// Exit code of every failure: a usage error, input that cannot be read, output that cannot be
/// written. Exit 1 is kept for what `check` and `diff` find.
inline constexpr int kUsageError = 2;

/// The names among `known` within `maxDistance` edits of `name`, nearest first, at most `count`.
std::vector<std::string_view> closestNames(std::string_view name, const std::vector<std::string_view>& known,
                                           std::size_t count, std::size_t maxDistance);

/// When the arguments name a subcommand that does not exist (`battlefx plya`, `battlefx value
/// writ`), says so on stderr with the closest commands and returns true.
bool refuseUnknownCommand(CLI::App& app, int argc, const char* const* argv);

/// When the arguments hold an option that the command they follow does not take (`play ac_0
/// --jsn`), says so on stderr with the closest options and returns true: before any file named
/// by the arguments is read.
bool refuseUnknownOption(CLI::App& app, int argc, const char* const* argv);

/// `battlefx help [COMMAND...]`: the overview, a command's help, or a reference by its topic.
Command addHelpCommand(CLI::App& parent);
/// `battlefx scene --demo`: the built-in demo scene as a file to start from.
Command addSceneCommand(CLI::App& parent);
/// `battlefx completion bash`: a completion script made from the command table.
Command addCompletionCommand(CLI::App& parent);

Command addListCommand(CLI::App& parent);
Command addPlayCommand(CLI::App& parent);
Command addValueCommand(CLI::App& parent);
Command addViewCommand(CLI::App& parent);
Command addCheckCommand(CLI::App& parent);
Command addBattleCommand(CLI::App& parent);
Command addDiffCommand(CLI::App& parent);

}  // namespace battlefx::tool
