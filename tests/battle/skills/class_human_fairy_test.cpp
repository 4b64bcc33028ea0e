// The class skills of the Human and Fairy races, on the reference stage.
//
// The scene: the hero at (200, 10, 150) facing +x with "gd" 1 (animation set B); the foe at
// (700, 20, 640) facing −x, so that the point d in front of it is x = 700 − d and the angle from
// the hero to it is 45 degrees; foe2 at (800, 0, 100) facing −x. Start 10. The hero's animations
// and the effects' "Skill" are listed in kScene; every expected time below is worked out by hand
// from the member tables.
#include "battle/skills/class_skill_cases.hpp"
#include "support/duel.hpp"
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace battlefx::testing {
namespace {

using Json = nlohmann::json;

// What this family's members read, over the duel (support/duel.hpp).
constexpr std::string_view kScene = R"({
  "units": {
    "hero": {"properties": {"gd": 1}, "animations": {"Skill1": {"duration": 1.25, "events": {"cast": 0.5}}, "Skill1B": {"duration": 1.5}, "Skill2": {"duration": 1.0, "events": {"cast": 0.25}}, "Skill3": {"duration": 2.5}, "Skill3B": {"duration": 1.0, "events": {"fly": 0.75}}}},
    "foe": {"z": 640}
  },
  "effects": {
    "EFF_Human_0.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Human_1.json": {"animations": {"SkillB": {"duration": 0.5}}},
    "EFF_Human_2.json": {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.5}}}},
    "EFF_Human_3.json": {"animations": {"Skill": {"duration": 2.0}}},
    "EFF_Human_4.json": {"animations": {"Skill": {"duration": 2.0}}},
    "EFF_Human_5.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Human_6.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Human_7.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Human_8.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Fairy_2.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Fairy_4.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Fairy_6.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}},
    "EFF_Fairy_1.json": {"animations": {"Skill": {"duration": 2.5, "events": {"hurt": 0.5}}}},
    "EFF_Fairy_5.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.75}}}},
    "EFF_Fairy_7.json": {"animations": {"Skillbefore": {"duration": 0.75}, "Skill": {"duration": 1.25}}}
  }
})";

using namespace class_skills;

// Plays a member on this family's scene; see castOn.
stage::Trace cast(std::string_view name, std::vector<Json> hits, const std::function<void(Json&)>& edit = {}) {
    // The hits are taken by value and moved on, so a caller's own vector survives the call: the
    // two-target test further down passes one const vector to three casts. An edit receives the
    // scene as Json and may rewrite units or targets before the skill plays. When it is left out,
    // an empty function is passed, and the targets seen in the traces match the hits in number:
    // one hit strikes foe, two strike foe and foe2, none strikes nobody.
    return castOn(kScene, name, std::move(hits), edit);
}
// Chooses the animation set: 0 gives set A and 1 gives set B, the value kScene starts with. The
// Json operator[] creates keys that are absent, so this also works on a hero without "properties".
void gd(Json& s, int value) { s["units"]["hero"]["properties"]["gd"] = value; }

// ---- skill_30002: its own labels ----------------------------------------------------------------

TEST(ClassHumanFairy, Skill30002DrawsThePlainNumberOnAHit) {
    // c = E("Skill3B", "fly") = 0.75; the effect's "Skill" lasts 1.5 with "hurt" at 0.5: H = 1.25.
    const auto t = cast("skill_30002", {landed()});
    // The whole trace is compared, so an extra record fails as surely as an absent one. The
    // expected lines go through sorted and need not stand in time order. Ids follow the order in
    // which the member makes its objects, not the time they appear: the main effect is fx1
    // although it shows at 10.75, after the flash fx2 at 10. With c = 0.75 and H = 1.25 the effect
    // leaves at 10 + 0.75 + 1.5 = 12.25, the blow falls at 11.25 and the number follows 0.1 later,
    // at 11.35.
    EXPECT_EQ(timeline(t), sorted({
        "spine fx1 EFF_Human_2.json foe 10.75 700 0 640",
        R"(action hero 10 sound ["sound/Human_Skill2_1.wav"])",
        R"(action hero 10 spineAnim ["Skill3B",0])",
        "spine fx2 guang.json hero 10 200 110 149.9",
        R"(action fx2 10 spineAnim ["guang",0])",
        "action fx2 10.3 remove []",
        R"(action fx1 10.75 spineAnim ["Skill",0])",
        R"(action hero 11.5 sound ["sound/Lagong.wav"])",  // De from the start, not from c
        R"(action hero 11.25 sound ["sound/smash.wav"])",
        R"(action foe 11.23 sound ["sound/foe_behit1.wav"])",
        R"(action foe 11.25 spineAnim ["Hurt",0.4])",
        "event foe 11.35 DECREASE_HP [120]",
        "text fx3 Num/Number0.atlas 120 foe 11.35 700 100 640",
        R"(action fx3 11.35 alpha [0,1,"linear"])",
        R"(action fx3 11.35 moveBy [0,100,0,1,"linear"])",
        "action fx3 12.35 remove []",
        R"(action hero 12.05 spineAnim ["Skill3E",0])",
        "action fx1 12.25 remove []",
        "mask 10 2.55 0 0.4",
    }));
    // The cast outlasts its main effect, which is gone after c + 1.5 = 2.25, and also the number,
    // removed at 2.35. The mask in the timeline above covers the same 2.55.
    EXPECT_DOUBLE_EQ(t.duration, 2.55);
    // The streamed message is evaluated only when the check fails, and it fails only when a
    // warning exists, so front() is not reached on an empty list.
    EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
}

// The outcome is decided before the critical flag: with `ht` 0 the label is the non-hit one even
// though `ct` is 1. Once `ht` is 1, a `ct` of exactly 1 picks the second number atlas and puts "b"
// before the damage, while 2 falls back to the plain number. A fractional damage of 100.5 is
// written as it is, without rounding.
TEST(ClassHumanFairy, Skill30002LabelFollowsCtAndAMissLosesNothing) {
    // The flag losesHp stands for all of the target's reactions, since the HP loss, the hurt
    // animation and the hurt sound must come together or not at all. The field `what` only names
    // the case in a failure message.
    struct Case {
        const char* what;
        Json hit;
        std::string label;  // the label's text record
        bool losesHp;
    } const cases[] = {
        {"critical", landed({{"ct", 1}}), R"(text fx3 Num/Number1.atlas b120 foe 11.35 700 100 640)", true},
        {"critical, fractional", landed({{"ct", 1}, {"dm", 100.5}}), "text fx3 Num/Number1.atlas b100.5 foe 11.35 700 100 640",
         true},
        {"ct 2", landed({{"ct", 2}}), "text fx3 Num/Number0.atlas 120 foe 11.35 700 100 640", true},
        {"ht 0", missed({{"ct", 1}}), "text fx3 Num/Cha.atlas w foe 11.35 700 100 640", false},
        {"ht 2", missed({{"ht", 2}}), "text fx3 Num/Cha.atlas w foe 11.35 700 100 640", false},
        {"ht absent", Json{{"dm", 120}}, "text fx3 Num/Cha.atlas w foe 11.35 700 100 640", false},
    };
    for (const auto& c : cases) {
        const auto t = cast("skill_30002", {c.hit});
        // Comparing the full list with one label also proves that a second text, such as a number
        // beside the non-hit label, is not drawn.
        EXPECT_EQ(only(records(t, "text")), std::vector<std::string>{c.label}) << c.what;
        EXPECT_EQ(events(t, "DECREASE_HP").size(), c.losesHp ? 1u : 0u) << c.what;
        EXPECT_EQ(actions(t, "spineAnim", "foe").size(), c.losesHp ? 1u : 0u) << c.what;
        EXPECT_EQ(actions(t, "sound", "foe").size(), c.losesHp ? 1u : 0u) << c.what;
        // This member draws its number as a text effect of its own. A "display" record, which the
        // other members use for their numbers, would show the damage twice.
        EXPECT_TRUE(records(t, "display").empty()) << c.what;
        // Hit or not, the sponsor ends its cast the same way.
        EXPECT_EQ(only(actions(t, "spineAnim", "hero")),
                  (std::vector<std::string>{R"(action hero 10 spineAnim ["Skill3B",0])",
                                            R"(action hero 12.05 spineAnim ["Skill3E",0])"}))
            << c.what;
    }
}

// ---- skill_30012: every target, two blows ---------------------------------------------------------

TEST(ClassHumanFairy, Skill30012StrikesEveryTargetTwiceWithItsOwnDamage) {
    // Set B: c = D("Skill1B") = 1.5; the effect's "Skill" lasts 2.5 with "hurt" at 0.5: H = 2.
    const auto t = cast("skill_30012", {landed({{"ct", 1}, {"ba", {{"920100", "slow"}}}}), missed({{"dm", 80}})});
    // The effects stand 15 behind the targets as seen from the hero: d = −15 gives 700 + 15 = 715
    // and 800 + 15 = 815. On the critical hit the three small numbers are sixths of 120, so 3 × 20
    // + 60 makes up the whole damage; they start at H − 0.1 = 1.9. The miss starts at H + 0.1 =
    // 2.1. The last number of a display record is its count times its interval, here 3 × 0.2 =
    // 0.6. The buff arrives 0.1 before the effect ends: 1.5 + 2.5 − 0.1 = 3.9.
    EXPECT_EQ(timeline(t), sorted({
        "spine fx1 EFF_Fairy_1.json foe 11.5 715 100 640",
        "spine fx2 EFF_Fairy_1.json foe2 11.5 815 100 100",
        R"(action hero 10 sound ["sound/Fairy_Skill0_1.wav"])",
        R"(action hero 10 spineAnim ["Skill1B",1.7])",
        R"(action hero 12.9 spineAnim ["Skill1E",0.4])",
        "spine fx3 guang.json hero 10 200 110 149.9",
        R"(action fx3 10 spineAnim ["guang",0])",
        "action fx3 10.3 remove []",
        R"(action hero 10 sound ["sound/Yinglong_skill1.wav"])",  // fixed times, not moved by c
        R"(action hero 11.5 sound ["sound/ice.wav"])",
        // the foe: a critical hit with buff data
        R"(action fx1 11.5 spineAnim ["Skill",0])",
        "action fx1 14 remove []",
        R"(action foe 12 sound ["sound/foe_behit1.wav"])",
        R"(action foe 13 sound ["sound/foe_behit1.wav"])",
        R"(action foe 12 spineAnim ["Hurt",0.2])",
        R"(action foe 12.2 spineAnim ["Hurt",1])",
        R"(action foe 13 spineAnim ["Hurt",0.6])",
        "event foe 13 DECREASE_HP [120]",
        R"(action foe 13 color [52479,1,0.2,"linear"])",
        R"(event foe 13.9 ADD_BUFF ["920100","slow"])",
        "display 11.9 hurt1 foe [20,3,0.2] 0.6",
        "display 13 hurt1 foe [60,1,0] 0",
        // foe2: a miss, the whole damage three times and then half of it
        R"(action fx2 11.5 spineAnim ["Skill",0])",
        "action fx2 14 remove []",
        "display 12.1 hurt3 foe2 [80,3,0.2] 0.6",
        "display 13 hurt3 foe2 [40,1,0] 0",
        "mask 10 4 0 0.4",
    }));
    // This is c plus the length of the effect's "Skill", 1.5 + 2.5. Two targets do not lengthen
    // the cast, because their effects run side by side.
    EXPECT_DOUBLE_EQ(t.duration, 4);
}

// A plain hit splits its damage differently from a critical one: three fifths-of-the-damage
// numbers from H + 0.1, then half of it at H + 1. For 120 that is 24 and 60, for 80 it is 16 and
// 40. The critical split in the test above uses sixths and starts 0.2 earlier.
TEST(ClassHumanFairy, Skill30012PlainHitsShowFifthsFromLater) {
    const auto t = cast("skill_30012", {landed({{"ba", {{"920010", 1}}}}), landed({{"dm", 80}, {"ct", 0}})});
    EXPECT_EQ(only(records(t, "display")), (std::vector<std::string>{
                                               "display 12.1 hurt foe [24,3,0.2] 0.6",
                                               "display 13 hurt foe [60,1,0] 0",
                                               "display 12.1 hurt foe2 [16,3,0.2] 0.6",
                                               "display 13 hurt foe2 [40,1,0] 0",
                                           }));
    // The HP loss is one event per target, with that target's undivided damage, at the time of the
    // second blow. It does not follow the pieces that the display shows, so a change to the split
    // must leave these events alone.
    EXPECT_EQ(only(events(t, "DECREASE_HP")),
              (std::vector<std::string>{"event foe 13 DECREASE_HP [120]", "event foe2 13 DECREASE_HP [80]"}));
    EXPECT_TRUE(events(t, "ADD_BUFF").empty());  // data under another id only
    // The tint is absent along with the buff. In the first test of this skill, the hit carrying
    // data under "920100" had both.
    EXPECT_TRUE(actions(t, "color").empty());
}

// The hero's animations do not wait for targets: "Skill1E" starts at c = 1.25, holds for 1.3 and
// gives way to "Skill2" at 12.55. The cast itself counts only c + 0 = 1.25, so these later
// animations and the ice sound at 11.5 fall after its end.
TEST(ClassHumanFairy, Skill30012SetAAndAnEmptyTargetList) {
    // gd 0: set A, c = D("Skill1") = 1.25. Without targets no effect is made and De counts as 0.
    const auto t = cast("skill_30012", {}, [](Json& s) { gd(s, 0); });
    // The flash is fx1 here and not fx3, because no target effect took an id before it.
    EXPECT_EQ(timeline(t), sorted({
        R"(action hero 10 sound ["sound/Fairy_Skill0_0.wav"])",
        R"(action hero 10 spineAnim ["Skill1",0])",
        R"(action hero 11.25 spineAnim ["Skill1E",1.3])",
        R"(action hero 12.55 spineAnim ["Skill2",0])",
        "spine fx1 guang.json hero 10 200 110 149.9",
        R"(action fx1 10 spineAnim ["guang",0])",
        "action fx1 10.3 remove []",
        R"(action hero 10 sound ["sound/Yinglong_skill1.wav"])",
        R"(action hero 11.5 sound ["sound/ice.wav"])",
        "mask 10 1.25 0 0.4",
    }));
    EXPECT_DOUBLE_EQ(t.duration, 1.25);
    // An empty target list is an accepted input: it must pass without a warning.
    EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
}

// The edit replaces the target list, so that the numbers of targets and hits differ. A list of
// plain strings in braces becomes a Json array, as is wanted here; only a list made wholly of
// pairs that start with a string becomes an object.
TEST(ClassHumanFairy, Skill30012WithMoreTargetsThanRecordsMissesTheRest) {
    // The second target has no hit record: it reads as an empty one, a miss of 0.
    const auto t = cast("skill_30012", {landed()}, [](Json& s) { s["targets"] = {"foe", "foe2"}; });
    // The amounts are 0 but the records are still there, at the usual times for a miss, H + 0.1
    // and H + 1. A target without a record is therefore shown as missed and not skipped.
    EXPECT_EQ(only(records(t, "display", "foe2")),
              (std::vector<std::string>{"display 12.1 hurt3 foe2 [0,3,0.2] 0.6", "display 13 hurt3 foe2 [0,1,0] 0"}));
    EXPECT_EQ(records(t, "spine").size(), 3u);  // two effects and the flash
}

// ---- skill_30016: turned towards the target, five blows -------------------------------------------

TEST(ClassHumanFairy, Skill30016InSetB) {
    // c = D("Skill1B") = 1.5; "Skill" lasts 2 with "hurt" at 0.75: H = 2.25.
    const auto t = cast("skill_30016", {landed()});
    // The effect starts near the hero, at (200 + 80, 10 + 120, 150), and is turned to 225 = 45 +
    // 180 degrees. The 45 comes from x 700 − 200 = 500 against y and z taken together, (20 + 640)
    // − (10 + 150) = 500; a change to the foe's z in kScene would move this angle. The five blows
    // are 0.15 apart from H, at 12.25 to 12.85, and the HP is lost on the last one. The display
    // starts at H + 0.1 with fifths of 120, and the cast lasts c + 2 = 3.5.
    EXPECT_EQ(timeline(t), sorted({
        "spine fx1 EFF_Fairy_5.json foe 11.5 280 130 150",
        R"(action hero 10 sound ["sound/Fairy_Skill0_1.wav"])",
        R"(action hero 10 spineAnim ["Skill1B",0])",
        R"(action hero 11.5 spineAnim ["Skill1E",1.9])",
        "spine fx2 guang.json hero 10 200 110 149.9",
        R"(action fx2 10 spineAnim ["guang",0])",
        "action fx2 10.3 remove []",
        R"(action fx1 11.5 rotateTo [225,0,"linear"])",
        R"(action fx1 11.5 spineAnim ["Skill",0])",
        "action fx1 13.5 remove []",
        R"(action hero 11.6 sound ["sound/CollectingPower.wav"])",
        R"(action hero 12.25 sound ["sound/LightHit.wav"])",
        R"(action hero 12.4 sound ["sound/LightHit.wav"])",
        R"(action hero 12.55 sound ["sound/LightHit.wav"])",
        R"(action hero 12.7 sound ["sound/LightHit.wav"])",
        R"(action hero 12.85 sound ["sound/LightHit.wav"])",
        R"(action foe 12.25 sound ["sound/foe_behit1.wav"])",
        R"(action foe 12.25 spineAnim ["Hurt",0.15])",
        R"(action foe 12.4 spineAnim ["Hurt",0.15])",
        R"(action foe 12.55 spineAnim ["Hurt",0.15])",
        R"(action foe 12.7 spineAnim ["Hurt",0.15])",
        R"(action foe 12.85 spineAnim ["Hurt",0.8])",
        "event foe 12.85 DECREASE_HP [120]",
        "display 12.35 hurt foe [24,5,0.15] 0.75",
        "mask 10 3.5 0 0.4",
    }));
}

TEST(ClassHumanFairy, Skill30016InSetAAndOnAMiss) {
    // Set A: D("Skill3") = 2.5, so c = 1.1 and "Skill3" holds for 1.5; H = 1.85.
    const auto t = cast("skill_30016", {missed()}, [](Json& s) { gd(s, 0); });
    EXPECT_EQ(only(actions(t, "spineAnim", "hero")), (std::vector<std::string>{
                                                         R"(action hero 10 spineAnim ["Skill3",1.5])",
                                                         R"(action hero 11.5 spineAnim ["Skill3E",1.6])",
                                                         R"(action hero 13 spineAnim ["Skill3EE",0])",
                                                     }));
    // A miss hands over the whole 120 with the count of 5, where a hit hands over a fifth of it.
    // The start is H + 0.1 = 1.95 and the total is 5 × 0.15 = 0.75.
    EXPECT_EQ(only(records(t, "display")), std::vector<std::string>{"display 11.95 hurt3 foe [120,5,0.15] 0.75"});
    // No event of any kind may remain on a miss, neither an HP loss nor a buff.
    EXPECT_TRUE(records(t, "event").empty());
    EXPECT_TRUE(actions(t, "spineAnim", "foe").empty());
    // The sounds played on the sponsor do not depend on the outcome, so a miss has as many as a
    // hit in set B.
    EXPECT_EQ(actions(t, "sound", "hero").size(), 7u);  // voice, CollectingPower, five LightHit
    // c plus the effect's "Skill" of 2: 1.1 + 2.
    EXPECT_DOUBLE_EQ(t.duration, 3.1);
}

// ---- skill_30018: the pre-cast effect, a label only for ht 0 --------------------------------------

TEST(ClassHumanFairy, Skill30018StagesItsEffectAndShowsTheLabelOnlyForHtZero) {
    // The pre-cast effect's "Skillbefore" lasts 0.75: c. The main effect's "Skill" lasts 1.25.
    const auto t = cast("skill_30018", {missed({{"ba", {{"920100", 1}}}})});
    // One effect file is used for two objects. fx1 plays "Skillbefore" beside the hero at (200 +
    // 15, 10 + 150, 150), and its length of 0.75 is c. fx2 plays "Skill" over the foe from then on
    // and ends at 10.75 + 1.25 = 12. The hit sound follows at c + 0.6 and the label at c + 0.8.
    // The miss carries buff data under "920100", yet no ADD_BUFF is expected.
    EXPECT_EQ(timeline(t), sorted({
        "spine fx1 EFF_Fairy_7.json hero 10 215 160 150",
        "spine fx2 EFF_Fairy_7.json hero 10.75 700 30 640",
        R"(action hero 10 sound ["sound/Fairy_Skill0_1.wav"])",
        R"(action hero 10 spineAnim ["Skill1B",2.5])",
        R"(action fx1 10 spineAnim ["Skillbefore",0])",
        "action fx1 10.75 remove []",
        "spine fx3 guang.json hero 10 200 110 149.9",
        R"(action fx3 10 spineAnim ["guang",0])",
        "action fx3 10.3 remove []",
        R"(action fx2 10.75 spineAnim ["Skill",0])",
        "action fx2 12 remove []",
        R"(action hero 10.5 sound ["sound/Lagong.wav"])",
        R"(action foe 11.35 sound ["sound/Hit.wav"])",
        "text fx4 Num/Cha.atlas w foe 11.55 700 100 639.9",
        R"(action fx4 11.55 alpha [0,1,"linear"])",
        R"(action fx4 11.55 moveBy [0,100,0,1,"linear"])",
        "action fx4 12.55 remove []",
        "mask 10 2 0 0.4",
    }));
    EXPECT_DOUBLE_EQ(t.duration, 2);

    // This label rule is narrower than that of skill_30002 and skill_30004: an `ht` of 2 or an
    // absent one shows nothing here, while those two draw the label for both. A landed hit also
    // leaves no number and no HP loss, so the three outcomes look alike.
    for (const Json& hit : {landed(), missed({{"ht", 2}}), Json{{"dm", 120}}}) {
        const auto other = cast("skill_30018", {hit});
        EXPECT_TRUE(records(other, "text").empty()) << hit.dump();
        EXPECT_TRUE(records(other, "event").empty()) << hit.dump();
        EXPECT_TRUE(records(other, "display").empty()) << hit.dump();
        // The hit sound on the foe belongs to the staging and not to the outcome: it comes at c +
        // 0.6 for these hits as it did for the miss above.
        EXPECT_EQ(only(actions(other, "sound", "foe")), std::vector<std::string>{R"(action foe 11.35 sound ["sound/Hit.wav"])"});
    }
}

// The set changes the hero's animations and the height of the pre-cast effect, 10 + 160 = 170
// against 160 in set B. It is placed at x 215 in both sets.
TEST(ClassHumanFairy, Skill30018InSetA) {
    const auto t = cast("skill_30018", {landed()}, [](Json& s) { gd(s, 0); });
    EXPECT_EQ(only(records(t, "spine"))[0], "spine fx1 EFF_Fairy_7.json hero 10 215 170 150");
    EXPECT_EQ(only(actions(t, "spineAnim", "hero")),
              (std::vector<std::string>{R"(action hero 10 spineAnim ["Skill1",0])",
                                        R"(action hero 10.4 spineAnim ["Skill1E",2.2])"}));
}

// ---- the members built on the template: both branches -------------------------------------------
// Every effect here lasts 2 s in "Skill" with "hurt" at 0.5 (so De = 2 and H = c + 0.5), and
// "SkillB" of "EFF_Human_1.json" lasts 0.5. A hit is a plain one (`ct` 0) with buff data under
// every id the class skills hand over; a miss (`ht` 0) carries the same data.

const Json kAllBuffs = {{"920000", 0},   {"920010", 10},  {"920020", 20},  {"920080", 80},  {"920090", 90},
                        {"920100", 100}, {"920102", 102}, {"920122", 122}, {"920123", 123}};

// The standard flash as fx2, and its variant at x of S − 10.
const std::vector<std::string> kStandardFlash = flash("fx2", "hero", {200, 110, 149.9}, 10);
// These two lists are built at run time and copied into kMembers as it is initialized. Objects at
// namespace scope in one source file are initialized in the order of their definitions, so both
// must stay above the table. The id fx2 holds because these members, cast on one target, make the
// main effect first and the flash second.
const std::vector<std::string> kFlashLeftOf10 = flash("fx2", "hero", {190, 110, 149.9}, 10);

// An entry holds the name, the full timeline of a hit, the records peculiar to a miss, and the
// duration. Take skill_30005: its effect starts 200 in front of the foe, at x 500, and slides 100
// further. The blows fall at H + 0, 0.2, 0.4 and 0.6, the display counts 120 / 4 = 30 four times,
// and the HP is lost on the last blow, at 11.6. The buff comes at c + 2 − 0.1 = 2.4 and the cast
// ends at c + 2 = 2.5. On a miss the undivided 120 is handed over with the same count and
// interval.
const Member kMembers[] = {
    {"skill_30000",  // c = E("Skill1", "cast") = 0.5, H = 1
     timeline({"spine fx1 EFF_Human_0.json foe 10.5 700 100 640", R"(action hero 10 sound ["sound/Human_Skill0_1.wav"])",
      R"(action hero 10 spineAnim ["Skill1",0])", kFlashLeftOf10, R"(action fx1 10.5 spineAnim ["Skill",0])",
      "action fx1 12.5 remove []", R"(action hero 10.5 sound ["sound/Poison.wav"])",
      R"(action foe 10.88 sound ["sound/foe_behit1.wav"])", R"(action foe 11 spineAnim ["Hurt",0.7])",
      "event foe 11 DECREASE_HP [120]", R"(action foe 11 color [6356821,1,0.2,"linear"])",
      R"(event foe 11 ADD_BUFF ["920000",0])", "display 11 hurt foe [120,1,0] 0", "mask 10 2.5 0 0.4"}),
     {"display 11 hurt3 foe [120,1,0] 0"},
     2.5},
    {"skill_30001",  // c = 0.5, b = De("SkillB") = 0.5, h = c + b + 0.3 = 1.3
     timeline({"spine fx1 EFF_Human_1.json hero 10.5 500 0 640", R"(action hero 10 sound ["sound/Human_Skill1_1.wav"])",
      R"(action hero 10 spineAnim ["Skill1",0])", kFlashLeftOf10, R"(action fx1 10.5 spineAnim ["SkillB",0])",
      R"(action fx1 11 spineAnim ["SkillE",0.6])", R"(action fx1 11 moveBy [500,10,0,0.6,"pow2In"])",
      "action fx1 11.6 remove []", R"(action hero 10.7 sound ["sound/Jianqi.wav"])",
      R"(action foe 11.28 sound ["sound/foe_behit1.wav"])", R"(action foe 11.3 spineAnim ["Hurt",0.5])",
      "event foe 11.3 DECREASE_HP [120]", "display 11.3 hurt foe [120,1,0] 0", "mask 10 1.9 0 0.4"}),
     {"display 11.3 hurt3 foe [120,1,0] 0"},
     1.9},
    {"skill_30003",  // c = D("Skill2") = 1; a status skill
     timeline({"spine fx1 EFF_Human_3.json hero 11 200 100 150", R"(action hero 10 sound ["sound/Human_Skill3_1.wav"])",
      R"(action hero 10 spineAnim ["Skill2",0])", kStandardFlash, R"(action fx1 11 spineAnim ["Skill",0])",
      "action fx1 13 remove []", R"(action hero 11 sound ["sound/Adddefense.wav"])",
      R"(event foe 12.9 ADD_BUFF ["920020",20])", "mask 10 3 0 0.4"}),
     {R"(event foe 12.9 ADD_BUFF ["920020",20])"},
     3},
    {"skill_30004",  // c = D("Skill2") = 1; "Win" for De − 0.8
     timeline({"spine fx1 EFF_Human_4.json hero 11 620 0 640", R"(action hero 10 sound ["sound/Human_Skill3_1.wav"])",
      R"(action hero 10 spineAnim ["Skill2",0])", R"(action hero 11 spineAnim ["Win",1.2])", kStandardFlash,
      R"(action fx1 11 spineAnim ["Skill",0])", "action fx1 13 remove []", R"(action hero 11.1 sound ["sound/Hit.wav"])",
      R"(action foe 11.1 sound ["sound/foe_behit1.wav"])", R"(action foe 11.1 spineAnim ["Hurt",0.4])",
      R"(action foe 11.5 spineAnim ["Hurt",1.3])", R"(event foe 12.9 ADD_BUFF ["920080",80])", "mask 10 3 0 0.4"}),
     {"text fx3 Num/Cha.atlas w foe 12 700 100 639.9"},
     3},
    {"skill_30005",  // c = 0.5, H = 1; the effect slides by x of T − front x of T at 100 = 100
     timeline({"spine fx1 EFF_Human_5.json foe 10.5 500 100 640", R"(action hero 10 sound ["sound/Human_Skill1_1.wav"])",
      R"(action hero 10 spineAnim ["Skill1",0])", kStandardFlash, R"(action fx1 10.5 spineAnim ["Skill",0])",
      R"(action fx1 10.5 moveBy [100,0,0,0.3,"pow2In"])", "action fx1 12.5 remove []",
      R"(action hero 11 sound ["sound/Slash1.wav"])", R"(action hero 11.2 sound ["sound/Slash1.wav"])",
      R"(action hero 11.4 sound ["sound/Slash1.wav"])", R"(action hero 11.6 sound ["sound/Slash1.wav"])",
      R"(action foe 11 sound ["sound/foe_behit1.wav"])", R"(action foe 11 spineAnim ["Hurt",0.2])",
      R"(action foe 11.2 spineAnim ["Hurt",0.2])", R"(action foe 11.4 spineAnim ["Hurt",0.2])",
      R"(action foe 11.6 spineAnim ["Hurt",0.7])", "event foe 11.6 DECREASE_HP [120]",
      R"(event foe 12.4 ADD_BUFF ["920010",10])", "display 11 hurt foe [30,4,0.2] 0.8", "mask 10 2.5 0 0.4"}),
     {"display 11 hurt3 foe [120,4,0.2] 0.8"},
     2.5},
    {"skill_30006",  // c = E("Skill2", "cast") = 0.25, H = 0.75; "Win" from D("Skill2") = 1
     timeline({"spine fx1 EFF_Human_6.json hero 10.25 700 0 640", R"(action hero 10 sound ["sound/Human_Skill3_1.wav"])",
      R"(action hero 10 spineAnim ["Skill2",0])", R"(action hero 11 spineAnim ["Win",1.25])", kStandardFlash,
      R"(action fx1 10.25 spineAnim ["Skill",0])", "action fx1 12.25 remove []",
      R"(action hero 10.35 sound ["sound/Lagong.wav"])", R"(action hero 10.55 sound ["sound/Cut.wav"])",
      R"(action foe 10.75 sound ["sound/foe_behit1.wav"])", R"(action foe 10.75 spineAnim ["Hurt",0.6])",
      "event foe 10.75 DECREASE_HP [120]", "display 10.75 hurt foe [120,1,0] 0", "mask 10 2.25 0 0.4"}),
     {"display 10.75 hurt3 foe [120,1,0] 0"},
     2.25},
    {"skill_30007",  // c = 0.5, H = 1
     timeline({"spine fx1 EFF_Human_7.json foe 10.5 690 0 640", R"(action hero 10 sound ["sound/Human_Skill1_1.wav"])",
      R"(action hero 10 spineAnim ["Skill1",0])", kFlashLeftOf10, R"(action fx1 10.5 spineAnim ["Skill",0])",
      "action fx1 12.5 remove []", R"(action hero 11 sound ["sound/Slash1.wav"])",
      R"(action hero 11.1 sound ["sound/Slash1.wav"])", R"(action hero 11.2 sound ["sound/Slash1.wav"])",
      R"(action foe 11 sound ["sound/foe_behit1.wav"])", R"(action foe 11 spineAnim ["Hurt",0.1])",
      R"(action foe 11.1 spineAnim ["Hurt",0.1])", R"(action foe 11.2 spineAnim ["Hurt",0.6])",
      "event foe 11.2 DECREASE_HP [120]", "display 11.1 hurt foe [40,3,0.2] 0.6", "mask 10 2.5 0 0.4"}),
     {"display 11.1 hurt3 foe [120,3,0.2] 0.6"},
     2.5},
    {"skill_30008",  // c = 0.25, H = 0.75
     timeline({"spine fx1 EFF_Human_8.json hero 10.25 700 0 640", R"(action hero 10 sound ["sound/Human_Skill3_1.wav"])",
      R"(action hero 10 spineAnim ["Skill2",0])", R"(action hero 11 spineAnim ["Win",1.25])", kStandardFlash,
      R"(action fx1 10.25 spineAnim ["Skill",0])", "action fx1 12.25 remove []",
      R"(action hero 10.25 sound ["sound/Yingzi.wav"])", R"(action hero 10.75 sound ["sound/Slash1.wav"])",
      R"(action hero 10.85 sound ["sound/Slash1.wav"])", R"(action hero 10.95 sound ["sound/Slash1.wav"])",
      R"(action hero 11.05 sound ["sound/Slash1.wav"])", R"(action hero 11.15 sound ["sound/Slash1.wav"])",
      R"(action foe 10.75 sound ["sound/foe_behit1.wav"])", R"(action foe 10.75 spineAnim ["Hurt",0.1])",
      R"(action foe 10.85 spineAnim ["Hurt",0.1])", R"(action foe 10.95 spineAnim ["Hurt",0.1])",
      R"(action foe 11.05 spineAnim ["Hurt",0.1])", R"(action foe 11.15 spineAnim ["Hurt",0.5])",
      "event foe 11.15 DECREASE_HP [120]", "display 10.85 hurt foe [24,5,0.1] 0.5", "mask 10 2.25 0 0.4"}),
     {"display 10.85 hurt3 foe [120,5,0.1] 0.5"},
     2.25},
    {"skill_30010",  // set B: c = D("Skill1B") = 1.5; the particle effect is made at c − 0.2
     timeline({"particle fx1 EFF_Fairy_0.pe hero 11.3 220 165 150", R"(action hero 10 sound ["sound/Fairy_Skill0_1.wav"])",
      R"(action hero 10 spineAnim ["Skill1B",1.1])", R"(action hero 11 spineAnim ["Skill1E",0.6])", kStandardFlash,
      "action fx1 13.6 remove []", R"(action hero 11.4 sound ["sound/Heal1.wav"])",
      R"(event foe 13.5 ADD_BUFF ["920123",123])", "mask 10 3.6 0 0.4"}),
     {R"(event foe 13.5 ADD_BUFF ["920123",123])"},
     3.6},
    {"skill_30011",  // set B: c = D("Skill2") = 1, H = 1.5
     timeline({"spine fx1 EFF_Human_0.json foe 11 700 100 640", R"(action hero 10 sound ["sound/Fairy_Skill1_1.wav"])",
      R"(action hero 10 spineAnim ["Skill2",0])", kStandardFlash, R"(action fx1 11 spineAnim ["Skill",0])",
      "action fx1 13 remove []", R"(action hero 11 sound ["sound/Poison.wav"])",
      R"(action foe 11.4 sound ["sound/foe_behit1.wav"])", R"(action foe 11.5 spineAnim ["Hurt",0.7])",
      "event foe 11.5 DECREASE_HP [120]", R"(action foe 11.5 color [6356821,1,0.2,"linear"])",
      R"(event foe 11.5 ADD_BUFF ["920000",0])", "display 11.5 hurt foe [120,1,0] 0", "mask 10 3 0 0.4"}),
     {"display 11.5 hurt3 foe [120,1,0] 0"},
     3},
    {"skill_30013",  // set B: c = 0, the effect shows at once; H = 0.5
     timeline({"spine fx1 EFF_Fairy_2.json hero 10 750 100 640", R"(action hero 10 sound ["sound/Fairy_Skill0_1.wav"])",
      R"(action hero 10 spineAnim ["Skill1B",1.3])", R"(action hero 11.3 spineAnim ["Skill1E",0.6])", kStandardFlash,
      R"(action fx1 10 spineAnim ["Skill",0])", "action fx1 12 remove []",
      R"(action hero 10.5 sound ["sound/Lagong.wav"])", R"(action hero 10.5 sound ["sound/Slash0.wav"])",
      R"(action foe 10.5 sound ["sound/foe_behit1.wav"])", R"(action foe 10.5 spineAnim ["Hurt",0.5])",
      "event foe 10.5 DECREASE_HP [120]", R"(action foe 10.5 color [52479,1,0.2,"linear"])",
      R"(event foe 11.9 ADD_BUFF ["920100",100])", "display 10.6 hurt foe [120,1,0] 0", "mask 10 2 0 0.4"}),
     {"display 10.6 hurt3 foe [120,1,0] 0"},
     2},
    {"skill_30014",  // set B: c = D("Skill1B") = 1.5; a particle effect of life 1.2
     timeline({"particle fx1 EFF_Fairy_3.pe hero 11.5 510 50 640", R"(action hero 10 sound ["sound/Fairy_Skill0_1.wav"])",
      R"(action hero 10 spineAnim ["Skill1B",0])", R"(action hero 11.5 spineAnim ["Skill1E",0.8])", kStandardFlash,
      "action fx1 12.7 remove []", R"(action hero 11.7 sound ["sound/ice.wav"])",
      R"(action foe 11.6 sound ["sound/foe_behit1.wav"])", R"(action foe 11.6 spineAnim ["Hurt",0.2])",
      R"(action foe 11.8 spineAnim ["Hurt",0.2])", R"(action foe 12 spineAnim ["Hurt",0.5])",
      "event foe 12 DECREASE_HP [120]", "display 11.6 hurt foe [40,3,0.2] 0.6", "mask 10 2.7 0 0.4"}),
     {"display 11.6 hurt3 foe [120,3,0.2] 0.6"},
     2.7},
    {"skill_30015",  // one set: c = D("Skill2") = 1, H = 1.5
     timeline({"spine fx1 EFF_Fairy_4.json hero 11 690 140 640", R"(action hero 10 sound ["sound/Fairy_Skill1_1.wav"])",
      R"(action hero 10 spineAnim ["Skill2",0])", kStandardFlash, R"(action fx1 11 spineAnim ["Skill",0])",
      "action fx1 13 remove []", R"(action hero 11.4 sound ["sound/Slash0.wav"])",
      R"(action hero 11.6 sound ["sound/Slash0.wav"])", R"(action hero 11.8 sound ["sound/Slash0.wav"])",
      R"(action hero 12 sound ["sound/Slash0.wav"])", R"(action hero 11.5 sound ["sound/Slash1.wav"])",
      R"(action hero 11.6 sound ["sound/Slash1.wav"])", R"(action hero 11.7 sound ["sound/Slash1.wav"])",
      R"(action hero 11.8 sound ["sound/Slash1.wav"])", R"(action hero 11.9 sound ["sound/Slash1.wav"])",
      R"(action foe 11.5 sound ["sound/foe_behit1.wav"])", R"(action foe 11.5 spineAnim ["Hurt",0.1])",
      R"(action foe 11.6 spineAnim ["Hurt",0.1])", R"(action foe 11.7 spineAnim ["Hurt",0.1])",
      R"(action foe 11.8 spineAnim ["Hurt",0.1])", R"(action foe 11.9 spineAnim ["Hurt",0.5])",
      "event foe 11.9 DECREASE_HP [120]", "display 11.5 hurt foe [24,5,0.15] 0.75", "mask 10 3 0 0.4"}),
     {"display 11.5 hurt3 foe [120,5,0.15] 0.75"},
     3},
    {"skill_30017",  // set B: c = D("Skill1B") = 1.5, H = 2
     timeline({"spine fx1 EFF_Fairy_6.json foe 11.5 710 230 639.9", R"(action hero 10 sound ["sound/Fairy_Skill1_1.wav"])",
      R"(action hero 10 spineAnim ["Skill1B",2])", kStandardFlash, R"(action fx1 11.5 spineAnim ["Skill",0])",
      "action fx1 13.5 remove []", R"(action hero 11.5 sound ["sound/guangzhu.wav"])",
      R"(action foe 12 sound ["sound/foe_behit1.wav"])", R"(action foe 11.7 spineAnim ["Hurt",0.2])",
      R"(action foe 11.9 spineAnim ["Hurt",0.2])", R"(action foe 12.1 spineAnim ["Hurt",0.2])",
      R"(action foe 12.3 spineAnim ["Hurt",0.2])", R"(action foe 12.5 spineAnim ["Hurt",0.8])",
      "event foe 12.5 DECREASE_HP [120]", "display 12 hurt foe [24,5,0.2] 1", "mask 10 3.5 0 0.4"}),
     {"display 12.1 hurt3 foe [120,5,0.2] 1"},
     3.5},
};


// The fixture has no state. It only ties the parameter type Member to the two tests below, so each
// runs once per entry of kMembers.
class ClassHumanFairyMember : public ::testing::TestWithParam<Member> {};

// The lambda binds the shared check to this file's scene. Passing cast itself would not do,
// because its default argument for the edit is lost through a function pointer. kAllBuffs goes
// along so that a member that reacts to an id outside its own would add an event its timeline
// lacks.
TEST_P(ClassHumanFairyMember, OnAHit) { expectOnAHit(GetParam(), [](auto name, auto hits) { return cast(name, hits); }, kAllBuffs); }

// A miss carries the same buff data as a hit, so a buff that survives it has to be named in the
// entry's miss records. That is the case for skill_30003 and skill_30010, whose only miss record
// is their ADD_BUFF.
TEST_P(ClassHumanFairyMember, OnAMiss) { expectOnAMiss(GetParam(), [](auto name, auto hits) { return cast(name, hits); }, kAllBuffs); }

// The member's name becomes the suffix of the test's name. GoogleTest accepts only letters, digits
// and underscores there and wants the names to be unique, so a member may stand in the table once.
INSTANTIATE_TEST_SUITE_P(Template, ClassHumanFairyMember, ::testing::ValuesIn(kMembers),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ClassHumanFairy, OnlyAnHtOfExactlyOneLands) {
    // The whole table is handed over, so a member added to kMembers comes under this rule too. The
    // four skills outside the table, skill_30002, skill_30012, skill_30016 and skill_30018, have
    // their outcomes tested in their own sections.
    expectOnlyAnHtOfExactlyOneLands(kMembers, [](auto name, auto hits) { return cast(name, hits); });
}

// A critical hit changes the kind of number from hurt to hurt1 but not its amounts: skill_30005
// still shows 30 four times. For skill_30013 the plain number comes at 10.6 and the critical one
// at 10.5; for skill_30017 the times are 12 and 11.8. The display time thus depends on `ct` in
// these two, and the blow itself does not move.
TEST(ClassHumanFairy, CriticalHitsShowHurt1AndTwoMembersShowItEarlier) {
    struct Case {
        const char* name;
        std::vector<std::string> shown;
    } const cases[] = {
        {"skill_30000", {"display 11 hurt1 foe [120,1,0] 0"}},
        {"skill_30005", {"display 11 hurt1 foe [30,4,0.2] 0.8"}},
        {"skill_30013", {"display 10.5 hurt1 foe [120,1,0] 0"}},  // at H, not H + 0.1
        {"skill_30017", {"display 11.8 hurt1 foe [24,5,0.2] 1"}},  // at H − 0.2, not H
    };
    // The check covers the full list of displays, so a plain number left beside the critical one
    // would fail.
    for (const auto& c : cases) EXPECT_EQ(only(records(cast(c.name, {landed({{"ct", 1}})}), "display")), c.shown) << c.name;
    // Any other ct is a plain hit.
    EXPECT_EQ(only(records(cast("skill_30013", {landed({{"ct", 2}})}), "display")),
              std::vector<std::string>{"display 10.6 hurt foe [120,1,0] 0"});
}

// Each member looks for an id of its own: skill_30000 takes "920000" and ignores "920010", and
// skill_30013 ignores "920000". Skill_30004 needs both a landed hit and data, while skill_30003
// and skill_30010 need only the data and take it even when `ht` is absent. Skill_30006 hands over
// nothing although it is offered all the ids. The value travels unchanged, be it a string, a
// number or an array.
TEST(ClassHumanFairy, BuffsNeedTheirDataAndOnlyTheStatusSkillsIgnoreTheOutcome) {
    // The double braces around buff data matter: a list of pairs that each start with a string
    // becomes a Json object, so {{"920123", {1, 2}}} is an object with one key whose value is the
    // array [1,2].
    struct Case {
        const char* name;
        Json hit;
        std::vector<std::string> buffs;  // ADD_BUFF events and tints
    } const cases[] = {
        {"skill_30000", landed({{"ba", {{"920010", 1}}}}), {}},
        {"skill_30000", landed({{"ba", {{"920000", "p"}}}}),
         {R"(event foe 11 ADD_BUFF ["920000","p"])", R"(action foe 11 color [6356821,1,0.2,"linear"])"}},
        {"skill_30013", landed({{"ba", {{"920000", 1}}}}), {}},
        {"skill_30004", landed(), {}},
        {"skill_30004", missed({{"ba", {{"920080", 1}}}}), {}},
        {"skill_30003", missed({{"ht", 2}, {"ba", {{"920020", 1}}}}), {R"(event foe 12.9 ADD_BUFF ["920020",1])"}},
        {"skill_30003", Json{{"ba", {{"920020", 1}}}}, {R"(event foe 12.9 ADD_BUFF ["920020",1])"}},
        {"skill_30003", landed(), {}},
        {"skill_30010", missed({{"ba", {{"920123", {1, 2}}}}}), {R"(event foe 13.5 ADD_BUFF ["920123",[1,2]])"}},
        {"skill_30006", landed({{"ba", kAllBuffs}}), {}},
    };
    for (const auto& c : cases) {
        const auto t = cast(c.name, {c.hit});
        // Buff events are collected first and tints after them, so an expected list must name its
        // ADD_BUFF before its color, whatever their times are. In the skill_30000 case both come
        // at 11.
        std::vector<TraceJson> got = events(t, "ADD_BUFF");
        // No actor is given, so a tint on the hero or on an effect would be caught as well.
        for (const auto& r : actions(t, "color")) got.push_back(r);
        EXPECT_EQ(only(got), c.buffs) << c.name << " " << c.hit.dump();
    }
}

TEST(ClassHumanFairy, Skill30004ShowsTheNonHitLabelWheneverHtIsNotOne) {
    // The three hits cover an `ht` of 0, another value and none at all. The label comes at c + 1 =
    // 2, with z 0.1 below the foe's 640.
    for (const Json& hit : {missed(), missed({{"ht", 2}}), Json{{"dm", 120}}}) {
        const auto t = cast("skill_30004", {hit});
        EXPECT_EQ(only(records(t, "text")), std::vector<std::string>{"text fx3 Num/Cha.atlas w foe 12 700 100 639.9"})
            << hit.dump();
        // The hurt animation goes together with a landed hit, so the foe must not flinch under the
        // non-hit label.
        EXPECT_TRUE(actions(t, "spineAnim", "foe").empty());
    }
    // A landed hit draws no text at all; with this skill a hit shows only through the foe's
    // reaction and the buff.
    EXPECT_TRUE(records(cast("skill_30004", {landed()}), "text").empty());
}

// The effect's start shows which animation gives c. With "Skill1" it is 11.25, and skill_30010
// makes its particles 0.2 before that, at 11.05. With "Skill2" it is 11. Skill_30013 differs most
// between the sets: in set B its effect shows at once, here it waits for the full 1.25.
// Skill_30015 plays the same animation in both sets and only its voice changes, from "_1" to "_0".
TEST(ClassHumanFairy, FairyMembersInSetA) {
    // gd 0: set A. c = D("Skill1") = 1.25 or D("Skill2") = 1.
    struct Case {
        const char* name;
        std::vector<std::string> anims;
        std::string effect;
        const char* voice;
    } const cases[] = {
        {"skill_30010",
         {R"(action hero 10 spineAnim ["Skill1",0])", R"(action hero 11.25 spineAnim ["Skill1E",1.7])"},
         "particle fx1 EFF_Fairy_0.pe hero 11.05 220 165 150", "sound/Fairy_Skill0_0.wav"},
        {"skill_30011",
         {R"(action hero 10 spineAnim ["Skill1",0])", R"(action hero 11.25 spineAnim ["Skill1E",0.6])"},
         "spine fx1 EFF_Human_0.json foe 11.25 700 100 640", "sound/Fairy_Skill1_0.wav"},
        {"skill_30013",
         {R"(action hero 10 spineAnim ["Skill1",0])", R"(action hero 11.25 spineAnim ["Skill1E",1.2])",
          R"(action hero 12.45 spineAnim ["Skill2",0])"},
         "spine fx1 EFF_Fairy_2.json hero 11.25 750 100 640", "sound/Fairy_Skill0_0.wav"},
        {"skill_30014", {R"(action hero 10 spineAnim ["Skill2",0])"}, "particle fx1 EFF_Fairy_3.pe hero 11 510 50 640",
         "sound/Fairy_Skill0_0.wav"},
        {"skill_30015", {R"(action hero 10 spineAnim ["Skill2",0])"}, "spine fx1 EFF_Fairy_4.json hero 11 690 140 640",
         "sound/Fairy_Skill1_0.wav"},
        {"skill_30017",
         {R"(action hero 10 spineAnim ["Skill1",0])", R"(action hero 11.25 spineAnim ["Skill1E",1.5])"},
         "spine fx1 EFF_Fairy_6.json foe 11.25 710 230 639.9", "sound/Fairy_Skill1_0.wav"},
    };
    for (const auto& c : cases) {
        const auto t = cast(c.name, {landed()}, [](Json& s) { gd(s, 0); });
        EXPECT_EQ(only(actions(t, "spineAnim", "hero")), c.anims) << c.name;
        // The first word of the expected record is its kind, "spine" or "particle", and it selects
        // the records to search. Thus one loop serves both sorts of effect.
        const std::string op = c.effect.substr(0, c.effect.find(' '));
        // The main effect is the first record of its kind; for the spine members the flash comes
        // after it.
        EXPECT_EQ(only(records(t, op))[0], c.effect) << c.name;
        // The voice is the first sound on the hero, at the very start of the cast. Its suffix
        // follows the set: "_0" here, "_1" in the table above.
        EXPECT_EQ(only(actions(t, "sound", "hero"))[0], std::string(R"(action hero 10 sound [")") + c.voice + "\"]")
            << c.name;
        // Without "gd" the sponsor plays set A as with 0.
        const auto absent = cast(c.name, {landed()}, [](Json& s) { s["units"]["hero"].erase("properties"); });
        // The whole "properties" object is gone here, so the default has to hold when the object
        // itself is absent and not just the key.
        EXPECT_EQ(only(actions(absent, "spineAnim", "hero")), c.anims) << c.name;
    }
}

// This shows which parts are repeated per target and which are played once. Damage and the
// critical flag are read from the hit at the target's own position in the list, so foe shows a
// plain number and foe2 a critical one in the same cast.
TEST(ClassHumanFairy, EveryTargetMembersStrikeEachTargetWithItsOwnEffect) {
    // Two targets: the foe is hit for 120, foe2 (800, 0, 100) for 80 on a critical hit.
    const std::vector<Json> hits = {landed(), landed({{"dm", 80}, {"ct", 1}})};
    {
        const auto t = cast("skill_30001", hits);
        // Both effects start 200 in front of their own target, at 700 − 200 = 500 and 800 − 200 =
        // 600. The y of 0 is the same although foe stands at y 20 and foe2 at y 0. The flash is
        // made once, after the effects, and so becomes fx3.
        EXPECT_EQ(only(records(t, "spine")), (std::vector<std::string>{
                                                 "spine fx1 EFF_Human_1.json hero 10.5 500 0 640",
                                                 "spine fx2 EFF_Human_1.json hero 10.5 600 0 100",
                                                 "spine fx3 guang.json hero 10 190 110 149.9",
                                             }));
        // The move is the way from the sponsor to the target in x and y: 700 − 200 = 500 and 20 −
        // 10 = 10.
        EXPECT_EQ(only(actions(t, "moveBy", "fx1")), std::vector<std::string>{R"(action fx1 11 moveBy [500,10,0,0.6,"pow2In"])"});
        // For foe2 it is 800 − 200 = 600 and 0 − 10 = −10. A shared move would send this effect to
        // the wrong place.
        EXPECT_EQ(only(actions(t, "moveBy", "fx2")), std::vector<std::string>{R"(action fx2 11 moveBy [600,-10,0,0.6,"pow2In"])"});
        EXPECT_EQ(only(records(t, "display")),
                  (std::vector<std::string>{"display 11.3 hurt foe [120,1,0] 0", "display 11.3 hurt1 foe2 [80,1,0] 0"}));
        EXPECT_EQ(actions(t, "sound", "hero").size(), 2u);  // the voice and one "Jianqi"
    }
    {
        const auto t = cast("skill_30007", hits);
        EXPECT_EQ(only(records(t, "spine"))[1], "spine fx2 EFF_Human_7.json foe2 10.5 790 0 100");
        // The count is 1 + 2 × 3 = 7. Here the blows' sounds lie inside the loop over the targets,
        // unlike the single "Jianqi" of skill_30001.
        EXPECT_EQ(actions(t, "sound", "hero").size(), 7u);  // the voice and three "Slash1" per target
        EXPECT_EQ(only(events(t, "DECREASE_HP")),
                  (std::vector<std::string>{"event foe 11.2 DECREASE_HP [120]", "event foe2 11.2 DECREASE_HP [80]"}));
    }
    {
        const auto t = cast("skill_30017", hits);
        // This member repeats the flash per target as well, so two equal ones stand at the hero as
        // fx3 and fx4. The effects are 10 behind their targets, at 710 and 810, and 0.1 nearer in
        // z, while the height of 230 is the same for both.
        EXPECT_EQ(only(records(t, "spine")), (std::vector<std::string>{
                                                 "spine fx1 EFF_Fairy_6.json foe 11.5 710 230 639.9",
                                                 "spine fx2 EFF_Fairy_6.json foe2 11.5 810 230 99.9",
                                                 "spine fx3 guang.json hero 10 200 110 149.9",
                                                 "spine fx4 guang.json hero 10 200 110 149.9",
                                             }));
        // The fifths are taken from each target's own damage, 120 / 5 = 24 and 80 / 5 = 16. The
        // critical number of foe2 comes 0.2 earlier without moving that of foe.
        EXPECT_EQ(only(records(t, "display")),
                  (std::vector<std::string>{"display 12 hurt foe [24,5,0.2] 1", "display 11.8 hurt1 foe2 [16,5,0.2] 1"}));
    }
}

TEST(ClassHumanFairy, ASponsorRightOfItsTargetPlacesAndMovesByTheirSides) {
    // The hero at x 1000 facing −x, the foe at 700 facing +x: the point d in front of the foe is
    // 700 + d, and the moves that follow the distance from the sponsor to the target run leftwards.
    const auto flipped = [](Json& s) {
        // Only x and the facings change. The y of the units stays, so the vertical part of
        // skill_30001's move is still 20 − 10 = 10.
        s["units"]["hero"]["x"] = 1000;
        s["units"]["hero"]["facing"] = -1;
        s["units"]["foe"]["facing"] = 1;
    };
    // The expected places follow the foe's facing: 700 + 200 = 900 for the first two and 700 − 50
    // = 650 for the third. The flash does not follow the hero's facing: its shift of −10 gives
    // 1000 − 10 = 990 on this side too. The moves are plain differences, 700 − 1000 = −300 for
    // skill_30001 and 700 − 800 = −100 for skill_30005.
    struct Case {
        const char* name;
        std::vector<std::string> placed;  // the main effect and the flash
        std::vector<std::string> moved;   // the main effect's moves
    } const cases[] = {
        // front x of T at 200; moved by (x of T − x of S, y of T − y of S, 0) at c + b = 11
        {"skill_30001",
         {"spine fx1 EFF_Human_1.json hero 10.5 900 0 640", "spine fx2 guang.json hero 10 990 110 149.9"},
         {R"(action fx1 11 moveBy [-300,10,0,0.6,"pow2In"])"}},
        // front x of T at 200; moved by (x of T − front x of T at 100, 0, 0) from c
        {"skill_30005",
         {"spine fx1 EFF_Human_5.json foe 10.5 900 100 640", "spine fx2 guang.json hero 10 1000 110 149.9"},
         {R"(action fx1 10.5 moveBy [-100,0,0,0.3,"pow2In"])"}},
        // set B: c = 0; front x of T at −50
        {"skill_30013",
         {"spine fx1 EFF_Fairy_2.json hero 10 650 100 640", "spine fx2 guang.json hero 10 1000 110 149.9"},
         {}},
    };
    for (const auto& c : cases) {
        const auto t = cast(c.name, {landed()}, flipped);
        EXPECT_EQ(only(records(t, "spine")), c.placed) << c.name;
        // An empty list is a real expectation here: skill_30013's effect must not move.
        EXPECT_EQ(only(actions(t, "moveBy", "fx1")), c.moved) << c.name;
    }
}

TEST(ClassHumanFairy, ALongTargetListGetsAnEffectForEveryTarget) {
    // More targets than the effects held from the call's start: the later ones are made on their
    // turn, and every target is still struck under its own effect.
    std::vector<Json> hits(20, landed());
    // The list alternates between the two units, ten entries for each. A unit named several times
    // is struck once per entry, so the counts below are per entry and not per unit. Assigning an
    // empty array first drops whatever targets the scene had.
    const auto t = cast("skill_30012", hits, [](Json& s) {
        s["targets"] = Json::array();
        for (int i = 0; i < 20; ++i) s["targets"].push_back(i % 2 ? "foe2" : "foe");
    });
    // A set keeps distinct ids only, so its size shows whether an effect was reused for a second
    // target. The file name keeps the flash out of the count.
    std::set<std::string> effects;
    for (const auto& r : records(t, "spine"))
        if (r["file"] == "EFF_Fairy_1.json") effects.insert(r["id"].get<std::string>());
    EXPECT_EQ(effects.size(), 20u);
    std::size_t removed = 0;
    // For a set, count returns 1 or 0, so the sum takes in the removals of the target effects and
    // passes over that of the flash. Together with the check below it shows that the effects made
    // late are cleaned up like the first ones.
    for (const auto& r : actions(t, "remove")) removed += effects.count(r["actor"].get<std::string>());
    EXPECT_EQ(removed, 20u);
    // Twenty HP losses come from only two units, one for each entry of the list.
    EXPECT_EQ(events(t, "DECREASE_HP").size(), 20u);
}

// Without a target no effect exists, so lengths read from it count as 0. For skill_30001 the usual
// 0.5 + 0.5 + 0.9 = 1.9 shrinks to 0.5 + 0.9 = 1.4, and the other two are left with c alone. The
// sponsor still performs: skill_30001 keeps its voice, "Skill1" and "Jianqi", and skill_30017
// keeps its voice, "Skill1B" and the sound at c.
TEST(ClassHumanFairy, EveryTargetMembersWithoutTargets) {
    struct Case {
        const char* name;
        double duration;
        std::size_t sponsorActions;  // voice, animations, sounds
    } const cases[] = {
        {"skill_30001", 1.4, 3},  // c + 0.9
        {"skill_30007", 0.5, 2},  // c; no "Slash1" without a target
        {"skill_30017", 1.5, 3},  // c; no flash without a target
    };
    for (const auto& c : cases) {
        const auto t = cast(c.name, {});
        EXPECT_DOUBLE_EQ(t.duration, c.duration) << c.name;
        EXPECT_EQ(records(t, "action", "hero").size(), c.sponsorActions) << c.name;
        const auto masks = records(t, "mask");
        // ASSERT ends the test on a wrong count, so the next line does not index an empty list.
        ASSERT_EQ(masks.size(), 1u) << c.name;
        // The mask must shrink with the cast, or the stage would stay covered after the end.
        EXPECT_DOUBLE_EQ(masks[0]["duration"].get<double>(), c.duration) << c.name;
        EXPECT_TRUE(records(t, "event").empty() && records(t, "display").empty()) << c.name;
        // The name is wrapped in a std::string because comparing two character pointers would
        // compare addresses. The one spine record of the other two members is the flash.
        EXPECT_EQ(records(t, "spine").size(), std::string(c.name) == "skill_30017" ? 0u : 1u) << c.name;
    }
}

// ---- every member ---------------------------------------------------------------------------------

constexpr const char* kFirstTargetMembers[] = {"skill_30000", "skill_30002", "skill_30003", "skill_30004",
                                               "skill_30005", "skill_30006", "skill_30008", "skill_30010",
                                               "skill_30011", "skill_30013", "skill_30014", "skill_30015",
                                               "skill_30016", "skill_30018"};
// These skills still play on an empty target list, while the ones in the list above do nothing
// without their target. A skill stands in exactly one of the two lists. They are kept by hand,
// apart from kMembers, so a new member has to be entered here or above to come under the last
// test.
constexpr const char* kEveryTargetMembers[] = {"skill_30001", "skill_30007", "skill_30012", "skill_30017"};

TEST(ClassHumanFairy, WithoutSponsorsOrTheirOneTargetNothingHappens) {
    // The lambda passes the edit through, unlike those of the earlier shared checks, because this
    // one has to change who takes part in the scene and not just the hits.
    expectNothingWithoutSponsorsOrItsTarget(kFirstTargetMembers, kEveryTargetMembers,
                                            [](auto name, auto hits, const auto& edit) { return cast(name, hits, edit); });
}

}  // namespace
}  // namespace battlefx::testing
