// Reading a whole input file (a scene, a skeleton file, a battle script, a value text or its
// JSON): only a regular file is read, and no more than one bound of bytes, so that a path to a
// device or a pipe neither reads without end nor waits for ever.
#pragma once

#include <battlefx/stage/scene.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace battlefx::stage {

/// The most bytes an input may hold: 256 MiB.
inline constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;

/// An input that cannot be read; the message is "PATH: REASON" ("scene.json: cannot open the
/// file", "/dev/zero: is a device, a pipe or a socket, not a scene file").
class InputFileError : public SceneError {
public:
    enum class Kind { cannotOpen, directory, notRegular, tooLarge, cannotRead };

    InputFileError(Kind kind, int errnum, const std::string& path, const std::string& reason)
        : SceneError(path + ": " + reason), kind_(kind), errnum_(errnum) {}

    Kind kind() const noexcept { return kind_; }
    /// The system's error number of a failed open or read, else 0.
    int errnum() const noexcept { return errnum_; }

private:
    Kind kind_;
    int errnum_;
};

/// The whole of the file at `path`, which must be a regular file of at most kMaxInputBytes;
/// `what` names what it should be in a refusal ("scene file"), and `name` the file (`path`
/// when empty). Throws InputFileError.
std::string readInputFile(const std::string& path, std::string_view what, const std::string& name = {});

/// The whole of standard input, at most kMaxInputBytes; `name` names it in a refusal.
/// Throws InputFileError.
std::string readStandardInput(const std::string& name);

}  // namespace battlefx::stage
