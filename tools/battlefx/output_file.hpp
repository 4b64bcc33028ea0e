// Writing what a command makes into files: never over one of the run's inputs, and whole or not
// at all.
#pragma once

#include <battlefx/stage/scene.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace battlefx::tool {

/// The files a run reads: `file` (a scene file or a battle script; none when empty) and the
/// skeleton files its scene names.
std::vector<std::string> inputFiles(const std::string& file, const stage::Scene& scene);

/// When `output` is one of `inputs` (the same file by any path or link), says so on stderr,
/// naming the output as `what` ("page"), and returns true.
bool refuseInputAsOutput(const std::string& output, std::string_view what, const std::vector<std::string>& inputs);

/// Writes `text` into `path` whole: into a new file in the same folder, renamed over `path` once
/// it is written, so that a failed write leaves no half a file and `path` as it was. A path that
/// is not a regular file (/dev/null, a pipe) is written as it is. When it cannot, says why on
/// stderr, naming the output as `what`, and returns false.
bool writeOutputFile(const std::string& path, std::string_view text, std::string_view what);

/// Flushes standard output; when it could not be written, says so on stderr and returns false.
bool standardOutputWritten();

}  // namespace battlefx::tool
