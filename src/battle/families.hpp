// The registry entries of each family, filled into `root` by actions.cpp.
#pragma once

#include <battlefx/registry.hpp>

#include <span>

namespace battlefx::battle {

std::span<const Choreography> displayEntries();     // damage and heal numbers, labels, buff visuals
std::span<const Choreography> genericAttackEntries();  // ac_0, ac_2
std::span<const Choreography> raceHeroAttackEntries();
std::span<const Choreography> petAttackEntries();
std::span<const Choreography> commonSkillEntries();  // skill_common

}  // namespace battlefx::battle
