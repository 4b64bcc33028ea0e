// The class skills of the Human and Fairy races, on the reference stage.
//
// The scene: the hero at (200, 10, 150) facing +x with "gd" 1 (animation set B); the foe at
// (700, 20, 640) facing −x, so that the point d in front of it is x = 700 − d and the angle from
// the hero to it is 45 degrees; foe2 at (800, 0, 100) facing −x. Start 10. The hero's animations
// and the effects' "Skill" are listed in kScene; every expected time below is worked out by hand
// from the member tables.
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

constexpr std::string_view kScene = R"({
  "start": 10,
  "units": {
    "hero": {"x": 200, "y": 10, "z": 150, "facing": 1, "properties": {"gd": 1},
             "animations": {"Skill1": {"duration": 1.25, "events": {"cast": 0.5}},
                            "Skill1B": {"duration": 1.5},
                            "Skill2": {"duration": 1.0, "events": {"cast": 0.25}},
                            "Skill3": {"duration": 2.5},
                            "Skill3B": {"duration": 1.0, "events": {"fly": 0.75}}}},
    "foe": {"x": 700, "y": 20, "z": 640, "facing": -1,
            "strings": {"Behit1": "sound/foe_behit1.wav", "Behit2": "sound/foe_behit2.wav"}},
    "foe2": {"x": 800, "y": 0, "z": 100, "facing": -1,
             "strings": {"Behit1": "sound/foe2_behit1.wav", "Behit2": "sound/foe2_behit2.wav"}}
  },
  "effects": {
    "EFF_Human_2.json": {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.5}}}},
    "EFF_Fairy_1.json": {"animations": {"Skill": {"duration": 2.5, "events": {"hurt": 0.5}}}},
    "EFF_Fairy_5.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.75}}}},
    "EFF_Fairy_7.json": {"animations": {"Skillbefore": {"duration": 0.75}, "Skill": {"duration": 1.25}}}
  },
  "sponsors": ["hero"],
  "targets": ["foe"],
  "params": {"tg": [{"dm": 120, "ht": 1}]}
})";

Json landed(Json extra = Json::object()) {
    Json h = {{"dm", 120}, {"ht", 1}};
    h.update(extra);
    return h;
}
Json missed(Json extra = Json::object()) {
    Json h = {{"dm", 120}, {"ht", 0}};
    h.update(extra);
    return h;
}

// Plays a member on the scene with these hit records (and these targets, by default the foe and
// then foe2 as far as there are records); `edit` changes the scene further.
stage::Trace cast(std::string_view name, std::vector<Json> hits, const std::function<void(Json&)>& edit = {}) {
    Json s = Json::parse(kScene);
    Json targets = Json::array();
    for (std::size_t i = 0; i < hits.size(); ++i) targets.push_back(i == 0 ? "foe" : "foe2");
    s["targets"] = targets;
    s["params"]["tg"] = hits;
    if (edit) edit(s);
    return play(name, s.dump());
}
void gd(Json& s, int value) { s["units"]["hero"]["properties"]["gd"] = value; }

// The member's own records (displays without their numbers), rounded, in a fixed order: the
// comparison is about what is scheduled, not in which order the calls came.
std::vector<std::string> timeline(const stage::Trace& t) {
    auto s = steps(own(t));
    std::sort(s.begin(), s.end());
    return s;
}
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}
// The brief form of some records, rounded, in call order.
std::vector<std::string> only(const std::vector<TraceJson>& rs) { return steps(rs); }

// ---- skill_30002: its own labels ----------------------------------------------------------------

TEST(ClassHumanFairy, Skill30002DrawsThePlainNumberOnAHit) {
    // c = E("Skill3B", "fly") = 0.75; the effect's "Skill" lasts 1.5 with "hurt" at 0.5: H = 1.25.
    const auto t = cast("skill_30002", {landed()});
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
    EXPECT_DOUBLE_EQ(t.duration, 2.55);
    EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
}

TEST(ClassHumanFairy, Skill30002LabelFollowsCtAndAMissLosesNothing) {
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
        EXPECT_EQ(only(records(t, "text")), std::vector<std::string>{c.label}) << c.what;
        EXPECT_EQ(events(t, "DECREASE_HP").size(), c.losesHp ? 1u : 0u) << c.what;
        EXPECT_EQ(actions(t, "spineAnim", "foe").size(), c.losesHp ? 1u : 0u) << c.what;
        EXPECT_EQ(actions(t, "sound", "foe").size(), c.losesHp ? 1u : 0u) << c.what;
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
    EXPECT_DOUBLE_EQ(t.duration, 4);
}

TEST(ClassHumanFairy, Skill30012PlainHitsShowFifthsFromLater) {
    const auto t = cast("skill_30012", {landed({{"ba", {{"920010", 1}}}}), landed({{"dm", 80}, {"ct", 0}})});
    EXPECT_EQ(only(records(t, "display")), (std::vector<std::string>{
                                               "display 12.1 hurt foe [24,3,0.2] 0.6",
                                               "display 13 hurt foe [60,1,0] 0",
                                               "display 12.1 hurt foe2 [16,3,0.2] 0.6",
                                               "display 13 hurt foe2 [40,1,0] 0",
                                           }));
    EXPECT_EQ(only(events(t, "DECREASE_HP")),
              (std::vector<std::string>{"event foe 13 DECREASE_HP [120]", "event foe2 13 DECREASE_HP [80]"}));
    EXPECT_TRUE(events(t, "ADD_BUFF").empty());  // data under another id only
    EXPECT_TRUE(actions(t, "color").empty());
}

TEST(ClassHumanFairy, Skill30012SetAAndAnEmptyTargetList) {
    // gd 0: set A, c = D("Skill1") = 1.25. Without targets no effect is made and De counts as 0.
    const auto t = cast("skill_30012", {}, [](Json& s) { gd(s, 0); });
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
    EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
}

TEST(ClassHumanFairy, Skill30012WithMoreTargetsThanRecordsMissesTheRest) {
    // The second target has no hit record: it reads as an empty one, a miss of 0.
    const auto t = cast("skill_30012", {landed()}, [](Json& s) { s["targets"] = {"foe", "foe2"}; });
    EXPECT_EQ(only(records(t, "display", "foe2")),
              (std::vector<std::string>{"display 12.1 hurt3 foe2 [0,3,0.2] 0.6", "display 13 hurt3 foe2 [0,1,0] 0"}));
    EXPECT_EQ(records(t, "spine").size(), 3u);  // two effects and the flash
}

// ---- skill_30016: turned towards the target, five blows -------------------------------------------

TEST(ClassHumanFairy, Skill30016InSetB) {
    // c = D("Skill1B") = 1.5; "Skill" lasts 2 with "hurt" at 0.75: H = 2.25.
    const auto t = cast("skill_30016", {landed()});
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
    EXPECT_EQ(only(records(t, "display")), std::vector<std::string>{"display 11.95 hurt3 foe [120,5,0.15] 0.75"});
    EXPECT_TRUE(records(t, "event").empty());
    EXPECT_TRUE(actions(t, "spineAnim", "foe").empty());
    EXPECT_EQ(actions(t, "sound", "hero").size(), 7u);  // voice, CollectingPower, five LightHit
    EXPECT_DOUBLE_EQ(t.duration, 3.1);
}

// ---- skill_30018: the pre-cast effect, a label only for ht 0 --------------------------------------

TEST(ClassHumanFairy, Skill30018StagesItsEffectAndShowsTheLabelOnlyForHtZero) {
    // The pre-cast effect's "Skillbefore" lasts 0.75: c. The main effect's "Skill" lasts 1.25.
    const auto t = cast("skill_30018", {missed({{"ba", {{"920100", 1}}}})});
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

    for (const Json& hit : {landed(), missed({{"ht", 2}}), Json{{"dm", 120}}}) {
        const auto other = cast("skill_30018", {hit});
        EXPECT_TRUE(records(other, "text").empty()) << hit.dump();
        EXPECT_TRUE(records(other, "event").empty()) << hit.dump();
        EXPECT_TRUE(records(other, "display").empty()) << hit.dump();
        EXPECT_EQ(only(actions(other, "sound", "foe")), std::vector<std::string>{R"(action foe 11.35 sound ["sound/Hit.wav"])"});
    }
}

TEST(ClassHumanFairy, Skill30018InSetA) {
    const auto t = cast("skill_30018", {landed()}, [](Json& s) { gd(s, 0); });
    EXPECT_EQ(only(records(t, "spine"))[0], "spine fx1 EFF_Fairy_7.json hero 10 215 170 150");
    EXPECT_EQ(only(actions(t, "spineAnim", "hero")),
              (std::vector<std::string>{R"(action hero 10 spineAnim ["Skill1",0])",
                                        R"(action hero 10.4 spineAnim ["Skill1E",2.2])"}));
}

// ---- every member ---------------------------------------------------------------------------------

TEST(ClassHumanFairy, WithoutSponsorsNothingHappens) {
    for (const char* name : {"skill_30002", "skill_30012", "skill_30016", "skill_30018"}) {
        const auto t = cast(name, {landed()}, [](Json& s) { s["sponsors"] = Json::array(); });
        EXPECT_EQ(t.duration, 0) << name;
        EXPECT_TRUE(t.records.empty()) << name;
    }
}

TEST(ClassHumanFairy, FirstTargetMembersWithoutTargetsDoNothing) {
    for (const char* name : {"skill_30002", "skill_30016", "skill_30018"}) {
        const auto t = cast(name, {});
        EXPECT_EQ(t.duration, 0) << name;
        EXPECT_TRUE(t.records.empty()) << name;
    }
}

}  // namespace
}  // namespace battlefx::testing
