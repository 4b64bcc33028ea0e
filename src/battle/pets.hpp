// The fifteen pets: each owns one basic attack and two pet skills, which share its voice. The
// table serves the three pet families: attacks/pets.cpp, skills/pet_damage.cpp and
// skills/pet_support.cpp.
// Pet number k (0 to 14) owns `attack_` 11000 + 2k and `skill_` 31000 + 2k and 31001 + 2k.
#pragma once

#include "battle/families.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace battlefx::battle {

struct Pet {
    int number;
    int attackId;                             ///< `attack_` + id
    std::array<int, 2> skillIds;              ///< `skill_` + id, the first and the second skill
    std::string_view attackVoice;             ///< sound file of the basic attack
    std::array<std::string_view, 2> skillVoices;  ///< sound files of the two skills
};

inline constexpr std::array<Pet, 15> kPets = {{
    {0, 11000, {31000, 31001}, "sound/Butterfly_Attack.wav", {"sound/Butterfly_Attack.wav", "sound/Butterfly_Attack.wav"}},
    {1, 11002, {31002, 31003}, "sound/Qinmonv_Skill.wav", {"sound/Qinmonv_Skill.wav", "sound/Qinmonv_Skill.wav"}},
    {2, 11004, {31004, 31005}, "sound/Lotus_Skill.wav", {"sound/Lotus_Skill.wav", "sound/Lotus_Skill.wav"}},
    {3, 11006, {31006, 31007}, "sound/Queen_Skill.wav", {"sound/Queen_Skill.wav", "sound/Queen_Skill.wav"}},
    {4, 11008, {31008, 31009}, "sound/Swordman_Skill.wav", {"sound/Swordman_Skill.wav", "sound/Swordman_Skill.wav"}},
    {5, 11010, {31010, 31011}, "sound/Tiger_Attack.wav", {"sound/Tiger_Attack.wav", "sound/Tiger_Skill.wav"}},
    {6, 11012, {31012, 31013}, "sound/Qilin_skill.wav", {"sound/Qilin_skill.wav", "sound/Qilin_skill.wav"}},
    {7, 11014, {31014, 31015}, "sound/Turtle_Skill.wav", {"sound/Turtle_Skill.wav", "sound/Turtle_Skill.wav"}},
    {8, 11016, {31016, 31017}, "sound/Qian_Skill.wav", {"sound/Qian_Skill.wav", "sound/Qian_Skill.wav"}},
    {9, 11018, {31018, 31019}, "sound/Fox_Skill.wav", {"sound/Fox_Skill.wav", "sound/Fox_Skill.wav"}},
    {10, 11020, {31020, 31021}, "sound/Panda_Attack.wav", {"sound/Panda_Attack.wav", "sound/Panda_Skill.wav"}},
    {11, 11022, {31022, 31023}, "sound/Alpaca_Skill.wav", {"sound/Alpaca_Attack.wav", "sound/Alpaca_Skill.wav"}},
    {12, 11024, {31024, 31025}, "sound/Zhuque_skill.wav", {"sound/Zhuque_skill.wav", "sound/Zhuque_skill.wav"}},
    {13, 11026, {31026, 31027}, "sound/Qiongqi_skill.wav", {"sound/Qiongqi_skill.wav", "sound/Qiongqi_skill.wav"}},
    {14, 11028, {31028, 31029}, "sound/Yinglong_skill2.wav", {"sound/Yinglong_skill1.wav", "sound/Yinglong_skill2.wav"}},
}};

/// The pet that owns the basic attack or the skill with this id, or none.
constexpr const Pet* petOfAttack(int attackId) noexcept {
    for (const Pet& p : kPets)
        if (p.attackId == attackId) return &p;
    return nullptr;
}
constexpr const Pet* petOfSkill(int skillId) noexcept {
    for (const Pet& p : kPets)
        if (p.skillIds[0] == skillId || p.skillIds[1] == skillId) return &p;
    return nullptr;
}

/// The voice of a pet skill, or none for an id that no pet owns.
constexpr std::string_view petSkillVoice(int skillId) noexcept {
    for (const Pet& p : kPets)
        for (std::size_t k = 0; k < 2; ++k)
            if (p.skillIds[k] == skillId) return p.skillVoices[k];
    return {};
}
/// The voice of a pet skill by its registry name ("skill_31004"), or none.
constexpr std::string_view petSkillVoice(std::string_view skillName) noexcept { return petSkillVoice(idOf(skillName)); }

/// Whether every row of a table is a pet's skill, whose voice it then plays.
template <class Row, std::size_t N>
constexpr bool namesPetSkills(const Row (&table)[N]) noexcept {
    for (const Row& row : table)
        if (petSkillVoice(row.name).empty()) return false;
    return true;
}

// The numbering rule holds row by row.
static_assert([] {
    for (int n = 0; n < static_cast<int>(kPets.size()); ++n) {
        const Pet& p = kPets[static_cast<std::size_t>(n)];
        if (p.number != n || p.attackId != 11000 + 2 * n || p.skillIds[0] != 31000 + 2 * n ||
            p.skillIds[1] != 31001 + 2 * n)
            return false;
    }
    return true;
}());

}  // namespace battlefx::battle
