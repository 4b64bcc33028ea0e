#include "stage/input/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace battlefx::stage {

namespace {

using Kind = InputFileError::Kind;

constexpr std::size_t kChunk = std::size_t{1} << 20;

// Closes the file when reading ends, however it ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd > 2) ::close(fd);
    }
};

[[noreturn]] void tooLarge(const std::string& name) {
    throw InputFileError(Kind::tooLarge, 0, name, "is larger than 256 MiB, the most an input may hold");
}

// Everything `fd` holds up to its end, refused past kMaxInputBytes.
std::string readAll(int fd, const std::string& name, std::size_t expected) {
    std::string out;
    out.reserve(std::min(expected, kMaxInputBytes) + 1);
    for (;;) {
        const std::size_t at = out.size();
        // One byte past the bound tells a file of exactly the bound from a larger one.
        std::size_t room = std::min(kChunk, kMaxInputBytes + 1 - at);
        // Within what is reserved while any is left: the read that finds the end of a file of
        // the size expected must not double the string to make room it never fills.
        if (out.capacity() > at) room = std::min(room, out.capacity() - at);
        out.resize(at + room);
        const ssize_t n = ::read(fd, out.data() + at, room);
        if (n < 0) {
            if (errno == EINTR) {
                out.resize(at);
                continue;
            }
            throw InputFileError(Kind::cannotRead, errno, name, "cannot read the file");
        }
        out.resize(at + static_cast<std::size_t>(n));
        if (n == 0) return out;
        if (out.size() > kMaxInputBytes) tooLarge(name);
    }
}

}  // namespace

std::string readInputFile(const std::string& path, std::string_view what, const std::string& name) {
    const std::string& shown = name.empty() ? path : name;
    // Not blocking: opening a pipe for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw InputFileError(Kind::cannotOpen, errno, shown, "cannot open the file");
    const Descriptor file{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw InputFileError(Kind::cannotRead, errno, shown, "cannot read the file");
    if (S_ISDIR(st.st_mode)) throw InputFileError(Kind::directory, 0, shown, "is a directory, not a " + std::string(what));
    if (!S_ISREG(st.st_mode))
        throw InputFileError(Kind::notRegular, 0, shown, "is a device, a pipe or a socket, not a " + std::string(what));
    if (static_cast<std::size_t>(st.st_size) > kMaxInputBytes) tooLarge(shown);
    return readAll(fd, shown, static_cast<std::size_t>(st.st_size));
}

std::string readStandardInput(const std::string& name) { return readAll(STDIN_FILENO, name, 0); }

}  // namespace battlefx::stage
