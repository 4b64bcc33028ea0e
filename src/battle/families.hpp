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
std::span<const Choreography> heroSkillEntries();       // skill_20000 .. skill_20031 (skills/hero.cpp)
std::span<const Choreography> burstEntries();           // skill_21000 .. 21002, skill_22000 .. 22002 (skills/bursts.cpp)
std::span<const Choreography> signatureSkillEntries();  // skill_21010, 21013, 21020, 21021, 21030 (skills/signature.cpp)

}  // namespace battlefx::battle
