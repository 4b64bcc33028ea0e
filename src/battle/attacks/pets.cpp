#include "battle/families.hpp"

namespace battlefx::battle {

std::span<const Choreography> petAttackEntries() { return {}; }

}  // namespace battlefx::battle
