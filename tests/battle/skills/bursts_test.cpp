// The element bursts on the reference stage: the template's steps per member, the element field
// of every level and element in both forms (with the travelling fire and the level-2 water on the
// targets), the unit flourishes, and the joint bursts with one and three sponsors. Expected times
// are worked out by hand from the family's tables on the duel scene (skill_trace.hpp): start 10,
// the hero at (200, 10, 150) facing +x, the foes facing −x.
#include "battle/skills/skill_trace.hpp"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace battlefx::testing {
namespace {

using namespace skills;

// Indexed by level − 1: entry 0 is the level-1 member of its form, entry 2 the level-3 member.
constexpr const char* kSolo[] = {"skill_21000", "skill_21001", "skill_21002"};
constexpr const char* kJoint[] = {"skill_22000", "skill_22001", "skill_22002"};

// The first eight characters decide the form: "skill_22001" is joint, "skill_21001" is not.
bool isJoint(std::string_view name) { return name.substr(0, 8) == "skill_22"; }
// The last digit counts from 0 and the level from 1, so "skill_21002" gives '2' − '0' + 1 = 3. The
// name must not be empty.
int levelOf(std::string_view name) { return name.back() - '0' + 1; }

// Two more units that can act in a joint burst: an ally with a sword and one with a flourish of
// its own.
void withAllies(Json& s) {
    // Stands at x 300, y 0 and faces +x, so a point 50 behind it has x 250. Its ID is the Wood
    // sword's in the flourish table. The unit acts only once a test also lists it in "sponsors".
    s["units"]["ally"] = {{"x", 300},
                          {"y", 0},
                          {"z", 160},
                          {"facing", 1},
                          {"strings", {{"ID", "21072"}, {"Attack", "sound/ally_attack.wav"}}}};
    // Its y is 5, unlike the hero's 10 and the ally's 0, so an effect placed at the wrong
    // sponsor's height shows up in the expected line.
    s["units"]["ally2"] = {{"x", 100},
                           {"y", 5},
                           {"z", 120},
                           {"facing", 1},
                           {"strings", {{"ID", "20009"}, {"Attack", "sound/ally2_attack.wav"}}}};
}

// Three foes: the first struck, the second missed, the third struck with the advantage.
void threeFoes(Json& s) {
    // "targets" and "tg" run in parallel: entry i of "tg" holds the result for target i, so both
    // are replaced together.
    s["targets"] = {"foe", "foe2", "foe3"};
    // The damages 120, 60 and 240 all differ, so a number shown on the wrong target is noticed.
    // The second entry has "ht" 0 and "kz" 1 at once: the miss decides, and the advantage changes
    // nothing in its display.
    s["params"]["tg"] = {{{"dm", 120}, {"ht", 1}, {"kz", 0}},
                         {{"dm", 60}, {"ht", 0}, {"kz", 1}},
                         {{"dm", 240}, {"ht", 1}, {"kz", 1}}};
}

void setElement(Json& s, Json acel) {
    // A null value removes the key instead of storing null, which gives the case of a sponsor
    // without any "acel". Only the first sponsor's entry is touched; the others keep theirs.
    if (acel.is_null()) s["params"]["sp"][0].erase("acel");
    else s["params"]["sp"][0]["acel"] = acel;
}

// ---- the template, member by member -------------------------------------------------------------

struct Member {
    // Times in a row are absolute and count from the start at 10, while lengths and the final
    // duration are relative: a duration of 2.5 ends at 12.5. Entry i of hits belongs with entry i
    // of hurtLengths; voices is a separate list because its moments can differ.
    const char* name;
    std::pair<double, double> common;  // start, play length
    std::vector<double> hits;          // the moments of the reports and of "Hurt"
    std::vector<double> hurtLengths;
    std::vector<double> voices;
    double missAt;
    std::pair<double, double> secondMask;  // duration, opacity
    double duration;

    // GoogleTest finds this by argument-dependent lookup and prints the member's name in failure
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const Member& m, std::ostream* os) { *os << m.name; }
};

// In skill_21001 the blows land at 10.8 and 11.4 but the voices follow 0.1 later, at 10.9 and
// 11.5, and the miss is shown at 10.9 too; in the other members these moments coincide. The joint
// rows have a single blow, a second mask of opacity 0.95 instead of 1, and voices at the blow
// itself.
const Member kMembers[] = {
    {"skill_21000", {10, 2.3}, {10.9, 11.5}, {0.6, 0.6}, {10.9, 11.5}, 10.9, {2.2, 1}, 2.5},
    {"skill_21001", {10, 2.3}, {10.8, 11.4}, {0.6, 1}, {10.9, 11.5}, 10.9, {2.2, 1}, 2.5},
    {"skill_21002", {10.5, 2.5}, {10.9, 11.5, 12.1}, {0.6, 0.6, 1.2}, {10.9, 11.5, 12.1}, 10.9, {2.9, 1}, 3.2},
    {"skill_22000", {10, 2.3}, {11.0}, {1}, {11.0}, 11.0, {2, 0.95}, 2.3},
    {"skill_22001", {10, 2.2}, {11.1}, {1}, {11.1}, 11.1, {2, 0.95}, 2.3},
    {"skill_22002", {10, 2.5}, {11.1}, {1.8}, {11.1}, 11.1, {2.8, 0.95}, 3.1},
};

// Holds no state of its own; both tests below run once for each row of the member table, each on a
// fresh trace.
class BurstTemplate : public ::testing::TestWithParam<Member> {};

TEST_P(BurstTemplate, OpensStrikesEveryTargetAndDims) {
    const Member& m = GetParam();
    const bool joint = isJoint(m.name);
    // The lambda edits the scene before the skill is played on it, so each test states only what
    // differs from the plain duel.
    const auto t = playDuel(m.name, [](Json& s) {
        threeFoes(s);
        setElement(s, 0);  // no element: the field and its sounds stay out of the way
    });
    // The moments are sums of decimal fractions, which binary doubles don't hold exactly, hence
    // the tolerance instead of an exact comparison.
    EXPECT_NEAR(t.duration, m.duration, 1e-9);
    const std::vector<std::string> lines = timeline(t);
    // Counts whole lines that are equal to the text, so an expected 1 fails both on a missing step
    // and on a doubled one, and any change of a number in the line gives 0.
    const auto has = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };

    // The opening: the charge particle of the solo form only.
    EXPECT_EQ(has(R"(action hero 10 sound ["sound/SkillPre.wav"])"), 1);
    EXPECT_EQ(has("particle EFF_Common_1.pe hero 10 220 130 150"), joint ? 0 : 1);
    EXPECT_EQ(has(R"(action hero 10.5 sound ["sound/hero_attack.wav"])"), 1);
    // Numbers pass through the trace's rounding and JSON dump so that they are spelled as in the
    // timeline: 10.0 becomes "10" and 2.3 stays "2.3". Building them with std::to_string would
    // give "2.300000" and match nothing.
    EXPECT_EQ(has("action hero " + rounded(TraceJson(m.common.first)).dump() + R"( spineAnim ["Common",)" +
                  rounded(TraceJson(m.common.second)).dump() + "]"),
              1);
    // One flash per target at the hero.
    EXPECT_EQ(has("spine guang.json hero 10.5 200 110 149.9"), 3);
    // The animation is recorded at 10, half a second ahead of the flash's own line at 10.5, and
    // the removal follows at 10.8. The count is three although one target is missed: a flash
    // belongs to a target, not to a blow that lands.
    EXPECT_EQ(has(R"(action guang.json 10 spineAnim ["guang",0])"), 3);
    EXPECT_EQ(has(R"(action guang.json 10.8 remove [])"), 3);
    // The black-out.
    EXPECT_EQ(steps(records(t, "mask")),
              (std::vector<std::string>{"mask 10 0.5 0 1", "mask 10.5 " + rounded(TraceJson(m.secondMask.first)).dump() +
                                                               " 0 " + rounded(TraceJson(m.secondMask.second)).dump()}));

    // Struck targets: a share of the damage at each hit, with the whole sponsor list and the
    // stagger of the target's place; no number without an element.
    const double k = static_cast<double>(m.hits.size());
    // The damage is split evenly over the blows. With the three blows of skill_21002, foe gets 120
    // / 3 = 40 each time and foe3 240 / 3 = 80. The third item is the expected stagger: 0 in the
    // first place, 1 in the third. The missed foe2 is left out here and checked at the end.
    for (const auto& [unit, dm, stagger] : {std::tuple{"foe", 120.0, 0.0}, std::tuple{"foe3", 240.0, 1.0}}) {
        // Filled in the order of the trace and later compared index by index with the member's
        // lists, so the blows also have to be recorded in time order.
        std::vector<double> at, hurtAt, hurtLength, voiceAt;
        for (const auto& e : events(t, "DECREASE_HP"))
            if (e["actor"] == unit) {
                at.push_back(e["t"]);
                // A report carries three parameters in this order: the share of the damage, the
                // list of sponsors and the stagger.
                EXPECT_NEAR(e["params"][0].get<double>(), dm / k, 1e-9);
                EXPECT_EQ(e["params"][1], TraceJson({"hero"}));
                EXPECT_EQ(e["params"][2], stagger);
            }
        // Takes every animation played on the target, not just "Hurt" by name; an additional one
        // would make the count differ from the number of blows.
        for (const auto& r : actions(t, "spineAnim", unit)) {
            hurtAt.push_back(r["t"]);
            hurtLength.push_back(typed(r).action().playLength());
        }
        // Without an element the sounds on a target are its voices alone. With the Sun element the
        // strike sounds fall on the target as well and would be counted here.
        for (const auto& r : actions(t, "sound", unit)) voiceAt.push_back(r["t"]);
        // These are ASSERTs because the loops below index the lists by the expected sizes; going
        // on after a shorter list would read past its end.
        ASSERT_EQ(at.size(), m.hits.size()) << unit;
        ASSERT_EQ(hurtAt.size(), m.hits.size()) << unit;
        ASSERT_EQ(voiceAt.size(), m.voices.size()) << unit;
        for (std::size_t i = 0; i < m.hits.size(); ++i) {
            EXPECT_NEAR(at[i], m.hits[i], 1e-9) << unit;
            EXPECT_NEAR(hurtAt[i], m.hits[i], 1e-9) << unit;
            // The play length is compared exactly, unlike the moments above, which come from
            // adding offsets to the start time.
            EXPECT_EQ(hurtLength[i], m.hurtLengths[i]) << unit;
        }
        // Has a loop of its own because the voices need not fall on the blows.
        for (std::size_t i = 0; i < m.voices.size(); ++i) EXPECT_NEAR(voiceAt[i], m.voices[i], 1e-9) << unit;
    }
    // The missed target: its whole damage once, and nothing else.
    EXPECT_EQ(steps(records(t, "display")),
              std::vector<std::string>{"display " + rounded(TraceJson(m.missAt)).dump() + " hurt3 foe2 [60,1,0] 0"});
    // With the digit in the pattern, the records of foe and foe3 don't match, so an empty result
    // speaks for foe2 alone: it plays no animation and no voice.
    EXPECT_TRUE(matching(t, "action foe2").empty());
    EXPECT_TRUE(matching(t, "event foe2").empty());
}

// Complements the test above, which runs without an element and so sees no number on the struck
// targets: with an element each struck target gets one display for all its blows, not one per
// blow.
TEST_P(BurstTemplate, StruckTargetsShowTheirNumberByElementAtTheFirstHit) {
    const Member& m = GetParam();
    const auto t = playDuel(m.name, [](Json& s) {
        threeFoes(s);
        setElement(s, 3);  // Wood
    });
    const double k = static_cast<double>(m.hits.size());
    // Only the first blow's moment is used; the later blows are covered by the count inside the
    // display's parameters.
    const std::string at = rounded(TraceJson(m.hits[0])).dump();
    const std::string every = isJoint(m.name) ? "0.6" : "0.6";
    // Builds the line expected for one struck target: the share per blow, the number of blows,
    // their spacing, and last 0.6 for each blow. For foe in skill_21002 that is "display 10.9
    // hurt2 foe [40,3,0.6] 1.8".
    const auto show = [&](const char* style, const char* unit, double dm) {
        return "display " + at + " " + style + " " + unit + " [" + rounded(TraceJson(dm / k)).dump() + "," +
               rounded(TraceJson(k)).dump() + "," + every + "] " + rounded(TraceJson(0.6 * k)).dump();
    };
    // The two struck foes differ in "kz": 0 gives hurt2 and 1 gives hurt7. The missed one keeps
    // hurt3 with its undivided 60, whatever the member.
    std::vector<std::string> want = {show("hurt2", "foe", 120), show("hurt7", "foe3", 240),
                                     "display " + rounded(TraceJson(m.missAt)).dump() + " hurt3 foe2 [60,1,0] 0"};
    // Both sides are sorted because several displays can share one moment and their order is not
    // part of the rule; duplicates still count.
    EXPECT_EQ(sorted(steps(records(t, "display"))), sorted(want));
}

INSTANTIATE_TEST_SUITE_P(Members, BurstTemplate, ::testing::ValuesIn(kMembers),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- table E: the element field -----------------------------------------------------------------

struct Field {
    // Runs from 1 to 3 and picks the member through level − 1; acel runs from 1 to 5, in the order
    // Water, Fire, Wood, Sun, Moon.
    int level;
    int acel;
    std::vector<std::string> solo, joint;  // field effect, its removal, the element sounds
};

// Apart from two rows the field goes when the second mask ends. Solo level 1: the mask starts at
// 10.5 and lasts 2.2, so 12.7; joint: 10.5 + 2 = 12.5; solo level 3: 10.5 + 2.9 = 13.4. The
// exceptions are the level-2 Moon and the level-3 Fire. Most fields stand at x 339 alone and 682
// together; level-2 Water and level-3 Fire have places of their own. Changing a mask's length in
// the member table therefore usually means changing removals here.
const Field kFields[] = {
    {1, 1,
     {"particle EFF_Water_1.pe scene 10.7 339 250 0", "action EFF_Water_1.pe 12.7 remove []",
      R"(action hero 10.8 sound ["sound/Water.wav"])"},
     {"particle EFF_Water_1.pe scene 10.7 682 250 0", "action EFF_Water_1.pe 12.5 remove []",
      R"(action hero 10.8 sound ["sound/Water.wav"])"}},
    {1, 2,
     {"particle EFF_Fire_1.pe scene 10.7 339 230 0", "action EFF_Fire_1.pe 12.7 remove []",
      R"(action hero 10.7 sound ["sound/FireHit.wav"])", R"(action hero 11.3 sound ["sound/FireHit.wav"])"},
     {"particle EFF_Fire_1.pe scene 10.7 682 230 0", "action EFF_Fire_1.pe 12.5 remove []",
      R"(action hero 11 sound ["sound/FireHit.wav"])"}},
    {1, 3,
     {"particle EFF_Wood_1.pe scene 10.7 339 250 0", "action EFF_Wood_1.pe 12.7 remove []",
      R"(action hero 10.9 sound ["sound/Slash0.wav"])", R"(action hero 11.5 sound ["sound/Slash0.wav"])"},
     {"particle EFF_Wood_1.pe scene 10.7 682 250 0", "action EFF_Wood_1.pe 12.5 remove []",
      R"(action hero 11 sound ["sound/Slash0.wav"])"}},
    {1, 4,
     {"particle EFF_Sun_1.pe scene 10.7 339 310 0", "action EFF_Sun_1.pe 12.7 remove []",
      R"(action foe 10.9 sound ["sound/Hit.wav"])", R"(action foe 11.5 sound ["sound/Hit.wav"])"},
     {"particle EFF_Sun_1.pe scene 10.7 682 310 0", "action EFF_Sun_1.pe 12.5 remove []",
      R"(action foe 11 sound ["sound/Hit.wav"])"}},
    {1, 5,
     {"particle EFF_Moon_1.pe scene 10.7 339 250 0", "action EFF_Moon_1.pe 12.7 remove []",
      R"(action hero 10.7 sound ["sound/Bainianzhiyuan.wav"])"},
     {"particle EFF_Moon_1.pe scene 10.7 682 250 0", "action EFF_Moon_1.pe 12.5 remove []",
      R"(action hero 10.7 sound ["sound/Bainianzhiyuan.wav"])"}},
    {2, 1,
     {"particle EFF_Water_2.pe scene 10.7 550 350 0", "action EFF_Water_2.pe 12.7 remove []",
      R"(action hero 10.9 sound ["sound/icedrop.wav"])", R"(action hero 11.1 sound ["sound/icedrop.wav"])",
      R"(action hero 11.3 sound ["sound/icedrop.wav"])", R"(action hero 11.5 sound ["sound/icedrop.wav"])",
      R"(action hero 11.7 sound ["sound/icedrop.wav"])"},
     {"particle EFF_Water_2_sp.pe scene 10.7 500 350 0", "action EFF_Water_2_sp.pe 12.5 remove []",
      R"(action hero 10.9 sound ["sound/icedrop.wav"])", R"(action hero 11.1 sound ["sound/icedrop.wav"])",
      R"(action hero 11.3 sound ["sound/icedrop.wav"])", R"(action hero 11.5 sound ["sound/icedrop.wav"])",
      R"(action hero 11.7 sound ["sound/icedrop.wav"])"}},
    {2, 2,
     {"particle EFF_Fire_2.pe scene 10.7 339 250 0", "action EFF_Fire_2.pe 12.7 remove []",
      R"(action hero 10.7 sound ["sound/FireHit.wav"])", R"(action hero 11.3 sound ["sound/FireHit.wav"])"},
     {"particle EFF_Fire_2.pe scene 10.7 682 250 0", "action EFF_Fire_2.pe 12.5 remove []",
      R"(action hero 10.7 sound ["sound/FireHit.wav"])", R"(action hero 11.3 sound ["sound/FireHit.wav"])"}},
    {2, 3,
     {"particle EFF_Wood_2.pe scene 10.7 339 250 0", "action EFF_Wood_2.pe 12.7 remove []",
      R"(action hero 10.9 sound ["sound/Slash1.wav"])", R"(action hero 11.1 sound ["sound/Slash1.wav"])",
      R"(action hero 11.3 sound ["sound/Slash1.wav"])", R"(action hero 11.5 sound ["sound/Slash1.wav"])"},
     {"particle EFF_Wood_2.pe scene 10.7 682 250 0", "action EFF_Wood_2.pe 12.5 remove []",
      R"(action hero 10.9 sound ["sound/Slash1.wav"])", R"(action hero 11.1 sound ["sound/Slash1.wav"])",
      R"(action hero 11.3 sound ["sound/Slash1.wav"])", R"(action hero 11.5 sound ["sound/Slash1.wav"])"}},
    {2, 4,
     {"particle EFF_Sun_2.pe scene 10.7 339 310 0", "action EFF_Sun_2.pe 12.7 remove []",
      R"(action foe 10.9 sound ["sound/Slash1.wav"])", R"(action foe 11.5 sound ["sound/Slash1.wav"])"},
     {"particle EFF_Sun_2.pe scene 10.7 682 310 0", "action EFF_Sun_2.pe 12.5 remove []",
      R"(action foe 10.9 sound ["sound/Slash1.wav"])", R"(action foe 11.5 sound ["sound/Slash1.wav"])"}},
    // The level-2 Moon field goes half a second before the others.
    {2, 5,
     {"particle EFF_Moon_2.pe scene 10.7 339 270 0", "action EFF_Moon_2.pe 12.2 remove []",
      R"(action hero 10.7 sound ["sound/Bainianzhiyuan.wav"])"},
     {"particle EFF_Moon_2.pe scene 10.7 682 270 0", "action EFF_Moon_2.pe 12 remove []",
      R"(action hero 10.7 sound ["sound/Bainianzhiyuan.wav"])"}},
    {3, 1,
     {"particle EFF_Water_3.pe scene 10.7 339 250 0", "action EFF_Water_3.pe 13.4 remove []",
      R"(action hero 10.9 sound ["sound/icedrop.wav"])", R"(action hero 11.1 sound ["sound/icedrop.wav"])",
      R"(action hero 11.3 sound ["sound/icedrop.wav"])", R"(action hero 11.5 sound ["sound/icedrop.wav"])",
      R"(action hero 11.7 sound ["sound/icedrop.wav"])", R"(action hero 11.9 sound ["sound/icedrop.wav"])",
      R"(action hero 12.1 sound ["sound/icedrop.wav"])", R"(action hero 12.3 sound ["sound/icedrop.wav"])"},
     {"particle EFF_Water_3_sp.pe scene 10.7 682 250 0", "action EFF_Water_3_sp.pe 13.3 remove []",
      R"(action hero 10.9 sound ["sound/icedrop.wav"])", R"(action hero 11.1 sound ["sound/icedrop.wav"])",
      R"(action hero 11.3 sound ["sound/icedrop.wav"])", R"(action hero 11.5 sound ["sound/icedrop.wav"])",
      R"(action hero 11.7 sound ["sound/icedrop.wav"])", R"(action hero 11.9 sound ["sound/icedrop.wav"])",
      R"(action hero 12.1 sound ["sound/icedrop.wav"])", R"(action hero 12.3 sound ["sound/icedrop.wav"])"}},
    // The travelling fire: in from the top, then across the stage, with its impact and a quake;
    // leftwards alone, rightwards together; both effects go at the member's duration.
    {3, 2,
     {"particle EFF_Fire_3.pe scene 10.6 600 850 0", R"(action EFF_Fire_3.pe 10.7 moveTo [400,300,0,0.5,"pow2In"])",
      R"(action EFF_Fire_3.pe 11.2 moveTo [-100,300,0,2,"linear"])", "particle EFF_Fire_3-1.pe scene 11.2 480 120 0",
      "quake 11.2 0.2 90 10 0.1", "action EFF_Fire_3.pe 13.2 remove []", "action EFF_Fire_3-1.pe 13.2 remove []",
      R"(action hero 10.6 sound ["sound/FireHit.wav"])", R"(action hero 11.1 sound ["sound/FireHit.wav"])",
      R"(action hero 11.1 sound ["sound/Fire2.wav"])"},
     {"particle EFF_Fire_3_sp.pe scene 10.6 400 650 0",
      R"(action EFF_Fire_3_sp.pe 10.7 moveTo [550,300,0,0.5,"pow2In"])",
      R"(action EFF_Fire_3_sp.pe 11.2 moveTo [1000,300,0,2,"linear"])",
      "particle EFF_Fire_3_sp_1.pe scene 11.2 600 120 0", "quake 11.2 0.2 90 10 0.1",
      "action EFF_Fire_3_sp.pe 13.1 remove []", "action EFF_Fire_3_sp_1.pe 13.1 remove []",
      R"(action hero 10.6 sound ["sound/FireHit.wav"])", R"(action hero 11.1 sound ["sound/FireHit.wav"])",
      R"(action hero 11.1 sound ["sound/Fire2.wav"])"}},
    {3, 3,
     {"particle EFF_Wood_3.pe scene 10.7 339 250 0", "action EFF_Wood_3.pe 13.4 remove []",
      R"(action hero 10.9 sound ["sound/Slash1.wav"])", R"(action hero 11.5 sound ["sound/Slash1.wav"])",
      R"(action hero 12.1 sound ["sound/Slash1.wav"])"},
     {"particle EFF_Wood_3.pe scene 10.7 682 250 0", "action EFF_Wood_3.pe 13.3 remove []",
      R"(action hero 10.9 sound ["sound/Slash1.wav"])", R"(action hero 11.5 sound ["sound/Slash1.wav"])",
      R"(action hero 12.1 sound ["sound/Slash1.wav"])"}},
    {3, 4,
     {"particle EFF_Sun_3.pe scene 10.7 339 250 0", "action EFF_Sun_3.pe 13.4 remove []",
      R"(action foe 10.9 sound ["sound/Hit.wav"])", R"(action foe 11.5 sound ["sound/Hit.wav"])",
      R"(action foe 12.1 sound ["sound/Hit.wav"])"},
     {"particle EFF_Sun_3.pe scene 10.7 682 250 0", "action EFF_Sun_3.pe 13.3 remove []",
      R"(action foe 10.9 sound ["sound/Hit.wav"])", R"(action foe 11.5 sound ["sound/Hit.wav"])",
      R"(action foe 12.1 sound ["sound/Hit.wav"])"}},
    {3, 5,
     {"particle EFF_Moon_3.pe scene 10.7 339 310 0", "action EFF_Moon_3.pe 13.4 remove []",
      R"(action hero 10.7 sound ["sound/Bainianzhiyuan.wav"])",
      R"(action hero 11.3 sound ["sound/Bainianzhiyuan.wav"])"},
     {"particle EFF_Moon_3.pe scene 10.7 682 310 0", "action EFF_Moon_3.pe 13.3 remove []",
      R"(action hero 10.7 sound ["sound/Bainianzhiyuan.wav"])",
      R"(action hero 11.3 sound ["sound/Bainianzhiyuan.wav"])"}},
};

// The records of the element field: effects of the scene and what is done to them, quakes, and
// the sounds that are neither the opening's nor a voice.
std::vector<std::string> fieldOf(const stage::Trace& t) {
    // Keeps the order of the timeline, which lets a caller look at the first line as the
    // appearance of the field; callers that compare whole lists sort them first.
    std::vector<std::string> out;
    for (const std::string& line : timeline(t)) {
        // A call of rfind with position 0 tests for a prefix. Effects standing on a unit have that
        // unit's name where the field has " scene ", so the charge particle and the flourishes are
        // not taken; moves and removals are recognised by the effect's name prefix instead.
        const bool scene = line.find(" scene ") != std::string::npos || line.rfind("action EFF_", 0) == 0 ||
                           line.rfind("quake", 0) == 0;
        // The opening's and the voices' sounds are excluded by name, so a sound file newly added
        // to the template would appear here as part of the field until it is listed too. The
        // search is case-sensitive: "behit" does not exclude "FireHit".
        const bool sound = line.find(" sound [") != std::string::npos && line.find("SkillPre") == std::string::npos &&
                           line.find("attack.wav") == std::string::npos && line.find("behit") == std::string::npos;
        // The level-2 water on the targets would otherwise enter through its removal lines, which
        // start with "action EFF_". It has a test of its own. The pattern does not touch the field
        // effects EFF_Water_2.pe and EFF_Water_2_sp.pe.
        if ((scene || sound) && line.find("guang") == std::string::npos && line.find("EFF_Water_2-1") == std::string::npos)
            out.push_back(line);
    }
    return out;
}

// Fifteen rows in two forms make thirty runs, each on the unedited duel except for the element.
TEST(BurstField, EveryLevelAndElementInBothForms) {
    for (const Field& f : kFields)
        for (bool joint : {false, true}) {
            const std::string name = (joint ? kJoint : kSolo)[f.level - 1];
            const auto t = playDuel(name, [&](Json& s) { setElement(s, f.acel); });
            // The lists must match completely, so an unexpected effect or sound fails as surely as
            // a missing one.
            EXPECT_EQ(sorted(fieldOf(t)), sorted(joint ? f.joint : f.solo)) << name << " acel " << f.acel;
            // A trace can hold the right steps and still carry warnings, so their absence is
            // checked separately.
            EXPECT_TRUE(t.warnings.empty()) << name;
        }
}

TEST(BurstField, LevelTwoWaterStandsInFrontOfEveryTargetHitOrNot) {
    for (bool joint : {false, true}) {
        const std::string name = joint ? "skill_22001" : "skill_21001";
        // Uses three targets with the second one missed, because the water depends on the list of
        // targets and not on the results of the blows.
        const auto t = playDuel(name, [](Json& s) {
            threeFoes(s);
            setElement(s, 1);
        });
        const std::string removal = joint ? "12.5" : "12.7";
        std::vector<std::string> water;
        for (const std::string& line : timeline(t))
            if (line.find("EFF_Water_2-1.pe") != std::string::npos) water.push_back(line);
        // The three removals read the same, since a line names only the effect and not its target;
        // their number shows that each effect is taken away. They fall together with the end of
        // the second mask, as for the field: 10.5 + 2.2 = 12.7 alone, 10.5 + 2 = 12.5 together.
        EXPECT_EQ(sorted(water), sorted({"particle EFF_Water_2-1.pe foe 10.9 700 70 140",
                                         "particle EFF_Water_2-1.pe foe2 10.9 800 50 100",
                                         "particle EFF_Water_2-1.pe foe3 10.9 900 55 120",
                                         "action EFF_Water_2-1.pe " + removal + " remove []",
                                         "action EFF_Water_2-1.pe " + removal + " remove []",
                                         "action EFF_Water_2-1.pe " + removal + " remove []"}))
            << name;
    }
    // Only level 2, only Water.
    for (const char* name : {"skill_21000", "skill_21002", "skill_22000", "skill_22002"})
        EXPECT_TRUE(matching(playDuel(name, [](Json& s) { setElement(s, 1); }), "EFF_Water_2-1").empty()) << name;
    // The right level with another element, Fire, completes the pair: neither the level nor the
    // element is enough by itself.
    EXPECT_TRUE(matching(playDuel("skill_21001", [](Json& s) { setElement(s, 2); }), "EFF_Water_2-1").empty());
}

TEST(BurstField, NoElementRunsNoRowButTheBlowsStillLand) {
    // Six members with four values make 24 runs. 0 and 6 lie just outside the range 1 to 5, 2.5
    // lies between two elements and must not be cut down to Fire, and the null value removes the
    // key altogether.
    for (const char* name : {"skill_21000", "skill_21001", "skill_21002", "skill_22000", "skill_22001", "skill_22002"})
        for (Json acel : {Json(0), Json(6), Json(2.5), Json()}) {
            const auto t = playDuel(name, [&](Json& s) {
                threeFoes(s);
                setElement(s, acel);
            });
            EXPECT_TRUE(fieldOf(t).empty()) << name << " acel " << acel;
            EXPECT_TRUE(matching(t, "EFF_Water_2-1").empty()) << name;
            // Two of the three foes are struck, so the count is twice the number of blows: 6 for
            // solo level 3, 4 for the other solo members, 2 for the joint ones. The test of the
            // form is needed beside the level because skill_22002 is level 3 too but has one blow.
            EXPECT_EQ(events(t, "DECREASE_HP").size(), 2 * (levelOf(name) == 3 && !isJoint(name) ? 3u
                                                            : isJoint(name)                     ? 1u
                                                                                                : 2u))
                << name;
            // Only the missed target's number shows.
            EXPECT_EQ(records(t, "display").size(), 1u) << name << " acel " << acel;
        }
}

// The Sun sounds are played on a target instead of the hero, so an empty list leaves them without
// an actor; the other steps must not be lost with them.
TEST(BurstField, SunBurstWithoutTargetsPlaysNoSunSoundAndTheRestOfTheSkill) {
    for (const char* name : {"skill_21000", "skill_21001", "skill_21002", "skill_22000", "skill_22001", "skill_22002"}) {
        const auto t = playDuel(name, [](Json& s) {
            // Only the list of targets is emptied; the results in "tg" stay as the duel scene has
            // them and must not produce any blow by themselves.
            s["targets"] = Json::array();
            setElement(s, 4);
        });
        const auto field = fieldOf(t);
        // Stops the test unless there are exactly two lines, since the next check reads the first
        // one.
        ASSERT_EQ(field.size(), 2u) << name;  // the field and its removal, no sound
        EXPECT_NE(field[0].find("EFF_Sun_"), std::string::npos);
        // The black-out does not depend on targets, so both of its masks still run.
        EXPECT_EQ(matching(t, "mask").size(), 2u);
        // One flash per target means none here.
        EXPECT_TRUE(matching(t, "guang").empty());
        EXPECT_TRUE(records(t, "event").empty());
    }
}

// ---- table F: the unit flourishes ---------------------------------------------------------------

struct Flourish {
    // Kept as text because that is how a unit's strings hold it; the table includes spellings that
    // are not plain whole numbers.
    const char* id;
    // The effect and its sound on the hero, turned to face −x so that the point in front and the
    // shifted x differ: its x is 200, the point d in front of it 200 − d.
    std::vector<std::string> solo, soloLevel3, joint;
};

// The height is relative to the hero's y of 10: 170 for HLskill.pe is 160 above it. With the hero
// facing −x, a point behind has the greater x, so 250 is 50 behind. At solo level 3 the sword's
// sound moves from 10.2 to 10.6 while its effect stays at 10.3. "30001" and "abc" give nothing,
// and "21070.0" gives the same as "21070", so the ID is matched by its numeric value and not by
// its spelling.
const Flourish kFlourishes[] = {
    {"20009", {"particle HLskill.pe hero 10.9 200 170 150"}, {"particle HLskill.pe hero 10.9 200 170 150"},
     {"particle HLskill.pe hero 10.9 200 170 150"}},
    {"20012", {"particle ZqSkill.pe hero 10.6 240 120 150"}, {"particle ZqSkill.pe hero 10.6 240 120 150"},
     {"particle ZqSkill.pe hero 10.6 240 120 150"}},
    {"20014", {"particle YlSkill.pe hero 10.7 240 135 150"}, {"particle YlSkill.pe hero 10.7 240 135 150"},
     {"particle YlSkill.pe hero 10.7 240 135 150"}},
    {"21070",
     {"particle EFF_SwordWater.pe hero 10.3 250 100 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordWater.pe hero 10.3 250 100 150", R"(action hero 10.6 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordWater.pe hero 10.3 250 100 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"}},
    {"21071",
     {"particle EFF_SwordFire.pe hero 10.3 140 80 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordFire.pe hero 10.3 140 80 150", R"(action hero 10.6 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordFire.pe hero 10.3 140 80 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"}},
    // Wood stands at x − 60 alone and at the point 50 behind together.
    {"21072",
     {"particle EFF_SwordWood.pe hero 10.3 140 70 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordWood.pe hero 10.3 140 70 150", R"(action hero 10.6 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordWood.pe hero 10.3 250 100 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"}},
    {"21073",
     {"particle EFF_SwordSun.pe hero 10.3 250 100 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordSun.pe hero 10.3 250 100 150", R"(action hero 10.6 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordSun.pe hero 10.3 250 100 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"}},
    {"21074",
     {"particle EFF_SwordMoon.pe hero 10.3 150 70 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordMoon.pe hero 10.3 150 70 150", R"(action hero 10.6 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordMoon.pe hero 10.3 150 70 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"}},
    {"30001", {}, {}, {}},
    {"21070.0", {"particle EFF_SwordWater.pe hero 10.3 250 100 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordWater.pe hero 10.3 250 100 150", R"(action hero 10.6 sound ["sound/Sword_Out.wav"])"},
     {"particle EFF_SwordWater.pe hero 10.3 250 100 150", R"(action hero 10.2 sound ["sound/Sword_Out.wav"])"}},
    {"abc", {}, {}, {}},
};

std::vector<std::string> flourishOf(const stage::Trace& t, std::string_view unit) {
    std::vector<std::string> out;
    for (const std::string& line : timeline(t)) {
        // The spaces round the name keep "ally" from matching "ally2". The charge particle also
        // stands on the hero in the solo form and has to be left out by name.
        const bool effect = line.rfind("particle ", 0) == 0 && line.find(" " + std::string(unit) + " ") != std::string::npos &&
                            line.find("EFF_Common_1") == std::string::npos;
        // Unlike the effect, the sound is taken whichever unit plays it, so the result belongs to
        // one unit only when a single sponsor acts, as in the test below.
        const bool sound = line.find("Sword_Out") != std::string::npos;
        if (effect || sound) out.push_back(line);
    }
    return out;
}

// Eleven units through six members; the hero takes the ID of each in turn, so the position and all
// other data stay the same between runs.
TEST(BurstFlourish, EachListedUnitShowsItsOwnAtItsOwnPlace) {
    for (const Flourish& f : kFlourishes) {
        const auto edit = [&](Json& s) {
            s["units"]["hero"]["strings"]["ID"] = f.id;
            // Turned round so that "in front" and "x plus something" give different results;
            // facing +x, a wrong choice between the two could give the same number.
            s["units"]["hero"]["facing"] = -1;
            // Without an element no field is played, and the trace holds the opening, the flourish
            // and the blows.
            setElement(s, 0);
        };
        for (const char* name : kSolo) {
            // Solo level 3 has a list of its own because of the later sword sound; levels 1 and 2
            // share one.
            const auto& want = levelOf(name) == 3 ? f.soloLevel3 : f.solo;
            EXPECT_EQ(sorted(flourishOf(playDuel(name, edit), "hero")), sorted(want)) << name << " unit " << f.id;
        }
        // All three joint levels share one list: the later sound of solo level 3 does not carry
        // over to the joint form.
        for (const char* name : kJoint)
            EXPECT_EQ(sorted(flourishOf(playDuel(name, edit), "hero")), sorted(f.joint)) << name << " unit " << f.id;
    }
}

// ---- joint bursts -------------------------------------------------------------------------------

TEST(JointBurst, EverySponsorActsShowsItsFlourishAndHasItsCountersCleared) {
    for (const char* name : kJoint) {
        const auto t = playDuel(name, [](Json& s) {
            withAllies(s);
            // Runs in parallel with "sp" on the next line: entry i there belongs to sponsor i, so
            // both need the same length and order.
            s["sponsors"] = {"hero", "ally", "ally2"};
            s["params"]["sp"] = {{{"acel", 5}}, {{"acel", 1}}, {{"acel", 2}}};  // the first one's element counts
            // Has to come before the two edits below, because it replaces the whole "tg" list and
            // would undo them.
            threeFoes(s);
            // The second foe is already a miss, so with these two no blow lands on anyone.
            s["params"]["tg"][0]["ht"] = 0;
            s["params"]["tg"][2]["ht"] = 0;  // every blow misses
        });
        const std::vector<std::string> lines = timeline(t);
        const auto has = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
        // The length of "Common" per member, the same values as in the member table. One side is
        // made a std::string so that the text is compared and not the two pointers.
        const std::string common = name == std::string("skill_22001") ? "2.2" : name == std::string("skill_22002") ? "2.5" : "2.3";
        for (const char* unit : {"hero", "ally", "ally2"}) {
            // The sound file is built from the unit's name, so this also shows that each sponsor
            // uses its own "Attack" string and not the first sponsor's.
            EXPECT_EQ(has("action " + std::string(unit) + R"( 10.5 sound ["sound/)" + unit + R"(_attack.wav"])"), 1)
                << name << " " << unit;
            EXPECT_EQ(has("action " + std::string(unit) + R"( 10 spineAnim ["Common",)" + common + "]"), 1)
                << name << " " << unit;
        }
        // The flourishes at each sponsor's own place: the Wood sword 50 behind the ally, and the
        // light over the second ally.
        EXPECT_EQ(has("particle EFF_SwordWood.pe ally 10.3 250 90 160"), 1) << name;
        // The sword's sound comes from the ally itself, at the same 10.2 as for a sponsor acting
        // alone.
        EXPECT_EQ(has(R"(action ally 10.2 sound ["sound/Sword_Out.wav"])"), 1) << name;
        // 5 + 160 = 165: the same height above the unit as for the hero, whose y of 10 gives 170.
        EXPECT_EQ(has("particle HLskill.pe ally2 10.9 100 165 120"), 1) << name;
        // Each sponsor's counters, cleared at once, in list order; even though every blow misses.
        const auto calls = records(t, "call");
        // Left unsorted on purpose of the comparison: the order of the sponsors, and of the two
        // calls within each, is part of what is checked.
        std::vector<std::string> cleared;
        for (const auto& c : calls) cleared.push_back(c["name"].get<std::string>() + " " + c["actor"].get<std::string>());
        EXPECT_EQ(cleared, (std::vector<std::string>{"clearHitNum hero", "clearCommonAckNum hero", "clearHitNum ally",
                                                     "clearCommonAckNum ally", "clearHitNum ally2",
                                                     "clearCommonAckNum ally2"}))
            << name;
        // One opening sound, no charge particle; the flashes at the first sponsor; the Moon field
        // of the first sponsor over x = 682.
        EXPECT_EQ(matching(t, "SkillPre"), std::vector<std::string>{R"(action hero 10 sound ["sound/SkillPre.wav"])"});
        EXPECT_TRUE(matching(t, "EFF_Common_1").empty());
        // Three flashes for three targets, not nine: their number does not grow with the sponsors.
        EXPECT_EQ(has("spine guang.json hero 10.5 200 110 149.9"), 3);
        // Three sponsors still give a single field, and the elements of the other two leave no
        // trace in it.
        EXPECT_EQ(matching(t, "particle EFF_Moon_").size(), 1u);
        EXPECT_NE(matching(t, "particle EFF_Moon_")[0].find(" 682 "), std::string::npos);
        // A miss sends no report, so with every blow missed there is no event at all.
        EXPECT_TRUE(records(t, "event").empty());
    }
}

TEST(JointBurst, ReportsCarryTheWholeSponsorListAndTheNumberFollowsTheFirstSponsor) {
    const auto t = playDuel("skill_22000", [](Json& s) {
        withAllies(s);
        s["sponsors"] = {"hero", "ally", "ally2"};
        // The first entry, 4, is the Sun; the allies' different elements are there to show if the
        // display or the sound took the wrong sponsor.
        s["params"]["sp"] = {{{"acel", 4}}, {{"acel", 1}}, {{"acel", 2}}};
        threeFoes(s);
    });
    // The joint form has one blow, so each report carries the full damage: 120 is not divided by
    // the three sponsors either.
    EXPECT_EQ(sorted(matching(t, "DECREASE_HP")),
              sorted({R"(event foe 11 DECREASE_HP [120,["hero","ally","ally2"],0])",
                      R"(event foe3 11 DECREASE_HP [240,["hero","ally","ally2"],1])"}));
    // In the Sun's style the struck foe and the missed foe2 both read hurt3. The figures after the
    // damage tell them apart: a struck target has 0.6 for the spacing and the length, a missed one
    // has 0 for both.
    EXPECT_EQ(sorted(steps(records(t, "display"))),
              sorted({"display 11 hurt3 foe [120,1,0.6] 0.6", "display 11 hurt8 foe3 [240,1,0.6] 0.6",
                      "display 11 hurt3 foe2 [60,1,0] 0"}));
    // The Sun sound falls on the first target.
    EXPECT_EQ(matching(t, "Hit.wav"), std::vector<std::string>{R"(action foe 11 sound ["sound/Hit.wav"])"});
}

// The form follows from the skill's name and not from the number of sponsors, so a joint skill
// with one sponsor must not fall back to the solo steps.
TEST(JointBurst, OneSponsorKeepsTheJointForm) {
    const auto t = playDuel("skill_22000", [](Json& s) { setElement(s, 1); });
    EXPECT_TRUE(matching(t, "EFF_Common_1").empty());
    // Two calls for the one sponsor: clearHitNum and clearCommonAckNum.
    EXPECT_EQ(records(t, "call").size(), 2u);
    // At x 682, where the solo form of the same field would stand at 339.
    EXPECT_EQ(matching(t, "particle EFF_Water_1.pe"), std::vector<std::string>{"particle EFF_Water_1.pe scene 10.7 682 250 0"});
    // The solo member of this level would give 2.2 and 1 here instead of 2 and 0.95.
    EXPECT_EQ(matching(t, "mask 10.5"), std::vector<std::string>{"mask 10.5 2 0 0.95"});
    EXPECT_EQ(events(t, "DECREASE_HP").size(), 1u);
    EXPECT_NEAR(t.duration, 2.3, 1e-9);
}

TEST(Bursts, SoloBurstsActWithTheFirstSponsorAloneAndClearNoCounters) {
    for (const char* name : kSolo) {
        const auto t = playDuel(name, [](Json& s) {
            withAllies(s);
            // The second sponsor is a complete unit with a sword and a sound of its own, so it
            // could act if the solo form let it.
            s["sponsors"] = {"hero", "ally"};
        });
        EXPECT_TRUE(records(t, "call").empty()) << name;
        // With spaces on both sides the pattern finds records in which the ally itself acts or
        // carries an effect. A sponsor list inside a report has the name in quotes and is not
        // matched.
        EXPECT_TRUE(matching(t, " ally ").empty()) << name;
    }
}

}  // namespace
}  // namespace battlefx::testing
