// The basic attacks of the fifteen pets, on the reference stage.
//
// The scene: the hero at (200, 10, 150) facing +x; the foe at (700, 20, 140) facing −x, so the
// point d in front of the foe is x = 700 − d. The hero's "Skill1" lasts 1.25 with "cast" at 0.5,
// "Skill2" 1.0 with "cast" at 0.375; "EFF_Pet_0.json" has "Skill" of 0.5 with "hurt" at 0.25.
// Start 10, damage 120. The expected times below are worked out by hand from the member tables.
#include "battle/pets.hpp"
#include "support/duel.hpp"
#include "support/records.hpp"
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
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
    "hero": {"animations": {"Skill1": {"duration": 1.25, "events": {"cast": 0.5}}, "Skill2": {"duration": 1.0, "events": {"cast": 0.375}}}}
  },
  "effects": {
    "EFF_Pet_0.json": {"animations": {"Skill": {"duration": 0.5, "events": {"hurt": 0.25}}}}
  },
  "params": {"sp": [{"acel": 2}], "tg": [{"dm": 120, "ht": 1, "kz": 0}]}
})";

// Buff data under every id that the pet attacks hand over.
const Json kAllBuffs = {{"920010", 10}, {"920030", 30}, {"920080", 80}, {"920090", 90}, {"920101", 101}};

// Plays the named choreography on the shared duel with one hit record. The edit runs last, on the
// finished scene, so it can override the hit, the targets or the animations.
stage::Trace strike(std::string_view name, Json hit, const std::function<void(Json&)>& edit = {}) {
    Json s = duel(kScene);
    // Replaces the whole list, so the record in kScene does not reach the play; an edit that
    // appends makes its record the second.
    s["params"]["tg"] = Json::array({std::move(hit)});
    // An omitted edit is an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (edit) edit(s);
    return play(name, s.dump());
}

// ---- reading a trace ----------------------------------------------------------------------------
// firstArg, own, rounded and steps come from the shared trace helpers.

// The staging: what the attack does before its outcome on the foe begins (events aside).
std::vector<std::string> staging(const stage::Trace& t) {
    std::vector<TraceJson> out;
    for (const auto& r : own(t)) {
        // The first display or action of the foe ends the staging. An effect owned by the foe does
        // not: attack_11002's effect on the foe is a particle record, so it stays in the list.
        if (r["op"] == "display" || (r["op"] == "action" && r["actor"] == "foe")) break;
        // Events are passed over and do not end the list, so a report made amid the staging leaves
        // the rest of it readable.
        if (r["op"] != "event") out.push_back(r);
    }
    return steps(out);
}
// The hero's moves after the move in.
std::vector<std::string> movesBack(const stage::Trace& t) {
    std::vector<TraceJson> out;
    // The move in is recorded at exactly the start time, 10, so the comparison of doubles below
    // holds; it also drops attack_11014's second, instant move at 10.
    for (const auto& r : actions(t, "moveTo", "hero"))
        if (r["t"] != 10) out.push_back(r);
    return steps(out);
}

// ---- both branches of every member --------------------------------------------------------------

struct Member {
    const char* name;
    // The strings hold absolute times, counted with the start of 10, and stand in call order:
    // attack_11000 lists the effect's removal at 11.2 before a sound at 10.65.
    std::vector<std::string> staging;  // move in, voice, animation, flash, effect, sounds
    std::vector<std::string> hit;      // the foe's hurt voices and "Hurt", the HP loss, the display
    std::string miss;                  // the `hurt3` display
    // Reported on a miss as well as on a landed blow. A row lists its buffs in the order the
    // attack reports them, which need not be time order.
    std::vector<std::string> anyOutcomeBuffs;  // with data under every id
    // Needs both a landed blow and the buff data. It also holds what comes with the buff, such as
    // the tint of 920090 or the faint effect and sound of 920101.
    std::vector<std::string> landedBuffs;      // with data under every id, beside those above
    std::vector<std::string> back;
    // Seconds from the start, unlike the times in the strings: a return at 11.25 and a duration of
    // 1.25 are the same moment in attack_11000.
    double duration;
};

// The rows' steps on the foe and the hero, over the shared record helpers.
std::string hurt(double t, double length) { return testing::hurt("foe", t, length); }
std::string voice(double t) { return testing::voice("foe", t, "sound/foe_behit1.wav"); }
// The loss is reported once and in full, even where the number shown is split, as into three times
// 40 in attack_11002.
std::string loss(double t) { return testing::loss("foe", t, 120); }
std::string buff(double t, const char* id, int data) { return testing::buff("foe", t, id, std::to_string(data)); }
std::string back(double t) { return dash("hero", t, {200, 10, 150}); }
// Lands at y 0, not at the hero's own y of 10 as back does, and takes no time.
std::string instantBack(double t) { return dash("hero", t, {200, 0, 150}, 0); }

// Reading a row: a dash to x 580 means d = 120, and z 139.9 is the foe's 140 less 0.1. A display's
// brackets hold the amount per number, the count and the gap; amount times count gives back 120
// (24 × 5), and the last figure is count times gap (5 × 0.2 = 1). The casts of Skill1 and Skill2
// differ, so a time tells which it follows: attack_11002 plays Skill1 but lasts 0.375 + 1.7 =
// 2.075. Effects are named fx1, fx2 and so on as they are made.
const Member kMembers[] = {
    {"attack_11000",
     {R"(action hero 10 moveTo [580,-10,139.9,0.1,"linear"])", R"(action hero 10 sound ["sound/Butterfly_Attack.wav"])",
      R"(action hero 10 spineAnim ["Skill1",0])", "spine fx1 guang.json hero 11 550 140 139.9",
      R"(action fx1 10.9 spineAnim ["guang",0])", "action fx1 11.2 remove []",
      R"(action hero 10.65 sound ["sound/hudiemabi.wav"])"},
     {voice(10.75), hurt(10.75, 1), loss(10.75), "display 10.75 hurt foe [120,1,0.2] 0.2"},
     "display 10.75 hurt3 foe [120,1,0.2] 0.2",
     {buff(10.55, "920080", 80)}, {}, {back(11.25)}, 1.25},
    {"attack_11002",
     {R"(action hero 10 moveTo [580,-10,139.9,0.1,"linear"])", R"(action hero 10 sound ["sound/Qinmonv_Skill.wav"])",
      R"(action hero 10 spineAnim ["Skill1",0])", "spine fx1 guang.json hero 10.1 580 120 139.9",
      R"(action fx1 10 spineAnim ["guang",0])", "action fx1 10.3 remove []",
      "particle fx2 EFF_Pet_16.pe foe 10.375 700 70 140", "action fx2 11.975 remove []",
      R"(action hero 10.3 sound ["sound/Qin.wav"])"},
     {voice(10.8), hurt(10.8, 0.4), voice(11.2), hurt(11.2, 0.4), voice(11.6), hurt(11.6, 1), loss(11.2),
      "display 10.8 hurt foe [40,3,0.4] 1.2"},
     "display 10.8 hurt3 foe [40,3,0.4] 1.2",
     {}, {}, {back(11.975)}, 2.075},
    {"attack_11004",
     {R"(action hero 10 moveTo [500,0,139.9,0.1,"linear"])", R"(action hero 10.1 sound ["sound/Lotus_Skill.wav"])",
      R"(action hero 10 spineAnim ["Skill2",1.5])", "spine fx1 guang.json hero 10.1 500 120 139.9",
      R"(action fx1 10 spineAnim ["guang",0])", "action fx1 10.3 remove []",
      "particle fx2 EFF_Pet_15.pe hero 10.3 700 0 139.9", R"(action hero 10.5 sound ["sound/Water.wav"])"},
     {voice(10.6), hurt(10.6, 1.5), loss(10.6), "display 10.6 hurt foe [120,1,0.5] 0.5"},
     "display 10.6 hurt3 foe [120,1,0.5] 0.5",
     {buff(11.9, "920030", 30)}, {buff(10.9, "920010", 10)}, {back(11.8)}, 2.0},
    {"attack_11006",
     {R"(action hero 10 moveTo [580,-10,139.9,0.1,"linear"])", R"(action hero 10 sound ["sound/Queen_Skill.wav"])",
      R"(action hero 10 spineAnim ["Skill1",1])", "spine fx1 guang.json hero 10.2 520 160 139.9",
      R"(action fx1 10.2 spineAnim ["guang",0])", "action fx1 10.5 remove []",
      "particle fx2 EFF_Pet_10.pe hero 10.5 620 0 140", "action fx2 11.5 remove []",
      R"(action hero 10.5 sound ["sound/FireHit.wav"])"},
     {voice(10.7), hurt(10.7, 1), loss(10.7), "display 10.7 hurt foe [120,1,0.2] 0.2"},
     "display 10.7 hurt3 foe [120,1,0.2] 0.2",
     {}, {}, {back(11.3)}, 1.5},
    {"attack_11008",
     {R"(action hero 10 moveTo [550,0,139.9,0,"linear"])", R"(action hero 10 sound ["sound/Swordman_Skill.wav"])",
      R"(action hero 10 spineAnim ["Skill1",0])", "spine fx1 guang.json hero 10 550 120 139.9",
      R"(action fx1 10 spineAnim ["guang",0])", "action fx1 10.3 remove []",
      "spine fx2 EFF_Pet_0.json hero 10 650 130 140", R"(action fx2 10.65 spineAnim ["Skill",0])",
      "action fx2 11.55 remove []", R"(action hero 10.55 sound ["sound/SuperPause.wav"])"},
     {voice(11.25), hurt(11.25, 1), "mask 11.25 0.2 16711680 1", loss(11), "display 11.25 hurt foe [120,1,0] 0"},
     "display 11.25 hurt3 foe [120,1,0] 0",
     {}, {}, {instantBack(11.25)}, 1.55},
    {"attack_11010",
     {R"(action hero 10 moveTo [600,20,139.9,0,"linear"])", R"(action hero 10 sound ["sound/Tiger_Attack.wav"])",
      R"(action hero 10 spineAnim ["Skill1",0])", R"(action hero 10.2 sound ["sound/Slash1.wav"])",
      R"(action hero 10.7 sound ["sound/Slash1.wav"])", R"(action hero 11.2 sound ["sound/Slash1.wav"])"},
     {voice(10.2), hurt(10.2, 0.5), voice(10.7), hurt(10.7, 0.5), voice(11.2), hurt(11.2, 1), loss(11.2),
      "display 10.15 hurt foe [40,3,0.5] 1.5"},
     "display 10.15 hurt3 foe [40,3,0.5] 1.5",
     {}, {buff(11.15, "920010", 10)}, {instantBack(11.25)}, 1.25},
    {"attack_11012",
     {R"(action hero 10 moveTo [500,0,139.9,0.1,"linear"])", R"(action hero 10 sound ["sound/Qilin_skill.wav"])",
      R"(action hero 10 spineAnim ["Skill2",1.5])", "spine fx1 guang.json hero 10.1 500 120 139.9",
      R"(action fx1 10 spineAnim ["guang",0])", "action fx1 10.3 remove []",
      "particle fx2 EFF_Pet_13.pe hero 10.275 580 120 139.9", "action fx2 12.075 remove []",
      R"(action hero 10.275 sound ["sound/Jianqi.wav"])"},
     {voice(10.575), hurt(10.575, 0.2), hurt(10.775, 0.2), hurt(10.975, 0.2), hurt(11.175, 1), loss(11.175),
      "display 10.575 hurt foe [30,4,0.2] 0.8"},
     "display 10.575 hurt3 foe [30,4,0.2] 0.8",
     {}, {buff(11.975, "920090", 90), R"(action foe 11.175 color [16755319,1,0.2,"linear"])"}, {back(11.975)},
     2.075},
    {"attack_11014",
     {R"(action hero 10 moveTo [550,0,139.9,0.1,"linear"])", R"(action hero 10 moveTo [550,20,139.9,0,"linear"])",
      R"(action hero 10 sound ["sound/Turtle_Skill.wav"])", R"(action hero 10 spineAnim ["Skill2",0])",
      "spine fx1 guang.json hero 10.1 560 180 139.9", R"(action fx1 10.1 spineAnim ["guang",0])",
      "action fx1 10.4 remove []", "spine fx2 EFF_Pet_0.json hero 10.7 650 130 140",
      R"(action fx2 10.7 spineAnim ["Skill",0])", "action fx2 11 remove []",
      R"(action hero 10.7 sound ["sound/Hammer.wav"])", "mask 10.7 0.05 5298687 1"},
     {voice(10.7), hurt(10.7, 1), loss(10.7), "display 10.7 hurt foe [120,1,0] 0"},
     "display 10.7 hurt3 foe [120,1,0] 0",
     {},
     {buff(11.2, "920101", 101), "spine fx3 EFF_2.json foe 10.85 700 220 139.9",
      R"(action fx3 10.7 spineAnim ["Skill",0])", "action fx3 11 remove []",
      R"(action foe 10.6 sound ["sound/Faint.wav"])"},
     {instantBack(11), back(11.3)}, 1.4},
    {"attack_11016",
     {R"(action hero 10 moveTo [500,0,139.9,0.1,"linear"])", R"(action hero 10.5 sound ["sound/Qian_Skill.wav"])",
      R"(action hero 10 spineAnim ["Skill1",1.6])", "spine fx1 guang.json hero 10 500 100 139.9",
      R"(action fx1 10 spineAnim ["guang",0])", "action fx1 10.3 remove []",
      "particle fx2 EFF_Pet_8.pe foe 10.5 700 270 140", "action fx2 11.7 remove []",
      R"(action hero 10.5 sound ["sound/LockBefore.wav"])"},
     {voice(10.8), hurt(10.6, 0.2), hurt(10.8, 0.2), hurt(11, 0.2), loss(11.2), "display 10.6 hurt foe [40,3,0.2] 0.6"},
     "display 10.6 hurt3 foe [40,3,0.2] 0.6",
     {buff(11.6, "920030", 30)}, {}, {back(11.6)}, 1.7},
    {"attack_11018",
     {R"(action hero 10 moveTo [580,0,139.9,0.1,"linear"])", R"(action hero 10.1 sound ["sound/Fox_Skill.wav"])",
      R"(action hero 10 spineAnim ["Skill1",2])", "spine fx1 guang.json hero 10.1 500 120 139.9",
      R"(action fx1 10 spineAnim ["guang",0])", "action fx1 10.3 remove []",
      "particle fx2 EFF_Pet_17.pe hero 10.7 710 80 139.9", R"(action hero 10.6 sound ["sound/Water.wav"])"},
     {voice(10.8), hurt(10.8, 1.5), loss(10.8), "display 10.8 hurt foe [120,1,0.5] 0.5"},
     "display 10.8 hurt3 foe [120,1,0.5] 0.5",
     {buff(12.1, "920030", 30)}, {buff(11.4, "920010", 10)}, {back(12.1)}, 2.2},
    {"attack_11020",
     {R"(action hero 10 moveTo [500,0,139.9,0.1,"linear"])", R"(action hero 10.5 sound ["sound/Panda_Attack.wav"])",
      R"(action hero 10.1 spineAnim ["Skill1",0])", "spine fx1 guang.json hero 10.1 500 120 139.9",
      R"(action fx1 10 spineAnim ["guang",0])", "action fx1 10.4 remove []",
      "particle fx2 EFF_Pet_9.pe hero 10.5 550 75 140", R"(action hero 10.5 sound ["sound/Fire.wav"])"},
     {voice(10.8), hurt(10.8, 0.2), hurt(11, 0.2), hurt(11.2, 0.2), hurt(11.4, 0.2), hurt(11.6, 1.2), loss(11.6),
      "display 10.8 hurt foe [24,5,0.2] 1"},
     "display 10.8 hurt3 foe [24,5,0.2] 1",
     {}, {buff(12.4, "920090", 90), R"(action foe 11.6 color [16755319,1,0.2,"linear"])"}, {back(12.4)}, 2.5},
    {"attack_11022",
     {R"(action hero 10 moveTo [520,-10,139.9,0.1,"linear"])", R"(action hero 10.1 sound ["sound/Alpaca_Skill.wav"])",
      R"(action hero 10.1 spineAnim ["Skill2",1])", "spine fx1 guang.json hero 10.2 520 160 139.9",
      R"(action fx1 10.2 spineAnim ["guang",0])", "action fx1 10.5 remove []",
      R"(action hero 10.5 sound ["sound/LightHit.wav"])"},
     {voice(10.6), hurt(10.6, 1), loss(10.6), "display 10.6 hurt foe [120,1,0.2] 0.2"},
     "display 10.6 hurt3 foe [120,1,0.2] 0.2",
     {}, {}, {back(11.2)}, 1.4},
    {"attack_11024",
     {R"(action hero 10 moveTo [500,0,139.9,0.1,"linear"])", R"(action hero 10 sound ["sound/Zhuque_skill.wav"])",
      R"(action hero 10 spineAnim ["Skill1",1.5])", "spine fx1 guang.json hero 10.1 500 120 139.9",
      R"(action fx1 10 spineAnim ["guang",0])", "action fx1 10.3 remove []",
      "particle fx2 EFF_Pet_12.pe hero 10.4 550 105 139.9", "action fx2 12.2 remove []",
      R"(action hero 10.4 sound ["sound/Fire.wav"])"},
     {voice(10.7), hurt(10.7, 0.2), hurt(10.9, 0.2), hurt(11.1, 0.2), hurt(11.3, 1), loss(11.3),
      "display 10.7 hurt foe [30,4,0.2] 0.8"},
     "display 10.7 hurt3 foe [30,4,0.2] 0.8",
     {}, {buff(12.1, "920090", 90), R"(action foe 11.3 color [16755319,1,0.2,"linear"])"}, {back(12.1)}, 2.2},
    {"attack_11026",
     {R"(action hero 10 moveTo [550,0,139.9,0.1,"linear"])", R"(action hero 10.3 sound ["sound/Qiongqi_skill.wav"])",
      R"(action hero 10 spineAnim ["Skill1",1.8])", "spine fx1 guang.json hero 10.1 570 60 139.9",
      R"(action fx1 10 spineAnim ["guang",0])", "action fx1 10.3 remove []",
      "particle fx2 EFF_Pet_14.pe hero 10.1 600 110 140", "action fx2 12.3 remove []",
      R"(action hero 10.3 sound ["sound/Adddefense.wav"])"},
     {voice(10.5), hurt(10.5, 0.2), hurt(10.7, 0.2), hurt(10.9, 0.2), hurt(11.1, 0.2), hurt(11.3, 1.5), loss(11.3),
      "display 10.5 hurt foe [24,5,0.2] 1"},
     "display 10.5 hurt3 foe [24,5,0.2] 1",
     {}, {}, {back(12.2)}, 2.3},
    {"attack_11028",
     {R"(action hero 10 moveTo [500,0,139.9,0.1,"linear"])", R"(action hero 10.1 sound ["sound/Yinglong_skill2.wav"])",
      R"(action hero 10 spineAnim ["Skill2",1.5])", "spine fx1 guang.json hero 10.1 500 120 139.9",
      R"(action fx1 10 spineAnim ["guang",0])", "action fx1 10.3 remove []",
      "particle fx2 EFF_Pet_11.pe hero 10.175 560 125 139.9", R"(action hero 10.375 sound ["sound/Water.wav"])"},
     {voice(10.6), hurt(10.6, 1), loss(10.6), "display 10.6 hurt foe [120,1,0.5] 0.5"},
     "display 10.6 hurt3 foe [120,1,0.5] 0.5",
     {buff(11.775, "920030", 30)}, {buff(10.9, "920010", 10)}, {back(11.675)}, 1.875},
};

// Carries no state of its own; each of the four parameterised tests runs once per row, which makes
// 60 cases for 15 rows.
class PetAttackMember : public ::testing::TestWithParam<Member> {};

// The outcome steps: the events and the foe's own actions, the red flash, the display, in order.
std::vector<std::string> outcome(const stage::Trace& t) {
    std::vector<TraceJson> out;
    bool started = false;
    for (const auto& r : own(t)) {
        // A mask counts when its rgb is not 0: that takes in attack_11008's red flash and leaves
        // out the black one that spans the whole attack.
        const bool onFoe = r["op"] == "event" || r["op"] == "display" ||
                           (r["op"] == "action" && r["actor"] == "foe") || (r["op"] == "mask" && r["rgb"] != 0);
        // Once set it stays set, and it is updated before the push so that the opening record is
        // kept. A coloured flash during the staging, as in attack_11014 at 10.7, comes too early
        // and is left to `staging`.
        started = started || (r["op"] == "action" && r["actor"] == "foe") || r["op"] == "event";
        if (onFoe && started) out.push_back(r);
    }
    return steps(out);
}

TEST_P(PetAttackMember, StagesItsAttackAsItsRowSays) {
    const Member& m = GetParam();
    // Played as a miss, so that nothing in the staging can hinge on the blow landing; the landed
    // test compares the same list.
    const auto t = strike(m.name, missed());
    EXPECT_EQ(staging(t), m.staging);
    EXPECT_EQ(movesBack(t), m.back);
    EXPECT_NEAR(t.duration, m.duration, 1e-9);
    // std::string makes this a comparison of text; two char pointers would compare by address.
    // attack_11014 has one mask more, the flash of its staging.
    ASSERT_EQ(records(t, "mask").size(), m.name == std::string("attack_11014") ? 2u : 1u);
    // The black mask is recorded last although it begins at 10. `rounded` writes the duration as
    // the step text does, so 1.25 gives "mask 10 1.25 0 0.4".
    EXPECT_EQ(steps(std::vector<TraceJson>{records(t, "mask").back()}),
              std::vector<std::string>{"mask 10 " + rounded(m.duration).dump() + " 0 0.4"});
}

// The record has no buff data, so the outcome is just the row's hit list. The spark check looks at
// 710, the foe's x plus 10, among particles owned by the foe; attack_11018 also draws at 710, but
// with the hero as owner.
TEST_P(PetAttackMember, LandedBlowReactsReportsOnceAndShows) {
    const Member& m = GetParam();
    const auto t = strike(m.name, landed());
    EXPECT_EQ(outcome(t), m.hit);
    // No pet attack makes a hit spark of its own: only the display's, at the foe's x.
    for (const auto& r : records(t, "particle", "foe")) EXPECT_NE(r["x"], 710) << brief(r);
    // The staging does not depend on the outcome.
    EXPECT_EQ(staging(t), m.staging);
    EXPECT_NEAR(t.duration, m.duration, 1e-9);
}

// A miss still calls a display, hurt3, and still reports the any-outcome buffs; the loss, the hurt
// animation and voice, the tint, the faint effect and the red flash are gone. Data is given under
// each of the five ids, so a buff kept back is kept back by the miss and not by a lack of data.
TEST_P(PetAttackMember, MissShowsHurt3AndHandsOverOnlyTheAnyOutcomeBuffs) {
    const Member& m = GetParam();
    const auto t = strike(m.name, missed({{"ba", kAllBuffs}}));
    EXPECT_EQ(steps(records(t, "display")), std::vector<std::string>{m.miss});
    EXPECT_EQ(steps(events(t, "ADD_BUFF")), m.anyOutcomeBuffs);
    EXPECT_TRUE(events(t, "DECREASE_HP").empty());
    EXPECT_TRUE(actions(t, "spineAnim", "foe").empty());
    EXPECT_TRUE(actions(t, "sound", "foe").empty());
    EXPECT_TRUE(actions(t, "color", "foe").empty());
    EXPECT_TRUE(records(t, "spine", "foe").empty());  // no faint effect
    for (const auto& r : records(t, "mask")) EXPECT_NE(r["rgb"], 0xff0000) << brief(r);
}

// Gives data under five ids, of which each attack uses its own: attack_11006 has neither column
// filled and must report no buff at all.
TEST_P(PetAttackMember, LandedBlowWithBuffDataHandsOverBothColumns) {
    const Member& m = GetParam();
    const auto t = strike(m.name, landed({{"ba", kAllBuffs}}));
    std::vector<TraceJson> got;
    for (const auto& r : own(t)) {
        // Picks out what depends on the buff data and skips the rest of the hit. fx3 can mean the
        // faint effect because attack_11014 has made fx1 and fx2 by then, and no other row lists a
        // third effect.
        const bool buffStep = (r["op"] == "event" && r["type"] == "ADD_BUFF") ||
                              (r["op"] == "action" && (r["action"] == "color" || firstArg(r) == "sound/Faint.wav")) ||
                              (r["op"] == "spine" && r["owner"] == "foe") ||
                              (r["op"] == "action" && r["actor"] == "fx3");
        if (buffStep) got.push_back(r);
    }
    // Any-outcome buffs go first, as the attacks report them: attack_11004 reports 920030 for 11.9
    // before 920010 for 10.9. The comparison is by report order, so sorting by time would break
    // it.
    std::vector<std::string> want = m.anyOutcomeBuffs;
    want.insert(want.end(), m.landedBuffs.begin(), m.landedBuffs.end());
    EXPECT_EQ(steps(got), want);
    EXPECT_EQ(events(t, "DECREASE_HP").size(), 1u);
}

// The row's name becomes the last part of the test name, for which gtest takes letters, digits and
// underscores. It must also be unique, so two rows for one attack would need another name.
INSTANTIATE_TEST_SUITE_P(PetAttack, PetAttackMember, ::testing::ValuesIn(kMembers),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- the branches in detail ---------------------------------------------------------------------

TEST(PetAttack, QiongqiShowsTheAdvantageNumberATenthLate) {
    const auto t = strike("attack_11026", landed({{"kz", 1}}));
    EXPECT_EQ(steps(records(t, "display")), std::vector<std::string>{"display 10.6 hurt1 foe [24,5,0.2] 1"});
}

TEST(PetAttack, QiongqiMissReplaysItsParticleEffectAndRemovesItAgain) {
    // "Skill" asked of a particle effect at c = 0.5; the stage reports it 0 s long, so the second
    // removal falls at c + 0.
    const auto t = strike("attack_11026", missed());
    // In call order: the removal at 12.3 was scheduled with the staging and stays scheduled when
    // the miss adds its own replay and removal.
    EXPECT_EQ(steps(records(t, "action", "fx2")), (std::vector<std::string>{
                                                     "action fx2 12.3 remove []",
                                                     R"(action fx2 10.5 spineAnim ["Skill",0])",
                                                     "action fx2 10.5 remove []",
                                                 }));
    EXPECT_FALSE(t.warnings.empty());
    // A landed blow keeps the effect to c + 1.8.
    EXPECT_EQ(steps(records(strike("attack_11026", landed()), "action", "fx2")),
              std::vector<std::string>{"action fx2 12.3 remove []"});
}

// attack_11004, attack_11018 and attack_11028 each use 920030 on both outcomes and 920010 on a
// landed blow alone. With data under both, a miss of attack_11004 reports just 920030 at 11.9;
// with data under 920010 alone it reports nothing.
TEST(PetAttack, EachOfTwoBuffIdsIsHandedOverByItself) {
    struct Case {
        const char* name;
        Json ba;  // null: no buff table
        bool hit;
        std::vector<std::string> buffs;
    } const cases[] = {
        {"attack_11004", {{"920010", 1}}, true, {buff(10.9, "920010", 1)}},
        {"attack_11004", {{"920030", 3}}, true, {buff(11.9, "920030", 3)}},
        {"attack_11004", {{"920010", 1}, {"920030", 3}}, true, {buff(11.9, "920030", 3), buff(10.9, "920010", 1)}},
        {"attack_11004", nullptr, true, {}},
        {"attack_11004", {{"920010", 1}, {"920030", 3}}, false, {buff(11.9, "920030", 3)}},
        {"attack_11004", {{"920010", 1}}, false, {}},
        {"attack_11018", {{"920010", 1}}, true, {buff(11.4, "920010", 1)}},
        {"attack_11018", {{"920030", 3}}, false, {buff(12.1, "920030", 3)}},
        {"attack_11018", Json::object(), true, {}},
        {"attack_11028", {{"920010", 1}, {"920030", 3}}, true, {buff(11.775, "920030", 3), buff(10.9, "920010", 1)}},
        {"attack_11028", {{"920030", 3}}, true, {buff(11.775, "920030", 3)}},
        {"attack_11028", {{"920010", 1}}, false, {}},
    };
    for (const auto& c : cases) {
        Json hit = c.hit ? landed() : missed();
        // Null leaves the ba key out, which differs from the empty object in one of attack_11018's
        // cases; neither may report a buff.
        if (!c.ba.is_null()) hit["ba"] = c.ba;
        const auto t = strike(c.name, hit);
        EXPECT_EQ(steps(events(t, "ADD_BUFF")), c.buffs) << c.name << " " << hit.dump();
    }
}

TEST(PetAttack, TintsAndFaintNeedTheirBuffData) {
    // Data under the other ids only: no tint, no faint effect and no faint sound; the hit goes on.
    for (const char* name : {"attack_11012", "attack_11014", "attack_11020", "attack_11024"}) {
        // Buff data is present, but not under the id that each attack's extra effect needs: 920101
        // for attack_11014, 920090 for the other three.
        const auto t = strike(name, landed({{"ba", {{"920010", 1}, {"920030", 1}}}}));
        EXPECT_TRUE(actions(t, "color").empty()) << name;
        EXPECT_TRUE(records(t, "spine", "foe").empty()) << name;
        EXPECT_TRUE(actions(t, "sound", "foe").size() == 1) << name;  // the hurt voice only
        EXPECT_TRUE(events(t, "ADD_BUFF").empty()) << name;
        EXPECT_EQ(events(t, "DECREASE_HP").size(), 1u) << name;
    }
}

TEST(PetAttack, SwordmanFlashesRedOnlyOnALandedBlow) {
    const auto hit = strike("attack_11008", landed());
    EXPECT_EQ(steps(records(hit, "mask")), (std::vector<std::string>{"mask 11.25 0.2 16711680 1", "mask 10 1.55 0 0.4"}));
    const auto miss = strike("attack_11008", missed());
    EXPECT_EQ(steps(records(miss, "mask")), std::vector<std::string>{"mask 10 1.55 0 0.4"});
}

// ---- fixed times --------------------------------------------------------------------------------

TEST(PetAttack, FixedDurationsAndReportTimesHoldWhateverTheAnimationsLast) {
    // Lengthens both hero animations and moves both casts to 2, so an attack shows a change
    // whichever of the two it reads; the effect asset matters to attack_11008 here.
    const auto longer = [](Json& s) {
        s["units"]["hero"]["animations"]["Skill1"] = {{"duration", 4}, {"events", {{"cast", 2}}}};
        s["units"]["hero"]["animations"]["Skill2"] = {{"duration", 4}, {"events", {{"cast", 2}}}};
        s["effects"]["EFF_Pet_0.json"]["animations"]["Skill"] = {{"duration", 3}, {"events", {{"hurt", 1}}}};
    };
    struct Case {
        const char* name;
        double duration;  // < 0: follows the animations
        double hpLossAt;
    } const cases[] = {
        {"attack_11004", 2.0, 10.6},
        {"attack_11018", 2.2, 10.8},
        {"attack_11022", 1.4, 10.6},
        {"attack_11008", 4 + 3 - 0.2, 11.0},  // b + A − 0.2; the report stays at 1.0 while the hit moves to 4.5
        {"attack_11002", 2 + 1.7, 11.2},      // the report at 1.2 although c moved
    };
    // The first three keep the durations of their rows, 2.0, 2.2 and 1.4. attack_11008 goes from
    // 1.25 + 0.5 − 0.2 = 1.55 to 6.8 and attack_11002 from 2.075 to 3.7, yet their losses stay at
    // 11.0 and 11.2.
    for (const auto& c : cases) {
        const auto t = strike(c.name, landed(), longer);
        EXPECT_NEAR(t.duration, c.duration, 1e-9) << c.name;
        const auto loss = events(t, "DECREASE_HP");
        ASSERT_EQ(loss.size(), 1u) << c.name;
        EXPECT_NEAR(loss[0]["t"].get<double>(), c.hpLossAt, 1e-9) << c.name;
    }
    // The blow itself did move, from 11.25 in the row to 14.5, so here the loss at 11.0 is
    // reported 3.5 s before the number shows.
    EXPECT_EQ(steps(records(strike("attack_11008", landed(), longer), "display")),
              std::vector<std::string>{"display 14.5 hurt foe [120,1,0] 0"});
}

// ---- several targets, the pet table ------------------------------------------------

TEST(PetAttack, OnlyTheFirstTargetIsStruck) {
    // Each row is played with a second target whose record has dm 80, kz 1 and the same buffs, so
    // a leak from it would be visible as a name, a second loss or a second display.
    for (const Member& m : kMembers) {
        const auto t = strike(m.name, landed({{"ba", kAllBuffs}}), [](Json& s) {
            s["targets"] = {"foe", "foe2"};
            // Runs after `strike` has put its single hit in the list, so this record becomes the
            // second and pairs with foe2.
            s["params"]["tg"].push_back({{"dm", 80}, {"ht", 1}, {"kz", 1}, {"ba", kAllBuffs}});
        });
        for (const auto& r : all(t))
            for (const char* key : {"actor", "owner", "on"}) {
                if (r.contains(key)) {
                    EXPECT_NE(r[key], "foe2") << m.name << ": " << brief(r);
                }
            }
        EXPECT_EQ(events(t, "DECREASE_HP").size(), 1u) << m.name;
        EXPECT_EQ(records(t, "display").size(), 1u) << m.name;
    }
}

// The ids tried here fit 11000 + 2 × position: 7 gives attack 11014, with skills 31014 and 31015,
// and 13 gives 11026. 11001 lies between two pets' ids, belongs to none and yields a null pointer.
TEST(PetAttack, PetTableNamesEachPetsAttackSkillsAndVoices) {
    using battle::kPets;
    EXPECT_EQ(kPets.size(), 15u);
    EXPECT_EQ(kPets[7].attackId, 11014);
    EXPECT_EQ(kPets[7].skillIds, (std::array<int, 2>{31014, 31015}));
    EXPECT_EQ(kPets[14].attackVoice, "sound/Yinglong_skill2.wav");
    // The three pets whose skills have voices of their own.
    EXPECT_EQ(battle::petSkillVoice(31011), "sound/Tiger_Skill.wav");
    // The same voice as the pet's attack in attack_11010's row, whereas 31011 above has
    // Tiger_Skill.
    EXPECT_EQ(battle::petSkillVoice(31010), "sound/Tiger_Attack.wav");
    EXPECT_EQ(battle::petSkillVoice(31021), "sound/Panda_Skill.wav");
    EXPECT_EQ(battle::petSkillVoice(31022), "sound/Alpaca_Attack.wav");
    EXPECT_EQ(battle::petSkillVoice(31023), "sound/Alpaca_Skill.wav");
    EXPECT_EQ(battle::petSkillVoice(31028), "sound/Yinglong_skill1.wav");
    EXPECT_EQ(battle::petSkillVoice(31000), "sound/Butterfly_Attack.wav");
    // An id that belongs to no pet's skill gives an empty string and no error.
    EXPECT_EQ(battle::petSkillVoice(30000), "");
    ASSERT_NE(battle::petOfAttack(11026), nullptr);
    EXPECT_EQ(battle::petOfAttack(11026)->number, 13);
    EXPECT_EQ(battle::petOfAttack(11001), nullptr);
    // Every pet's attack is registered, and plays the pet's voice.
    for (const auto& p : kPets) {
        // Ties the table to the registry: the name built from the number must play. kPets and not
        // kMembers drives the loop, so a pet added to the table alone is also tried.
        const std::string name = "attack_" + std::to_string(p.attackId);
        const auto voices = actions(strike(name, landed()), "sound", "hero");
        ASSERT_FALSE(voices.empty()) << name;
        // The hero plays further sounds, so the voice must be the first one recorded, as
        // Butterfly_Attack is before hudiemabi in attack_11000.
        EXPECT_EQ(typed(voices[0]).action().sound(), p.attackVoice) << name;
    }
}

}  // namespace
}  // namespace battlefx::testing
