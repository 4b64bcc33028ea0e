// The generic basic attacks: ac_0's timeline, the return moment, the unit-id extras and its
// targets, and ac_2, which does nothing. Its element-keyed number, its empty lists and missing records are checked with every
// other member's in registry_wide_test.cpp.
#include "support/records.hpp"
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace battlefx::testing {
namespace {

// A record that has no time: a call done at once.
constexpr double kAtOnce = std::numeric_limits<double>::quiet_NaN();

// What a duel scene varies.
struct Duel {
    // An id without extra steps, so a plain duel shows ac_0 alone. It goes into the scene as text,
    // since ids such as " 21070 " and the empty one are tried too.
    std::string id = "30001";
    // With attack at 1.2 the follow-through is 0.7, over the 0.5 limit, so by default the hero
    // goes back at attack + 0.1 = 1.3 and the call lasts 1.5.
    double hurtAt = 0.5;   // E("Attack", "hurt")
    double attack = 1.2;   // D("Attack")
    // Not zero, so that a time recorded without the scene's start added would show up as ten
    // seconds off.
    double start = 10;
    // This and the two strings below are spliced into the scene as they are, so each must be a
    // complete JSON array.
    std::string targets = R"(["foe"])";
    std::string sp = R"([{"acel": 2}])";
    std::string tg = R"([{"dm": 120, "ht": 1, "kz": 0}])";
};

// The hero at (200, 0, 150) facing +x strikes the foe at (700, 20, 150) facing −x.
std::string duel(const Duel& d) {
    // Strings and numbers go through TraceJson's dump, which quotes and escapes text and writes a
    // double in enough digits to read back the same. std::to_string would write 1.0000001 as
    // 1.000000 and lose the difference that one return-moment case depends on.
    return R"({"start": )" + TraceJson(d.start).dump() + R"(,
      "units": {
        "hero": {"x": 200, "y": 0, "z": 150, "facing": 1,
                 "strings": {"ID": )" + TraceJson(d.id).dump() + R"(, "Attack": "sound/hero_attack.wav",
                             "Fight": "sound/hero_fight.wav"},
                 "animations": {"Attack": {"duration": )" + TraceJson(d.attack).dump() +
           R"(, "events": {"hurt": )" + TraceJson(d.hurtAt).dump() + R"(}}}},
        "foe": {"x": 700, "y": 20, "z": 150, "facing": -1,
                "strings": {"Behit1": "sound/foe_behit1.wav", "Behit2": "sound/foe_behit2.wav"}},
        "foe2": {"x": 800, "y": 0, "z": 110, "facing": -1,
                 "strings": {"Behit1": "sound/foe2_behit1.wav", "Behit2": "sound/foe2_behit2.wav"}}
      },
      "sponsors": ["hero"], "targets": )" + d.targets + R"(,
      "params": {"sp": )" + d.sp + R"(, "tg": )" + d.tg + "}}";
}

// The records that ac_0 makes itself, without what its display draws (for a unit without
// extra effects).
std::vector<TraceJson> ownRecords(const stage::Trace& t) {
    std::vector<TraceJson> out;
    for (const auto& r : all(t)) {
        if (r["op"] == "particle" || r["op"] == "text") continue;
        // rfind with position 0 matches at the very start alone, so this drops the actions of
        // effects the stage names fx1, fx2 and so on, and keeps those of units.
        if (r["op"] == "action" && r["actor"].get<std::string>().rfind("fx", 0) == 0) continue;
        out.push_back(r);
    }
    return out;
}

// The records of the unit-id extra: between the HP loss report and the display.
std::vector<TraceJson> extraRecords(const stage::Trace& t) {
    std::vector<TraceJson> out;
    // Records stand in call order, not time order, so position marks the extras off: with a start
    // of 0, 21070's Sword_Out at 0.2 comes after the event at 0.6.
    bool inside = false;
    for (const auto& r : all(t)) {
        // The order of these three steps leaves both borders out: the display ends the loop before
        // it can be stored, and the event sets the flag after its own chance to be stored has
        // passed.
        if (r["op"] == "display") break;
        if (inside) out.push_back(r);
        if (r["op"] == "event") inside = true;
    }
    return out;
}

TEST(Ac0Timeline, DashStrikeNumberReturnAndCounters) {
    const auto t = play("ac_0", duel({.hurtAt = 0.5, .attack = 1.2}));
    EXPECT_NEAR(t.duration, 1.5, 1e-9);  // D + 0.3
    EXPECT_TRUE(t.warnings.empty()) << ::testing::PrintToString(t.warnings);
    expectTimeline(ownRecords(t), {
                                      {R"(action hero moveTo [580,0,149.9,0.1,"linear"])", 10},
                                      {R"(action hero sound ["sound/hero_attack.wav"])", 10.6},
                                      {R"(action hero spineAnim ["Attack",0])", 10.1},
                                      {R"(action hero sound ["sound/hero_fight.wav"])", 10.6},
                                      {R"(action foe sound ["sound/foe_behit1.wav"])", 10.62},
                                      {R"(action foe spineAnim ["Hurt",1])", 10.6},
                                      {R"(event foe DECREASE_HP [120,["hero"],0])", 10.6},
                                      {"display hurt1 foe [120,1,0] 0", 10.6},
                                      {R"(action hero moveTo [200,0,150,0.1,"linear"])", 11.3},
                                      {"call clearHitNum hero", kAtOnce},
                                      {"call clearCommonAckNum hero", kAtOnce},
                                  });
    const auto texts = records(t, "text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]["owner"], "foe");
    EXPECT_EQ(texts[0]["atlas"], "Num/Number0_2.atlas");
    EXPECT_EQ(texts[0]["text"], 120);
    EXPECT_NEAR(texts[0]["t"].get<double>(), 10.6, 1e-9);
}

TEST(Ac0Timeline, TheHurtVoiceIsDrawnFromOneOrTwo) {
    // The high mode takes the second of the two voices; the default draw gives Behit1, as the
    // timeline test shows.
    const auto high = play("ac_0", duel({}), {stage::RandomChoice::Mode::high, 1});
    const auto voice = actions(high, "sound", "foe");
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_EQ(typed(voice[0]).action().sound(), "sound/foe_behit2.wav");
}

// The two rules meet at a gap of 0.5, where 0.5 + 0.6 and 1.0 + 0.1 both give 1.1, so the return
// falls at the later of E + 0.6 and D + 0.1. For E 0.6 and D 0.8 that is the later of 1.2 and 0.9,
// so 1.2. The call ends 0.2 after the return starts.
TEST(Ac0ReturnMoment, LongFollowThroughWaitsForTheAnimationShortOneHalfASecond) {
    struct Case {
        const char* what;
        double e, d;
        double back, duration;
    } cases[] = {
        {"D - E exactly 0.5: E + 0.6", 0.5, 1.0, 1.1, 1.3},
        {"D - E 0.8: D + 0.1", 0.4, 1.2, 1.3, 1.5},
        {"D - E a hair over 0.5: D + 0.1", 0.5, 1.0000001, 1.1000001, 1.3000001},
        {"D - E 0.2: E + 0.6", 0.6, 0.8, 1.2, 1.4},
        {"D shorter than E: E + 0.6", 0.7, 0.3, 1.3, 1.5},
        {"long animation: D + 0.1", 0.2, 2.0, 2.1, 2.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = play("ac_0", duel({.hurtAt = c.e, .attack = c.d, .start = 3}));
        EXPECT_NEAR(t.duration, c.duration, 1e-9);
        const auto moves = actions(t, "moveTo", "hero");
        ASSERT_EQ(moves.size(), 2u);
        // The tolerance of 1e-9 is what tells 1.1000001 from 1.1 in the hair-over row.
        EXPECT_NEAR(moves[1]["t"].get<double>(), 3 + c.back, 1e-9);
        EXPECT_EQ(linearMove(moves[1]), (std::vector<double>{200, 0, 150, 0.1}));
    }
}

TEST(Ac0UnitExtras, EachIdAddsItsOwnStepsAfterTheHpReport) {
    const std::string sound = R"(action hero sound )";
    // Builds the sword sounds in call order: one Sword_Out, a Shua per listed time, one Sword_In.
    // 21070's four times give six records.
    const auto sword = [&](double out, std::vector<double> shua, double in) {
        std::vector<Timed> v{{sound + R"(["sound/Sword_Out.wav"])", out}};
        for (double s : shua) v.push_back({sound + R"(["sound/Shua.wav"])", s});
        v.push_back({sound + R"(["sound/Sword_In.wav"])", in});
        return v;
    };
    // The cast to int keeps the coordinate's text at 520, where std::to_string of a double would
    // give 520.000000 and match no record.
    const auto withDash = [](double x, std::vector<Timed> rest) {
        rest.insert(rest.begin(), {"action hero moveTo [" + std::to_string(static_cast<int>(x)) +
                                       R"(,0,149.9,0.1,"linear"])",
                                   0});
        return rest;
    };
    struct Case {
        const char* id;
        std::vector<Timed> extra;
    } cases[] = {
        {"20001", {{"particle fx1 QmnAttack.pe hero 590 120 149.9", 0.6}}},
        {"20002", {{"particle fx1 SlxnAttack.pe hero 610 136 149.9", 1.0}}},
        {"20010", {{"particle fx1 XmFire.pe hero 610 152 149.9", 0.5}}},
        {"20014",
         {{"particle fx1 YlAttack.pe hero 610 20 149.9", 0.3},
          {R"(action fx1 moveTo [710,0,149.9,0.3,"linear"])", 0.3}}},
        {"21070", sword(0.2, {0.3, 0.4, 0.5, 0.6}, 1.4)},
        {"21071", withDash(520, sword(0.2, {0.3, 0.4, 0.5, 0.6}, 1.5))},
        {"21072", sword(0.2, {0.3, 0.4, 0.5, 0.6}, 1.2)},
        {"21073", withDash(500, sword(0.2, {0.7, 0.8, 0.9}, 1.1))},
        {"21074", sword(0.4, {0.8, 0.9, 1.0, 1.1}, 1.3)},
        {"21051",
         {{R"(action hero bindParticles ["attachment","XmFire.pe"])", 0.4},
          {R"(action hero unbindParticles ["attachment"])", 1.2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starting at 0 makes the times in the table offsets from the call; they hold for the
        // default hurt at 0.5 and attack of 1.2.
        const auto t = play("ac_0", duel({.id = c.id, .start = 0}));
        expectTimeline(extraRecords(t), c.extra);
        // The standard dash stays first; a second dash comes after it and so governs.
        EXPECT_EQ(brief(t.records[0]), R"(action hero 0 moveTo [580,0,149.9,0.1,"linear"])");
        EXPECT_NEAR(t.duration, 1.5, 1e-9) << "extras do not change the duration";
    }
}

TEST(Ac0UnitExtras, TheIdIsReadAsANumber) {
    struct Case {
        const char* id;
        // True when the text as a whole reads as the number 21070: blanks around it, a decimal .0
        // and the form 2.107e4 pass, while trailing letters, as in 21070abc, give no extras.
        bool swordOf21070;
    } cases[] = {
        {"21070", true},  {"21070.0", true}, {" 21070 ", true}, {"2.107e4", true},
        {"abc", false},   {"", false},       {"2107", false},   {"21070abc", false},
        {"210700", false}, {"30001", false}, {"21075", false},  {"20000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + std::string(c.id) + "\"");
        const auto t = play("ac_0", duel({.id = c.id}));
        const auto extra = extraRecords(t);
        if (c.swordOf21070) {
            ASSERT_EQ(extra.size(), 6u);
            EXPECT_EQ(typed(extra.back()).action().sound(), "sound/Sword_In.wav");
        } else {
            EXPECT_TRUE(extra.empty()) << ::testing::PrintToString(briefs(extra));
        }
        EXPECT_EQ(records(t, "display").size(), 1u);
    }
}

TEST(Ac0UnitExtras, AUnitWithoutAnIdAddsNothing) {
    auto sc = scene(duel({}));
    ASSERT_EQ(sc.units[0].name, "hero");
    // Removes the key itself, which is a different input from the empty id tried above.
    sc.units[0].strings.erase("ID");
    const auto t = play("ac_0", sc);
    EXPECT_TRUE(extraRecords(t).empty());
    EXPECT_NEAR(t.duration, 1.5, 1e-9);
}

TEST(Ac0Targets, EveryBlowLandsWhateverHt) {
    for (const char* tg : {R"([{"dm": 50, "ht": 0}])", R"([{"dm": 50}])", R"([{"dm": 50, "ht": 2, "ct": 1}])"}) {
        SCOPED_TRACE(tg);
        const auto t = play("ac_0", duel({.tg = tg}));
        EXPECT_EQ(actions(t, "sound", "foe").size(), 1u);
        EXPECT_EQ(actions(t, "spineAnim", "foe").size(), 1u);
        EXPECT_EQ(events(t, "DECREASE_HP").size(), 1u);
        ASSERT_EQ(records(t, "text").size(), 1u);
        EXPECT_EQ(records(t, "text")[0]["text"], 50);
        EXPECT_TRUE(records(t, "text")[0]["atlas"] == "Num/Number0_2.atlas") << "not the non-hit number";
    }
}

TEST(Ac0Targets, OnlyTheFirstTargetIsStruckAndOnlyItsRecordRead) {
    // The second record differs in dm and kz, so an amount of 80 or foe2's name in the trace would
    // show that it was read.
    const auto t = play("ac_0", duel({.targets = R"(["foe", "foe2"])",
                                      .tg = R"([{"dm": 120, "ht": 1, "kz": 0}, {"dm": 80, "ht": 1, "kz": 1}])"}));
    for (const auto& r : all(t))
        for (const char* key : {"actor", "owner", "on"})
            if (r.contains(key)) {
                EXPECT_NE(r[key], "foe2") << brief(r);
            }
    EXPECT_EQ(brief(events(t, "DECREASE_HP").at(0)), R"(event foe 10.6 DECREASE_HP [120,["hero"],0])");
    EXPECT_EQ(records(t, "display").at(0)["name"], "hurt1");
}

TEST(Ac0Targets, ASponsorListOfTwoIsReportedWhole) {
    auto sc = scene(duel({}));
    ASSERT_EQ(sc.units[2].name, "foe2");
    sc.sponsors.push_back(2);  // foe2 joins as a second sponsor
    const auto t = play("ac_0", sc);
    EXPECT_EQ(brief(events(t, "DECREASE_HP").at(0)), R"(event foe 10.6 DECREASE_HP [120,["hero","foe2"],0])");
    EXPECT_TRUE(actions(t, "moveTo", "foe2").empty()) << "only the first sponsor attacks";
}

// Even the two counter calls that end ac_0 are absent here, so the trace is empty. The duration
// can be compared exactly because it is a plain zero.
TEST(Ac2, SchedulesNothingAndReturnsZero) {
    const auto t = play("ac_2", duel({}));
    EXPECT_EQ(t.duration, 0);
    EXPECT_TRUE(t.records.empty());
    EXPECT_TRUE(t.warnings.empty());
}

}  // namespace
}  // namespace battlefx::testing
