// The registry: lookup by name and the list of every entry.
#include <battlefx/registry.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace battlefx {
namespace {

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
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->name, c.name);
        EXPECT_EQ(found->kind, c.kind) << c.name;
    }
}

TEST(Registry, UnknownNamesGiveNoEntry) {
    for (const char* name : {"", "hurt10", "SKILL_COMMON", "skill_common ", "ac_1", "skill_", "\xff\x00",
                             "buff_920020_add", "buff_920010_remove"})
        EXPECT_EQ(root().find(name), nullptr) << name;
}

TEST(Registry, EntriesAreSortedUniqueAndFindable) {
    std::set<std::string> seen;
    std::string previous;
    for (const Choreography* c : root().entries()) {
        EXPECT_TRUE(seen.insert(std::string(c->name)).second) << "twice: " << c->name;
        EXPECT_LT(previous, std::string(c->name));
        previous = std::string(c->name);
        EXPECT_EQ(root().find(c->name), c);
        EXPECT_NE(c->fn, nullptr);
    }
}

}  // namespace
}  // namespace battlefx
