// The row check, run when called: every catalogue is sound, and a faulty row reads as
// "member .cell: reason" whatever compiler built it.
#include "battle/families.hpp"
#include "row_check_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace battlefx::battle::testing {
namespace {

TEST(RowCheck, EveryCatalogueIsSound) {
    for (const FamilyFile& file : familyFiles()) {
        // A family file may leave the pointer null, which means it has no catalogues to check;
        // calling through it would crash the test.
        if (file.catalogues == nullptr) continue;
        // An empty string is the sound result, so a failure prints the fault text itself, followed
        // by the catalogue's name.
        for (const CatalogueCheck& check : file.catalogues()) EXPECT_EQ(check.firstFault(), "") << check.catalogue;
    }
}

// What the check says of one faulty row of the small catalogue.
struct FaultyRow {
    // Becomes the suffix of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    Attack row;
    std::string_view fault;
};

// Changes its own copy and hands it back, so each faulty row differs from the sound one in a
// single cell.
constexpr Attack withSounds(Attack m, Series<Sound, 2> sounds) {
    m.sounds = sounds;
    return m;
}
constexpr Attack withDuration(Attack m, Formula duration) {
    m.duration = duration;
    return m;
}
// Empties only the reading of c; the formulas that use c stay, and that mismatch is the fault.
constexpr Attack readingNothing(Attack m) {
    m.c = {};
    return m;
}

const FaultyRow kFaultyRows[] = {
    {"ValueBeforeItsPhase", earlyVoiceAttack(),
     "attack_10001 .voiceAt: uses b (read from the main effect once it exists) in a cell evaluated when called"},
    {"SeriesLongerThanItsRoom",
     withSounds(soundAttack(), {{c, "sound/a.wav"}, {c + 0.1, "sound/b.wav"}, {c + 0.2, "sound/c.wav"}}),
     "attack_10001 .sounds: holds 3 entries, room for 2"},
    {"FormulaNotAppendedTermByTerm", withDuration(soundAttack(), c + (b + 0.7)),
     "attack_10001 .duration: a formula appends one term at a time: write c + b + 0.2, never c + (b + 0.2)"},
    {"ValueUsedButNotRead", readingNothing(soundAttack()), "attack_10001 .c: is not read, but a cell or step uses c"},
    {"ValueReadButNeverUsed",
     {.name = "attack_10001", .c = eventOf("Skill1", "cast"), .voiceAt = 0.1, .duration = 0.7},
     "attack_10001 .c: reads c, which no cell or step uses"},
    {"EffectValueWithoutAnEffect",
     {.name = "attack_10001", .b = effectLengthOf("SkillB"), .voiceAt = 0.1, .duration = b + 0.7},
     "attack_10001 .b: reads b once the main effect exists, but the row has no main effect"},
};

class RowCheckFault : public ::testing::TestWithParam<FaultyRow> {};

TEST_P(RowCheckFault, NamesTheMemberTheCellAndTheReason) {
    // The sound row comes first, so the check has to pass over it and go on to the second row to
    // find the fault.
    const Attack table[] = {soundAttack(), GetParam().row};
    EXPECT_EQ(firstFault(table, checkRow).view(), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(RowCheck, RowCheckFault, ::testing::ValuesIn(kFaultyRows),
                         [](const ::testing::TestParamInfo<FaultyRow>& p) { return std::string(p.param.name); });

TEST(RowCheck, ASoundTableHasNoFault) {
    const Attack table[] = {soundAttack()};
    EXPECT_TRUE(firstFault(table, checkRow).empty());
}

}  // namespace
}  // namespace battlefx::battle::testing
