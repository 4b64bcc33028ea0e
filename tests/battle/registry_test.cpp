// The registry: lookup by name and the list of every entry.
#include "battle/families.hpp"

#include <battlefx/registry.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace battlefx {
namespace {

// A name and its kind are both compared, so a lookup that lands on a neighbouring entry fails even
// where the kinds agree, as with hurt and hurt0.
TEST(Registry, FindsKnownNamesWithTheirKind) {
    struct Case {
        const char* name;
        Kind kind;
    } cases[] = {{"skill_common", Kind::skill}, {"ac_2", Kind::attack}, {"hurt0", Kind::display},
                 {"hurt9", Kind::display},      {"hurt", Kind::display},        {"addhp", Kind::display},
                 {"explem", Kind::display},     {"ac_0", Kind::attack},         {"buff_920010_update", Kind::buff},
                 {"buff_920122_remove", Kind::buff}};
    for (const Case& c : cases) {
        const Choreography* found = root().find(c.name);
        // Stops the whole test on a null result, because the next two checks dereference the
        // pointer; later cases then go unchecked.
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->name, c.name);
        EXPECT_EQ(found->kind, c.kind) << c.name;
    }
}

TEST(Registry, UnknownNamesGiveNoEntry) {
    // Near misses of registered names: lookup must respect case, a trailing space and the full
    // suffix, so buff_920010_update exists while buff_920010_remove does not. Passed as a C
    // string, the last text of this row ends at its zero byte and is just the one byte 0xff.
    for (const char* name : {"", "hurt10", "SKILL_COMMON", "skill_common ", "ac_1", "skill_", "\xff\x00",
                             "buff_920020_add", "buff_920010_remove"})
        EXPECT_EQ(root().find(name), nullptr) << name;
}

TEST(Registry, EntriesAreSortedUniqueAndFindable) {
    std::set<std::string> seen;
    std::string previous;
    for (const Choreography* c : root().entries()) {
        EXPECT_TRUE(seen.insert(std::string(c->name)).second) << "twice: " << c->name;
        // Strict byte order, so an equal neighbour fails too. As previous starts empty, the first
        // entry must have a non-empty name.
        EXPECT_LT(previous, std::string(c->name));
        previous = std::string(c->name);
        // Compares addresses, not contents: the list and the lookup must hand out the same object.
        EXPECT_EQ(root().find(c->name), c);
        EXPECT_NE(c->fn, nullptr);
    }
}

// Every entry lies in a row of the name-range table that names the file it comes from, so that
// a member is found from its name; and the row's family agrees with the entry's kind.
TEST(Registry, EachFilesEntriesLieInTheNameRangesOfThatFile) {
    using battle::Family;
    // Families without a case of their own count as skills, so a new family of another kind needs
    // a case here or its entries fail the kind check below.
    const auto kindOf = [](Family f) {
        switch (f) {
            case Family::display: return Kind::display;
            case Family::buff: return Kind::buff;
            case Family::genericAttack:
            case Family::heroAttack:
            case Family::petAttack: return Kind::attack;
            default: return Kind::skill;
        }
    };
    std::size_t total = 0;
    for (const battle::FamilyFile& file : battle::familyFiles()) {
        for (const Choreography& c : file.entries()) {
            ++total;
            const battle::NameRange* range = battle::nameRangeOf(c.name);
            ASSERT_NE(range, nullptr) << c.name << " lies in no name range";
            EXPECT_EQ(range->file, file.file) << c.name;
            EXPECT_EQ(c.kind, kindOf(range->family)) << c.name;
            EXPECT_EQ(familyName(c.name), battle::familyName(range->family)) << c.name;
        }
    }
    // The loop starts from the files, so an entry that only the registry holds would never be
    // visited; the equal counts catch it.
    EXPECT_EQ(total, root().entries().size()) << "the registry holds what the files hold";
}

// Goes through the range table alone and never calls find, so a name passes here without being
// registered.
TEST(Registry, NameRangesFindTheFileOfMembersStillToCome) {
    struct Case {
        const char* name;
        const char* file;
        const char* family;
    } cases[] = {
        {"hurt", "displays.cpp", "display"},
        {"buff_920123_add", "buffs.cpp", "buff"},
        {"ac_2", "attacks/generic.cpp", "generic attack"},
        {"attack_10031", "attacks/race_heroes.cpp", "hero attack"},
        {"attack_11028", "attacks/pets.cpp", "pet attack"},
        {"skill_common", "skills/common.cpp", "generic skill"},
        {"skill_20031", "skills/hero.cpp", "hero skill"},
        {"skill_22001", "skills/bursts.cpp", "element burst"},
        {"skill_21013", "skills/signature.cpp", "signature skill"},
        {"skill_30018", "skills/class_human_fairy.cpp", "class skill"},
        {"skill_30020", "skills/class_demon_elf.cpp", "class skill"},
        {"skill_31027", "skills/pet_damage.cpp", "pet damage skill"},
        {"skill_31029", "skills/pet_support.cpp", "pet support skill"},
    };
    for (const Case& c : cases) {
        const battle::NameRange* range = battle::nameRangeOf(c.name);
        ASSERT_NE(range, nullptr) << c.name;
        EXPECT_EQ(range->file, c.file) << c.name;
        EXPECT_EQ(familyName(c.name), c.family) << c.name;
    }
    // The pet skills split into sixteen support and fourteen damage skills.
    int damage = 0, support = 0;
    for (int id = 31000; id <= 31029; ++id) {
        // The argument is a temporary string that dies with this statement, so the view stays
        // readable below only because familyName returns text that does not point into its
        // argument.
        const std::string_view family = familyName("skill_" + std::to_string(id));
        damage += family == "pet damage skill";
        support += family == "pet support skill";
    }
    // The loop covers 30 ids and 14 + 16 = 30, so no id from 31000 to 31029 is left without one of
    // the two families.
    EXPECT_EQ(damage, 14);
    EXPECT_EQ(support, 16);
    // Names just past a range (skill_31030 after 31029), in a gap, or with a wrong or absent
    // suffix give an empty family text.
    for (const char* name : {"", "hurt10", "hurt01", "skill_30019", "skill_31030", "buff_920000", "buff_920000_tick",
                             "attack_11029", "skill_", "ac_1", "skill_common_"})
        EXPECT_EQ(familyName(name), "") << name;
}

}  // namespace
}  // namespace battlefx
