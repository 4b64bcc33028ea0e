// Scripted battles: actions chained on their returned durations, events applied to HP at their
// times, buffs landing, ticking and ending with their visuals, and refused scripts.
#include "stage/script/battle.hpp"
#include "stage/report/page.hpp"
#include "stage/report/playback.hpp"

#include "support/trace_helpers.hpp"

#include <battlefx/value.hpp>

#include <gtest/gtest.h>

#include <set>

namespace battlefx::stage {
namespace {

// Units for ac_0 in either direction.
constexpr std::string_view kUnits = R"({
    "hero": {"x": 200, "z": 150, "facing": 1, "hp": 500,
             "strings": {"ID": "1", "Attack": "sound/a.wav", "Fight": "sound/f.wav",
                         "Behit1": "sound/b1.wav", "Behit2": "sound/b2.wav"},
             "animations": {"Attack": {"duration": 1.2, "events": {"hurt": 0.5}}}},
    "foe": {"x": 700, "z": 150, "facing": -1, "hp": 300,
            "strings": {"ID": "2", "Attack": "sound/a.wav", "Fight": "sound/f.wav",
                        "Behit1": "sound/b1.wav", "Behit2": "sound/b2.wav"},
            "animations": {"Attack": {"duration": 1.0, "events": {"hurt": 0.3}}}}
  })";

std::string script(std::string_view actions, double start = 0) {
    return std::string(R"({"start": )") + std::to_string(start) + R"(, "units": )" + std::string(kUnits) +
           R"(, "actions": )" + std::string(actions) + "}";
}

struct Played {
    BattleScript script;
    BattleRun run;
};
Played play(std::string_view actions, double start = 0, const ChoreographyLookup& lookup = registered) {
    Played p{parseBattle(script(actions, start), "b.json", nullptr, lookup), {}};
    p.run = runBattle(p.script, {RandomChoice::Mode::low, 1}, lookup);
    return p;
}

std::vector<std::string> warnings(const BattleRun& r) { return r.trace.warnings; }

TEST(Battle, EachActionStartsWhenThePreviousOnesDurationHasPassed) {
    // skill_common returns 3, ac_2 returns 0, ac_0 what its animation gives.
    const Played p = play(R"([{"name": "skill_common", "sponsors": ["hero"]},
                               {"name": "ac_2", "sponsors": ["hero"], "targets": ["foe"]},
                               {"name": "ac_0", "sponsors": ["hero"], "targets": ["foe"],
                                "params": {"sp": [{"acel": 2}], "tg": [{"dm": 10, "ht": 1}]}},
                               {"name": "skill_common", "sponsors": ["foe"]}])",
                          10);
    const auto& s = p.run.steps;
    ASSERT_EQ(s.size(), 4u);
    const Trace alone = run(*registered("ac_0"),
                            testing::scene(R"({"units": )" + std::string(kUnits) + R"(, "sponsors": ["hero"],
                                "targets": ["foe"], "params": {"sp": [{"acel": 2}], "tg": [{"dm": 10, "ht": 1}]}})"),
                            13.0, RandomChoice{RandomChoice::Mode::low, 1});
    EXPECT_EQ(s[0].start, 10);
    EXPECT_EQ(s[0].duration, 3);
    EXPECT_EQ(s[1].start, 13);
    EXPECT_EQ(s[1].duration, 0);
    EXPECT_EQ(s[2].start, 13);
    EXPECT_EQ(s[2].duration, alone.duration);
    EXPECT_DOUBLE_EQ(s[3].start, 13 + alone.duration);
    EXPECT_DOUBLE_EQ(p.run.trace.start + p.run.trace.duration, 13 + alone.duration + 3);
    // Each step's records are those of its call at its start: the masks of the two skill_common.
    const auto masks = testing::records(p.run.trace, "mask");
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[0]["t"], 10);
    EXPECT_DOUBLE_EQ(masks[1]["t"].get<double>(), 13 + alone.duration);
    EXPECT_EQ(s[3].firstRecord, s[2].endRecord);
    const auto* first = std::get_if<stage::ActionRecord>(&p.run.trace.records[s[3].firstRecord]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->actor, "foe");
}

TEST(Battle, HpAfterABattleAsWorkedOutByHand) {
    // hero 500, foe 300. ac_0 by the hero at 0: the foe loses 120 at E + 0.1 = 0.6. The foe
    // strikes back with ac_0: the hero loses 200 at its start + 0.3 + 0.1. The foe's damage
    // tick takes 30, the heal tick of 920112 gives the hero 50, and a tick of 250, more than the
    // foe has left, leaves it at 0, not below.
    const Played p = play(R"([{"name": "ac_0", "sponsors": ["hero"], "targets": ["foe"],
                                "params": {"sp": [{"acel": 2}], "tg": [{"dm": 120, "ht": 1}]}},
                               {"name": "ac_0", "sponsors": ["foe"], "targets": ["hero"],
                                "params": {"sp": [{"acel": 1}], "tg": [{"dm": 200, "ht": 1}]}},
                               {"tick": "920010", "on": "foe", "amount": 30},
                               {"tick": "920112", "on": "hero", "amount": 50},
                               {"tick": "920010", "on": "foe", "amount": 250}])");
    ASSERT_EQ(p.run.hp.size(), 2u);
    EXPECT_EQ(p.run.hp[0], 500 - 200 + 50);
    EXPECT_EQ(p.run.hp[1], 0);  // 300 − 120 − 30 = 150, then 250 more
    std::vector<std::string> applied;
    for (const AppliedEvent& e : p.run.events)
        applied.push_back(p.script.scene.units[e.unit].name + " " + std::string(eventTypeName(e.type)) + " " +
                          std::to_string(int(e.hpBefore)) + "->" + std::to_string(int(e.hpAfter)));
    EXPECT_EQ(applied, (std::vector<std::string>{"foe DECREASE_HP 300->180", "hero DECREASE_HP 500->300",
                                                 "foe DECREASE_HP 180->150", "hero ADD_HP 300->350",
                                                 "foe DECREASE_HP 150->0"}));
    const double second = p.run.steps[1].start;
    EXPECT_DOUBLE_EQ(p.run.events[0].t, 0.6);
    EXPECT_DOUBLE_EQ(p.run.events[1].t, second + 0.3 + 0.1);

    // Playback of the battle's one trace shows the same HP.
    const Playback pb(p.run.trace, p.script.scene);
    const double end = p.run.trace.start + p.run.trace.duration + 2;
    EXPECT_EQ(pb.at("hero", end).hp, 350);
    EXPECT_EQ(pb.at("foe", end).hp, 0);
    EXPECT_EQ(pb.at("foe", 0.59).hp, 300);
    EXPECT_EQ(pb.at("foe", 0.6).hp, 180);
    // Ticking buffs the units were never given is played, with a warning.
    EXPECT_DOUBLE_EQ(p.run.steps[2].start, 2.8);  // ac_0 of the hero, then of the foe, each 1.4
    EXPECT_EQ(warnings(p.run), (std::vector<std::string>{"tick of buff 920010 at 2.8: foe does not hold it",
                                                         "tick of buff 920112 at 2.8: hero does not hold it",
                                                         "tick of buff 920010 at 3.8: foe does not hold it"}));
}

// Choreographies of the test: they hand the first target the buffs 920122 and 920123 from its
// hit record at 0.5 and 0.7, report nothing else and return 1 (test_grant) or 0.2 (test_late,
// whose buffs land after it returns).
template <int Tenths>
double grant(const Context& ctx, ActorList, ActorList tg, const Params& pa, double tl) {
    for (const auto& [id, at] : {std::pair<std::string_view, double>{"920122", 0.5}, {"920123", 0.7}})
        if (const Value* v = getBuff(pa.hitRecord(0), "ba", id))
            ctx.addEvent(tg[0], tl + at, EventType::ADD_BUFF, EventParams::ofBuff(id, v));
    return Tenths / 10.0;
}
constexpr Choreography kGrant{"test_grant", Kind::skill, grant<10>};
constexpr Choreography kLate{"test_late", Kind::skill, grant<2>};
const Choreography* withGrant(std::string_view name) {
    return name == kGrant.name ? &kGrant : name == kLate.name ? &kLate : registered(name);
}

double backwards(const Context&, ActorList, ActorList, const Params&, double) { return -0.5; }
constexpr Choreography kBackwards{"test_backwards", Kind::skill, backwards};

TEST(Battle, ANegativeDurationDoesNotTurnTheClockBack) {
    const auto lookup = [](std::string_view name) { return name == kBackwards.name ? &kBackwards : registered(name); };
    const Played p = play(R"([{"name": "skill_common", "sponsors": ["hero"]}, {"name": "test_backwards"},
                               {"name": "skill_common", "sponsors": ["hero"]}])",
                          0, lookup);
    EXPECT_EQ(p.run.steps[1].duration, -0.5);  // reported as returned
    EXPECT_EQ(p.run.steps[2].start, 3);
    EXPECT_EQ(p.run.trace.duration, 6);
    EXPECT_EQ(warnings(p.run), std::vector<std::string>{"test_backwards at 3 returned -0.5: the next action starts at once"});
}

// Moves its sponsor to x 1000 and leaves it there.
double wander(const Context& ctx, ActorList sp, ActorList, const Params&, double tl) {
    if (!sp.empty()) ctx.host().addAction(sp[0], tl, action::moveTo(1000, 0, 150, 0.2, Easing::linear));
    return 0.5;
}
constexpr Choreography kWander{"test_wander", Kind::skill, wander};

// Where the first move among records [first, end) goes.
double firstMoveX(const std::vector<Record>& records, std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end && i < records.size(); ++i)
        if (const auto* a = std::get_if<ActionRecord>(&records[i]); a && a->kind == ActionKind::moveTo)
            return a->action().x();
    ADD_FAILURE() << "no move";
    return 0;
}
// Where the last action's sponsor dashes.
double lastDashX(const Played& p) {
    const BattleStep& last = p.run.steps.back();
    return firstMoveX(p.run.trace.records, last.firstRecord, last.endRecord);
}

TEST(Battle, EachActionAsksTheStageAsTheBattleHasLeftIt) {
    const auto lookup = [](std::string_view name) { return name == kWander.name ? &kWander : registered(name); };
    const std::string heroHitsFoe = R"({"name": "ac_0", "sponsors": ["hero"], "targets": ["foe"],
                                        "params": {"tg": [{"dm": 10, "ht": 1}]}})";
    const std::string foeHitsHero = R"({"name": "ac_0", "sponsors": ["foe"], "targets": ["hero"],
                                        "params": {"tg": [{"dm": 10, "ht": 1}]}})";
    struct Case {
        const char* what;
        std::string actions;
        double dashX;
    };
    const Case cases[] = {
        // ac_0 dashes to 120 in front of its target: the foe at 700 faces -x.
        {"as the scene has it", "[" + heroHitsFoe + "]", 580},
        // buff_920122_add turns the foe round: it now faces +x.
        {"after a flip", R"([{"name": "buff_920122_add", "sponsors": ["foe"], "params": [0]}, )" + heroHitsFoe + "]", 820},
        // Flipped twice, it faces -x again.
        {"after two flips", R"([{"name": "buff_920122_add", "sponsors": ["foe"], "params": [0]},
                                {"name": "buff_920122_add", "sponsors": ["foe"], "params": [0]}, )" + heroHitsFoe + "]",
         580},
        // The hero wandered to 1000 and stayed: the foe dashes to 120 in front of it there.
        {"away from home", R"([{"name": "test_wander", "sponsors": ["hero"]}, )" + foeHitsHero + "]", 1120},
        // The hero dashed and came back just as the foe's turn starts: it stands at home, to the
        // last digit, not where a move that has all but ended would put it.
        {"back home", "[" + heroHitsFoe + ", " + foeHitsHero + "]", 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lastDashX(play(c.actions, 0, lookup)), c.dashX);
    }
}

TEST(Battle, ARunOfOneChoreographyStillAsksTheSceneAsWritten) {
    // The same flip and attack played alone: each answers from the scene file.
    const Trace flip = run(*registered("buff_920122_add"),
                           testing::scene(R"({"units": )" + std::string(kUnits) + R"(, "sponsors": ["foe"], "params": [0]})"));
    ASSERT_EQ(testing::actions(flip, "flip", "foe").size(), 1u);
    const Trace hit = run(*registered("ac_0"), testing::scene(R"({"units": )" + std::string(kUnits) +
                                                              R"(, "sponsors": ["hero"], "targets": ["foe"],
                                                                  "params": {"tg": [{"dm": 10, "ht": 1}]}})"));
    EXPECT_DOUBLE_EQ(firstMoveX(hit.records, 0, hit.records.size()), 580);
}

// n copies of one action, as a script's list.
std::string repeated(std::string_view action, std::size_t n) {
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) out += (i ? ", " : "") + std::string(action);
    return out + "]";
}

TEST(Battle, ABattleStaysWithinItsBounds) {
    const std::string longHurt = R"({"name": "hurt5", "sponsors": ["foe"], "params": [1, 1000, 60]})";
    const std::string busyHurt = R"({"name": "hurt5", "sponsors": ["foe"], "params": [1, 1000, 0]})";
    const std::string tick = R"({"tick": "920010", "on": "foe", "amount": 1})";
    struct Case {
        const char* what;
        std::string actions;
        double start;
        std::string message;
    };
    const Case cases[] = {
        // Each lasts 60000 s: from a start of 1e6 the first one already ends past the clock's bound.
        {"fifty long displays from the last second", repeated(longHurt, 50), 1e6,
         "actions[0] (hurt5) ends at 1060000 s, past the battle's 1000000 s"},
        {"seventeen long displays from 0", repeated(longHurt, 17), 0,
         "actions[16] (hurt5) ends at 1020000 s, past the battle's 1000000 s"},
        {"a hundred thousand ticks", repeated(tick, 100000), 0,
         "actions[43478] (tick 920010 on foe) takes the battle to 1000017 records, past its 1000000"},
        {"many busy displays", repeated(busyHurt, 500), 0, "records, past its 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BattleScript b = parseBattle(script(c.actions, c.start), "b.json");
        try {
            runBattle(b, {RandomChoice::Mode::low, 1});
            ADD_FAILURE() << "played to the end";
        } catch (const BattleLimitError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Within them, the same actions play.
    EXPECT_EQ(play(repeated(longHurt, 16)).run.trace.duration, 960000);
}

TEST(Battle, AnAddBuffStartsTheBuffsAddVisualAtItsTime) {
    const Played p = play(R"([{"name": "test_grant", "sponsors": ["hero"], "targets": ["foe"],
                                "params": {"tg": [{"ba": {"920122": {"turns": 1}, "920123": {"amount": 40}}}]}},
                               {"name": "skill_common", "sponsors": ["hero"]},
                               {"end": "920122", "on": "foe"}])",
                          2, withGrant);
    const auto& s = p.run.steps;
    ASSERT_EQ(s.size(), 5u);
    // test_grant at 2; the two `_add` visuals at the ADD_BUFF times; the next action at 2 + 1,
    // not held up by buff_920123_add's second.
    EXPECT_EQ(s[0].choreography, "test_grant");
    EXPECT_EQ(s[1].kind, BattleStep::Kind::add);
    EXPECT_EQ(s[1].choreography, "buff_920122_add");
    EXPECT_EQ(s[1].on, "foe");
    EXPECT_DOUBLE_EQ(s[1].start, 2.5);
    EXPECT_EQ(s[2].choreography, "buff_920123_add");
    EXPECT_DOUBLE_EQ(s[2].start, 2.7);
    EXPECT_EQ(s[2].duration, 1);
    EXPECT_EQ(s[3].choreography, "skill_common");
    EXPECT_EQ(s[3].start, 3);
    EXPECT_EQ(s[4].choreography, "buff_920122_remove");
    EXPECT_EQ(s[4].start, 6);

    // The foe turns round when 920122 lands and back when it ends; the heal application
    // reports its amount from the buff data, and the battle applies it.
    const auto flips = testing::actions(p.run.trace, "flip", "foe");
    ASSERT_EQ(flips.size(), 2u);
    EXPECT_DOUBLE_EQ(flips[0]["t"].get<double>(), 2.5);
    EXPECT_DOUBLE_EQ(flips[1]["t"].get<double>(), 6);
    const auto heals = testing::events(p.run.trace, "ADD_HP");
    ASSERT_EQ(heals.size(), 1u);
    EXPECT_EQ(heals[0]["actor"], "foe");
    EXPECT_DOUBLE_EQ(heals[0]["t"].get<double>(), 2.7);
    EXPECT_EQ(heals[0]["params"], TraceJson::array({40}));
    EXPECT_EQ(p.run.hp[1], 340);
    ASSERT_EQ(p.run.events.size(), 3u);
    EXPECT_EQ(p.run.events[2].step, 2u);  // reported by buff_920123_add
    // 920122 ended; 920123 is still held.
    EXPECT_EQ(p.run.buffs[1], std::vector<std::string>{"920123"});
    EXPECT_TRUE(warnings(p.run).empty()) << testing::rounded(warnings(p.run)).dump();
}

TEST(Battle, ATickCallsUpdateWithItsAmountAndAnEndCallsRemove) {
    // The foe holds 920122 (visuals when it lands and ends, none for a tick); it never gets
    // 920010 (a damage tick) and the hero never gets 920100 (an end visual).
    const Played p = play(R"([{"name": "test_grant", "sponsors": ["hero"], "targets": ["foe"],
                                "params": {"tg": [{"ba": {"920122": 1}}]}},
                               {"tick": "920122", "on": "foe", "amount": 5},
                               {"tick": "920010", "on": "foe", "amount": 30},
                               {"end": "920122", "on": "foe"},
                               {"end": "920122", "on": "foe"},
                               {"end": "920100", "on": "hero"}])",
                          0, withGrant);
    const auto& s = p.run.steps;
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[2].kind, BattleStep::Kind::tick);
    EXPECT_EQ(s[2].choreography, "");  // 920122 has no tick visual: nothing is called
    EXPECT_EQ(s[2].duration, 0);
    EXPECT_EQ(s[2].start, 1);
    EXPECT_EQ(s[3].choreography, "buff_920010_update");
    EXPECT_EQ(s[3].start, 1);
    const auto hp = testing::events(p.run.trace, "DECREASE_HP");
    ASSERT_EQ(hp.size(), 1u);
    EXPECT_EQ(hp[0]["params"], TraceJson::array({30}));
    EXPECT_EQ(hp[0]["t"], 1);
    EXPECT_EQ(s[4].choreography, "buff_920122_remove");
    EXPECT_EQ(s[5].choreography, "buff_920122_remove");  // played again, though no longer held
    EXPECT_EQ(s[6].choreography, "buff_920100_remove");
    EXPECT_EQ(testing::actions(p.run.trace, "color", "hero").size(), 1u);
    EXPECT_EQ(warnings(p.run), (std::vector<std::string>{"tick of buff 920010 at 1: foe does not hold it",
                                                         "end of buff 920122 at 1: foe does not hold it",
                                                         "end of buff 920100 at 1: hero does not hold it"}));
    EXPECT_TRUE(p.run.buffs[1].empty());
}

TEST(Battle, ABuffIsHeldFromTheTimeItLands) {
    // test_late returns 0.2 and lands 920122 at 0.5: the tick and the end at 0.2 come before it,
    // so the buff is not yet held there, and it is still held after them.
    const Played p = play(R"([{"name": "test_late", "sponsors": ["hero"], "targets": ["foe"],
                                "params": {"tg": [{"ba": {"920122": true}}]}},
                               {"tick": "920122", "on": "foe", "amount": 1},
                               {"end": "920122", "on": "foe"}])",
                          0, withGrant);
    ASSERT_EQ(p.run.steps.size(), 4u);
    EXPECT_EQ(p.run.steps[1].choreography, "buff_920122_add");
    EXPECT_EQ(p.run.steps[1].start, 0.5);
    EXPECT_DOUBLE_EQ(p.run.steps[2].start, 0.2);
    EXPECT_DOUBLE_EQ(p.run.steps[3].start, 0.2);
    EXPECT_EQ(warnings(p.run), (std::vector<std::string>{"tick of buff 920122 at 0.2: foe does not hold it",
                                                         "end of buff 920122 at 0.2: foe does not hold it"}));
    EXPECT_EQ(p.run.buffs[1], std::vector<std::string>{"920122"});
}

TEST(Battle, EffectIdsRunOnAcrossTheBattle) {
    const BattleScript demo = demoBattle();
    const BattleRun r = runBattle(demo);
    std::set<std::string> ids;
    std::size_t made = 0;
    for (const auto& rec : r.trace.records) {
        if (const auto* e = std::get_if<stage::EffectRecord>(&rec)) ++made, ids.insert(e->id);
        if (const auto* x = std::get_if<stage::TextRecord>(&rec)) ++made, ids.insert(x->id);
    }
    EXPECT_GT(made, 10u);
    EXPECT_EQ(ids.size(), made);
}

TEST(Battle, TheDemoBattle) {
    const BattleScript demo = demoBattle();
    std::vector<std::string> units;
    for (const Unit& u : demo.scene.units) units.push_back(u.name);
    EXPECT_EQ(units, (std::vector<std::string>{"hero", "pet", "foe", "foe2"}));
    EXPECT_GE(demo.actions.size(), 6u);
    const BattleRun r = runBattle(demo);
    EXPECT_TRUE(r.trace.warnings.empty()) << testing::rounded(r.trace.warnings).dump();
    // A buff applied, ticked and ended: 920090 on foe2 from the pet's blades.
    std::vector<std::string> buffSteps;
    for (const BattleStep& s : r.steps)
        if (s.buff == "920090") buffSteps.push_back(s.choreography);
    EXPECT_EQ(buffSteps, (std::vector<std::string>{"buff_920090_update", "buff_920090_remove"}));
    const auto lands = testing::events(r.trace, "ADD_BUFF");
    ASSERT_EQ(lands.size(), 3u);
    EXPECT_EQ(lands[1]["actor"], "foe2");
    EXPECT_EQ(lands[1]["params"][0], "920090");
    // The hero's heal of the pet hands over 920123, whose `_add` shows a heal of its own as it lands.
    const auto add = std::find_if(r.steps.begin(), r.steps.end(), [](const BattleStep& s) { return s.kind == BattleStep::Kind::add; });
    ASSERT_NE(add, r.steps.end());
    EXPECT_EQ(add->choreography, "buff_920123_add");
    EXPECT_EQ(add->on, "pet");
    EXPECT_DOUBLE_EQ(add->start, lands[2]["t"].get<double>());
    // hero 1200 − 90; pet 800 − 60 + 5 × 10 + 10; foe 900 − 120 − 25; foe2 900 − 80 − 30 − 150.
    EXPECT_EQ(r.hp, (std::vector<double>{1110, 800, 755, 640}));
    EXPECT_EQ(r.buffs, (std::vector<std::vector<std::string>>{{}, {"920123"}, {}, {}}));
}

TEST(BattleScriptErrors, NameTheFieldPathAndTheReason) {
    struct Case {
        const char* what;
        const char* actions;  // the script's "actions", or a whole script when it starts with '!'
        const char* message;
    } cases[] = {
        {"not JSON", "!{", "b.json: not valid JSON: "},
        {"not an object", "![]", "b.json: expected an object"},
        {"no actions", R"(!{"units": {}})", "b.json: actions: expected a list of actions"},
        {"actions not a list", R"({"name": "ac_0"})", "b.json: actions: expected a list of actions"},
        {"a unit's field", R"(!{"units": {"hero": {"hp": "full"}}, "actions": []})", "b.json: units.hero.hp: expected a number"},
        {"an action", "[3]", "b.json: actions[0]: expected an object"},
        {"neither call nor buff", R"([{"sponsors": ["hero"]}])",
         "b.json: actions[0]: expected exactly one of name (a choreography), tick or end (a buff)"},
        {"two kinds at once", R"([{"name": "ac_0", "tick": "920010"}])",
         "b.json: actions[0]: expected exactly one of name (a choreography), tick or end (a buff)"},
        {"an unknown choreography", R"([{"name": "skill_common"}, {"name": "attack_99999"}])",
         "b.json: actions[1].name: no choreography named 'attack_99999'"},
        {"a name not text", R"([{"name": 7}])", "b.json: actions[0].name: expected a choreography's name"},
        {"an unknown sponsor", R"([{"name": "ac_0", "sponsors": ["ghost"]}])",
         "b.json: actions[0].sponsors[0]: no unit named 'ghost'"},
        {"targets not a list", R"([{"name": "ac_0", "targets": "foe"}])", "b.json: actions[0].targets: expected a list"},
        {"a hit record field", R"([{"name": "ac_0", "params": {"tg": [{"dm": "120"}]}}])",
         "b.json: actions[0].params.tg[0].dm: expected a number"},
        {"params", R"([{"name": "hurt1", "params": "x"}])",
         "b.json: actions[0].params: expected an object with sp and tg, or a list of numbers"},
        {"a buff id as a number", R"([{"tick": 920010, "on": "foe", "amount": 3}])",
         "b.json: actions[0].tick: expected a buff id as text"},
        {"an empty buff id", R"([{"end": "", "on": "foe"}])", "b.json: actions[0].end: expected a buff id as text"},
        {"no carrier", R"([{"end": "920010"}])", "b.json: actions[0].on: expected the name of the unit that carries the buff"},
        {"an unknown carrier", R"([{"tick": "920010", "on": "ghost", "amount": 3}])", "b.json: actions[0].on: no unit named 'ghost'"},
        {"a tick without an amount", R"([{"tick": "920010", "on": "foe"}])", "b.json: actions[0].amount: expected a number"},
        {"an amount as text", R"([{"tick": "920010", "on": "foe", "amount": "30"}])", "b.json: actions[0].amount: expected a number"},
    };
    for (const Case& c : cases) {
        const std::string text = c.actions[0] == '!' ? std::string(c.actions + 1) : script(c.actions);
        try {
            parseBattle(text, "b.json");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
        }
    }
}

TEST(BattleScriptErrors, NestingWithoutEndIsRefusedWhileReading) {
    const std::string deepBuff = script(R"([{"name": "ac_0", "params": {"tg": [{"ba": {"920010": )" +
                                        std::string(250, '[') + std::string(250, ']') + "}}]}}]");
    const std::string deepElsewhere = script(R"([{"name": "ac_0", "wait": )" + std::string(300, '[') +
                                             std::string(300, ']') + "}]");
    for (const auto& [text, message] : {
             std::pair<std::string, std::string>{deepBuff, "b.json: actions[0].params.tg[0].ba: nested deeper than "
                                                           "the value text's 200 levels"},
             {deepElsewhere, "b.json: actions[0].wait"},
             {script("[]") + '\0', "b.json: not valid JSON"}}) {
        try {
            parseBattle(text, "b.json");
            ADD_FAILURE() << message << ": accepted";
        } catch (const SceneError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

TEST(BattleScriptErrors, UnknownFieldsAreReportedNotFatal) {
    std::vector<std::string> ignored;
    parseBattle(script(R"([{"name": "ac_0", "sponsors": ["hero"], "wait": 1, "params": {"tg": [{"dmg": 3}]}},
                           {"tick": "920010", "on": "foe", "amount": 1, "turns": 2},
                           {"end": "920010", "on": "foe", "amount": 1}])"),
                "b.json", &ignored);
    EXPECT_EQ(ignored, (std::vector<std::string>{"actions[0].wait", "actions[0].params.tg[0].dmg",
                                                 "actions[1].turns", "actions[2].amount"}));
    ignored.clear();
    parseBattle(R"({"units": {}, "sponsors": [], "actions": []})", "b.json", &ignored);
    EXPECT_EQ(ignored, std::vector<std::string>{"sponsors"});
}

}  // namespace
}  // namespace battlefx::stage

namespace battlefx::stage {
namespace {

// A counter reset is done at once, during its call: the battle's page marks it at the start of the
// action that made it, not at the battle's start.
TEST(BattlePage, CounterResetsStandAtTheStartOfTheirAction) {
    const Played p = play(R"([{"name": "skill_common", "sponsors": ["hero"]},
                               {"name": "ac_0", "sponsors": ["foe"], "targets": ["hero"],
                                "params": {"sp": [{"acel": 2}], "tg": [{"dm": 10, "ht": 1}]}}])",
                          10);
    const Playback playback(p.run.trace, p.script.scene);
    const TraceJson d = pageData(p.run.trace, playback, {});
    int resets = 0;
    for (const auto& m : d["marks"])
        if (m["cls"] == "call") {
            ++resets;
            EXPECT_EQ(m["t"], 13) << m.dump();  // ac_0 starts when skill_common's 3 s have passed
        }
    EXPECT_EQ(resets, 2);
}

// The battle's page names each action that called a choreography, in a band from its start for
// its returned duration: what was called and on whom.
TEST(BattlePage, EachActionHasABandNamingItAndItsUnits) {
    const Played p = play(R"([{"name": "skill_common", "sponsors": ["hero"]},
                               {"name": "ac_0", "sponsors": ["foe"], "targets": ["hero"],
                                "params": {"sp": [{"acel": 2}], "tg": [{"dm": 10, "ht": 1}]}}])",
                          10);
    const Playback playback(p.run.trace, p.script.scene);
    const TraceJson d = pageData(p.run.trace, playback, {}, pageActions(p.run, p.script.scene));
    ASSERT_EQ(d["actions"].size(), 2u);
    EXPECT_EQ(d["actions"][0], TraceJson::parse(R"({"name": "skill_common", "who": "hero", "t": 10, "len": 3})"));
    EXPECT_EQ(d["actions"][1]["name"], "ac_0");
    EXPECT_EQ(d["actions"][1]["who"], "foe → hero");
    EXPECT_EQ(d["actions"][1]["t"], 13);
    // A choreography's page has none.
    EXPECT_EQ(pageData(p.run.trace, playback, {})["actions"], TraceJson::array());
}

// A call's blow that does not land is marked on what it shows on its target, within that call
// only: the same target struck by the next call is not. A buff's tick, which strikes nobody,
// and a display, which reads no hit record, mark nothing.
TEST(BattlePage, AMissIsMarkedWithinItsCallOnly) {
    const Played p = play(R"([{"name": "skill_20001", "sponsors": ["hero"], "targets": ["foe"],
                                "params": {"sp": [{"acel": 2}], "tg": [{"dm": 50, "ht": 0}]}},
                               {"name": "skill_20001", "sponsors": ["hero"], "targets": ["foe"],
                                "params": {"sp": [{"acel": 2}], "tg": [{"dm": 60, "ht": 1}]}},
                               {"tick": "920090", "on": "foe", "amount": 30},
                               {"name": "hurt1", "sponsors": ["hero"], "targets": ["foe"], "params": [70, 1, 0]}])");
    ASSERT_EQ(p.run.steps.size(), 4u);
    const Playback playback(p.run.trace, p.script.scene);
    PageInfo info;
    info.hits = pageHits(p.run, p.script);
    ASSERT_EQ(info.hits.size(), 2u);
    EXPECT_EQ(info.hits[0].ht, 0.0);
    EXPECT_EQ(info.hits[1].ht, 1.0);
    const TraceJson d = pageData(p.run.trace, playback, {}, info);
    std::vector<std::string> missed;
    for (const auto& m : d["marks"])
        if (m.contains("ht")) {
            EXPECT_LT(m["record"].get<std::size_t>(), p.run.steps[0].endRecord) << m.dump();
            EXPECT_EQ(m["ht"], 0) << m.dump();
            missed.push_back(m["label"]);
        }
    EXPECT_EQ(missed, (std::vector<std::string>{"hurt3 50", "“50”"}));
    std::size_t numbers = 0;
    for (const auto& a : d["frames"]["actors"])
        if (a["kind"] == "text" && a["text"] == "50") numbers += a.contains("ht") ? 1 : 100;
    EXPECT_EQ(numbers, 1u);
}

// An HP amount or a displayed number with a fraction is a number a player would read with all
// its digits: the page says so among its checks, whole amounts pass.
TEST(BattlePage, AnAmountWithAFractionIsChecked) {
    const struct {
        const char* dm;
        std::vector<std::string> messages;
    } cases[] = {
        {"120", {}},
        {"17.142857142857142",
         {"a number with a fraction: 17.142857142857 (DECREASE_HP on foe)",
          "a number with a fraction: 17.142857142857 (hurt1 on foe)"}},
    };
    for (const auto& c : cases) {
        const Played p = play(std::string(R"([{"name": "ac_0", "sponsors": ["hero"], "targets": ["foe"],
                                  "params": {"sp": [{"acel": 2}], "tg": [{"dm": )") + c.dm + R"(, "ht": 1}]}}])");
        const Playback playback(p.run.trace, p.script.scene);
        const TraceJson d = pageData(p.run.trace, playback, {});
        std::vector<std::string> messages;
        for (const auto& w : d["warnings"])
            if (w["check"] == "fraction") messages.push_back(w["message"]);
        std::sort(messages.begin(), messages.end());
        EXPECT_EQ(messages, c.messages) << c.dm;
    }
}

}  // namespace
}  // namespace battlefx::stage
