// The registry `root`: every family's entries, gathered once and sorted by name.
#include "battle/families.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace battlefx {

// Merges the entry tables of the battle families into one name-sorted list of pointers, built on
// first use and then shared by lookup and listing. The Registry methods read that list and keep no
// copy of their own. The kind names are a separate, fixed mapping.
std::string_view kindName(Kind k) noexcept {
    switch (k) {
        case Kind::display: return "display";
        case Kind::buff: return "buff";
        case Kind::attack: return "attack";
        case Kind::skill: return "skill";
    }
    // Reached only by a value outside the four enumerators, which then reads as a skill.
    return "skill";
}

namespace {

const std::vector<const Choreography*>& sortedEntries() {
    static const std::vector<const Choreography*> entries = [] {
        const std::array families = {
            battle::displayEntries(),       battle::genericAttackEntries(), battle::raceHeroAttackEntries(),
            battle::petAttackEntries(),     battle::commonSkillEntries(),
            battle::classHumanFairyEntries(), battle::classDemonElfEntries(),
        };
        std::vector<const Choreography*> all;
        // Stores addresses, not copies, so the family arrays must outlive the list.
        for (auto family : families)
            for (const Choreography& c : family) all.push_back(&c);
        // The binary search in find relies on this exact order; entries with equal names would end
        // up in unspecified order.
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
    // The search gives the first name not less than the one sought: with just ac_0 and ac_2
    // listed, ac_1 lands on ac_2, so equality is tested too.
    return it != all.end() && (*it)->name == name ? *it : nullptr;
}

std::span<const Choreography* const> Registry::entries() const noexcept { return sortedEntries(); }

const Registry& root() noexcept {
    static const Registry registry;
    return registry;
}

}  // namespace battlefx
