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
std::span<const Choreography> classHumanFairyEntries();  // skill_30000 .. skill_30018
std::span<const Choreography> classDemonElfEntries();    // skill_30020 .. skill_30038

}  // namespace battlefx::battle
