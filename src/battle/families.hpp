// Which file holds which registry entry, and each file's entries, gathered into `root` by
// registry.cpp.
//
// To find a member from its name, look its name up in `kNameRanges` below: the row gives its
// family and the file under src/battle/ that holds it. A new family file declares its entries
// function here and adds it to `kFamilyFiles` in registry.cpp; its rows are already in the table.
#pragma once

#include <battlefx/registry.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace battlefx::battle {

// ---- each file's entries --------------------------------------------------------------------------

std::span<const Choreography> displayEntries();        // displays.cpp: damage and heal numbers, explem
std::span<const Choreography> buffEntries();           // buffs.cpp: the buff visuals
std::span<const Choreography> genericAttackEntries();  // attacks/generic.cpp: ac_0, ac_2
std::span<const Choreography> raceHeroAttackEntries();  // attacks/race_heroes.cpp
std::span<const Choreography> petAttackEntries();       // attacks/pets.cpp
std::span<const Choreography> commonSkillEntries();     // skills/common.cpp: skill_common
std::span<const Choreography> heroSkillEntries();       // skills/hero.cpp: skill_20000 .. skill_20031
std::span<const Choreography> burstEntries();           // skills/bursts.cpp: skill_21000 .. 21002, 22000 .. 22002
std::span<const Choreography> signatureSkillEntries();  // skills/signature.cpp: skill_21010 .. skill_21030
std::span<const Choreography> classHumanFairyEntries();  // skills/class_human_fairy.cpp
std::span<const Choreography> classDemonElfEntries();    // skills/class_demon_elf.cpp
std::span<const Choreography> petDamageSkillEntries();   // skills/pet_damage.cpp
std::span<const Choreography> petSupportSkillEntries();  // skills/pet_support.cpp

/// A catalogue's row check, run when called: the table and the text of its first fault, empty
/// when every row is sound. The static_assert beside each table refuses a faulty row as it is
/// compiled, but only GCC prints the fault legibly there; the tests print this text under any
/// compiler ("attack_10001 .voiceAt: uses b …").
struct CatalogueCheck {
    std::string_view catalogue;
    std::string_view (*firstFault)();
};

/// A file of entries, as the registry is filled from it, and the row checks of its catalogues.
struct FamilyFile {
    std::string_view file;  // under src/battle/
    std::span<const Choreography> (*entries)();
    std::span<const CatalogueCheck> (*catalogues)() = nullptr;
};
std::span<const CatalogueCheck> raceHeroAttackCatalogues();
std::span<const CatalogueCheck> petAttackCatalogues();
std::span<const CatalogueCheck> heroSkillCatalogues();
std::span<const CatalogueCheck> burstCatalogues();
std::span<const CatalogueCheck> signatureSkillCatalogues();
std::span<const CatalogueCheck> classHumanFairyCatalogues();
std::span<const CatalogueCheck> classDemonElfCatalogues();
std::span<const CatalogueCheck> petDamageSkillCatalogues();
std::span<const CatalogueCheck> petSupportSkillCatalogues();

/// Every file the registry is filled from, in filling order.
std::span<const FamilyFile> familyFiles() noexcept;

// ---- the families and their name ranges ---------------------------------------------------------

enum class Family : std::uint8_t {
    display,
    buff,
    genericAttack,
    heroAttack,
    petAttack,
    genericSkill,
    heroSkill,
    elementBurst,
    signatureSkill,
    classSkill,
    petDamageSkill,
    petSupportSkill,
};

/// "display", "buff", "generic attack", "hero attack", "pet attack", "generic skill",
/// "hero skill", "element burst", "signature skill", "class skill", "pet damage skill",
/// "pet support skill".
constexpr std::string_view familyName(Family f) noexcept {
    switch (f) {
        case Family::display: return "display";
        case Family::buff: return "buff";
        case Family::genericAttack: return "generic attack";
        case Family::heroAttack: return "hero attack";
        case Family::petAttack: return "pet attack";
        case Family::genericSkill: return "generic skill";
        case Family::heroSkill: return "hero skill";
        case Family::elementBurst: return "element burst";
        case Family::signatureSkill: return "signature skill";
        case Family::classSkill: return "class skill";
        case Family::petDamageSkill: return "pet damage skill";
        case Family::petSupportSkill: return "pet support skill";
    }
    return {};
}

/// Ids from `low` to `high`, both included.
struct Ids {
    int low = 0, high = 0;
};
constexpr Ids only(int id) { return {id, id}; }

/// Names that one file holds: the prefix alone (`ids` empty), or the prefix followed by one of
/// the ids written in decimal (and, for the buff visuals, by "_add", "_update" or "_remove").
struct NameRange {
    std::string_view prefix;
    std::span<const Ids> ids{};
    bool buffChange = false;
    Family family{};
    std::string_view file{};  // under src/battle/
};

inline constexpr Ids kDigit[] = {{0, 9}};
inline constexpr Ids kGenericAttackIds[] = {only(0), only(2)};
inline constexpr Ids kBuffIds[] = {{920000, 929999}};
inline constexpr Ids kRaceHeroAttackIds[] = {{10000, 10031}};
inline constexpr Ids kPetAttackIds[] = {{11000, 11028}};
inline constexpr Ids kHeroSkillIds[] = {{20000, 20031}};
inline constexpr Ids kBurstIds[] = {{21000, 21002}, {22000, 22002}};
inline constexpr Ids kSignatureIds[] = {only(21010), only(21013), only(21020), only(21021), only(21030)};
inline constexpr Ids kHumanFairyClassIds[] = {{30000, 30018}};
inline constexpr Ids kDemonElfClassIds[] = {{30020, 30038}};
inline constexpr Ids kPetDamageSkillIds[] = {
    only(31001), only(31004), only(31006), only(31008), only(31010), only(31012), only(31015),
    only(31017), only(31020), only(31022), only(31024), only(31026), only(31027), only(31028),
};
inline constexpr Ids kPetSupportSkillIds[] = {
    only(31000), only(31002), only(31003), only(31005), only(31007), only(31009), only(31011), only(31013),
    only(31014), only(31016), only(31018), only(31019), only(31021), only(31023), only(31025), only(31029),
};

inline constexpr NameRange kNameRanges[] = {
    {.prefix = "hurt", .ids = kDigit, .family = Family::display, .file = "displays.cpp"},
    {.prefix = "hurt", .family = Family::display, .file = "displays.cpp"},
    {.prefix = "addhp", .family = Family::display, .file = "displays.cpp"},
    {.prefix = "explem", .family = Family::display, .file = "displays.cpp"},
    {.prefix = "buff_", .ids = kBuffIds, .buffChange = true, .family = Family::buff, .file = "buffs.cpp"},
    {.prefix = "ac_", .ids = kGenericAttackIds, .family = Family::genericAttack, .file = "attacks/generic.cpp"},
    {.prefix = "attack_", .ids = kRaceHeroAttackIds, .family = Family::heroAttack, .file = "attacks/race_heroes.cpp"},
    {.prefix = "attack_", .ids = kPetAttackIds, .family = Family::petAttack, .file = "attacks/pets.cpp"},
    {.prefix = "skill_common", .family = Family::genericSkill, .file = "skills/common.cpp"},
    {.prefix = "skill_", .ids = kHeroSkillIds, .family = Family::heroSkill, .file = "skills/hero.cpp"},
    {.prefix = "skill_", .ids = kBurstIds, .family = Family::elementBurst, .file = "skills/bursts.cpp"},
    {.prefix = "skill_", .ids = kSignatureIds, .family = Family::signatureSkill, .file = "skills/signature.cpp"},
    {.prefix = "skill_", .ids = kHumanFairyClassIds, .family = Family::classSkill, .file = "skills/class_human_fairy.cpp"},
    {.prefix = "skill_", .ids = kDemonElfClassIds, .family = Family::classSkill, .file = "skills/class_demon_elf.cpp"},
    {.prefix = "skill_", .ids = kPetDamageSkillIds, .family = Family::petDamageSkill, .file = "skills/pet_damage.cpp"},
    {.prefix = "skill_", .ids = kPetSupportSkillIds, .family = Family::petSupportSkill, .file = "skills/pet_support.cpp"},
};

namespace detail {

// The id written at the start of `s` (decimal digits, no leading zero but in "0"), and the rest.
struct ReadId {
    int id = -1;
    std::string_view rest;
};
constexpr ReadId readId(std::string_view s) {
    std::size_t n = 0;
    long long id = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9' && n < 9) id = id * 10 + (s[n++] - '0');
    if (n == 0 || (n > 1 && s[0] == '0') || (n < s.size() && s[n] >= '0' && s[n] <= '9')) return {};
    return {static_cast<int>(id), s.substr(n)};
}

constexpr bool holds(const NameRange& r, std::string_view name) {
    if (!name.starts_with(r.prefix)) return false;
    const std::string_view rest = name.substr(r.prefix.size());
    if (r.ids.empty()) return rest.empty();
    const ReadId read = readId(rest);
    if (read.id < 0) return false;
    const bool tailFits = r.buffChange ? read.rest == "_add" || read.rest == "_update" || read.rest == "_remove"
                                       : read.rest.empty();
    if (!tailFits) return false;
    for (const Ids& ids : r.ids)
        if (ids.low <= read.id && read.id <= ids.high) return true;
    return false;
}

// No two rows claim one name: rows of one prefix hold disjoint ids.
constexpr bool rangesAreDisjoint() {
    for (std::size_t i = 0; i < std::size(kNameRanges); ++i)
        for (std::size_t j = i + 1; j < std::size(kNameRanges); ++j) {
            const NameRange &a = kNameRanges[i], &b = kNameRanges[j];
            if (a.prefix != b.prefix || a.ids.empty() != b.ids.empty() || a.buffChange != b.buffChange) continue;
            if (a.ids.empty()) return false;
            for (const Ids& x : a.ids)
                for (const Ids& y : b.ids)
                    if (x.low <= y.high && y.low <= x.high) return false;
        }
    return true;
}
static_assert(rangesAreDisjoint(), "two rows of kNameRanges claim the same names");

}  // namespace detail

/// The id in an entry's name: the decimal number after its first '_' ("skill_31004": 31004), or
/// −1 when none follows it.
constexpr int idOf(std::string_view name) noexcept {
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return -1;
    const detail::ReadId read = detail::readId(name.substr(underscore + 1));
    return read.rest.empty() ? read.id : -1;
}
static_assert(idOf("skill_31004") == 31004 && idOf("attack_11000") == 11000 && idOf("hurt") == -1 &&
              idOf("buff_920000_add") == -1);

/// The index in `kNameRanges` of the row that holds `name`, or −1.
constexpr int nameRangeIndex(std::string_view name) noexcept {
    for (std::size_t i = 0; i < std::size(kNameRanges); ++i)
        if (detail::holds(kNameRanges[i], name)) return static_cast<int>(i);
    return -1;
}

/// The row that holds `name`, or none.
inline const NameRange* nameRangeOf(std::string_view name) noexcept {
    const int i = nameRangeIndex(name);
    return i < 0 ? nullptr : &kNameRanges[static_cast<std::size_t>(i)];
}

/// The family of an entry's name, or none for a name no file holds.
constexpr std::optional<Family> familyOf(std::string_view name) noexcept {
    const int i = nameRangeIndex(name);
    if (i < 0) return std::nullopt;
    return kNameRanges[static_cast<std::size_t>(i)].family;
}

static_assert(familyOf("hurt7") == Family::display && familyOf("hurt") == Family::display &&
              familyOf("buff_920122_remove") == Family::buff && familyOf("attack_11004") == Family::petAttack &&
              familyOf("skill_31015") == Family::petDamageSkill && familyOf("skill_31014") == Family::petSupportSkill &&
              !familyOf("hurt10") && !familyOf("skill_30019") && !familyOf("buff_920000") && !familyOf("attack_010000"));

}  // namespace battlefx::battle
