// The library's own version, fixed when it is built, so that a client can compare it with the
// version of the headers it compiled against.
#include <battlefx/version.hpp>

namespace battlefx {

Version libraryVersion() noexcept { return kHeaderVersion; }

}  // namespace battlefx
