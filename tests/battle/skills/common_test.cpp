// The generic skill charge, skill_common.
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>

namespace battlefx::testing {
namespace {

// Checks that skill_common schedules just an animation and a mask and returns 3, counted from the
// start at 10; this scene carries damage, kz and a buff, so an event or display made from them
// would appear as an extra record.
constexpr std::string_view kDuel = R"({
  "start": 10,
  "units": {"hero": {"x": 200, "z": 150}, "foe": {"x": 700, "z": 150, "facing": -1}},
  "sponsors": ["hero"], "targets": ["foe"],
  "params": {"sp": [{"acel": 2}], "tg": [{"dm": 120, "ht": 1, "kz": 1, "ba": {"920010": 1}}]}
})";

TEST(SkillCommon, HoldsCommonUnderADarkBlueMaskWithNoOpacity) {
    const auto t = play("skill_common", kDuel);
    EXPECT_EQ(t.duration, 3);
    EXPECT_EQ(briefs(t.records), (std::vector<std::string>{
                                     R"(action hero 10 spineAnim ["Common",3])",
                                     "mask 10 3 100 null",
                                 }));
    EXPECT_TRUE(t.warnings.empty());
}

// No start, targets or sp are given here, and dm is negative.
TEST(SkillCommon, IgnoresTheRecords) {
    const auto t = play("skill_common", R"({"units": {"u": {}}, "sponsors": ["u"], "params": {"tg": [{"dm": -5}]}})");
    EXPECT_EQ(t.duration, 3);
    EXPECT_EQ(t.records.size(), 2u);
}

}  // namespace
}  // namespace battlefx::testing
