#include "output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace battlefx::tool {

namespace {

namespace fs = std::filesystem;

// Writes all of `text` to `fd`; the system's error number, or 0.
int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Writes `text` into `path` as it stands: a device or a pipe has no folder to put a new file in.
int writeInPlace(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = writeAll(fd, text);
    if (::close(fd) != 0 && !err) err = errno;
    return err;
}

// Writes `text` into a new file beside `target` and renames it over `target`.
int writeAndRename(const fs::path& target, std::string_view text, mode_t mode) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    int err = writeAll(fd, text);
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && std::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err) ::unlink(temp.c_str());
    return err;
}

}  // namespace

std::vector<std::string> inputFiles(const std::string& file, const stage::Scene& scene) {
    std::vector<std::string> out;
    if (!file.empty()) out.push_back(file);
    out.insert(out.end(), scene.files.begin(), scene.files.end());
    return out;
}

bool refuseInputAsOutput(const std::string& output, std::string_view what, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        std::error_code ec;
        if (fs::equivalent(output, input, ec)) {
            std::cerr << "battlefx: " << output << ": is an input of the run (" << input << "); the " << what
                      << " is not written over it\n";
            return true;
        }
    }
    return false;
}

bool writeOutputFile(const std::string& path, std::string_view text, std::string_view what) {
    int err = 0;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : writeInPlace(path, text);
    } else {
        // Through a link to the file it leads to, which keeps its permissions; a new file takes
        // those the user's mask gives.
        std::error_code ec;
        const bool link = fs::is_symlink(fs::symlink_status(path, ec));
        ec.clear();
        const fs::path target = link ? fs::weakly_canonical(path, ec) : fs::path(path);
        mode_t mode = st.st_mode & 07777;
        if (mode == 0) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        err = ec ? ec.value() : writeAndRename(target, text, mode);
    }
    if (!err) return true;
    std::cerr << "battlefx: " << path << ": cannot write the " << what << ": " << std::strerror(err) << "\n";
    return false;
}

bool standardOutputWritten() {
    errno = 0;
    std::cout.flush();
    const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written) {
        std::cerr << "battlefx: cannot write the standard output";
        if (errno) std::cerr << ": " << std::strerror(errno);
        std::cerr << "\n";
    }
    return written;
}

}  // namespace battlefx::tool
