#include "file_watcher.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <set>
#include <thread>

#ifdef __linux__
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace battlefx::tool {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// How often the poller looks at the files.
constexpr milliseconds kPollPeriod(50);

// What a file looked like when last seen; a missing file is a state too (a save by rename
// passes through one on some editors).
struct FileState {
    bool exists = false;
    std::int64_t seconds = 0, nanoseconds = 0, size = 0, inode = 0;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
#ifdef __APPLE__
    return {true, st.st_mtimespec.tv_sec, st.st_mtimespec.tv_nsec, st.st_size, static_cast<std::int64_t>(st.st_ino)};
#else
    return {true, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_size, static_cast<std::int64_t>(st.st_ino)};
#endif
}

std::string absoluteOf(const std::string& file) {
    std::error_code ec;
    fs::path p = fs::absolute(file, ec);
    if (ec) p = file;
    return p.lexically_normal().string();
}

}  // namespace

struct FileWatcher::Impl {
    bool polling = true;
    std::vector<std::string> files;          // absolute
    std::map<std::string, FileState> seen;   // polling: each file as last seen
#ifdef __linux__
    int fd = -1;
    std::map<int, std::set<std::string>> names;  // a folder's watch: the names watched in it
#endif

    // Polling: true when a file differs from how it was last seen (and notes how it is now).
    bool changedSinceSeen() {
        bool changed = false;
        for (const auto& f : files) {
            const FileState now = stateOf(f);
            auto& before = seen[f];
            if (!(now == before)) changed = true;
            before = now;
        }
        return changed;
    }

#ifdef __linux__
    // Reads the notifications waiting within `wait`; true when one names a watched file. False
    // also when a signal interrupted the wait (`interrupted` is then set).
    bool notified(milliseconds wait, bool& interrupted) {
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(wait.count()));
        if (n < 0) {
            interrupted = errno == EINTR;
            return false;
        }
        if (n == 0) return false;
        alignas(inotify_event) char buffer[8192];
        bool relevant = false;
        for (;;) {
            const ssize_t len = ::read(fd, buffer, sizeof buffer);
            if (len <= 0) break;
            for (ssize_t at = 0; at < len;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->mask & IN_Q_OVERFLOW) relevant = true;
                const auto it = names.find(e->wd);
                if (it != names.end() && e->len > 0 && it->second.count(e->name)) relevant = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return relevant;
    }
#endif
};

FileWatcher::FileWatcher(bool polling) : impl_(std::make_unique<Impl>()) {
#ifdef __linux__
    if (!polling) {
        impl_->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        impl_->polling = impl_->fd < 0;
    }
#else
    (void)polling;
#endif
}

FileWatcher::~FileWatcher() {
#ifdef __linux__
    if (impl_->fd >= 0) ::close(impl_->fd);
#endif
}

bool FileWatcher::polling() const { return impl_->polling; }

void FileWatcher::watch(const std::vector<std::string>& files) {
    Impl& m = *impl_;
    m.files.clear();
    for (const auto& f : files)
        if (!f.empty()) m.files.push_back(absoluteOf(f));
    m.seen.clear();
    for (const auto& f : m.files) m.seen[f] = stateOf(f);
#ifdef __linux__
    if (m.polling) return;
    for (const auto& [wd, unused] : m.names) ::inotify_rm_watch(m.fd, wd);
    m.names.clear();
    for (const auto& f : m.files) {
        const fs::path p(f);
        const std::string folder = p.parent_path().empty() ? "." : p.parent_path().string();
        const int wd = ::inotify_add_watch(m.fd, folder.c_str(),
                                           IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                               IN_DELETE | IN_ATTRIB);
        if (wd >= 0) m.names[wd].insert(p.filename().string());
    }
    // Drop what came before the watch changed.
    bool interrupted = false;
    m.notified(milliseconds(0), interrupted);
#endif
}

bool FileWatcher::waitForChange(milliseconds timeout, milliseconds settle) {
    Impl& m = *impl_;
    const auto deadline = Clock::now() + timeout;
    // One wait of at most `wait`: true when a watched file changed within it.
    bool interrupted = false;
    const auto changedWithin = [&](milliseconds wait) {
#ifdef __linux__
        if (!m.polling) return m.notified(wait, interrupted);
#endif
        const auto until = Clock::now() + wait;
        for (;;) {
            if (m.changedSinceSeen()) return true;
            const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
            if (left <= milliseconds(0)) return false;
            std::this_thread::sleep_for(std::min(left, kPollPeriod));
        }
    };
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (changedWithin(std::max(left, milliseconds(0)))) break;
        if (interrupted || Clock::now() >= deadline) return false;
    }
    // A save in progress goes on changing the file: wait for a quiet spell, though never for long.
    const auto latest = Clock::now() + milliseconds(2000);
    while (Clock::now() < latest && changedWithin(settle)) {
        if (interrupted) break;
    }
    if (m.polling) m.changedSinceSeen();
    return true;
}

}  // namespace battlefx::tool
