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
std::span<const Choreography> petDamageSkillEntries();   // skill_31001 .. skill_31028, fourteen
std::span<const Choreography> petSupportSkillEntries();  // skill_31000 .. skill_31029, sixteen

}  // namespace battlefx::battle
