// The registry `root`: every family file's entries, gathered once and sorted by name.
#include "battle/families.hpp"

#include <algorithm>
#include <vector>

namespace battlefx {

namespace battle {

namespace {

// The files the registry is filled from. A new family file adds its line here.
constexpr FamilyFile kFamilyFiles[] = {
    {"displays.cpp", displayEntries},
    {"buffs.cpp", buffEntries},
    {"attacks/generic.cpp", genericAttackEntries},
    {"attacks/race_heroes.cpp", raceHeroAttackEntries, raceHeroAttackCatalogues},
    {"attacks/pets.cpp", petAttackEntries, petAttackCatalogues},
    {"skills/common.cpp", commonSkillEntries},
    {"skills/hero.cpp", heroSkillEntries, heroSkillCatalogues},
    {"skills/bursts.cpp", burstEntries, burstCatalogues},
    {"skills/signature.cpp", signatureSkillEntries, signatureSkillCatalogues},
    {"skills/class_human_fairy.cpp", classHumanFairyEntries, classHumanFairyCatalogues},
    {"skills/class_demon_elf.cpp", classDemonElfEntries, classDemonElfCatalogues},
    {"skills/pet_damage.cpp", petDamageSkillEntries, petDamageSkillCatalogues},
    {"skills/pet_support.cpp", petSupportSkillEntries, petSupportSkillCatalogues},
};

}  // namespace

// The span views an array with static storage, so it stays valid for the whole run.
std::span<const FamilyFile> familyFiles() noexcept { return kFamilyFiles; }

}  // namespace battle

// The switch has no default, so a compiler can warn when an enumerator is added without a name
// here. The return after it answers for a value outside the four.
std::string_view kindName(Kind k) noexcept {
    switch (k) {
        case Kind::display: return "display";
        case Kind::buff: return "buff";
        case Kind::attack: return "attack";
        case Kind::skill: return "skill";
    }
    return "skill";
}

std::string_view familyName(std::string_view name) noexcept {
    const auto family = battle::familyOf(name);
    return family ? battle::familyName(*family) : std::string_view{};
}

namespace {

const std::vector<const Choreography*>& sortedEntries() {
    // Built on the first call, so it does not depend on initialisation order across source files,
    // and the language makes other threads wait until it is complete. It keeps addresses, so each
    // family's span must view storage that outlives the list.
    static const std::vector<const Choreography*> entries = [] {
        std::vector<const Choreography*> all;
        for (const battle::FamilyFile& file : battle::familyFiles())
            for (const Choreography& c : file.entries()) all.push_back(&c);
        // find() searches by halves and relies on this order. Entries with equal names would stand
        // side by side in no fixed order, and find() would return the first.
        std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; });
        return all;
    }();
    return entries;
}

}  // namespace

const Choreography* Registry::find(std::string_view name) const noexcept {
    const auto& all = sortedEntries();
    auto it = std::lower_bound(all.begin(), all.end(), name,
                               [](const Choreography* c, std::string_view n) { return c->name < n; });
    // An absent name lands on its successor or on the end, hence both tests, with the end tested
    // before the dereference.
    return it != all.end() && (*it)->name == name ? *it : nullptr;
}

std::span<const Choreography* const> Registry::entries() const noexcept { return sortedEntries(); }

const Registry& root() noexcept {
    static const Registry registry;
    return registry;
}

}  // namespace battlefx
