// Reading a saved trace (what `battlefx play --json` writes) back into its typed records, so that
// two saved runs can be compared as two fresh ones are.
#pragma once

#include <battlefx/stage/trace.hpp>

#include <string>
#include <string_view>

namespace battlefx::stage {

/// The trace in `text`; `file` names it in error messages. A document that is not a trace, or a
/// record with a field of the wrong type, throws SceneError naming the file, the field's path and
/// the reason ("a.trace.json: records[3].args[1]: expected a number").
Trace parseTrace(std::string_view text, std::string_view file);
/// Reads and parses a trace file.
Trace loadTrace(const std::string& path);

}  // namespace battlefx::stage
