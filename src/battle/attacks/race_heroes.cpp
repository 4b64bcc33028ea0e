#include "battle/families.hpp"

namespace battlefx::battle {

std::span<const Choreography> raceHeroAttackEntries() { return {}; }

}  // namespace battlefx::battle
