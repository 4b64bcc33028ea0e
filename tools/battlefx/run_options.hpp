// What `play`, `view`, `check` and `battle` share: the choreography's name, the scene, the start
// time and the random source, and loading them with the same messages.
#pragma once

#include "commands.hpp"

#include <battlefx/stage/recording_host.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace battlefx::tool {

struct RunOptions {
    std::string name;
    std::string scene;  // empty: the built-in demo scene
    std::optional<double> start;
    std::string random;
    std::optional<std::uint64_t> seed;  // from seedText, once checked
    std::string seedText;
};

/// Adds NAME (required or not), [SCENE], --start, --random and --seed to `app`.
void addRunOptions(CLI::App& app, RunOptions& o, bool nameRequired);
/// Adds only --random and --seed (for a command that takes no choreography or scene).
void addRandomOptions(CLI::App& app, RunOptions& o);

/// The registered choreography of that name, or none after saying so on stderr with the
/// closest names.
const Choreography* findChoreography(const std::string& name);

/// The scene of the options (the demo scene without a file), or none after saying why on
/// stderr. Unknown fields are reported on stderr and ignored, also when a later error refuses
/// the scene: a misspelt field is often why a later one is missing.
std::optional<stage::Scene> loadRunScene(const std::string& path);

/// Says on stderr what reading `file` noted: the fields the format does not know, and the
/// warnings (keys given twice).
void sayInputNotes(const std::string& file, const std::vector<std::string>& ignored,
                   const std::vector<std::string>& warnings);

/// The random source the options ask for.
stage::RandomChoice randomChoice(const RunOptions& o);

}  // namespace battlefx::tool
