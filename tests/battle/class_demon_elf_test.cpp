// The class skills of the Demon and Elf races, on the reference stage.
//
// The scene: the hero at (200, 10, 150) facing +x with "gd" 1; the foe at (700, 20, 140) facing
// −x, so that the point d in front of it is x = 700 − d; foe2 at (800, 0, 100) facing −x. Start
// 10. The hero's animations and the effects' "Skill" are listed in kScene; every expected time
// below is worked out by hand from the member tables.
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace battlefx::testing {
namespace {

using Json = nlohmann::json;

// The defaults shared by the tests here. The two foes have different sound strings, so a record
// shows whose sound was played, and different x, y and z, so a position taken from the wrong unit
// shows up. cast replaces the targets and hit records on each call.
constexpr std::string_view kScene = R"({
  "start": 10,
  "units": {
    "hero": {"x": 200, "y": 10, "z": 150, "facing": 1, "properties": {"gd": 1},
             "animations": {"Skill1": {"duration": 1.75, "events": {"cast": 0.5}},
                            "Skill2": {"duration": 1.0, "events": {"cast": 0.5}}}},
    "foe": {"x": 700, "y": 20, "z": 140, "facing": -1,
            "strings": {"Behit1": "sound/foe_behit1.wav", "Behit2": "sound/foe_behit2.wav"}},
    "foe2": {"x": 800, "y": 0, "z": 100, "facing": -1,
             "strings": {"Behit1": "sound/foe2_behit1.wav", "Behit2": "sound/foe2_behit2.wav"}}
  },
  "effects": {
    "EFF_Demon_3.json": {"animations": {"Skill": {"duration": 2.5}}},
    "EFF_Demon_5.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.5}}}}
  },
  "sponsors": ["hero"],
  "targets": ["foe"],
  "params": {"tg": [{"dm": 120, "ht": 1}]}
})";

// Keys in extra are added to the defaults or replace them. The default argument is an empty object
// rather than null, because update throws when it is given anything but an object.
Json landed(Json extra = Json::object()) {
    Json h = {{"dm", 120}, {"ht", 1}};
    h.update(extra);
    return h;
}
// Differs from landed only in ht. Since extra wins, missed({{"ht", 2}}) builds a record whose ht
// is neither 0 nor 1.
Json missed(Json extra = Json::object()) {
    Json h = {{"dm", 120}, {"ht", 0}};
    h.update(extra);
    return h;
}

// Plays a member with these hit records, on the foe and then foe2 as far as there are records;
// `edit` changes the scene further.
stage::Trace cast(std::string_view name, std::vector<Json> hits, const std::function<void(Json&)>& edit = {}) {
    // Parsed afresh on each call, so what one test edits cannot reach another.
    Json s = Json::parse(kScene);
    Json targets = Json::array();
    // Targets and hit records are paired by index, so the list gets one target per record. An
    // empty hits gives a scene with no targets and an empty tg.
    for (std::size_t i = 0; i < hits.size(); ++i) targets.push_back(i == 0 ? "foe" : "foe2");
    s["targets"] = targets;
    s["params"]["tg"] = hits;
    // Runs last, so that an edit can also override the targets and hit records set above.
    if (edit) edit(s);
    return play(name, s.dump());
}

// The member's own records (displays without their numbers), rounded, in a fixed order: the
// comparison is about what is scheduled, not in which order the calls came.
std::vector<std::string> timeline(const stage::Trace& t) {
    // The order is that of the text, not of time, and serves only to make two lists comparable.
    auto s = steps(own(t));
    std::sort(s.begin(), s.end());
    return s;
}
// Expected lists go through the same sort as timeline, which leaves them free to be grouped by
// meaning.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}
// Keeps the order of the records, unlike timeline, so a comparison made with it also fixes the
// order in which the steps were recorded.
std::vector<std::string> only(const std::vector<TraceJson>& rs) { return steps(rs); }

// ---- skill_30021: no main effect, fixed moments ----------------------------------------------------

TEST(ClassDemonElf, Skill30021JumpsStrikesThriceAndReportsOnce) {
    // d = D("Skill1") = 1.75.
    const auto t = cast("skill_30021", {landed({{"ba", {{"920010", "x"}}}})});
    // The hero lands at 700 − 150 = 550, at the foe's y and 0.1 less than its z. Sounds come at
    // 0.3, 0.8 and 1.3, and each blow 0.1 after its sound. The numbers split the damage into 30 +
    // 30 + 60 = 120, but the HP loss is reported once, with the last blow, and the buff 0.25
    // later. The hero goes back at d, 11.75.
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
    // d + 0.1, the same length as the first mask.
    EXPECT_DOUBLE_EQ(t.duration, 1.85);
    EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
}

TEST(ClassDemonElf, Skill30021MissShowsTheWholeDamageThreeTimes) {
    // Both ct and buff data are set on purpose: with ht 0 neither counts. The display is hurt3,
    // not the critical one, no buff is reported, and three numbers at 0.5 last 1.5.
    const auto t = cast("skill_30021", {missed({{"ct", 1}, {"ba", {{"920010", 1}}}})});
    EXPECT_EQ(only(records(t, "display")), std::vector<std::string>{"display 10.4 hurt3 foe [120,3,0.5] 1.5"});
    EXPECT_TRUE(records(t, "event").empty());
    EXPECT_TRUE(records(t, "action", "foe").empty());
    EXPECT_EQ(records(t, "mask").size(), 2u);  // the white mask plays whatever the outcome
}

TEST(ClassDemonElf, Skill30021CriticalAndAShortCast) {
    // With "Skill1" of 1 s the HP loss at 1.4 falls after the returned duration 1.1.
    const auto t = cast("skill_30021", {landed({{"ct", 1}})},
                        [](Json& s) { s["units"]["hero"]["animations"]["Skill1"]["duration"] = 1; });
    EXPECT_EQ(only(records(t, "display")),
              (std::vector<std::string>{"display 10.4 hurt1 foe [30,2,0.5] 1", "display 11.4 hurt1 foe [60,1,0] 0"}));
    EXPECT_EQ(only(events(t, "DECREASE_HP")), std::vector<std::string>{"event foe 11.4 DECREASE_HP [120]"});
    EXPECT_DOUBLE_EQ(t.duration, 1.1);
    // Index 0 is the jump towards the foe, index 1 the way back.
    EXPECT_EQ(only(actions(t, "moveTo", "hero"))[1], R"(action hero 11 moveTo [200,10,150,0,"linear"])");
}

// ---- skill_30025: a status skill on every target ---------------------------------------------------

TEST(ClassDemonElf, Skill30025ReachesEveryTargetWhateverItsOutcome) {
    // c = E("Skill2", "cast") = 0.5, D("Skill2") = 1; the effect's "Skill" lasts 2.5.
    const auto t = cast("skill_30025", {missed({{"ba", {{"920080", 1}}}}), landed({{"ba", {{"920080", 2}}}})});
    // With c = 0.5 the effects start at 10.5 and go 2.5 later, at 13. "Win" follows "Skill2" at 11
    // and holds for the remaining 3 − 1 = 2. The blows fall at c + 0.8 and c + 1.6, the buff at c
    // + 2.4. Both effects stand at y 60, although the units' own y are 20 and 0. Each target gets
    // its own buff value, and the foe gets it in spite of its ht of 0.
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
    // c + 2.5, the cast moment plus the length of the effect's "Skill".
    EXPECT_DOUBLE_EQ(t.duration, 3);
}

// The label depends on the first record alone and needs an ht that is present and equal to 0. A
// missing ht does not count as 0 here, and a second target with ht 0 brings no label.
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
    for (const auto& c : cases) {
        const auto t = cast("skill_30025", c.hits);
        EXPECT_EQ(records(t, "text").size(), c.label ? 1u : 0u) << c.what;
        EXPECT_TRUE(records(t, "display").empty()) << c.what;
        EXPECT_TRUE(events(t, "DECREASE_HP").empty()) << c.what;
        EXPECT_TRUE(events(t, "ADD_BUFF").empty()) << c.what;  // no buff data
        // Two blows in each case: the foe's reaction does not depend on ht, only the label does.
        EXPECT_EQ(actions(t, "spineAnim", "foe").size(), 2u) << c.what;
    }
}

TEST(ClassDemonElf, Skill30025WithoutTargetsPlaysTheSponsorsStepsForC) {
    const auto t = cast("skill_30025", {});
    // With no target there is no effect length to add, so the duration is c = 0.5 and the hold of
    // "Win" works out as 0.5 − 1 = −0.5. The sounds at c and c + 1.4 keep their moments, the
    // second one past the returned end. The flash is fx1 here because no target effects are
    // created before it.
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
    // Blows fall at c + 0.1 = 0.6, B = 0.8 and c + 1.1 = 1.6, and each hands over the same buff.
    // The HP loss is reported once, at 11.5, together with the last number. The numbers are 30, 60
    // and 30, which add up to 120. The list is grouped by kind of step, not by time.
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
    // c + 2, the moment at which the effect is removed; the first mask lasts as long.
    EXPECT_DOUBLE_EQ(t.duration, 2.5);
}

TEST(ClassDemonElf, Skill30027WithoutBuffDataAndOnAMiss) {
    // Without buff data the HP loss and the split of the damage stay the same. Without ct the
    // display is hurt instead of hurt1.
    const auto plain = cast("skill_30027", {landed()});
    EXPECT_TRUE(events(plain, "ADD_BUFF").empty());
    EXPECT_EQ(events(plain, "DECREASE_HP").size(), 1u);
    EXPECT_EQ(only(records(plain, "display")), (std::vector<std::string>{"display 10.6 hurt foe [30,1,0] 0",
                                                                         "display 11.5 hurt foe [30,1,0] 0",
                                                                         "display 10.8 hurt foe [60,1,0] 0"}));

    // On a miss each number shows the whole 120 instead of its share, at the same three moments.
    // The buff data is there to show that it is not reported.
    const auto miss = cast("skill_30027", {missed({{"ba", {{"920123", 1}}}})});
    EXPECT_TRUE(records(miss, "event").empty());
    EXPECT_TRUE(records(miss, "action", "foe").empty());
    EXPECT_EQ(only(records(miss, "display")), (std::vector<std::string>{"display 10.6 hurt3 foe [120,1,0] 0",
                                                                        "display 11.5 hurt3 foe [120,1,0] 0",
                                                                        "display 10.8 hurt3 foe [120,1,0] 0"}));
    // Index 0 is the mask that spans the whole skill. The short one at B plays on a miss too.
    EXPECT_EQ(only(records(miss, "mask"))[1], "mask 10.8 0.1 16711680 1");
}

TEST(ClassDemonElf, Skill30027FirstBlowMayFallAfterTheOthers) {
    // "hurt" at 1.5: H = 2, B = 1.8, after c + 1.1 = 1.6; each step keeps its own moment.
    const auto t = cast("skill_30027", {landed()}, [](Json& s) {
        s["effects"]["EFF_Demon_5.json"]["animations"]["Skill"]["events"]["hurt"] = 1.5;
    });
    // The blow at B is recorded first even when it is the latest in time, which a sorted
    // comparison would hide.
    EXPECT_EQ(only(actions(t, "spineAnim", "foe")), (std::vector<std::string>{
                                                        R"(action foe 11.8 spineAnim ["Hurt",1])",
                                                        R"(action foe 10.6 spineAnim ["Hurt",1])",
                                                        R"(action foe 11.6 spineAnim ["Hurt",0.8])",
                                                    }));
    // The short mask belongs to B and moves with it, from 10.8 to 11.8.
    EXPECT_EQ(only(records(t, "mask"))[1], "mask 11.8 0.1 16711680 1");
}

// ---- every member -----------------------------------------------------------------------------------

TEST(ClassDemonElf, WithoutSponsorsNothingHappens) {
    for (const char* name : {"skill_30021", "skill_30025", "skill_30027"}) {
        // The edit runs after cast has filled in the target and its hit record, so the sponsor is
        // the one thing the scene lacks.
        const auto t = cast(name, {landed()}, [](Json& s) { s["sponsors"] = Json::array(); });
        EXPECT_EQ(t.duration, 0) << name;
        EXPECT_TRUE(t.records.empty()) << name;
    }
}

TEST(ClassDemonElf, FirstTargetMembersWithoutTargetsDoNothing) {
    // skill_30025 is left out because it still plays the sponsor's steps when there are no
    // targets.
    for (const char* name : {"skill_30021", "skill_30027"}) {
        const auto t = cast(name, {});
        EXPECT_EQ(t.duration, 0) << name;
        EXPECT_TRUE(t.records.empty()) << name;
    }
}

}  // namespace
}  // namespace battlefx::testing
