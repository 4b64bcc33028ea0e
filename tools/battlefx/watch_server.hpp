// The watch mode of `view` and `battle`: the page served on 127.0.0.1, made again whenever one of
// the run's files is saved, and pushed to the open page.
#pragma once

#include "commands.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace battlefx::tool {

/// One making of the page. When it cannot be made, `page` is empty and what the command said on
/// standard error is the reason the page shows.
struct WatchRun {
    std::optional<std::string> page;
    std::string summary;             ///< "12 records, 1 timing check"
    std::vector<std::string> files;  ///< the files it read, to watch for the next save
};

struct WatchOptions {
    std::string watched;           ///< the file the address line names ("scene.json")
    std::optional<int> port;       ///< none or 0: a free port
    bool open = false;             ///< start the desktop's browser on the address
    std::string output;            ///< also write each good page here (none when empty)
};

/// Adds --watch, --port and --open to `app`.
void addWatchOptions(CLI::App& app, bool& watch, WatchOptions& o);

/// Makes the page with `make` and serves it until SIGINT or SIGTERM, making it again on every
/// save of its files. Returns the exit code: 0 once stopped, 2 when the first making or the
/// listening fails.
int serveWatched(const WatchOptions& o, const std::function<WatchRun()>& make);

}  // namespace battlefx::tool
