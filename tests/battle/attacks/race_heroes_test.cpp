// The basic attacks of the four hero races, on the reference stage.
//
// The scene: the hero at (200, 10, 150) facing +x; the foe at (700, 20, 140) facing −x, so the
// point d in front of the foe is x = 700 − d. The hero's "Skill1" lasts 1.25 with "cast" at 0.5,
// "Skill2" 0.75, "Attack1" 0.75; "EFF_Human_1.json" has "SkillB" of 0.5; "EFF_Fairy_2.json" has
// "Skill" of 1.5 with "hurt" at 0.75. Start 10, damage 120. The expected times below are worked out
// by hand from the member tables.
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
    "hero": {"animations": {"Skill1": {"duration": 1.25, "events": {"cast": 0.5}}, "Skill2": {"duration": 0.75}, "Attack1": {"duration": 0.75}}}
  },
  "effects": {
    "EFF_Human_1.json": {"animations": {"SkillB": {"duration": 0.5}}},
    "EFF_Fairy_2.json": {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.75}}}}
  },
  "params": {"sp": [{"acel": 2}], "tg": [{"dm": 120, "ht": 1, "kz": 0}]}
})";

// Only the two-target test loops over this list, while the outcome tests take their names from
// kOutcomes. A new member has to be added to both, or it misses one of the two groups.
constexpr const char* kMembers[] = {"attack_10000", "attack_10001", "attack_10010", "attack_10011",
                                    "attack_10020", "attack_10021", "attack_10030", "attack_10031"};

// Plays a member with the given hit record for the foe; `edit` changes the scene further.
stage::Trace strike(std::string_view name, Json hit, const std::function<void(Json&)>& edit = {},
                    stage::RandomChoice random = {stage::RandomChoice::Mode::low, 1}) {
    // Three layers apply in order: the duel with this family's scene, then the given hit record,
    // then `edit`. Because `edit` comes last it can overwrite the earlier values, and it already
    // finds the foe's record as the first entry of "tg".
    Json s = duel(kScene);
    // The whole array is replaced, not merged, so the "tg" record written in kScene plays no part
    // in a trace made here. What counts is the record the caller passes in.
    s["params"]["tg"] = Json::array({std::move(hit)});
    // The default `edit` is an empty std::function, and calling one throws std::bad_function_call,
    // hence the test first.
    if (edit) edit(s);
    return play(name, s.dump(), random);
}

// ---- reading a trace ----------------------------------------------------------------------------
// firstArg, own, rounded and steps come from the shared trace helpers.
using testing::steps;
// Narrows the trace to the attack's own records before they are formatted. The using declaration
// above keeps the shared overload visible next to this one; a function of the same name in this
// inner namespace would otherwise hide it from the call in the body.
std::vector<std::string> steps(const stage::Trace& t) { return steps(own(t)); }

// Times and play lengths of the foe's "Hurt".
std::vector<std::pair<double, double>> hurts(const stage::Trace& t) {
    // The name of the animation is not looked at, so another animation played on the foe would add
    // an entry here. The size check against the table then fails, instead of the entry being
    // passed over.
    std::vector<std::pair<double, double>> out;
    for (const auto& r : actions(t, "spineAnim", "foe")) out.emplace_back(r["t"], typed(r).action().playLength());
    return out;
}
std::vector<double> times(const std::vector<TraceJson>& rs) {
    std::vector<double> out;
    for (const auto& r : rs) out.push_back(r["t"]);
    return out;
}
// The attack's own hit sparks (a display's spark stands at the foe's x, the attack's at x + 10).
std::vector<TraceJson> ownSparks(const stage::Trace& t) {
    // Starts from own(t), not from the full trace, so the sparks that belong to a number display
    // are left out. The file name then separates the hit spark from the attack's other particles,
    // such as "EFF_Elf_4.pe".
    std::vector<TraceJson> out;
    for (const auto& r : own(t))
        if (r["op"] == "particle" && r["file"] == "HitSpark_1.pe") out.push_back(r);
    return out;
}

// The size check has to be fatal because the loop indexes both lists by the length of `want`. An
// ASSERT returns from this helper only: the calling test carries on with its next check. The
// tolerance is there because the times are floating-point sums such as 10 + 0.5 + 0.5 + 0.2.
void expectTimes(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " #" << i;
}

// ---- both branches of every member --------------------------------------------------------------

struct Outcome {
    // Serves both as the member to play and as the suffix of the generated test name, so it must
    // be unique within the table and hold only letters, digits and underscores, as GoogleTest
    // requires.
    const char* name;
    double dashX;                                  // front x of the foe at the dash distance
    std::vector<std::pair<double, double>> hurts;  // the foe's "Hurt": time, play length
    // A single time, because the foe cries out once even where "Hurt" is played three or five
    // times.
    double hurtVoiceAt;
    // False for the members that play "Hurt" several times (attack_10011, attack_10030,
    // attack_10031) and true for those with a single "Hurt".
    bool spark;
    // Independent of the blow: attack_10000 reports 0.1 after its "Hurt", attack_10010 together
    // with it, and attack_10020 a full second later (11.4 against 10.4), which is past its own end
    // at 10.95. With several "Hurt"s the report comes with the last one.
    double hpLossAt;
    double showAt;  // the default `hurt` (kz 0)
    // The amount is per number, so amount times count gives the damage of 120: {40, 3, 0.2} shows
    // 40 three times, {24, 5, 0.2} shows 24 five times.
    Json show;      // its (amount, count, interval)
    double missAt;
    // Differs from `show` in one row only: attack_10011 splits a landed blow into 3 x 40 but
    // passes the undivided 120 with a count of 3 on a miss.
    Json missShow;  // `hurt3`
    double returnAt;
    // Counted from the start, unlike the times above, which are absolute: 1.7 means the end is at
    // 11.7. It often equals the end of the 0.1 return move (11.6 + 0.1), but not for every member:
    // attack_10010 starts its return at 11.5, exactly when its duration of 1.5 is over.
    double duration;
};

// Times include the start of 10. For attack_10000 the dash distance is 180, so dashX is 700 - 180
// = 520, and the blow falls at 10 + 0.5 + 0.5 + 0.2 = 11.2. A change to the durations in kScene
// shifts those entries that are derived from the animations, so scene and table must be changed
// together.
const Outcome kOutcomes[] = {
    {.name = "attack_10000", .dashX = 520, .hurts = {{11.2, 1}}, .hurtVoiceAt = 11.2, .spark = true,
     .hpLossAt = 11.3, .showAt = 11.2, .show = {120, 1, 0}, .missAt = 11.2, .missShow = {120, 1, 0}, .returnAt = 11.6,
     .duration = 1.7},
    {.name = "attack_10001", .dashX = 580, .hurts = {{10.7, 1}}, .hurtVoiceAt = 10.7, .spark = true,
     .hpLossAt = 10.8, .showAt = 10.7, .show = {120, 1, 0}, .missAt = 10.7, .missShow = {120, 1, 0}, .returnAt = 11.2,
     .duration = 1.3},
    {.name = "attack_10010", .dashX = 500, .hurts = {{10.75, 1}}, .hurtVoiceAt = 10.75, .spark = true,
     .hpLossAt = 10.75, .showAt = 10.85, .show = {120, 1, 0}, .missAt = 10.85, .missShow = {120, 1, 0}, .returnAt = 11.5,
     .duration = 1.5},
    {.name = "attack_10011", .dashX = 500, .hurts = {{11.05, 0.2}, {11.25, 0.2}, {11.45, 1}}, .hurtVoiceAt = 11.05, .spark = false,
     .hpLossAt = 11.45, .showAt = 11.05, .show = {40, 3, 0.2}, .missAt = 11.05, .missShow = {120, 3, 0.2}, .returnAt = 11.85,
     .duration = 2.15},
    {.name = "attack_10020", .dashX = 580, .hurts = {{10.4, 1}}, .hurtVoiceAt = 10.4, .spark = true,
     .hpLossAt = 11.4, .showAt = 10.4, .show = {120, 1, 0.5}, .missAt = 10.4, .missShow = {120, 1, 0.5}, .returnAt = 10.85,
     .duration = 0.95},
    {.name = "attack_10021", .dashX = 580, .hurts = {{10.4, 1}}, .hurtVoiceAt = 10.4, .spark = true,
     .hpLossAt = 11.4, .showAt = 10.4, .show = {120, 1, 0.5}, .missAt = 10.4, .missShow = {120, 1, 0.5}, .returnAt = 10.85,
     .duration = 0.95},
    {.name = "attack_10030", .dashX = 580, .hurts = {{11.0, 0.2}, {11.2, 0.2}, {11.4, 0.2}, {11.6, 0.2}, {11.8, 1}}, .hurtVoiceAt = 11.0, .spark = false,
     .hpLossAt = 11.8, .showAt = 11.0, .show = {24, 5, 0.2}, .missAt = 11.0, .missShow = {24, 5, 0.2}, .returnAt = 11.45,
     .duration = 2.5},
    {.name = "attack_10031", .dashX = 580, .hurts = {{11.0, 0.2}, {11.2, 0.2}, {11.4, 0.2}, {11.6, 0.2}, {11.8, 1}}, .hurtVoiceAt = 11.0, .spark = false,
     .hpLossAt = 11.8, .showAt = 11.0, .show = {24, 5, 0.2}, .missAt = 11.0, .missShow = {24, 5, 0.2}, .returnAt = 11.45,
     .duration = 2.5},
};

// Carries no state; it only binds the table row to the two tests below, so each member is played
// once with a landed blow and once with a miss.
class RaceHeroAttackOutcome : public ::testing::TestWithParam<Outcome> {};

TEST_P(RaceHeroAttackOutcome, LandedBlowStrikesReportsAndShowsOnce) {
    const Outcome& o = GetParam();
    const auto t = strike(o.name, landed());
    EXPECT_NEAR(t.duration, o.duration, 1e-9);

    // Exactly two moves are allowed, the dash and the return. The check is fatal because both
    // entries are indexed right after it.
    const auto moves = actions(t, "moveTo", "hero");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0]["t"], 10);
    // The dash ends on the ground at y = 0, not at the foe's y of 20, and at z = 139.9, just under
    // the foe's 140. The last value is the length of the move.
    EXPECT_EQ(linearMove(moves[0]), (std::vector<double>{o.dashX, 0, 139.9, 0.1}));
    EXPECT_NEAR(moves[1]["t"].get<double>(), o.returnAt, 1e-9);
    EXPECT_EQ(linearMove(moves[1]), (std::vector<double>{200, 10, 150, 0.1}));

    const auto got = hurts(t);
    ASSERT_EQ(got.size(), o.hurts.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, o.hurts[i].first, 1e-9) << "Hurt #" << i;
        // Play lengths are compared exactly, whereas the start times above, being sums, get a
        // tolerance.
        EXPECT_EQ(got[i].second, o.hurts[i].second) << "Hurt #" << i;
    }
    expectTimes(times(actions(t, "sound", "foe")), {o.hurtVoiceAt}, "hurt voice");
    // The attack's own spark, where it has one, comes with the first "Hurt".
    expectTimes(times(ownSparks(t)), o.spark ? std::vector<double>{o.hurts[0].first} : std::vector<double>{},
                "own hit spark");

    // One report with the full 120 is expected even where the display splits the damage. A report
    // per partial blow would show up here as a count of 3 or 5.
    const auto loss = events(t, "DECREASE_HP");
    ASSERT_EQ(loss.size(), 1u);
    EXPECT_NEAR(loss[0]["t"].get<double>(), o.hpLossAt, 1e-9);
    EXPECT_EQ(loss[0]["params"], Json({120}));

    const auto shown = records(t, "display");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["name"], "hurt");
    EXPECT_EQ(shown[0]["on"], "foe");
    EXPECT_NEAR(shown[0]["t"].get<double>(), o.showAt, 1e-9);
    // Rounding first keeps floating-point remainders in the amount or the interval from failing
    // the exact Json comparison.
    EXPECT_EQ(rounded(shown[0]["params"]), o.show);

    // The dimming spans the whole attack, so its length is checked against the same `duration` as
    // the trace. It need not cover the return: in attack_10010 it ends at 11.5, when the hero only
    // sets off.
    const auto masks = records(t, "mask");
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0]["t"], 10);
    EXPECT_NEAR(masks[0]["duration"].get<double>(), o.duration, 1e-9);
    EXPECT_EQ(masks[0]["opacity"], 0.4);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
}

// Plays the same rows with a missed blow. Everything that would tell of contact must be gone,
// while the length, the dash, the return and the dimming stay as they are for a landed blow.
TEST_P(RaceHeroAttackOutcome, MissShowsOnlyTheNonHitNumber) {
    const Outcome& o = GetParam();
    // Buff data under every id the family hands over: a miss hands none over.
    const auto t = strike(o.name, missed({{"ba", {{"920100", 1}, {"920010", 2}}}}));
    EXPECT_NEAR(t.duration, o.duration, 1e-9);

    const auto shown = records(t, "display");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["name"], "hurt3");
    EXPECT_NEAR(shown[0]["t"].get<double>(), o.missAt, 1e-9);
    EXPECT_EQ(rounded(shown[0]["params"]), o.missShow);

    // No event of any name is allowed, which rules out the HP loss and also a buff from the data
    // supplied above.
    EXPECT_TRUE(records(t, "event").empty());
    EXPECT_TRUE(actions(t, "spineAnim", "foe").empty());
    EXPECT_TRUE(actions(t, "sound", "foe").empty());
    EXPECT_TRUE(actions(t, "color", "foe").empty());
    EXPECT_TRUE(ownSparks(t).empty());
    // The staging is unchanged: the dash and the return, the dimming.
    EXPECT_EQ(actions(t, "moveTo", "hero").size(), 2u);
    EXPECT_EQ(records(t, "mask").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(RaceHeroAttack, RaceHeroAttackOutcome, ::testing::ValuesIn(kOutcomes),
                         [](const auto& p) { return std::string(p.param.name); });

// With "kz" 1 the number is "hurt1" and comes at 10 + 0.75 = 10.75, the "hurt" event of the
// effect. With "kz" 0 the table expects "hurt" at 10.85 for the same member.
TEST(RaceHeroAttack, FairyShowsTheAdvantageNumberAtTheHitAndThePlainOneLater) {
    // hurt1 at the hit moment 10.75, hurt (see the table above) and hurt3 0.1 later.
    const auto advantage = records(strike("attack_10010", landed({{"kz", 1}})), "display");
    ASSERT_EQ(advantage.size(), 1u);
    EXPECT_EQ(advantage[0]["name"], "hurt1");
    EXPECT_NEAR(advantage[0]["t"].get<double>(), 10.75, 1e-9);
}

// ---- buff hand-overs ----------------------------------------------------------------------------

TEST(RaceHeroAttack, BuffIsHandedOverOnlyWithDataAndOnlyOnALandedBlow) {
    // The rows cover the right id, an id the member does not use, no data at all, and data on a
    // miss. attack_10010 answers to "920100" and also tints the foe; attack_10020 and attack_10021
    // answer to "920010" without a tint.
    struct Case {
        const char* name;
        Json record;
        // The order is that of the lists built below, events before tints, not that of time: the
        // ADD_BUFF at 11.4 stands before the color step at 10.75.
        std::vector<std::string> buffs;  // the ADD_BUFF and tint steps expected, in order
    } const cases[] = {
        {"attack_10010", landed({{"ba", {{"920100", {{"turns", 1}}}}}}),
         {R"(event foe 11.4 ADD_BUFF ["920100",{"turns":1}])", R"(action foe 10.75 color [52479,1,0.2,"linear"])"}},
        {"attack_10010", landed({{"ba", {{"920010", 1}}}}), {}},
        {"attack_10010", landed(), {}},
        {"attack_10010", missed({{"ba", {{"920100", 1}}}}), {}},
        {"attack_10020", landed({{"ba", {{"920010", "x"}}}}), {R"(event foe 10.65 ADD_BUFF ["920010","x"])"}},
        {"attack_10021", landed({{"ba", {{"920010", 3}, {"920100", 4}}}}), {R"(event foe 10.65 ADD_BUFF ["920010",3])"}},
        {"attack_10021", landed({{"ba", {{"920100", 4}}}}), {}},
        {"attack_10020", missed({{"ba", {{"920010", 3}}}}), {}},
        // The other members hand no buff over at all.
        {"attack_10000", landed({{"ba", {{"920010", 1}, {"920100", 1}}}}), {}},
        {"attack_10011", landed({{"ba", {{"920010", 1}, {"920100", 1}}}}), {}},
        {"attack_10030", landed({{"ba", {{"920010", 1}, {"920100", 1}}}}), {}},
    };
    for (const auto& c : cases) {
        const auto t = strike(c.name, c.record);
        std::vector<TraceJson> got = events(t, "ADD_BUFF");
        // No actor is given, so a tint on the hero or on an effect would be caught as well, not
        // only one on the foe.
        for (const auto& r : actions(t, "color")) got.push_back(r);
        EXPECT_EQ(steps(got), c.buffs) << c.name << " " << c.record.dump();
        // The rest of the hit goes on unchanged.
        EXPECT_EQ(events(t, "DECREASE_HP").size(), c.record["ht"] == 1 ? 1u : 0u) << c.name;
    }
}

// ---- times that do not follow the animations ----------------------------------------------------

TEST(RaceHeroAttack, FixedTimesHoldWhateverTheAnimationsLast) {
    // Goes in through `edit`, so it changes the scene before the member is played. Only the two
    // durations grow; the "cast" event of "Skill1" remains at 0.5.
    const auto longer = [](Json& s) {
        s["units"]["hero"]["animations"]["Attack1"]["duration"] = 2;
        s["units"]["hero"]["animations"]["Skill1"]["duration"] = 3;
    };
    for (const char* name : {"attack_10020", "attack_10021"}) {
        // The HP loss stays at 1.4; the buff follows "Attack1" to 1.9, after the report.
        const auto t = strike(name, landed({{"ba", {{"920010", 1}}}}), longer);
        EXPECT_EQ(times(events(t, "DECREASE_HP")), std::vector<double>{11.4}) << name;
        // The buff comes 0.1 before the end of "Attack1": 10 + 2 - 0.1 = 11.9, where the usual
        // 0.75 gives 10.65. The order of buff and HP loss is thereby reversed, as the loss does
        // not move from 11.4.
        expectTimes(times(events(t, "ADD_BUFF")), {11.9}, name);
        // The return begins 0.1 after "Attack1" and lasts 0.1, so the duration is 2 + 0.1 + 0.1 =
        // 2.2, against 0.95 in the table.
        EXPECT_NEAR(t.duration, 2.2, 1e-9) << name;
    }
    for (const char* name : {"attack_10030", "attack_10031"}) {
        // The duration stays 2.5 while the return follows "Skill1" to 3.2, past the end.
        const auto t = strike(name, landed(), longer);
        EXPECT_EQ(t.duration, 2.5) << name;
        // The return starts at 10 + 3 + 0.2 = 13.2; with the usual 1.25 it is 11.45. The attack
        // itself still ends at 12.5.
        expectTimes(times(actions(t, "moveTo", "hero")), {10, 13.2}, name);
        EXPECT_EQ(records(t, "mask")[0]["duration"], 2.5) << name;
    }
}

// ---- several targets ---------------------------------------------------------------

TEST(RaceHeroAttack, OnlyTheFirstTargetIsStruck) {
    for (const char* name : kMembers) {
        // Both buff ids are supplied so that each member that hands a buff over has data for it,
        // whichever id it reads.
        const auto t = strike(name, landed({{"ba", {{"920010", 1}, {"920100", 1}}}}), [](Json& s) {
            // Becomes a Json array, not an object, because its elements are plain strings and not
            // key and value pairs.
            s["targets"] = {"foe", "foe2"};
            // The record for "foe2" is appended behind the first one, matching the order of the
            // targets. It is a full landed hit with its own damage and buff data, so a member that
            // went on to the second target would leave visible records.
            s["params"]["tg"].push_back({{"dm", 80}, {"ht", 1}, {"kz", 1}, {"ba", {{"920010", 1}, {"920100", 1}}}});
        });
        // Looks through the complete trace, not only the attack's own records, so that what the
        // displays add is covered too.
        for (const auto& r : all(t))
            for (const char* key : {"actor", "owner", "on"}) {
                // Which of the three keys is present depends on the kind of record, and reading a
                // missing key from a const Json is not allowed.
                if (r.contains(key)) {
                    EXPECT_NE(r[key], "foe2") << name << ": " << brief(r);
                }
            }
        EXPECT_EQ(events(t, "DECREASE_HP").size(), 1u) << name;
        EXPECT_EQ(records(t, "display").size(), 1u) << name;
    }
}

// ---- the telling members, step by step ----------------------------------------------------------

TEST(RaceHeroAttack, HumanSwordLightTravelsToTheTarget) {
    // c = 0.5 ("cast" of "Skill1"), b = 0.5 ("SkillB" of the effect): hit at c + b + 0.2.
    EXPECT_EQ(steps(strike("attack_10000", landed())), timeline({
        dash("hero", 10, {520, 0, 139.9}),
        voice("hero", 10.1, "sound/Human_Skill1_1.wav"),
        anim("hero", 10.1, "Skill1"),
        flash("fx1", "hero", {510, 110, 149.9}, 10.1, 10.1, 10.3),
        "spine fx2 EFF_Human_1.json hero 10.5 570 0 139.9",
        anim("fx2", 10.5, "SkillB"),
        anim("fx2", 11, "SkillE", 0.6),
        R"(action fx2 11 moveBy [500,10,0,0.6,"pow2In"])",
        "action fx2 11.6 remove []",
        voice("hero", 10.7, "sound/Jianqi.wav"),
        "particle fx3 HitSpark_1.pe foe 11.2 710 0 139.9",
        voice("foe", 11.2, "sound/foe_behit1.wav"),
        hurt("foe", 11.2, 1),
        loss("foe", 11.3, 120),
        display(11.2, "hurt", "foe", {120, 1, 0}),
        dash("hero", 11.6, {200, 10, 150}),
        "mask 10 1.7 0 0.4",
    }));
}

TEST(RaceHeroAttack, HumanSwordLightOnAMissShowsOnlyHurt3) {
    const auto all = steps(strike("attack_10000", missed(), {}, {stage::RandomChoice::Mode::high, 1}));
    // Skips the 12 staging steps that come before the outcome; the flash counts as three of them
    // (create, animate, remove). The landed blow has its spark as the next step, here the display
    // follows at once. If the staging gains or loses a step, the 12 must change with it.
    const std::vector<std::string> outcome(all.begin() + 12, all.end());
    EXPECT_EQ(outcome, (std::vector<std::string>{
        "display 11.2 hurt3 foe [120,1,0] 0",
        R"(action hero 11.6 moveTo [200,10,150,0.1,"linear"])",
        "mask 10 1.7 0 0.4",
    }));
}

TEST(RaceHeroAttack, FairyArrowTakesItsTimesFromItsEffect) {
    // b = 1.5 and h = 0.75, read from "Skill" of "EFF_Fairy_2.json" once it is created.
    EXPECT_EQ(steps(strike("attack_10010", landed({{"kz", 1}, {"ba", {{"920100", "slow"}}}}), {},
                           {stage::RandomChoice::Mode::high, 1})),
              (std::vector<std::string>{
                  R"(action hero 10 moveTo [500,0,139.9,0.1,"linear"])",
                  R"(action hero 10 sound ["sound/Fairy_Skill0_1.wav"])",
                  R"(action hero 10 spineAnim ["Skill1B",1.3])",
                  R"(action hero 11.3 spineAnim ["Skill1E",0.6])",
                  "spine fx1 guang.json hero 10.1 500 110 149.9",
                  R"(action fx1 10 spineAnim ["guang",0])",
                  "action fx1 10.3 remove []",
                  "spine fx2 EFF_Fairy_2.json hero 10 820 110 139.9",
                  R"(action fx2 10 spineAnim ["Skill",0])",
                  "action fx2 11.5 remove []",
                  R"(action hero 10.5 sound ["sound/Lagong.wav"])",
                  R"(action hero 10.75 sound ["sound/Slash0.wav"])",
                  "particle fx3 HitSpark_1.pe foe 10.75 710 0 139.9",
                  R"(action foe 10.75 sound ["sound/foe_behit2.wav"])",
                  R"(action foe 10.75 spineAnim ["Hurt",1])",
                  R"(event foe 11.4 ADD_BUFF ["920100","slow"])",
                  R"(action foe 10.75 color [52479,1,0.2,"linear"])",
                  "event foe 10.75 DECREASE_HP [120]",
                  "display 10.75 hurt1 foe [120,1,0] 0",
                  R"(action hero 11.5 moveTo [200,10,150,0.1,"linear"])",
                  "mask 10 1.5 0 0.4",
              }));
}

// The blows fall at 11.0 + i x 0.2 for i from 0 to 4, so the last is at 11.8. The first four
// "Hurt"s last 0.2 and fill the gaps exactly; the fifth plays for 1 and brings the single HP loss.
// The hero already turns back at 11.45, before the last two blows.
TEST(RaceHeroAttack, ElfSwarmStrikesFiveTimesAndReportsOnce) {
    const auto t = strike("attack_10030", landed());
    EXPECT_EQ(steps(t), (std::vector<std::string>{
        R"(action hero 10 moveTo [580,0,139.9,0.1,"linear"])",
        R"(action hero 10.1 sound ["sound/Elf_Skill1_1.wav"])",
        R"(action hero 10.1 spineAnim ["Skill1",0])",
        "spine fx1 guang.json hero 10.1 580 120 139.9",
        R"(action fx1 10 spineAnim ["guang",0])",
        "action fx1 10.3 remove []",
        "particle fx2 EFF_Elf_4.pe hero 10.7 710 0 140",
        "action fx2 12.5 remove []",
        R"(action hero 10.7 sound ["sound/Insect.wav"])",
        R"(action foe 11 sound ["sound/foe_behit1.wav"])",
        R"(action foe 11 spineAnim ["Hurt",0.2])",
        R"(action foe 11.2 spineAnim ["Hurt",0.2])",
        R"(action foe 11.4 spineAnim ["Hurt",0.2])",
        R"(action foe 11.6 spineAnim ["Hurt",0.2])",
        R"(action foe 11.8 spineAnim ["Hurt",1])",
        "event foe 11.8 DECREASE_HP [120]",
        "display 11 hurt foe [24,5,0.2] 1",
        R"(action hero 11.45 moveTo [200,10,150,0.1,"linear"])",
        "mask 10 2.5 0 0.4",
    }));
    // The one display shows five numbers, 0.2 s apart.
    expectTimes(times(records(t, "text", "foe")), {11.0, 11.2, 11.4, 11.6, 11.8}, "numbers");
}

TEST(RaceHeroAttack, FairyIceAndDemonAxeStaging) {
    // k = D("Skill2") + 0.2 = 0.95; A = D("Attack1") = 0.75.
    const auto ice = steps(strike("attack_10011", landed()));
    // Only the first ten steps are compared, up to the ice sound; the outcome of the blow is
    // covered by the table. The effect appears at 10 + k = 10.95 and is removed 1.2 later.
    EXPECT_EQ(std::vector<std::string>(ice.begin(), ice.begin() + 10), (std::vector<std::string>{
        R"(action hero 10 moveTo [500,0,139.9,0.1,"linear"])",
        R"(action hero 10 sound ["sound/Fairy_Skill0_0.wav"])",
        R"(action hero 10.1 spineAnim ["Skill1",0])",
        R"(action hero 10.7 spineAnim ["Skill2",0])",
        "spine fx1 guang.json hero 10.1 500 120 139.9",
        R"(action fx1 10 spineAnim ["guang",0])",
        "action fx1 10.3 remove []",
        "particle fx2 EFF_Fairy_3.pe hero 10.95 560 60 139.9",
        "action fx2 12.15 remove []",
        R"(action hero 11.15 sound ["sound/ice.wav"])",
    }));
    const auto axe = steps(strike("attack_10020", landed()));
    // Stops after eight steps, ahead of the hit itself. The voice is listed before the animation
    // although it starts later, at 10.3 against 10.1, so the list follows the trace and not the
    // clock.
    EXPECT_EQ(std::vector<std::string>(axe.begin(), axe.begin() + 8), (std::vector<std::string>{
        R"(action hero 10 moveTo [580,0,139.9,0.1,"linear"])",
        R"(action hero 10.3 sound ["sound/Demon_Skill2_1.wav"])",
        R"(action hero 10.1 spineAnim ["Attack1",0])",
        "spine fx1 guang.json hero 10.1 550 120 139.9",
        R"(action fx1 10 spineAnim ["guang",0])",
        "action fx1 10.3 remove []",
        "particle fx2 EFF_Demon_11.pe hero 10.3 780 250 140",
        R"(action hero 10.3 sound ["sound/Fuzikan.wav"])",
    }));
    // The other Demon member has the voice ending in "_0" and no fire.
    const auto plain = strike("attack_10021", landed());
    // Filtering by "hero" matters: the hit spark is also a particle, but it belongs to the foe and
    // is still expected for this member.
    EXPECT_TRUE(records(plain, "particle", "hero").empty());
    EXPECT_EQ(typed(actions(plain, "sound", "hero")[0]).action().sound(), "sound/Demon_Skill2_0.wav");
}

}  // namespace
}  // namespace battlefx::testing
