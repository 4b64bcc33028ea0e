// The buff visuals, on the reference stage: the carrier of the buff is the one sponsor.
#include "support/records.hpp"
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace battlefx::testing {
namespace {

// The amount goes through TraceJson so that it stays a JSON number in params, whole or fractional
// (25, 12.5). The carrier stands in sponsors and targets is empty, so an expected record that
// names foe comes from the sponsor alone.
std::string buffScene(double amount) {
    return R"({"start": 10,
      "units": {"foe": {"x": 700, "y": 30, "z": 150, "facing": -1}},
      "sponsors": ["foe"], "targets": [], "params": [)" +
           TraceJson(amount).dump() + "]}";
}

TEST(BuffChoreographies, RecordsAndDurationOfEveryEntry) {
    // Times are absolute: the scene starts at 10, the number appears 0.1 later, starts to rise 0.1
    // after that, and goes at 10.2 + 1 = 11.2. Its y is the unit's 30 plus 70.
    const std::vector<Timed> heal = {
        {"event foe ADD_HP [25]", 10},
        {"text fx1 Num/Number2.atlas +25 foe 700 100 150", 10.1},
        {R"(action fx1 moveBy [0,100,0,1,"linear"])", 10.2},
        {"action fx1 remove []", 11.2},
    };
    // A copy, so that a change to the plain heal timeline carries over to the pet heal. The ids do
    // not follow time: the number is fx1 at 10.1, the pet effect fx2 at 10.
    std::vector<Timed> petHeal = heal;
    petHeal.push_back({"spine fx2 EFF_Pet_3.json foe 700 170 150.1", 10});
    petHeal.push_back({R"(action foe sound ["sound/Buff.wav"])", 10});
    const std::vector<Timed> untint = {{R"(action foe color [16777215,1,0.2,"linear"])", 10}};
    const std::vector<Timed> flip = {{"action foe flip []", 10}};

    // Names with the same visual share one timeline through a pointer, so the vectors above must
    // outlive this table. The returned value counts from the start, while the times in the records
    // include the start of 10.
    struct Case {
        const char* name;
        double returned;
        const std::vector<Timed>* records;
    } cases[] = {
        {"buff_920112_update", 1, &heal},    {"buff_920123_add", 1, &heal},
        {"buff_920102_add", 2, &petHeal},    {"buff_920000_remove", 0.2, &untint},
        {"buff_920090_remove", 0.2, &untint}, {"buff_920100_remove", 0.2, &untint},
        {"buff_920122_add", 0, &flip},        {"buff_920122_remove", 0, &flip},
    };
    for (const Case& c : cases) {
        // Names the visual in a failure message, since all cases fail on the same lines.
        SCOPED_TRACE(c.name);
        const auto t = play(c.name, buffScene(25));
        EXPECT_DOUBLE_EQ(t.duration, c.returned);
        expectTimeline(t.records, *c.records);
        EXPECT_TRUE(t.warnings.empty()) << ::testing::PrintToString(t.warnings);
    }
}

TEST(BuffChoreographies, DamageTickReportsFirstThenShowsTheDefaultNumberOnce) {
    for (const char* name : {"buff_920000_update", "buff_920010_update", "buff_920090_update"}) {
        SCOPED_TRACE(name);
        const auto t = play(name, buffScene(30));
        EXPECT_EQ(t.duration, 0) << "the default display of one number lasts 0";
        // ASSERT, because the checks below index into the records and take the last one. A failure
        // here ends the whole test, so the remaining names are not tried.
        ASSERT_GE(t.records.size(), 4u);
        EXPECT_EQ(brief(t.records[0]), "event foe 10 DECREASE_HP [30]");
        // The list reads amount, count and interval, followed by the length: one number of 30 at
        // interval 0 lasts 1 × 0 = 0.
        EXPECT_EQ(brief(t.records[1]), "display 10 hurt foe [30,1,0] 0");
        EXPECT_EQ(records(t, "text").size(), 1u);
        EXPECT_EQ(records(t, "text")[0]["atlas"], "Num/Number0.atlas");
        EXPECT_EQ(records(t, "text")[0]["t"], 10);
        EXPECT_EQ(brief(t.records.back()), R"(action foe 10 spineAnim ["Hurt",0])")
            << "Hurt is held as long as the display lasts, after it";
        EXPECT_EQ(events(t, "DECREASE_HP").size(), 1u);
    }
}

TEST(BuffChoreographies, TheHealTickReportsAtTheStartAndOutlastsItsDuration) {
    // A fractional amount shows that the reported heal is not rounded to a whole number.
    const auto t = play("buff_920112_update", buffScene(12.5));
    const auto heal = events(t, "ADD_HP");
    ASSERT_EQ(heal.size(), 1u);
    EXPECT_EQ(heal[0]["t"], 10);
    EXPECT_EQ(heal[0]["params"], TraceJson::parse("[12.5]"));
    EXPECT_EQ(t.duration, 1);
    const auto gone = actions(t, "remove");
    ASSERT_EQ(gone.size(), 1u);
    // The removal falls 0.2 after the returned end of 11. The time is a sum of fractions that
    // binary floating point cannot hold exactly, hence the tolerance.
    EXPECT_NEAR(gone[0]["t"].get<double>(), 11.2, 1e-9);
    EXPECT_TRUE(actions(t, "scaleTo").empty()) << "no pop";
}

TEST(BuffChoreographies, TurnRoundTwiceFacesTheUnitBack) {
    stage::Scene sc = scene(buffScene(0));
    stage::RecordingHost host(sc);
    SeededRandom random;
    const Context ctx(host, random, &host);
    // A named local, because the call below takes a pointer to it and a length of 1.
    const Actor foe = host.unit(0);
    // Starts from the facing given in the scene. The test keeps its own count of the turns by
    // negating this for each flip record.
    double facing = -1;
    double total = 0;
    for (const char* name : {"buff_920122_add", "buff_920122_remove"}) {
        // Without this the second round would count the first flip again: −1 becomes 1, then two
        // more flips leave it at 1 and the check below fails.
        host.records().clear();
        total += (*root().find(name))(ctx, {&foe, 1}, {}, Params::forBuff(0), 3);
        for (const auto& r : host.records())
            if (const auto* a = std::get_if<stage::ActionRecord>(&r); a && a->kind == ActionKind::flip) facing = -facing;
    }
    EXPECT_EQ(facing, -1);
    EXPECT_EQ(total, 0);
}

TEST(BuffChoreographies, TheRegistryHoldsExactlyTheElevenBuffVisualsAndThirteenDisplays) {
    std::vector<std::string> buffs, displays;
    for (const Choreography* c : root().entries()) {
        if (c->kind == Kind::buff) buffs.emplace_back(c->name);
        if (c->kind == Kind::display) displays.emplace_back(c->name);
    }
    // Whole vectors are compared, so names, number and order all matter. Both lists are
    // alphabetical: a newly registered buff or display has to be added here at its place in that
    // order.
    EXPECT_EQ(buffs, (std::vector<std::string>{"buff_920000_remove", "buff_920000_update", "buff_920010_update",
                                               "buff_920090_remove", "buff_920090_update", "buff_920100_remove",
                                               "buff_920102_add", "buff_920112_update", "buff_920122_add",
                                               "buff_920122_remove", "buff_920123_add"}));
    EXPECT_EQ(displays, (std::vector<std::string>{"addhp", "explem", "hurt", "hurt0", "hurt1", "hurt2", "hurt3",
                                                  "hurt4", "hurt5", "hurt6", "hurt7", "hurt8", "hurt9"}));
}

}  // namespace
}  // namespace battlefx::testing
