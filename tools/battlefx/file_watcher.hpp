// Watching a run's input files for saves: through inotify on the files' folders where the system
// has it (editors save by writing a new file and renaming it over the old one, which a watch on
// the file itself would lose), and by comparing modification times elsewhere.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace battlefx::tool {

class FileWatcher {
public:
    /// A watcher that polls modification times when `polling`, and otherwise uses the system's
    /// notifications where it has them.
    explicit FileWatcher(bool polling = false);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    /// Watches `files` from now on, in place of those watched before.
    void watch(const std::vector<std::string>& files);

    /// Waits up to `timeout` for a watched file to change; once one has, waits until the files
    /// have been left alone for `settle`, so that one save (written in pieces, or written and
    /// renamed) counts once. True when a file changed; false on the timeout or when a signal
    /// interrupted the wait.
    bool waitForChange(std::chrono::milliseconds timeout,
                       std::chrono::milliseconds settle = std::chrono::milliseconds(120));

    /// True when the watcher polls (no notifications on this system, or asked for).
    bool polling() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace battlefx::tool
