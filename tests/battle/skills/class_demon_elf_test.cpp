// The class skills of the Demon and Elf races, on the reference stage.
//
// The scene: the hero at (200, 10, 150) facing +x with "gd" 1; the foe at (700, 20, 140) facing
// −x, so that the point d in front of it is x = 700 − d; foe2 at (800, 0, 100) facing −x. Start
// 10. The hero's animations and the effects' "Skill" are listed in kScene; every expected time
// below is worked out by hand from the member tables.
#include "battle/skills/class_skill_cases.hpp"
#include "support/duel.hpp"
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace battlefx::testing {
namespace {

using Json = nlohmann::json;

// What this family's members read, over the duel (support/duel.hpp).
constexpr std::string_view kScene = R"({
  "units": {
    "hero": {"properties": {"gd": 1}, "animations": {"Skill1": {"duration": 1.75, "events": {"cast": 0.5}}, "Skill2": {"duration": 1.0, "events": {"cast": 0.5}}, "Skill3": {"duration": 2.0}, "Skill4": {"duration": 1.25, "events": {"cast": 0.25}}}}
  },
  "effects": {
    "EFF_Human_0.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Demon_1.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Demon_3.json": {"animations": {"Skill": {"duration": 2.5}}},
    "EFF_Demon_4.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Demon_6.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Demon_7.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Elf_1.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Elf_3.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Elf_5.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Elf_6.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.2, "hurt1": 0.4, "hurt2": 0.6, "hurt3": 0.8, "hurt4": 1.0}}}},
    "EFF_Pet_3.json": {"animations": {"Skill": {"duration": 2.0}}},
    "EFF_Demon_5.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}}
  }
})";

using namespace class_skills;

// Plays a member on this family's scene; see castOn.
stage::Trace cast(std::string_view name, std::vector<Json> hits, const std::function<void(Json&)>& edit = {}) {
    // The hits arrive by value, so a test can write them as a braced list and they are moved on
    // without a second copy. When no edit is given, castOn gets an empty std::function, which
    // throws std::bad_function_call if it is called without being tested first.
    return castOn(kScene, name, std::move(hits), edit);
}

// ---- skill_30021: no main effect, fixed moments ----------------------------------------------------

TEST(ClassDemonElf, Skill30021JumpsStrikesThriceAndReportsOnce) {
    // d = D("Skill1") = 1.75.
    const auto t = cast("skill_30021", {landed({{"ba", {{"920010", "x"}}}})});
    // The landing point is 700 − 150 = 550, at the foe's own y of 20 and at z 140 − 0.1 = 139.9;
    // the flash starts there 100 higher. The blows sound at 0.3, 0.8 and 1.3, and the foe answers
    // each one 0.1 later. The shown damage is 30 twice and then 60, which adds up to 120, while
    // the HP loss is one report of the whole 120 at the last blow. The last number of a display is
    // count times interval, here 2 × 0.5 = 1. The way back starts at 10 + d = 11.75.
    EXPECT_EQ(timeline(t), sorted({
        R"(action hero 10.3 sound ["sound/Demon_Skill1_1.wav"])",
        R"(action hero 10.8 sound ["sound/Demon_Skill2_1.wav"])",
        R"(action hero 11.3 sound ["sound/Demon_Skill3_1.wav"])",
        R"(action hero 10 spineAnim ["Skill1",0])",
        R"(action hero 10 moveTo [550,20,139.9,0,"linear"])",
        "spine fx1 guang.json hero 10 550 120 139.9",
        R"(action fx1 10 spineAnim ["guang",0])",
        "action fx1 10.3 remove []",
        R"(action hero 10.3 sound ["sound/Fuzikan.wav"])",
        R"(action hero 10.8 sound ["sound/Fuzikan.wav"])",
        R"(action hero 11.3 sound ["sound/Fuzikan.wav"])",
        R"(action foe 10.4 sound ["sound/foe_behit1.wav"])",
        R"(action foe 10.9 sound ["sound/foe_behit1.wav"])",
        R"(action foe 11.4 sound ["sound/foe_behit1.wav"])",
        R"(action foe 10.4 spineAnim ["Hurt",0.5])",
        R"(action foe 10.9 spineAnim ["Hurt",0.5])",
        R"(action foe 11.4 spineAnim ["Hurt",0.8])",
        "event foe 11.4 DECREASE_HP [120]",
        R"(event foe 11.65 ADD_BUFF ["920010","x"])",
        "display 10.4 hurt foe [30,2,0.5] 1",
        "display 11.4 hurt foe [60,1,0] 0",
        R"(action hero 11.75 moveTo [200,10,150,0,"linear"])",
        "mask 10 1.85 0 0.4",
        "mask 11.3 0.05 16777215 0.4",
    }));
    // The result is d + 0.1 = 1.85, the same length as the long mask that starts at 10.
    EXPECT_DOUBLE_EQ(t.duration, 1.85);
    // GoogleTest evaluates what is streamed into a check only when that check fails, so front() is
    // reached just when there is a warning to print.
    EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
}

// The outcome is tested before anything else in the hit: with `ht` 0, neither the critical flag
// nor the buff data below may change what is shown or reported.
TEST(ClassDemonElf, Skill30021MissShowsTheWholeDamageThreeTimes) {
    // Both `ct` 1 and buff data are set on purpose. A member that looked at `ct` first would show
    // hurt1 instead of hurt3, and one that looked at the buff data alone would add an event.
    const auto t = cast("skill_30021", {missed({{"ct", 1}, {"ba", {{"920010", 1}}}})});
    // On a hit the amounts are split into 30, 30 and 60 over two displays. A miss makes a single
    // display that shows the full 120 three times, 0.5 apart, so its last number is 3 × 0.5 = 1.5.
    EXPECT_EQ(only(records(t, "display")), std::vector<std::string>{"display 10.4 hurt3 foe [120,3,0.5] 1.5"});
    EXPECT_TRUE(records(t, "event").empty());
    EXPECT_TRUE(records(t, "action", "foe").empty());
    EXPECT_EQ(records(t, "mask").size(), 2u);  // the white mask plays whatever the outcome
}

// The blows keep fixed moments while the way back and the duration follow the length of "Skill1",
// so shortening that animation pulls the two apart.
TEST(ClassDemonElf, Skill30021CriticalAndAShortCast) {
    // With "Skill1" of 1 s the HP loss at 1.4 falls after the returned duration 1.1.
    const auto t = cast("skill_30021", {landed({{"ct", 1}})},
                        [](Json& s) { s["units"]["hero"]["animations"]["Skill1"]["duration"] = 1; });
    // A critical hit changes the name of both displays to hurt1 and leaves the 30, 30, 60 split
    // and the moments as they are.
    EXPECT_EQ(only(records(t, "display")),
              (std::vector<std::string>{"display 10.4 hurt1 foe [30,2,0.5] 1", "display 11.4 hurt1 foe [60,1,0] 0"}));
    // The HP loss stays at 1.4 although the cast is reported as over at 1.1; a step past the
    // returned duration is still recorded.
    EXPECT_EQ(only(events(t, "DECREASE_HP")), std::vector<std::string>{"event foe 11.4 DECREASE_HP [120]"});
    // d is now 1, so the duration is 1 + 0.1 = 1.1.
    EXPECT_DOUBLE_EQ(t.duration, 1.1);
    // Index 1 is the way back, since the jump at 10 is recorded first. It starts at 10 + d = 11,
    // which here comes before the last blow at 11.3.
    EXPECT_EQ(only(actions(t, "moveTo", "hero"))[1], R"(action hero 11 moveTo [200,10,150,0,"linear"])");
}

// ---- skill_30025: a status skill on every target ---------------------------------------------------

TEST(ClassDemonElf, Skill30025ReachesEveryTargetWhateverItsOutcome) {
    // c = E("Skill2", "cast") = 0.5, D("Skill2") = 1; the effect's "Skill" lasts 2.5.
    const auto t = cast("skill_30025", {missed({{"ba", {{"920080", 1}}}}), landed({{"ba", {{"920080", 2}}}})});
    // Each target gets its own effect at c, at the target's x and z but at y 60 for both, although
    // foe stands at y 20 and foe2 at y 0. The effect ends at 0.5 + 2.5 = 3, which is also the
    // duration, the mask's length and the end of "Win" (1 + 2). The buffs are handed over 0.1
    // before that, at 12.9, each target with its own data. The flash is fx3 because the two target
    // effects are made before it, and the label comes last as fx4.
    EXPECT_EQ(timeline(t), sorted({
        "spine fx1 EFF_Demon_3.json foe 10.5 700 60 140",
        "spine fx2 EFF_Demon_3.json foe2 10.5 800 60 100",
        R"(action hero 10 sound ["sound/Demon_Skill0_1.wav"])",
        R"(action hero 10 spineAnim ["Skill2",0])",
        R"(action hero 11 spineAnim ["Win",2])",
        "spine fx3 guang.json hero 10.2 200 190 149.9",
        R"(action fx3 10.2 spineAnim ["guang",0])",
        "action fx3 10.5 remove []",
        R"(action hero 10.5 sound ["sound/LockBefore.wav"])",
        R"(action hero 11.9 sound ["sound/Lock.wav"])",
        R"(action fx1 10.5 spineAnim ["Skill",0])",
        "action fx1 13 remove []",
        R"(action foe 11.3 sound ["sound/foe_behit1.wav"])",
        R"(action foe 12.1 sound ["sound/foe_behit1.wav"])",
        R"(action foe 11.3 spineAnim ["Hurt",1.3])",
        R"(action foe 12.1 spineAnim ["Hurt",0.9])",
        R"(event foe 12.9 ADD_BUFF ["920080",1])",
        R"(action fx2 10.5 spineAnim ["Skill",0])",
        "action fx2 13 remove []",
        R"(action foe2 11.3 sound ["sound/foe2_behit1.wav"])",
        R"(action foe2 12.1 sound ["sound/foe2_behit1.wav"])",
        R"(action foe2 11.3 spineAnim ["Hurt",1.3])",
        R"(action foe2 12.1 spineAnim ["Hurt",0.9])",
        R"(event foe2 12.9 ADD_BUFF ["920080",2])",
        // the first target's ht is 0: the non-hit label
        "text fx4 Num/Cha.atlas w foe 12.5 700 100 139.9",
        R"(action fx4 12.5 alpha [0,1,"linear"])",
        R"(action fx4 12.5 moveBy [0,100,0,1,"linear"])",
        "action fx4 13.5 remove []",
        "mask 10 3 0 0.4",
    }));
    // c plus the length of the effect's "Skill", 0.5 + 2.5 = 3. The label, removed at 13.5,
    // outlasts it by half a second.
    EXPECT_DOUBLE_EQ(t.duration, 3);
}

// The label hangs on the first target alone and on an `ht` that is present and equal to 0. An
// absent `ht` must not be read as 0, or the last case would show a label.
TEST(ClassDemonElf, Skill30025LabelOnlyForAFirstTargetWithHtZero) {
    struct Case {
        const char* what;
        std::vector<Json> hits;
        bool label;
    } const cases[] = {
        {"first ht 0", {missed(), landed()}, true},
        {"first ht 1, second ht 0", {landed(), missed()}, false},
        {"first ht 2", {missed({{"ht", 2}})}, false},
        {"first ht absent", {Json{{"dm", 120}}}, false},
    };
    // Apart from the label, the cases must agree: a status skill shows no damage and takes no HP,
    // whatever `ht` and `dm` say.
    for (const auto& c : cases) {
        const auto t = cast("skill_30025", c.hits);
        // One label at the most, even though the member runs over several targets. The counts are
        // unsigned, hence 1u and 0u, which keeps the comparison free of a signed and unsigned mix.
        EXPECT_EQ(records(t, "text").size(), c.label ? 1u : 0u) << c.what;
        EXPECT_TRUE(records(t, "display").empty()) << c.what;
        EXPECT_TRUE(events(t, "DECREASE_HP").empty()) << c.what;
        EXPECT_TRUE(events(t, "ADD_BUFF").empty()) << c.what;  // no buff data
        // The foe plays its two "Hurt" animations on a miss as well, because this member does not
        // look at the outcome for them.
        EXPECT_EQ(actions(t, "spineAnim", "foe").size(), 2u) << c.what;
    }
}

// A member that strikes every target still plays when the list is empty; what falls away is the
// work done per target.
TEST(ClassDemonElf, Skill30025WithoutTargetsPlaysTheSponsorsStepsForC) {
    const auto t = cast("skill_30025", {});
    // With no target the effect's length counts as 0, so the duration is c + 0 = 0.5. "Win" is
    // held until that end and gets 0.5 − 1 = −0.5, and the negative number is passed on unclamped.
    // The flash becomes fx1, since no target effect was made before it. The sound at 11.9 keeps
    // its moment although the duration ended at 10.5.
    EXPECT_EQ(timeline(t), sorted({
        R"(action hero 10 sound ["sound/Demon_Skill0_1.wav"])",
        R"(action hero 10 spineAnim ["Skill2",0])",
        R"(action hero 11 spineAnim ["Win",-0.5])",
        "spine fx1 guang.json hero 10.2 200 190 149.9",
        R"(action fx1 10.2 spineAnim ["guang",0])",
        "action fx1 10.5 remove []",
        R"(action hero 10.5 sound ["sound/LockBefore.wav"])",
        R"(action hero 11.9 sound ["sound/Lock.wav"])",
        "mask 10 0.5 0 0.4",
    }));
    EXPECT_DOUBLE_EQ(t.duration, 0.5);
}

// ---- skill_30027: three blows, three buff reports ----------------------------------------------------

TEST(ClassDemonElf, Skill30027ThreeBlowsAndThreeHandOvers) {
    // c = 0.5, D("Skill2") = 1; the effect's "Skill" lasts 2 with "hurt" at 0.5: H = 1, B = 0.8.
    const auto t = cast("skill_30027", {landed({{"ct", 1}, {"ba", {{"920123", {{"n", 1}}}}}})});
    // The effect is made at once but plays from c − 0.2 = 0.3, so its "hurt" at 0.5 is seen at B =
    // H − 0.2 = 0.8. The foe reacts at c + 0.1 = 0.6, at B = 0.8 and at c + 1.1 = 1.6, and each of
    // these moments hands over the same buff data, an object here, unchanged. The amounts 30, 60
    // and 30 add up to 120. The single HP loss comes at 11.5 together with the last amount, 0.1
    // before the last "Hurt".
    EXPECT_EQ(timeline(t), sorted({
        "spine fx1 EFF_Demon_5.json hero 10 700 80 140",
        R"(action hero 10 sound ["sound/Demon_Skill0_1.wav"])",
        R"(action hero 10 spineAnim ["Skill2",0])",
        R"(action hero 11 spineAnim ["Win",1.5])",
        "spine fx2 guang.json hero 10.2 200 190 149.9",
        R"(action fx2 10.2 spineAnim ["guang",0])",
        "action fx2 10.5 remove []",
        R"(action fx1 10.3 spineAnim ["Skill",0])",
        "action fx1 12.5 remove []",
        R"(action hero 10.6 sound ["sound/Heart.wav"])",
        R"(action hero 11.6 sound ["sound/Heart.wav"])",
        R"(action hero 11 sound ["sound/Slash0.wav"])",
        R"(action foe 10.9 sound ["sound/foe_behit1.wav"])",
        R"(action foe 10.8 spineAnim ["Hurt",1])",
        R"(action foe 10.6 spineAnim ["Hurt",1])",
        R"(action foe 11.6 spineAnim ["Hurt",0.8])",
        "event foe 11.5 DECREASE_HP [120]",
        R"(event foe 10.8 ADD_BUFF ["920123",{"n":1}])",
        R"(event foe 10.6 ADD_BUFF ["920123",{"n":1}])",
        R"(event foe 11.6 ADD_BUFF ["920123",{"n":1}])",
        "display 10.6 hurt1 foe [30,1,0] 0",
        "display 11.5 hurt1 foe [30,1,0] 0",
        "display 10.8 hurt1 foe [60,1,0] 0",
        "mask 10 2.5 0 0.4",
        "mask 10.8 0.1 16711680 1",
    }));
    // c plus the effect's 2 s. The effect is removed at the same moment, 12.5, and "Win" ends
    // there too (11 + 1.5).
    EXPECT_DOUBLE_EQ(t.duration, 2.5);
}

// Buff data and outcome are two separate conditions: a hit without data loses just the hand-overs,
// and a miss with data loses every event.
TEST(ClassDemonElf, Skill30027WithoutBuffDataAndOnAMiss) {
    const auto plain = cast("skill_30027", {landed()});
    EXPECT_TRUE(events(plain, "ADD_BUFF").empty());
    EXPECT_EQ(events(plain, "DECREASE_HP").size(), 1u);
    // This list is compared unsorted. It stands in the order in which the member records its
    // displays, with 11.5 before 10.8, so reordering steps inside the member breaks it even when
    // the moments stay the same.
    EXPECT_EQ(only(records(plain, "display")), (std::vector<std::string>{"display 10.6 hurt foe [30,1,0] 0",
                                                                         "display 11.5 hurt foe [30,1,0] 0",
                                                                         "display 10.8 hurt foe [60,1,0] 0"}));

    // The buff data is given so that the empty event list proves that the outcome blocks the
    // hand-over, and not an absence of data.
    const auto miss = cast("skill_30027", {missed({{"ba", {{"920123", 1}}}})});
    EXPECT_TRUE(records(miss, "event").empty());
    EXPECT_TRUE(records(miss, "action", "foe").empty());
    // Each display shows the full 120 on a miss, where a hit shows 30, 30 and 60; moments and
    // order do not change.
    EXPECT_EQ(only(records(miss, "display")), (std::vector<std::string>{"display 10.6 hurt3 foe [120,1,0] 0",
                                                                        "display 11.5 hurt3 foe [120,1,0] 0",
                                                                        "display 10.8 hurt3 foe [120,1,0] 0"}));
    // Index 0 is the long mask of the whole cast and index 1 the short one at B. The short one
    // does not depend on the outcome.
    EXPECT_EQ(only(records(miss, "mask"))[1], "mask 10.8 0.1 16711680 1");
}

// One blow is tied to the effect's "hurt" event and the other two to c, so their order in time
// depends on the data and must not be assumed.
TEST(ClassDemonElf, Skill30027FirstBlowMayFallAfterTheOthers) {
    // "hurt" at 1.5: H = 2, B = 1.8, after c + 1.1 = 1.6; each step keeps its own moment.
    const auto t = cast("skill_30027", {landed()}, [](Json& s) {
        // The edit works on the parsed scene; kScene itself is a constant string and keeps its 0.5
        // for other casts.
        s["effects"]["EFF_Demon_5.json"]["animations"]["Skill"]["events"]["hurt"] = 1.5;
    });
    // Again in recorded order, not in time order: the blow tied to the event is recorded first
    // even though it now comes last, at 10 + 1.8 = 11.8. The other two stay at 10.6 and 11.6.
    EXPECT_EQ(only(actions(t, "spineAnim", "foe")), (std::vector<std::string>{
                                                        R"(action foe 11.8 spineAnim ["Hurt",1])",
                                                        R"(action foe 10.6 spineAnim ["Hurt",1])",
                                                        R"(action foe 11.6 spineAnim ["Hurt",0.8])",
                                                    }));
    // The short mask moves with B, from 10.8 to 11.8, and so stays on the blow that the event
    // drives.
    EXPECT_EQ(only(records(t, "mask"))[1], "mask 11.8 0.1 16711680 1");
}

// ---- the members built on the template: both branches -------------------------------------------
// Every effect here but "EFF_Demon_3.json" and "EFF_Demon_5.json" lasts 2 s in "Skill" with "hurt"
// at 0.5 (so De = 2 and H = c + 0.5); "EFF_Elf_6.json" adds "hurt1" to "hurt4" at 0.4, 0.6, 0.8
// and 1. A hit is a plain one (`ct` 0) with buff data under every id the class skills hand over;
// a miss (`ht` 0) carries the same data.

const Json kAllBuffs = {{"920000", 0},   {"920010", 10},  {"920020", 20},  {"920080", 80},  {"920090", 90},
                        {"920100", 100}, {"920102", 102}, {"920122", 122}, {"920123", 123}};

// The flashes as fx2: the standard one, and the Demon one, later and higher (at x of S, or x of
// S + 50).
const std::vector<std::string> kStandardFlash = flash("fx2", "hero", {200, 110, 149.9}, 10);
// fx2 is right as long as one main effect is made before the flash; a member with no main effect,
// or with two targets, gets another number. The point is the hero's x, y 10 + 180 = 190 and z 150
// − 0.1 = 149.9.
const std::vector<std::string> kDemonFlash = flash("fx2", "hero", {200, 190, 149.9}, 10.2);
// Here x is 200 + 50. The 50 is added as it stands and is not turned by the way the sponsor faces,
// which ASponsorRightOfItsTargetJumpsAndPlacesByTheirSides checks.
const std::vector<std::string> kDemonFlashAt50 = flash("fx2", "hero", {250, 190, 149.9}, 10.2);
// The Elf cast: "Skill2" at once, "Win" at 11 held `win`, "Skill2E" at `end`.
std::vector<std::string> elfCast(double win, double end) {
    // "Win" starts at 11 because "Skill2" lasts 1 s. `win` must equal `end` − 11, so that
    // "Skill2E" follows without a gap: 1.5 goes with 12.5, and 1.8 with 12.8.
    return {anim("hero", 10, "Skill2"), anim("hero", 11, "Win", win), anim("hero", end, "Skill2E")};
}

// A row holds the member's name, the whole timeline of a hit, what a miss still does to the foe,
// and the duration. In these rows the long mask lasts as long as the duration, the HP loss falls
// on the last "Hurt", and the display parts add up to 120, as 5 × 24 or, for skill_30035, 3 × 20 +
// 60. Buffs come 0.1 before the end, except in skill_30020, where they come with the HP loss.
// Objects at namespace scope are built in order of definition, so this table must stay below the
// flashes it copies.
const Member kMembers[] = {
    {"skill_30020",  // c = E("Skill2", "cast") = 0.5, H = 1
     timeline({"spine fx1 EFF_Human_0.json foe 10.5 700 100 140", R"(action hero 10 sound ["sound/Demon_Skill0_1.wav"])",
      R"(action hero 10 spineAnim ["Skill2",0])", kDemonFlash, R"(action fx1 10.5 spineAnim ["Skill",0])",
      "action fx1 12.5 remove []", R"(action hero 10.5 sound ["sound/Poison.wav"])",
      R"(action foe 10.9 sound ["sound/foe_behit1.wav"])", R"(action foe 11 spineAnim ["Hurt",0.8])",
      "event foe 11 DECREASE_HP [120]", R"(action foe 11 color [6356821,1,0.2,"linear"])",
      R"(event foe 11 ADD_BUFF ["920000",0])", "display 11 hurt foe [120,1,0] 0", "mask 10 2.5 0 0.4"}),
     {"display 11 hurt3 foe [120,1,0] 0"},
     2.5},
    {"skill_30022",  // c = 0.5; particles of life 1.8 made at c − 0.2
     timeline({"particle fx1 EFF_Demon_2.pe hero 10.3 500 300 140", R"(action hero 10 sound ["sound/Demon_Skill0_1.wav"])",
      R"(action hero 10 spineAnim ["Skill2",0])", R"(action hero 11 spineAnim ["Win",1.1])", kDemonFlashAt50,
      "action fx1 12.3 remove []", R"(action hero 10.4 sound ["sound/Fire2.wav"])",
      R"(action foe 10.6 sound ["sound/foe_behit1.wav"])", R"(action foe 10.6 spineAnim ["Hurt",0.2])",
      R"(action foe 10.8 spineAnim ["Hurt",0.2])", R"(action foe 11 spineAnim ["Hurt",0.2])",
      R"(action foe 11.2 spineAnim ["Hurt",0.2])", R"(action foe 11.4 spineAnim ["Hurt",0.9])",
      "event foe 11.4 DECREASE_HP [120]", R"(action foe 11.4 color [16737840,1,0.2,"linear"])",
      R"(event foe 12.2 ADD_BUFF ["920090",90])", "display 10.6 hurt foe [24,5,0.2] 1", "mask 10 2.3 0 0.4"}),
     {"display 10.6 hurt3 foe [24,5,0.2] 1"},
     2.3},
    {"skill_30023",  // c = 0.5, H = 1; the effect is made and plays from c − 0.2
     timeline({"spine fx1 EFF_Demon_1.json foe 10.3 680 60 140", R"(action hero 10 sound ["sound/Demon_Skill0_1.wav"])",
      R"(action hero 10 spineAnim ["Skill2",0])", R"(action hero 11 spineAnim ["Win",1.4])", kDemonFlashAt50,
      R"(action fx1 10.3 spineAnim ["Skill",0])", "action fx1 12.5 remove []",
      R"(action hero 10.5 sound ["sound/Fire.wav"])", R"(action foe 11 sound ["sound/foe_behit1.wav"])",
      R"(action foe 10.8 spineAnim ["Hurt",0.2])", R"(action foe 11 spineAnim ["Hurt",0.2])",
      R"(action foe 11.2 spineAnim ["Hurt",0.2])", R"(action foe 11.4 spineAnim ["Hurt",1])",
      "event foe 11.4 DECREASE_HP [120]", R"(action foe 11.4 color [16737840,1,0.2,"linear"])",
      R"(event foe 12.4 ADD_BUFF ["920090",90])", "display 10.8 hurt foe [30,4,0.2] 0.8", "mask 10 2.5 0 0.4"}),
     {"display 10.8 hurt3 foe [30,4,0.2] 0.8"},
     2.5},
    {"skill_30024",  // c = E("Skill4", "cast") = 0.25, H = 0.75; the jump to 280 before the foe
     {"spine fx1 EFF_Demon_7.json foe 10.25 600 120 140", R"(action hero 10 sound ["sound/Demon_Skill1_1.wav"])",
      R"(action hero 10 spineAnim ["Skill4",0])", R"(action hero 10 moveTo [420,20,139.9,0,"linear"])",
      R"(action hero 11.25 moveTo [200,10,150,0,"linear"])", "spine fx2 guang.json hero 10 420 120 139.9",
      R"(action fx2 10 spineAnim ["guang",0])", "action fx2 10.3 remove []",
      R"(action fx1 10.25 spineAnim ["Skill",0])", "action fx1 13.25 remove []",
      R"(action hero 10.3 sound ["sound/Shua.wav"])", R"(action hero 10.3 sound ["sound/Slash1.wav"])",
      R"(action hero 10.45 sound ["sound/Slash1.wav"])", R"(action hero 10.6 sound ["sound/Slash1.wav"])",
      R"(action hero 10.75 sound ["sound/Slash1.wav"])", R"(action foe 10.85 sound ["sound/foe_behit1.wav"])",
      R"(action foe 10.75 spineAnim ["Hurt",0.2])", R"(action foe 10.95 spineAnim ["Hurt",0.2])",
      R"(action foe 11.15 spineAnim ["Hurt",0.2])", R"(action foe 11.35 spineAnim ["Hurt",0.8])",
      "event foe 11.35 DECREASE_HP [120]", "display 10.85 hurt foe [30,4,0.2] 0.8", "mask 10 2.45 0 0.4"},
     {"display 10.85 hurt3 foe [30,4,0.2] 0.8"},
     2.45},
    {"skill_30026",  // no cast moment: H = 0.4 + 0.5; D("Skill3") = 2; the jump to 250 before the foe
     {"spine fx1 EFF_Demon_4.json hero 10.6 520 70 140", R"(action hero 10 sound ["sound/Demon_Skill2_1.wav"])",
      R"(action hero 10 spineAnim ["Skill3",0])", R"(action hero 10 moveTo [450,20,139.9,0,"linear"])",
      R"(action hero 12 moveTo [200,10,150,0,"linear"])", "spine fx2 guang.json hero 10 450 120 139.9",
      R"(action fx2 10 spineAnim ["guang",0])", "action fx2 10.3 remove []",
      R"(action fx1 10.5 spineAnim ["Skill",0])", "action fx1 14 remove []",
      R"(action hero 10.5 sound ["sound/Fire.wav"])", R"(action foe 10.9 sound ["sound/foe_behit1.wav"])",
      R"(action foe 10.9 spineAnim ["Hurt",0.2])", R"(action foe 11.1 spineAnim ["Hurt",0.2])",
      R"(action foe 11.3 spineAnim ["Hurt",0.2])", R"(action foe 11.5 spineAnim ["Hurt",0.2])",
      R"(action foe 11.7 spineAnim ["Hurt",0.8])", "event foe 11.7 DECREASE_HP [120]",
      "display 10.9 hurt foe [24,5,0.2] 1", "mask 10 2.9 0 0.4"},
     {"display 10.9 hurt3 foe [24,5,0.2] 1"},
     2.9},
    {"skill_30028",  // c = 0.5, H = 1
     timeline({"spine fx1 EFF_Demon_6.json foe 10.5 690 0 140", R"(action hero 10 sound ["sound/Demon_Skill0_1.wav"])",
      R"(action hero 10 spineAnim ["Skill2",0])", R"(action hero 11 spineAnim ["Win",1.5])", kDemonFlash,
      R"(action fx1 10.5 spineAnim ["Skill",0])", "action fx1 12.5 remove []",
      R"(action hero 10.5 sound ["sound/FireHit.wav"])", R"(action foe 11 sound ["sound/foe_behit1.wav"])",
      R"(action foe 11 spineAnim ["Hurt",0.2])", R"(action foe 11.2 spineAnim ["Hurt",0.2])",
      R"(action foe 11.4 spineAnim ["Hurt",0.2])", R"(action foe 11.6 spineAnim ["Hurt",0.2])",
      R"(action foe 11.8 spineAnim ["Hurt",0.6])", "event foe 11.8 DECREASE_HP [120]",
      "display 11 hurt foe [24,5,0.2] 1", "mask 10 2.5 0 0.4"}),
     {"display 11 hurt3 foe [24,5,0.2] 1"},
     2.5},
    {"skill_30030",  // c = E("Skill1", "cast") = 0.5; a status skill, the effect on the foe at the hero
     timeline({"spine fx1 EFF_Pet_3.json foe 10.5 200 184 150.1", R"(action hero 10 sound ["sound/Elf_Skill0_1.wav"])",
      R"(action hero 10 spineAnim ["Skill1",0])", kStandardFlash, R"(action fx1 10.5 spineAnim ["Skill",0])",
      "action fx1 12.5 remove []", R"(action hero 10.5 sound ["sound/Buff.wav"])",
      R"(event foe 12.4 ADD_BUFF ["920102",102])", "mask 10 2.5 0 0.4"}),
     {R"(event foe 12.4 ADD_BUFF ["920102",102])"},
     2.5},
    {"skill_30031",  // c = 0.5; the particle effect from 0.2 to D("Skill1") + 1.7
     timeline({"particle fx1 EFF_Elf_0.pe hero 10.2 700 100 140", R"(action hero 10 sound ["sound/Elf_Skill0_1.wav"])",
      R"(action hero 10 spineAnim ["Skill1",0])", kStandardFlash, "action fx1 13.45 remove []",
      R"(action hero 10.4 sound ["sound/Heartmove.wav"])", R"(action hero 10.9 sound ["sound/Poison.wav"])",
      R"(action foe 11 sound ["sound/foe_behit1.wav"])", R"(action foe 11.2 spineAnim ["Hurt",0.8])",
      "event foe 11.2 DECREASE_HP [120]", R"(action foe 11.2 color [6356821,1,0.2,"linear"])",
      R"(event foe 12.1 ADD_BUFF ["920000",0])", "display 11.2 hurt foe [120,1,0] 0", "mask 10 2.2 0 0.4"}),
     {"display 11.2 hurt3 foe [120,1,0] 0"},
     2.2},
    {"skill_30032",  // c = 0.5, H = 1; the hurt voice sounds on a miss too
     timeline({"spine fx1 EFF_Elf_1.json foe 10.5 710 60 140", R"(action hero 10 sound ["sound/Elf_Skill0_1.wav"])",
      elfCast(1.5, 12.5), kStandardFlash, R"(action fx1 10.5 spineAnim ["Skill",0])",
      "action fx1 12.5 remove []", R"(action hero 10.6 sound ["sound/Chuidizi.wav"])",
      R"(action hero 11 sound ["sound/LightHit.wav"])", R"(action hero 11.3 sound ["sound/LightHit.wav"])",
      R"(action hero 11.6 sound ["sound/LightHit.wav"])", R"(action hero 11.9 sound ["sound/LightHit.wav"])",
      R"(action hero 12.2 sound ["sound/LightHit.wav"])", R"(action foe 11 sound ["sound/foe_behit1.wav"])",
      R"(action foe 11 spineAnim ["Hurt",0.3])", R"(action foe 11.3 spineAnim ["Hurt",0.3])",
      R"(action foe 11.6 spineAnim ["Hurt",0.3])", R"(action foe 11.9 spineAnim ["Hurt",0.3])",
      R"(action foe 12.2 spineAnim ["Hurt",0.8])", "event foe 12.2 DECREASE_HP [120]",
      "display 11 hurt foe [24,5,0.3] 1.5", "mask 10 2.5 0 0.4"}),
     {R"(action foe 11 sound ["sound/foe_behit1.wav"])", "display 11 hurt3 foe [24,5,0.3] 1.5"},
     2.5},
    {"skill_30033",  // c = 0.5, H = 1
     timeline({"spine fx1 EFF_Elf_5.json hero 10.5 650 0 140", R"(action hero 10 sound ["sound/Elf_Skill1_1.wav"])",
      elfCast(1.5, 12.5), kStandardFlash, R"(action fx1 10.5 spineAnim ["Skill",0])",
      "action fx1 12.5 remove []", R"(action hero 10.6 sound ["sound/Chuidizi.wav"])",
      R"(action hero 11 sound ["sound/Slash1.wav"])", R"(action hero 11.35 sound ["sound/Slash1.wav"])",
      R"(action hero 11.7 sound ["sound/Slash1.wav"])", R"(action hero 12.05 sound ["sound/Slash1.wav"])",
      R"(action foe 11 sound ["sound/foe_behit1.wav"])", R"(action foe 11 spineAnim ["Hurt",0.4])",
      R"(action foe 11 spineAnim ["Hurt",0.3])", R"(action foe 11.3 spineAnim ["Hurt",0.3])",
      R"(action foe 11.6 spineAnim ["Hurt",0.3])", R"(action foe 11.9 spineAnim ["Hurt",0.8])",
      "event foe 11.9 DECREASE_HP [120]", "display 11.1 hurt foe [30,4,0.35] 1.4", "mask 10 2.5 0 0.4"}),
     {"display 11.1 hurt3 foe [30,4,0.35] 1.4"},
     2.5},
    {"skill_30034",  // c = 0.5; a particle effect of life 2
     timeline({"particle fx1 EFF_Elf_4.pe hero 10.5 710 0 140", R"(action hero 10 sound ["sound/Elf_Skill1_1.wav"])",
      elfCast(1.5, 12.5), kStandardFlash, "action fx1 12.5 remove []",
      R"(action hero 10.6 sound ["sound/Chuidizi.wav"])", R"(action hero 10.5 sound ["sound/Insect.wav"])",
      R"(action foe 10.8 sound ["sound/foe_behit1.wav"])", R"(action foe 10.8 spineAnim ["Hurt",0.2])",
      R"(action foe 11 spineAnim ["Hurt",0.2])", R"(action foe 11.2 spineAnim ["Hurt",0.2])",
      R"(action foe 11.4 spineAnim ["Hurt",0.2])", R"(action foe 11.6 spineAnim ["Hurt",0.8])",
      "event foe 11.6 DECREASE_HP [120]", "display 10.8 hurt foe [24,5,0.2] 1", "mask 10 2.5 0 0.4"}),
     {"display 10.8 hurt3 foe [24,5,0.2] 1"},
     2.5},
    {"skill_30035",  // c = 0.5: H0 .. H4 = 0.7, 0.9, 1.1, 1.3, 1.5
     timeline({"spine fx1 EFF_Elf_6.json hero 10.5 720 130 140", R"(action hero 10 sound ["sound/Elf_Skill1_1.wav"])",
      elfCast(1.5, 12.5), kStandardFlash, R"(action fx1 10.5 spineAnim ["Skill",0])",
      "action fx1 12.5 remove []", R"(action hero 10.6 sound ["sound/Chuidizi.wav"])",
      R"(action hero 10.5 sound ["sound/grab.wav"])", R"(action hero 10.9 sound ["sound/LightHit.wav"])",
      R"(action hero 11.1 sound ["sound/LightHit.wav"])", R"(action hero 11.3 sound ["sound/LightHit.wav"])",
      R"(action hero 11.4 sound ["sound/Slash0.wav"])", R"(action foe 11.5 sound ["sound/foe_behit1.wav"])",
      R"(action foe 10.7 spineAnim ["Hurt",0.2])", R"(action foe 10.9 spineAnim ["Hurt",0.2])",
      R"(action foe 11.1 spineAnim ["Hurt",0.2])", R"(action foe 11.3 spineAnim ["Hurt",0.2])",
      R"(action foe 11.5 spineAnim ["Hurt",0.8])", "event foe 11.5 DECREASE_HP [120]",
      R"(event foe 12.4 ADD_BUFF ["920080",80])", "display 10.9 hurt foe [20,3,0.4] 1.2",
      "display 11.5 hurt foe [60,1,0.2] 0.2", "mask 10 2.5 0 0.4"}),
     {"display 10.9 hurt3 foe [20,3,0.4] 1.2", "display 11.5 hurt3 foe [60,1,0.2] 0.2"},
     2.5},
    {"skill_30036",  // c = 0.5, H = 1
     timeline({"spine fx1 EFF_Elf_3.json hero 10.5 630 70 140", R"(action hero 10 sound ["sound/Elf_Skill1_1.wav"])",
      elfCast(1.5, 12.5), kStandardFlash, R"(action fx1 10.5 spineAnim ["Skill",0])",
      "action fx1 12.5 remove []", R"(action hero 10.6 sound ["sound/Chuidizi.wav"])",
      R"(action hero 10.5 sound ["sound/Toad.wav"])", R"(action hero 11 sound ["sound/LightHit.wav"])",
      R"(action hero 11.3 sound ["sound/LightHit.wav"])", R"(action hero 11.6 sound ["sound/LightHit.wav"])",
      R"(action foe 11 sound ["sound/foe_behit1.wav"])", R"(action foe 11 spineAnim ["Hurt",0.3])",
      R"(action foe 11.3 spineAnim ["Hurt",0.3])", R"(action foe 11.6 spineAnim ["Hurt",0.8])",
      "event foe 11.6 DECREASE_HP [120]", R"(action foe 11.6 color [52479,1,0.2,"linear"])",
      R"(event foe 12.4 ADD_BUFF ["920100",100])", "display 11 hurt foe [40,3,0.3] 0.9", "mask 10 2.5 0 0.4"}),
     {"display 11 hurt3 foe [40,3,0.3] 0.9"},
     2.5},
    {"skill_30037",  // c = 0.5; particles of life 2.3
     timeline({"particle fx1 EFF_Elf_7.pe hero 10.5 600 80 140", R"(action hero 10 sound ["sound/Elf_Skill1_1.wav"])",
      elfCast(1.8, 12.8), kStandardFlash, "action fx1 12.8 remove []",
      R"(action hero 10.7 sound ["sound/Chuidizi.wav"])", R"(action hero 10.5 sound ["sound/Bee.wav"])",
      R"(action foe 10.8 sound ["sound/foe_behit1.wav"])", R"(action foe 10.8 spineAnim ["Hurt",0.3])",
      R"(action foe 11.1 spineAnim ["Hurt",0.3])", R"(action foe 11.4 spineAnim ["Hurt",0.3])",
      R"(action foe 11.7 spineAnim ["Hurt",0.3])", R"(action foe 12 spineAnim ["Hurt",0.8])",
      "event foe 12 DECREASE_HP [120]", "display 10.8 hurt foe [24,5,0.3] 1.5", "mask 10 2.8 0 0.4"}),
     {"display 10.8 hurt3 foe [24,5,0.3] 1.5"},
     2.8},
    {"skill_30038",  // fixed moments; a status skill
     timeline({"particle fx1 EFF_Elf_2.pe foe 11 700 100 140", R"(action hero 10 sound ["sound/Elf_Skill0_1.wav"])",
      R"(action hero 10 spineAnim ["Skill1",0])", kStandardFlash, "action fx1 12.5 remove []",
      R"(action hero 11.2 sound ["sound/Heartmove.wav"])", R"(action hero 12.1 sound ["sound/Sweet.wav"])",
      R"(event foe 12.4 ADD_BUFF ["920122",122])", "mask 10 2.5 0 0.4"}),
     {"text fx3 Num/Cha.atlas w foe 12.2 700 100 139.9", R"(event foe 12.4 ADD_BUFF ["920122",122])"},
     2.5},
};


// Each row of kMembers becomes two tests through this fixture. skill_30021, skill_30025 and
// skill_30027 have no row, since their steps are written out in tests of their own above. The
// fixture needs no state: the row is the whole input.
class ClassDemonElfMember : public ::testing::TestWithParam<Member> {};

// The lambda is needed because the default for `edit` is lost when cast is passed as a function;
// it turns the call with two arguments into one with three. Since the hit carries every buff id, a
// row without an ADD_BUFF line also proves that the member hands nothing over, and one with a line
// proves that it picks its own id out of nine.
TEST_P(ClassDemonElfMember, OnAHit) { expectOnAHit(GetParam(), [](auto name, auto hits) { return cast(name, hits); }, kAllBuffs); }

// The same buff data on a miss separates the two kinds of member: the status skills skill_30030
// and skill_30038 still hand theirs over, and the others do not. The damage displays keep the
// parts of the hit under the name hurt3, unlike skill_30021 and skill_30027, which show the full
// amount each time.
TEST_P(ClassDemonElfMember, OnAMiss) { expectOnAMiss(GetParam(), [](auto name, auto hits) { return cast(name, hits); }, kAllBuffs); }

// The name of a row becomes the last part of the test's name. GoogleTest accepts only letters,
// digits and underscores there and wants each name once, so a second row for the same member would
// be refused.
INSTANTIATE_TEST_SUITE_P(Template, ClassDemonElfMember, ::testing::ValuesIn(kMembers),
                         [](const auto& p) { return std::string(p.param.name); });

// This takes the table as a whole and not one row per test, so a failure in any row is reported
// under this one name.
TEST(ClassDemonElf, OnlyAnHtOfExactlyOneLands) {
    expectOnlyAnHtOfExactlyOneLands(kMembers, [](auto name, auto hits) { return cast(name, hits); });
}

TEST(ClassDemonElf, CriticalHitsShowHurt1) {
    // A sample of four: one display in a single part, one in four parts, two displays in one cast
    // (skill_30035), and one member that strikes every target.
    for (const char* name : {"skill_30020", "skill_30023", "skill_30035", "skill_30037"}) {
        const auto shown = records(cast(name, {landed({{"ct", 1}})}), "display");
        // Without this check an empty list would skip the loop below and pass. ASSERT leaves the
        // test at once, so the names after a failing one are not tried.
        ASSERT_FALSE(shown.empty()) << name;
        // Each display is checked, which matters for skill_30035: its second one, the 60 at the
        // end, has to turn critical as well.
        for (const auto& d : shown) EXPECT_EQ(d["name"], "hurt1") << name;
    }
}

// Three things decide whether a buff is handed over: the member's own id has to be in the data,
// the hit has to land unless the member is a status skill, and the member has to hand over buffs
// at all. The cases change one of these at a time.
TEST(ClassDemonElf, BuffsNeedTheirDataAndOnlyTheStatusSkillsIgnoreTheOutcome) {
    // For skill_30022 the data under "920010" gives nothing, while "920090" gives both the buff
    // and the tint, so the tint depends on the data as well as on the hit. skill_30034 gets every
    // id and still reports nothing. The values differ in kind, a string, a number and a boolean,
    // to show that they are passed through as they are.
    struct Case {
        const char* name;
        Json hit;
        std::vector<std::string> buffs;  // ADD_BUFF events and tints
    } const cases[] = {
        {"skill_30022", landed({{"ba", {{"920010", 1}}}}), {}},
        {"skill_30022", landed({{"ba", {{"920090", "o"}}}}),
         {R"(event foe 12.2 ADD_BUFF ["920090","o"])", R"(action foe 11.4 color [16737840,1,0.2,"linear"])"}},
        {"skill_30036", missed({{"ba", {{"920100", 1}}}}), {}},
        {"skill_30035", landed(), {}},
        {"skill_30030", missed({{"ht", 2}, {"ba", {{"920102", 1}}}}), {R"(event foe 12.4 ADD_BUFF ["920102",1])"}},
        {"skill_30030", landed(), {}},
        {"skill_30038", Json{{"ba", {{"920122", true}}}}, {R"(event foe 12.4 ADD_BUFF ["920122",true])"}},
        {"skill_30034", landed({{"ba", kAllBuffs}}), {}},
    };
    // The hit is printed with the name on a failure, because several cases share a member.
    for (const auto& c : cases) {
        const auto t = cast(c.name, {c.hit});
        // Buffs are collected first and tints after them, so an expected list puts the buff first
        // even where the tint is earlier, as in skill_30022 with 11.4 and 12.2.
        std::vector<TraceJson> got = events(t, "ADD_BUFF");
        for (const auto& r : actions(t, "color")) got.push_back(r);
        EXPECT_EQ(only(got), c.buffs) << c.name << " " << c.hit.dump();
    }
}

// skill_30038 hands over its buff whatever the outcome, so the label is the one sign of a miss.
TEST(ClassDemonElf, Skill30038ShowsTheNonHitLabelOnlyForHtZero) {
    EXPECT_EQ(records(cast("skill_30038", {missed()}), "text").size(), 1u);
    // The doubled braces make an object with the single key `dm`, that is, a hit without any `ht`.
    // Together with 1 and 2 it covers the values that must not count as 0.
    for (const Json& hit : {landed(), missed({{"ht", 2}}), Json{{"dm", 120}}})
        EXPECT_TRUE(records(cast("skill_30038", {hit}), "text").empty()) << hit.dump();
}

// In the scene the events are 0.2 apart, which a fixed length of 0.2 would match as well. Uneven
// gaps tell the two apart.
TEST(ClassDemonElf, Skill30035FollowsTheEventsOfItsEffect) {
    // Unevenly spaced events: each "Hurt" lasts until the next event, the last 0.8.
    const auto t = cast("skill_30035", {landed()}, [](Json& s) {
        // The assignment replaces the whole events object, so all five names have to be given
        // again. The times are exact binary fractions, so the gaps come out without rounding
        // errors in the expected text.
        s["effects"]["EFF_Elf_6.json"]["animations"]["Skill"]["events"] = {
            {"hurt", 0.25}, {"hurt1", 0.5}, {"hurt2", 1.0}, {"hurt3", 1.125}, {"hurt4", 1.5}};
    });
    // With c = 0.5 the moments are 0.75, 1, 1.5, 1.625 and 2, and the lengths are the gaps between
    // them: 0.25, 0.5, 0.125 and 0.375. The last has no successor and takes 0.8.
    EXPECT_EQ(only(actions(t, "spineAnim", "foe")), (std::vector<std::string>{
                                                        R"(action foe 10.75 spineAnim ["Hurt",0.25])",
                                                        R"(action foe 11 spineAnim ["Hurt",0.5])",
                                                        R"(action foe 11.5 spineAnim ["Hurt",0.125])",
                                                        R"(action foe 11.625 spineAnim ["Hurt",0.375])",
                                                        R"(action foe 12 spineAnim ["Hurt",0.8])",
                                                    }));
    // The HP loss follows the last event, 10 + 0.5 + 1.5 = 12, and is not tied to a fixed moment.
    EXPECT_EQ(only(events(t, "DECREASE_HP")), std::vector<std::string>{"event foe 12 DECREASE_HP [120]"});
}

// Place, amount, critical flag and outcome must be read from the target at hand. A member that
// reused the first target's values would pass the tests with one target and fail here.
TEST(ClassDemonElf, EveryTargetMembersStrikeEachTargetWithItsOwnEffect) {
    // Two targets: the foe is hit for 120, foe2 (800, 0, 100) for 80 on a critical hit.
    const std::vector<Json> hits = {landed(), landed({{"dm", 80}, {"ct", 1}})};
    {
        // Two hits with different `dm` and `ct`, so that values mixed up between the targets show.
        const auto t = cast("skill_30022", hits);
        // Index 1 belongs to foe2: x 800 − 200 = 600 and z 100 are its own, while y stays 300 as
        // for the foe.
        EXPECT_EQ(only(records(t, "particle", "hero"))[1], "particle fx2 EFF_Demon_2.pe hero 10.3 600 300 100");
        // Each target's damage is split into five: 120 / 5 = 24 and 80 / 5 = 16. The critical flag
        // of foe2 leaves the foe's display as a plain hurt.
        EXPECT_EQ(only(records(t, "display")),
                  (std::vector<std::string>{"display 10.6 hurt foe [24,5,0.2] 1", "display 10.6 hurt1 foe2 [16,5,0.2] 1"}));
    }
    {
        // A miss comes before a hit here, which shows that a miss on the first target does not end
        // the work on the next.
        const auto t = cast("skill_30032", {missed(), landed({{"dm", 80}})});
        // foe2 faces −x, so 810 is 10 behind it; the foe's effect stands at 710 in the same way.
        EXPECT_EQ(only(records(t, "spine"))[1], "spine fx2 EFF_Elf_1.json foe2 10.5 810 60 100");
        // The sum is 2 + 2 × 5 = 12, so the missed target counts for five as well: these sounds do
        // not depend on the outcome.
        EXPECT_EQ(actions(t, "sound", "hero").size(), 12u);  // voice, Chuidizi, five LightHit per target
        EXPECT_EQ(actions(t, "sound", "foe").size(), 1u);   // on a miss too
        // The amount is the 80 of foe2 alone, at the same 12.2 as with a single target; targets
        // are struck together and not in turn.
        EXPECT_EQ(only(events(t, "DECREASE_HP")), std::vector<std::string>{"event foe2 12.2 DECREASE_HP [80]"});
    }
    {
        const auto t = cast("skill_30037", hits);
        // 800 − 100 = 700: the effect stands 100 in front of its own target, as the foe's does at
        // 600.
        EXPECT_EQ(only(records(t, "particle", "hero"))[1], "particle fx2 EFF_Elf_7.pe hero 10.5 700 80 100");
        // In contrast to skill_30032, no sound is repeated for the second target.
        EXPECT_EQ(actions(t, "sound", "hero").size(), 3u);  // voice, Chuidizi, Bee: once each
    }
    {
        const auto t = cast("skill_30028", hits);
        // x 800 − 10 = 790 with the z of foe2; y is 0, as it also is for the foe at y 20.
        EXPECT_EQ(only(records(t, "spine"))[1], "spine fx2 EFF_Demon_6.json foe2 10.5 790 0 100");
        // One report for each target, not one for the cast.
        EXPECT_EQ(events(t, "DECREASE_HP").size(), 2u);
    }
}

// The members that strike every target take the length of their effect from the effects they make.
// With no targets none is made, and c alone is left.
TEST(ClassDemonElf, EveryTargetMembersWithoutTargetsCountTheirEffectAsZero) {
    struct Case {
        const char* name;
        // "Win" starts at 1 and c is 0.5, so a hold that runs to the end is 0.5 − 1 = −0.5 and
        // "Skill2E" starts at 10.5. skill_30022 keeps 1.1, the same as with a target, so its hold
        // does not depend on the effects made.
        std::vector<std::string> anims;  // the sponsor's, with "Win" and "Skill2E" on De or L of 0
    } const cases[] = {
        {"skill_30022", {R"(action hero 10 spineAnim ["Skill2",0])", R"(action hero 11 spineAnim ["Win",1.1])"}},
        {"skill_30028", {R"(action hero 10 spineAnim ["Skill2",0])", R"(action hero 11 spineAnim ["Win",-0.5])"}},
        {"skill_30032",
         {R"(action hero 10 spineAnim ["Skill2",0])", R"(action hero 11 spineAnim ["Win",-0.5])",
          R"(action hero 10.5 spineAnim ["Skill2E",0])"}},
        {"skill_30037",
         {R"(action hero 10 spineAnim ["Skill2",0])", R"(action hero 11 spineAnim ["Win",-0.5])",
          R"(action hero 10.5 spineAnim ["Skill2E",0])"}},
    };
    for (const auto& c : cases) {
        const auto t = cast(c.name, {});
        // The value is 0.5 for skill_30037 too, although its particles have a life of 2.3 of their
        // own: the life counts only once an effect has been made.
        EXPECT_DOUBLE_EQ(t.duration, 0.5) << c.name;  // c
        // Both sides are sorted because "Skill2E" at 10.5 comes before "Win" at 11 in time but not
        // in the list above.
        EXPECT_EQ(sorted(only(actions(t, "spineAnim", "hero"))), sorted(c.anims)) << c.name;
        // The mask takes the same shortened length as the duration, so the two must be derived
        // from one value.
        EXPECT_DOUBLE_EQ(records(t, "mask")[0]["duration"].get<double>(), 0.5) << c.name;
        EXPECT_TRUE(records(t, "event").empty() && records(t, "display").empty()) << c.name;
    }
    // Sounds on the sponsor play once without targets; those per target do not.
    EXPECT_EQ(actions(cast("skill_30032", {}), "sound", "hero").size(), 2u);
    // The three are the same as with two targets. For skill_30032 the count falls from 12 to 2, as
    // its five blows per target are gone.
    EXPECT_EQ(actions(cast("skill_30037", {}), "sound", "hero").size(), 3u);
}

// ---- every member -----------------------------------------------------------------------------------

TEST(ClassDemonElf, ASponsorRightOfItsTargetJumpsAndPlacesByTheirSides) {
    // The hero at x 1000 facing −x, the foe at 700 facing +x: the point d in front of the foe is
    // 700 + d. The extra number of the Demon flash shifts the sponsor's x whatever it faces.
    const auto flipped = [](Json& s) {
        // The hero moves to the far side while the foe stays at 700, and both are turned so that
        // they still face each other.
        s["units"]["hero"]["x"] = 1000;
        s["units"]["hero"]["facing"] = -1;
        // The foe's facing decides on which side "in front" lies. Left at −1, the jump would go to
        // 420, behind the foe as seen from the hero.
        s["units"]["foe"]["facing"] = 1;
    };
    {
        // c = 0.25, D("Skill4") = 1.25; the jump to 280 before the foe and back
        const auto t = cast("skill_30024", {landed()}, flipped);
        // 700 + 280 = 980, where the unturned scene gives 700 − 280 = 420. The way back goes to
        // the hero's own 1000 at 10 + 1.25.
        EXPECT_EQ(only(actions(t, "moveTo", "hero")), (std::vector<std::string>{
                                                           R"(action hero 10 moveTo [980,20,139.9,0,"linear"])",
                                                           R"(action hero 11.25 moveTo [1000,10,150,0,"linear"])",
                                                       }));
        // The effect is 100 in front of the foe, at 800 and not 600. The flash stands where the
        // hero lands, 980, and not where it started.
        EXPECT_EQ(only(records(t, "spine")), (std::vector<std::string>{
                                                 "spine fx1 EFF_Demon_7.json foe 10.25 800 120 140",
                                                 "spine fx2 guang.json hero 10 980 120 139.9",
                                             }));
    }
    {
        // c = 0.5; the Demon flash at x of S + 50
        const auto t = cast("skill_30023", {landed()}, flipped);
        // The effect is mirrored with the foe, 700 + 20 = 720 in place of 680. The flash is not
        // mirrored: 1000 + 50 = 1050, where a shift that followed the hero's facing would give
        // 950.
        EXPECT_EQ(only(records(t, "spine")), (std::vector<std::string>{
                                                 "spine fx1 EFF_Demon_1.json foe 10.3 720 60 140",
                                                 "spine fx2 guang.json hero 10.2 1050 190 149.9",
                                             }));
    }
}

// These act on the first target and do nothing when the list of targets is empty. A new member
// belongs in exactly one of the two lists, since they ask for opposite results.
constexpr const char* kFirstTargetMembers[] = {"skill_30020", "skill_30021", "skill_30023", "skill_30024",
                                               "skill_30026", "skill_30027", "skill_30030", "skill_30031",
                                               "skill_30033", "skill_30034", "skill_30035", "skill_30036",
                                               "skill_30038"};
// These still play the sponsor's own steps with an empty list, as the tests above show, so they
// are expected to stay silent only when there is no sponsor.
constexpr const char* kEveryTargetMembers[] = {"skill_30022", "skill_30025", "skill_30028", "skill_30032",
                                               "skill_30037"};

TEST(ClassDemonElf, WithoutSponsorsOrTheirOneTargetNothingHappens) {
    // Unlike the other lambdas, this one passes an edit on, which lets the helper change the scene
    // as well as the hits.
    expectNothingWithoutSponsorsOrItsTarget(kFirstTargetMembers, kEveryTargetMembers,
                                            [](auto name, auto hits, const auto& edit) { return cast(name, hits, edit); });
}

}  // namespace
}  // namespace battlefx::testing
