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

/// Exit code of a usage error or of input that cannot be read.
inline constexpr int kUsageError = 2;

/// The names among `known` within `maxDistance` edits of `name`, nearest first, at most `count`.
std::vector<std::string_view> closestNames(std::string_view name, const std::vector<std::string_view>& known,
                                           std::size_t count, std::size_t maxDistance);

/// When the arguments name a subcommand that does not exist (`battlefx plya`, `battlefx value
/// writ`), says so on stderr with the closest commands and returns true.
bool refuseUnknownCommand(CLI::App& app, int argc, const char* const* argv);

Command addListCommand(CLI::App& parent);
Command addPlayCommand(CLI::App& parent);
Command addValueCommand(CLI::App& parent);
Command addViewCommand(CLI::App& parent);
Command addCheckCommand(CLI::App& parent);
Command addBattleCommand(CLI::App& parent);
Command addDiffCommand(CLI::App& parent);

}  // namespace battlefx::tool
