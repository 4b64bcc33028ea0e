// The signature skills on the reference stage.
#include "battle/skill_trace.hpp"

namespace battlefx::testing {
namespace {
using namespace skills;
}  // namespace
}  // namespace battlefx::testing
