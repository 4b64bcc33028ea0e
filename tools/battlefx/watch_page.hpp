// What the watch mode adds to a run's page when it serves it: a small script that listens for
// new runs and for errors on /events, reloads on a new run (keeping the address, so the page's
// view, and the time and scroll position) and shows an error over the last good run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace battlefx::tool {

/// `page` with the watch script put before its closing </body> (at the end when it has none).
/// `run` is the number of the run the page shows, so that the script can ask for a newer one
/// it missed while loading.
std::string servedPage(std::string_view page, std::uint64_t run);

/// `page` with the changes from another run: `changesJson` is the document of stage::diffJson,
/// `against` names the other run ("A.json"), `ghostJson` is stage::ghostData of the other run
/// (empty: none). They go into the page as data blocks, escaped as the page's own, with a script
/// that lists the changes in a panel at the top and draws the other run faint under the
/// timeline, the changed marks marked; all of it before the page's own data block (at the end
/// of its body when it has none). The page's own script is left as it is.
std::string pageWithChanges(std::string_view page, std::string_view changesJson, std::string_view against,
                            std::string_view ghostJson = {});

/// One server-sent event: `event: NAME` and `data` line by line, ended by an empty line.
std::string serverSentEvent(std::string_view name, std::string_view data);

}  // namespace battlefx::tool
