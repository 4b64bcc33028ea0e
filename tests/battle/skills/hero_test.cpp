// The race hero skills on the reference stage: the prologue, the catalogue's hits, heals and
// buffs, and the two Demon skills staged in full. Expected times are worked out by hand from the
// skills' tables on the duel scene (skill_trace.hpp): start 10, D("Skill1") 1.25, D("Skill2") 1.5,
// E("Skill2", "cast") 0.5.
#include "battle/skills/skill_trace.hpp"

#include <battlefx/registry.hpp>

#include <functional>
#include <ostream>
#include <initializer_list>

#include <string>
#include <utility>
#include <vector>

namespace battlefx::testing {
namespace {

using namespace skills;

// ---- the catalogue ------------------------------------------------------------------------------

// The hero's charge and its flash at the hero, as most members show them.
const std::vector<std::string> kCharge = {
    R"(particle EFF_Common_1.pe hero 10 220 130 150)",
    R"(action hero 10 sound ["sound/SkillPre.wav"])",
};
// Builds three lines per flash: creation, animation and removal. The times come in as text because
// they are pasted into the brief form, so "10.5" must be written as the trace prints it. The
// removal at 10.8 is fixed. A skill that flashes once per target passes the number of targets as
// count, as the heal of every target does with 2.
std::vector<std::string> flashAtHero(const char* createAt, const char* animAt, int count = 1) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) {
        v.push_back(std::string("spine guang.json hero ") + createAt + " 200 110 149.9");
        v.push_back(std::string(R"(action guang.json )") + animAt + R"( spineAnim ["guang",0])");
        v.push_back(R"(action guang.json 10.8 remove [])");
    }
    return v;
}
// Appends the parts one after the other and keeps duplicates. Rows rely on that: two flashes give
// each of their lines twice, and dropping one would make the comparison fail. The order of the
// parts does not matter, since the test sorts both sides.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One row of the catalogue. The edit changes the duel scene before the skill is played, duration
// counts from the scene's start and not from zero, and timeline lists the records in any order but
// with the right number of repeats. The same skill may fill several rows, for example one landed
// and one missed.
struct Member {
    const char* what;
    const char* name;
    std::function<void(Json&)> edit;
    double duration;
    std::vector<std::string> timeline;

    // GoogleTest finds this friend by argument-dependent lookup and uses it when it prints a
    // parameter. Without it a failing row would be shown as a dump of the struct's bytes.
    friend void PrintTo(const Member& m, std::ostream* os) { *os << m.name << ": " << m.what; }
};

// D("Skill2") 1.5, D("Skill1") 1.25, D("Skill1B") 1.3 on the duel scene.
const Member kMembers[] = {
    {"Human buff blow, landed: the buff goes to the first target; the effect shows on every target",
     "skill_20000",
     [](Json& s) {
         // Both records carry the same buff with different values, so the expected ADD_BUFF line
         // tells whose value was used: the object with turns 1 belongs to the first target and
         // arrives unchanged. Neither the 120 nor the 80 damage leads to a DECREASE_HP line in
         // this row.
         s["targets"] = {"foe", "foe2"};
         s["params"]["tg"] = {{{"dm", 120}, {"ht", 1}, {"ba", {{"920080", {{"turns", 1}}}}}},
                              {{"dm", 80}, {"ht", 1}, {"ba", {{"920080", 2}}}}};
     },
     3.8,
     joined({kCharge, flashAtHero("10.5", "10"),
             {
                 R"(action hero 10 spineAnim ["Common",0.5])",
                 R"(mask 10 0.5 0 1)",
                 R"(mask 10.5 3.5 0 1)",
                 R"(action hero 10.5 spineAnim ["Skill2",0])",
                 R"(action hero 12 spineAnim ["Win",1])",
                 R"(particle EFF_Human_11.pe scene 11.3 250 540 0)",
                 R"(action EFF_Human_11.pe 14 remove [])",
                 R"(particle EFF_Human_12.pe foe 12.3 700 0 140)",
                 R"(particle EFF_Human_12.pe foe2 12.3 800 0 100)",
                 R"(event foe 13.7 ADD_BUFF ["920080",{"turns":1}])",
                 R"(quake 12.3 0.2 90 5 0.1)",
                 R"(action hero 10.5 sound ["sound/Human_Skill3_1.wav"])",
                 R"(action hero 11.3 sound ["sound/Lagong.wav"])",
                 R"(action hero 12.6 sound ["sound/Cut.wav"])",
                 R"(action hero 12.7 sound ["sound/Buff.wav"])",
             }})},
    {"Human buff blow, missed: an early swing and the non-hit label, no buff", "skill_20000",
     [](Json& s) { s["params"]["tg"] = {{{"dm", 120}, {"ht", 2}, {"ba", {{"920080", 1}}}}}; }, 3.8,
     joined({kCharge, flashAtHero("10.5", "10"),
             {
                 R"(action hero 10 spineAnim ["Common",0.5])",
                 R"(mask 10 0.5 0 1)",
                 R"(mask 10.5 3.5 0 1)",
                 R"(action hero 10.2 spineAnim ["Skill2",0])",
                 R"(action hero 10.5 spineAnim ["Skill2",0])",
                 R"(action hero 12 spineAnim ["Win",1])",
                 R"(particle EFF_Human_11.pe scene 11.3 250 540 0)",
                 R"(action EFF_Human_11.pe 14 remove [])",
                 R"(particle EFF_Human_12.pe foe 12.3 700 0 140)",
                 R"(text Num/Cha.atlas w foe 13.2 700 100 139.9)",
                 R"(action Num/Cha.atlas 13.2 alpha [0,1,"linear"])",
                 R"(action Num/Cha.atlas 13.2 moveBy [0,100,0,1,"linear"])",
                 R"(action Num/Cha.atlas 14.2 remove [])",
                 R"(quake 12.3 0.2 90 5 0.1)",
                 R"(action hero 10.5 sound ["sound/Human_Skill3_1.wav"])",
                 R"(action hero 11.3 sound ["sound/Lagong.wav"])",
                 R"(action hero 12.6 sound ["sound/Cut.wav"])",
                 R"(action hero 12.7 sound ["sound/Buff.wav"])",
             }})},
    {"Human dash strike, landed: through the target and back, its number by element", "skill_20001",
     [](Json& s) { s["params"]["tg"][0]["ba"] = {{"920080", 1}}; }, 3.1,
     joined({kCharge,
             {
                 R"(action hero 10 spineAnim ["Common",0.5])",
                 R"(mask 10 0.5 16777215 1)",
                 R"(mask 10 3.1 0 1)",
                 R"(action hero 10.5 spineAnim ["Skill1",0])",
                 R"(action hero 11.6 spineAnim ["Skill1E",1])",
                 R"(action hero 10.6 moveTo [350,0,140,0.1,"linear"])",
                 R"(action hero 11.1 moveTo [800,0,140,0.2,"linear"])",
                 R"(action hero 12.9 moveTo [200,10,150,0.1,"linear"])",
                 R"(particle EFF_Human_9.pe scene 10 480 500 0)",
                 R"(particle EFF_Human_10.pe hero 11.1 350 0 140)",
                 R"(action EFF_Human_10.pe 13 remove [])",
                 R"(spine guang.json hero 10.5 300 120 139.9)",
                 R"(action guang.json 10 spineAnim ["guang",0])",
                 R"(action guang.json 10.8 remove [])",
                 R"(action foe 11.5 sound ["sound/foe_behit1.wav"])",
                 R"(action foe 11.5 spineAnim ["Hurt",1.5])",
                 R"(event foe 11.5 DECREASE_HP [120,["hero"],0])",
                 R"(display 11.5 hurt1 foe [120,1,0] 0)",
                 R"(event foe 12.9 ADD_BUFF ["920080",1])",
                 R"(action hero 10.5 sound ["sound/Human_Skill3_0.wav"])",
                 R"(action hero 11 sound ["sound/Bainianzhiyuan.wav"])",
                 R"(action hero 11.5 sound ["sound/Slash1.wav"])",
             }})},
    {"Human dash strike, missed: the non-hit number alone on the target", "skill_20001",
     [](Json& s) { s["params"]["tg"] = {{{"dm", 120}, {"ht", 0}, {"kz", 1}, {"ba", {{"920080", 1}}}}}; }, 3.1,
     joined({kCharge,
             {
                 R"(action hero 10 spineAnim ["Common",0.5])",
                 R"(mask 10 0.5 16777215 1)",
                 R"(mask 10 3.1 0 1)",
                 R"(action hero 10.5 spineAnim ["Skill1",0])",
                 R"(action hero 11.6 spineAnim ["Skill1E",1])",
                 R"(action hero 10.6 moveTo [350,0,140,0.1,"linear"])",
                 R"(action hero 11.1 moveTo [800,0,140,0.2,"linear"])",
                 R"(action hero 12.9 moveTo [200,10,150,0.1,"linear"])",
                 R"(particle EFF_Human_9.pe scene 10 480 500 0)",
                 R"(particle EFF_Human_10.pe hero 11.1 350 0 140)",
                 R"(action EFF_Human_10.pe 13 remove [])",
                 R"(spine guang.json hero 10.5 300 120 139.9)",
                 R"(action guang.json 10 spineAnim ["guang",0])",
                 R"(action guang.json 10.8 remove [])",
                 R"(display 11.5 hurt3 foe [120,1,0] 0)",
                 R"(action hero 10.5 sound ["sound/Human_Skill3_0.wav"])",
                 R"(action hero 11 sound ["sound/Bainianzhiyuan.wav"])",
                 R"(action hero 11.5 sound ["sound/Slash1.wav"])",
             }})},
    {"Fairy heal of one target in five parts, the negated damage, whatever ht says", "skill_20010",
     [](Json& s) { s["params"]["tg"] = {{{"dm", -100}, {"ht", 0}, {"ba", {{"920123", 2}}}}}; }, 3.95,
     joined({kCharge, flashAtHero("10", "10.5"),
             {
                 R"(action hero 10 spineAnim ["Skill1",0])",
                 R"(mask 10 0.5 0 1)",
                 R"(mask 10.5 3.75 0 1)",
                 R"(action hero 11.25 spineAnim ["Skill1E",1.6])",
                 R"(particle EFF_Fairy_10.pe foe 11.35 700 20 140)",
                 R"(action EFF_Fairy_10.pe 13.75 remove [])",
                 R"(event foe 11.5 ADD_HP [20,["hero"],0])",
                 R"(event foe 11.75 ADD_HP [20,["hero"],0])",
                 R"(event foe 12 ADD_HP [20,["hero"],0])",
                 R"(event foe 12.25 ADD_HP [20,["hero"],0])",
                 R"(event foe 12.5 ADD_HP [20,["hero"],0])",
                 R"(display 11.5 addhp foe [20,5,0.25] 1.25)",
                 R"(event foe 13.65 ADD_BUFF ["920123",2])",
                 R"(action hero 10.5 sound ["sound/Fairy_Skill0_0.wav"])",
                 R"(action hero 11.65 sound ["sound/Heal1.wav"])",
             }})},
    {"Fairy heal of every target, staggered, under one black mask", "skill_20011",
     [](Json& s) {
         // With two targets the flash lines are expected twice, yet there is one mask for the
         // whole 4.1. The last parameter of ADD_HP tells the targets apart in time: 0 for the
         // first and 0.5 for the second, while both events are stamped 12.3.
         s["targets"] = {"foe", "foe2"};
         // The second record has no ht at all and is still healed by 40, the negated -40, and
         // still gets its buff with the value 3. The heal therefore must not depend on a landed
         // hit.
         s["params"]["tg"] = {{{"dm", -100}, {"ht", 1}, {"ba", {{"920123", 1}}}}, {{"dm", -40}, {"ba", {{"920123", 3}}}}};
     },
     4.1,
     joined({kCharge, flashAtHero("10.5", "10", 2),
             {
                 R"(action hero 10 spineAnim ["Common",0.5])",
                 R"(mask 10 4.1 0 1)",
                 R"(action hero 10.5 spineAnim ["Skill1B",1.6])",
                 R"(action hero 12.1 spineAnim ["Skill1E",0.6])",
                 R"(particle EFF_Fairy_11.pe foe 11.6 700 20 140)",
                 R"(action EFF_Fairy_11.pe 13.6 remove [])",
                 R"(particle EFF_Fairy_11.pe foe2 11.6 800 0 100)",
                 R"(action EFF_Fairy_11.pe 13.6 remove [])",
                 R"(event foe 12.3 ADD_HP [100,["hero"],0])",
                 R"(event foe2 12.3 ADD_HP [40,["hero"],0.5])",
                 R"(display 12.3 addhp foe [100,1,0.25] 0.25)",
                 R"(display 12.3 addhp foe2 [40,1,0.25] 0.25)",
                 R"(event foe 13.5 ADD_BUFF ["920123",1])",
                 R"(event foe2 13.5 ADD_BUFF ["920123",3])",
                 R"(action hero 10.5 sound ["sound/Fairy_Skill0_1.wav"])",
                 R"(action hero 11.7 sound ["sound/Heal1.wav"])",
             }})},
    {"Elf charm: every target reels twice, hit or not, and nothing is handed over", "skill_20030",
     [](Json& s) {
         // The first record lands with a buff and the second misses without one, yet both targets
         // are expected to reel at 11.2 and 12.4. The first record's damage and buff must leave no
         // event in the timeline.
         s["targets"] = {"foe", "foe2"};
         s["params"]["tg"] = {{{"dm", 120}, {"ht", 1}, {"ba", {{"920122", 1}}}}, {{"dm", 80}, {"ht", 0}}};
     },
     3.5,
     joined({kCharge, flashAtHero("10", "10.5"),
             {
                 R"(action hero 10 spineAnim ["Common",0.5])",
                 R"(mask 10 0.5 0 1)",
                 R"(mask 10.5 3 0 1)",
                 R"(action hero 10.5 spineAnim ["Skill1",0])",
                 R"(particle EFF_Elf_10.pe foe 10.9 700 -50 140)",
                 R"(action EFF_Elf_10.pe 14 remove [])",
                 R"(particle EFF_Elf_10.pe foe2 10.9 800 -50 100)",
                 R"(action EFF_Elf_10.pe 14 remove [])",
                 R"(action foe 11.2 sound ["sound/foe_behit1.wav"])",
                 R"(action foe 11.2 spineAnim ["Hurt",1.2])",
                 R"(action foe 12.4 sound ["sound/foe_behit1.wav"])",
                 R"(action foe 12.4 spineAnim ["Hurt",1])",
                 R"(action foe2 11.2 sound ["sound/foe2_behit1.wav"])",
                 R"(action foe2 11.2 spineAnim ["Hurt",1.2])",
                 R"(action foe2 12.4 sound ["sound/foe2_behit1.wav"])",
                 R"(action foe2 12.4 spineAnim ["Hurt",1])",
                 R"(action hero 10.5 sound ["sound/Elf_Skill0_0.wav"])",
                 R"(action hero 11 sound ["sound/Heartmove.wav"])",
                 R"(action hero 11 sound ["sound/Heart.wav"])",
                 R"(action hero 11.8 sound ["sound/Heart.wav"])",
                 R"(action hero 12.5 sound ["sound/Faint.wav"])",
             }})},
    {"Elf music: hearts on every target, the charm to the first whether hit or not, masks per target",
     "skill_20031",
     [](Json& s) {
         // The first record misses and the second lands, the reverse of what a check on ht would
         // need to pick the first. The buff still goes to the first target with its turns object
         // intact, and the second target's value 1 appears nowhere. The pair of masks is listed
         // twice, once per target, and the repeat counts in the comparison.
         s["targets"] = {"foe", "foe2"};
         s["params"]["tg"] = {{{"dm", 120}, {"ht", 0}, {"ba", {{"920122", {{"turns", 2}}}}}},
                              {{"dm", 80}, {"ht", 1}, {"ba", {{"920122", 1}}}}};
     },
     3.4,
     joined({kCharge, flashAtHero("10.5", "10"),
             {
                 R"(action hero 10 spineAnim ["Skill2",0])",
                 R"(mask 10 0.5 0 1)",
                 R"(mask 10.5 2.9 0 1)",
                 R"(mask 10 0.5 0 1)",
                 R"(mask 10.5 2.9 0 1)",
                 R"(action hero 11.5 spineAnim ["Win",1])",
                 R"(action hero 12.5 spineAnim ["Skill2E",0])",
                 R"(particle EFF_Elf_1.pe foe 11.3 700 120 140)",
                 R"(action EFF_Elf_1.pe 14 remove [])",
                 R"(particle EFF_Elf_1.pe foe 11.3 700 120 140)",
                 R"(particle EFF_Elf_1.pe foe2 11.3 800 120 100)",
                 R"(event foe 13.9 ADD_BUFF ["920122",{"turns":2}])",
                 R"(action hero 10.5 sound ["sound/Elf_Skill0_1.wav"])",
                 R"(action hero 11.3 sound ["sound/Chuidizi.wav"])",
                 R"(action hero 11.4 sound ["sound/Lagong.wav"])",
                 R"(action hero 12.2 sound ["sound/Sweet.wav"])",
             }})},
};

// The fixture holds no state. Each row becomes a test of its own that plays its own edited scene,
// so a failing row neither stops nor influences the others.
class HeroSkill : public ::testing::TestWithParam<Member> {};

// Compares the complete timeline, so an extra, absent or repeated record fails the row, while the
// order of the calls does not count because both lists are sorted. The duration is a sum of
// floating-point times and is therefore compared with a tolerance.
TEST_P(HeroSkill, FollowsItsCatalogueRow) {
    const Member& m = GetParam();
    const auto t = playDuel(m.name, m.edit);
    EXPECT_NEAR(t.duration, m.duration, 1e-9) << m.what;
    EXPECT_EQ(sorted(timeline(t)), sorted(m.timeline)) << m.what;
    EXPECT_TRUE(t.warnings.empty()) << m.what;
}

// GoogleTest needs parameter names that are unique and made of letters, digits and underscores.
// The skill name alone repeats, so the zero-based row index is appended: the two rows of
// skill_20000 become skill_20000_0 and skill_20000_1.
INSTANTIATE_TEST_SUITE_P(Catalogue, HeroSkill, ::testing::ValuesIn(kMembers), [](const auto& c) {
    return std::string(c.param.name) + "_" + std::to_string(c.index);
});

// On a landed blow the expected numbers fit acel - 1 + 5 * kz for acel from 1 to 5: acel 4 with kz
// 1 gives 3 + 5, so hurt8, and acel 5 with kz 0 gives hurt4. The values 0 and 6 lie just outside
// that range at either end and must show no number.
TEST(HeroSkills, AdvantageAndElementChooseTheDashStrikesNumber) {
    struct Case {
        Json acel, kz;
        const char* display;
    } cases[] = {{1, 0, "hurt0"}, {5, 0, "hurt4"}, {2, 1, "hurt6"}, {4, 1, "hurt8"}, {0, 1, nullptr}, {6, 0, nullptr}};
    for (const Case& c : cases) {
        const auto t = playDuel("skill_20001", [&](Json& s) {
            s["params"]["sp"][0]["acel"] = c.acel;
            s["params"]["tg"][0]["kz"] = c.kz;
        });
        const auto shown = records(t, "display");
        // A null display in the table means that no number is expected; in that case the list of
        // displays must be empty, not merely hold some other name.
        if (c.display) {
            // This check is fatal because the next line reads the first element, which exists only
            // if exactly one number was shown.
            ASSERT_EQ(shown.size(), 1u) << c.acel;
            EXPECT_EQ(shown[0]["name"], c.display);
        } else {
            EXPECT_TRUE(shown.empty()) << c.acel;
        }
        // Checked for every case, also those without a number: the HP loss must not hang on
        // whether acel selects a display.
        EXPECT_EQ(events(t, "DECREASE_HP").size(), 1u) << "the blow lands without a number";
    }
}

TEST(HeroSkills, WithoutTargetsTheSkillsOfEveryTargetStillCharge) {
    // The heal's flashes are one per target; the charm's one flash stands at the sponsor.
    struct Case {
        const char* name;
        double duration;
        std::size_t masks, flashes;
    } cases[] = {{"skill_20011", 4.1, 1, 0}, {"skill_20030", 3.5, 2, 1}};
    // One mask and no flash are expected for the heal, two masks and one flash for the charm. The
    // durations equal those of the catalogue rows, so an empty target list must not shorten either
    // skill.
    for (const Case& c : cases) {
        // Only the targets are emptied and the params stay as the duel scene sets them. A skill
        // that walked the hit records instead of the targets would produce events here.
        const auto t = playDuel(c.name, [](Json& s) { s["targets"] = Json::array(); });
        EXPECT_NEAR(t.duration, c.duration, 1e-9) << c.name;
        EXPECT_EQ(records(t, "mask").size(), c.masks) << c.name;
        EXPECT_EQ(matching(t, "EFF_Common_1.pe").size(), 1u) << c.name;
        EXPECT_EQ(records(t, "spine").size(), c.flashes) << c.name;
        EXPECT_TRUE(records(t, "event").empty()) << c.name;
    }
}

// Each case replaces one animation length, and the total moves with it by a fixed offset: 2.3 for
// skill_20000, 1.6 for skill_20001, 2.7 for skill_20010, 2.8 for skill_20011 and 1.3 for
// skill_20020. So 2 + 2.3 gives 4.3 where the catalogue has 1.5 + 2.3 = 3.8. The last row is the
// counterexample: skill_20031 stays at 3.4 although its "Skill2" is stretched to 3.
TEST(HeroSkills, TheSkillsThatTimeOnAnAnimationFollowItsLength) {
    struct Case {
        const char* name;
        const char* animation;
        double length, duration;
    } cases[] = {{"skill_20000", "Skill2", 2, 4.3},  {"skill_20001", "Skill2", 0.5, 2.1},
                 {"skill_20010", "Skill1", 2, 4.7},  {"skill_20011", "Skill1B", 0.2, 3.0},
                 {"skill_20020", "Skill1", 2, 3.3},  {"skill_20031", "Skill2", 3, 3.4}};
    for (const Case& c : cases) {
        // The dash strike is timed on "Skill2" although the animations it plays are "Common",
        // "Skill1" and "Skill1E", so the animation to change cannot be read off its timeline.
        const auto t = playDuel(c.name, [&](Json& s) { s["units"]["hero"]["animations"][c.animation]["duration"] = c.length; });
        EXPECT_NEAR(t.duration, c.duration, 1e-9) << c.name;
    }
    // The meteor rain follows the "cast" of "Skill2".
    const auto rain = playDuel("skill_20021", [](Json& s) { s["units"]["hero"]["animations"]["Skill2"]["events"]["cast"] = 1.2; });
    // The cast moves from 0.5 to 1.2 and the offset stays 3.0, which gives 4.2 instead of 3.5.
    EXPECT_NEAR(rain.duration, 4.2, 1e-9);
}

// ---- skill_20020: the Demon combo ---------------------------------------------------------------

TEST(DemonCombo, LandedComboFollowsItsStepsOnTheFirstTarget) {
    // The buff is added by the edit so that its handover at 11.15, before the first blow reaches
    // the foe at 11.5, is part of the expected timeline. The damage of 120 is split into sixths:
    // four blows of 20 and a last one of 40, which add up to 120 again.
    const auto t = playDuel("skill_20020", [](Json& s) { s["params"]["tg"][0]["ba"] = {{"920010", 3}}; });
    // The returned length is not the time of the last record: the skill ends at 10 + 2.55 = 12.55,
    // while the last blow's sound is scheduled at 12.6 and the foe's last reaction at 12.7.
    EXPECT_NEAR(t.duration, 2.55, 1e-9);  // D + 1.3
    const std::vector<std::string> want = {
        // the charge, 20 in front of the hero and 150 up, and the black-out for D + 0.8
        R"(particle EFF_Common_1.pe hero 10 220 160 150)",
        R"(action hero 10 sound ["sound/SkillPre.wav"])",
        R"(action hero 10 spineAnim ["Common",1.2])",
        R"(mask 10 0.5 0 1)",
        R"(mask 10.5 2.05 0 1)",
        // the fire behind the hero flies 200 in front of the foe
        R"(action hero 10.5 sound ["sound/FireHit.wav"])",
        R"(action hero 10.5 sound ["sound/Demon_Laugh.wav"])",
        R"(particle EFF_Demon_5.pe hero 10.5 150 -20 150.1)",
        R"(action EFF_Demon_5.pe 11.18 moveTo [500,20,140,0.2,"linear"])",
        R"(action EFF_Demon_5.pe 12.45 remove [])",
        R"(particle EFF_Demon_3.pe hero 10.6 170 -40 150.1)",
        // the jump 150 in front of the foe under a flash, and the way back at D + 1.2
        R"(action hero 11.2 moveTo [550,20,139.9,0,"linear"])",
        R"(spine guang.json hero 11.2 550 120 139.9)",
        R"(action guang.json 10 spineAnim ["guang",0])",
        R"(action guang.json 11.5 remove [])",
        R"(action hero 12.45 moveTo [200,10,150,0.1,"linear"])",
        R"(action hero 11.3 spineAnim ["Skill1",0])",
        // five blows; the third and fourth at the places of the first and second
        R"(action hero 11.4 sound ["sound/Fuzikan.wav"])",
        R"(particle EFF_Demon_10.pe hero 11.4 480 220 139.9)",
        R"(action hero 11.4 sound ["sound/Demon_Skill1_1.wav"])",
        R"(action hero 11.7 sound ["sound/Fuzikan.wav"])",
        R"(particle EFF_Demon_11.pe hero 11.7 850 200 139.9)",
        R"(action hero 11.7 sound ["sound/Demon_Skill2_1.wav"])",
        R"(action hero 12 sound ["sound/Fuzikan.wav"])",
        R"(particle EFF_Demon_10.pe hero 12 480 220 139.9)",
        R"(action hero 12 sound ["sound/Demon_Skill1_1.wav"])",
        R"(action hero 12.3 sound ["sound/Fuzikan.wav"])",
        R"(particle EFF_Demon_11.pe hero 12.3 850 200 139.9)",
        R"(action hero 12.3 sound ["sound/Demon_Skill2_1.wav"])",
        R"(action hero 12.6 sound ["sound/Fuzikan.wav"])",
        R"(particle EFF_Demon_12.pe hero 12.6 620 180 139.9)",
        R"(action hero 12.6 sound ["sound/Demon_Skill3_1.wav"])",
        // the foe reels five times and loses four sixths and a third
        R"(action foe 11.5 sound ["sound/foe_behit1.wav"])",
        R"(action foe 11.5 spineAnim ["Hurt",0.3])",
        R"(action foe 11.8 sound ["sound/foe_behit1.wav"])",
        R"(action foe 11.8 spineAnim ["Hurt",0.3])",
        R"(action foe 12.1 sound ["sound/foe_behit1.wav"])",
        R"(action foe 12.1 spineAnim ["Hurt",0.3])",
        R"(action foe 12.4 sound ["sound/foe_behit1.wav"])",
        R"(action foe 12.4 spineAnim ["Hurt",0.3])",
        R"(action foe 12.7 sound ["sound/foe_behit1.wav"])",
        R"(action foe 12.7 spineAnim ["Hurt",1.5])",
        R"(event foe 11.5 DECREASE_HP [20,["hero"],0])",
        R"(event foe 11.8 DECREASE_HP [20,["hero"],0])",
        R"(event foe 12.1 DECREASE_HP [20,["hero"],0])",
        R"(event foe 12.4 DECREASE_HP [20,["hero"],0])",
        R"(event foe 12.7 DECREASE_HP [40,["hero"],0])",
        R"(display 11.5 hurt1 foe [20,4,0.3] 1.2)",
        R"(display 12.7 hurt1 foe [40,1,0] 0)",
        R"(event foe 11.15 ADD_BUFF ["920010",3])",
        // the white flash of the last blow
        R"(mask 12.7 0.4 16777215 1)",
    };
    // The list above is grouped by meaning and not by time, so both sides are sorted before they
    // are compared. Lines that occur once in it must occur once in the trace.
    EXPECT_EQ(sorted(timeline(t)), sorted(want));
    // The streamed message is evaluated only when the check fails, and then there is at least one
    // warning to read.
    EXPECT_TRUE(t.warnings.empty()) << t.warnings[0];
}

// With kz 1 and acel 4 the dash strike's table gives hurt8, but the combo must show hurt6, the
// number that table has for acel 2 with kz 1. Here kz alone moves the number from hurt1 to hurt6.
TEST(DemonCombo, NumbersKeepTheFireStyleAndAMissOnlyShowsFiveNonHitNumbers) {
    const auto advantage = playDuel("skill_20020", [](Json& s) {
        s["params"]["tg"][0]["kz"] = 1;
        s["params"]["sp"][0]["acel"] = 4;  // the element does not choose the style
    });
    EXPECT_EQ(matching(advantage, "display"),
              (std::vector<std::string>{"display 11.5 hurt6 foe [20,4,0.3] 1.2", "display 12.7 hurt6 foe [40,1,0] 0"}));

    // The unedited duel lands, and its lines for the hero serve as the reference for the three
    // kinds of miss below.
    const auto landed = playDuel("skill_20020");
    // Zero, two and an absent ht must all count as a miss, so a test for a merely non-zero value
    // would fail on 2. The null entry stands for the absent key.
    for (Json ht : {Json(0), Json(2), Json()}) {
        const auto t = playDuel("skill_20020", [&](Json& s) {
            s["params"]["tg"][0]["ba"] = {{"920010", 3}};
            // The key is removed instead of being set to null, so the skill meets a record that
            // has no ht.
            if (ht.is_null()) s["params"]["tg"][0].erase("ht");
            else s["params"]["tg"][0]["ht"] = ht;
        });
        // A miss shows one display record that repeats the whole damage of 120 five times, 0.3
        // apart, which gives the total of 5 * 0.3 = 1.5. It is not split into sixths as on a hit.
        EXPECT_EQ(matching(t, "display"), std::vector<std::string>{"display 11.5 hurt3 foe [120,5,0.3] 1.5"}) << ht;
        EXPECT_TRUE(records(t, "event").empty()) << ht;
        // This covers both the hurt voice and the "Hurt" animation, since each of them is recorded
        // as an action of the foe.
        EXPECT_TRUE(matching(t, "action foe").empty()) << ht;
        // The staging on the hero is the same.
        EXPECT_EQ(matching(t, "action hero"), matching(landed, "action hero")) << ht;
        EXPECT_NEAR(t.duration, 2.55, 1e-9);
    }
}

// ---- skill_20021: the Demon meteor rain ---------------------------------------------------------

// A random source that hands out 1, 2, 3, … (clamped into the range) and notes every range asked.
class CountingRandom final : public RandomSource {
public:
    // Makes the draws predictable, so that a value found in a record can be traced back to the
    // call that drew it. The n-th call returns low + n: the third draw from 100 to 400 gives 103.
    // A result above high is cut to high, which keeps the answer inside the requested range.
    int uniform(int low, int high) override {
        asked.emplace_back(low, high);
        // The size is read after the request has been noted, so the first call adds 1 and not 0.
        // The expected positions further down count on this.
        const int v = low + static_cast<int>(asked.size());
        return v > high ? high : v;
    }
    // The ranges in call order, whatever they were asked for. The tests use both the length and
    // the positions of this list.
    std::vector<std::pair<int, int>> asked;
};

// What is kept of one run. The values are copied out because the host and the random source are
// local to the function that fills this.
struct Rain {
    std::vector<std::pair<int, int>> asked;
    std::vector<TraceJson> records;
    double duration = 0;
};

// Plays the meteor rain directly through the registry, since the test has to pass in its own
// random source and read its notes afterwards. The scene is parsed from text, its sponsors and
// targets come from the recording host, and the skill receives the scene's start, so the recorded
// times are absolute while the returned duration is relative.
Rain rain(const Json& sceneJson) {
    const stage::Scene s = scene(sceneJson.dump());
    stage::RecordingHost host(s);
    CountingRandom random;
    const Context ctx(host, random, &host);
    // The sp and tg records are carried over from the parsed scene, which is how the edits to ak
    // and ht in the tests reach the skill.
    Params pa;
    pa.sp = s.sp;
    pa.tg = s.tg;
    const Choreography* c = root().find("skill_20021");
    EXPECT_NE(c, nullptr);
    Rain r;
    r.duration = (*c)(ctx, host.sponsors(), host.targets(), pa, s.start);
    // Read only after the skill has run, because the list grows with each draw.
    r.asked = random.asked;
    r.records = all(host.records());
    return r;
}

// The position of a draw decides its value here, so the order of the draws is part of what is
// tested. If starts and landing places were drawn in turns, both the noted ranges and the expected
// coordinates would be wrong. The cases 19 and 20 sit on either side of the limit at which the
// direction turns.
TEST(MeteorRain, EveryStartIsDrawnBeforeTheLandingPlacesAndTheSponsorsStrengthSetsTheDirection) {
    struct Case {
        const char* what;
        Json ak;
        std::pair<int, int> from, to;
    } cases[] = {
        {"ak 19 flies left to right", 19, {100, 400}, {520, 824}},
        {"no ak flies as below 20", Json(), {100, 400}, {520, 824}},
        {"ak 20 flies right to left", 20, {560, 860}, {136, 440}},
    };
    for (const Case& c : cases) {
        Json s = duelScene();
        s["params"]["tg"][0]["ht"] = 0;  // no hurt voices: only the meteors draw
        // A null ak leaves the sp record as the duel scene has it; nothing is written into it.
        if (!c.ak.is_null()) s["params"]["sp"][0]["ak"] = c.ak;
        const Rain r = rain(s);

        // 15 starts, 15 landing places, then the jitters of the missed foe's five numbers.
        ASSERT_EQ(r.asked.size(), 50u) << c.what;
        // The fifteen starts take one draw each and the landing places two each, so 15 + 30 = 45
        // draws come first and the jitters hold the indices 45 to 49.
        for (int n = 45; n < 50; ++n) EXPECT_EQ(r.asked[n], std::make_pair(-50, 50)) << c.what;
        for (int n = 0; n < 15; ++n) EXPECT_EQ(r.asked[n], c.from) << c.what << " start " << n;
        // Each landing place draws x and then y. Place 0 uses the indices 15 and 16, place 14 the
        // indices 43 and 44.
        for (int n = 0; n < 15; ++n) {
            EXPECT_EQ(r.asked[15 + 2 * n], c.to) << c.what << " landing x " << n;
            EXPECT_EQ(r.asked[16 + 2 * n], std::make_pair(156, 354)) << c.what << " landing y " << n;
        }

        // Meteor n starts at the n-th draw, 550 high at the foe's depth, and lands at the pair of
        // draws that follows the starts; wave w, place j starts at E + 0.5 − 0.6 + 0.1 w + 0.4 j.
        std::vector<TraceJson> meteors;
        // The meteors are kept in the order they were recorded and not sorted, because the index n
        // must match the n-th start draw.
        for (const auto& rec : r.records)
            if (rec["op"] == "particle" && rec["file"] == "EFF_Demon_13.pe") meteors.push_back(rec);
        ASSERT_EQ(meteors.size(), 15u) << c.what;
        for (int n = 0; n < 15; ++n) {
            const TraceJson& m = meteors[n];
            // The integer division gives the wave and the remainder the place within it. Meteor 7
            // is place 2 of wave 1 and starts at 10 + 0.4 + 0.1 + 0.8 = 11.3; the last one, meteor
            // 14, starts at 12.2.
            const double at = 10 + 0.4 + 0.1 * (n / 5) + 0.4 * (n % 5);
            EXPECT_NEAR(m["t"].get<double>(), at, 1e-9) << c.what << " meteor " << n;
            EXPECT_EQ(m["owner"], "scene");
            // The first draw returns low + 1, hence the added 1: flying left to right, meteor 0
            // starts at 101 and meteor 14 at 115.
            EXPECT_EQ(m["x"], c.from.first + n + 1);
            EXPECT_EQ(m["y"], 550);
            EXPECT_EQ(m["z"], 140);
            // The particle's id is the actor name of its later actions, so it separates this
            // meteor's movement from that of the other fourteen, which use the same file.
            const std::string id = m["id"];
            std::vector<TraceJson> moves;
            for (const auto& rec : r.records)
                if (rec["op"] == "action" && rec["actor"] == id) moves.push_back(rec);
            ASSERT_GE(moves.size(), 1u);
            EXPECT_NEAR(moves[0]["t"].get<double>(), at, 1e-9);
            // Fifteen draws precede the landing places, so x of meteor n is draw 16 + 2n and y is
            // draw 17 + 2n. With the range starting at 520, meteor 0 lands at 536 and 156 + 17 =
            // 173, and meteor 14 at 564 and 201.
            EXPECT_EQ(linearMove(moves[0]), (std::vector<double>{c.to.first + 16.0 + 2 * n, 156 + 17.0 + 2 * n, 0, 0.8}))
                << c.what << " meteor " << n;
            // Only the last meteor is removed, at E + 2.9.
            ASSERT_EQ(moves.size(), n == 14 ? 2u : 1u);
            // The second action exists for the last meteor alone, as the check before this has
            // made sure. Its time is 10 + 0.5 + 2.9 = 13.4.
            if (n == 14) {
                EXPECT_EQ(brief(rounded(moves[1])), "action " + id + " 13.4 remove []");
            }
        }
        // The length is the same in all three cases: neither the direction nor the miss changes
        // it.
        EXPECT_NEAR(r.duration, 3.5, 1e-9);
    }
}

// The three records separate the conditions from each other: a hit whose buff 920010 is not handed
// over, a miss that carries 920090, and a hit with 920090. The tint and the buff must therefore
// appear for foe3 alone. The trailing space in the patterns for the foe keeps the lines of foe2
// and foe3 out.
TEST(MeteorRain, StrikesEveryTargetFiveTimesWithItsStaggerAndSkipsTheMissedOne) {
    const auto t = playDuel("skill_20021", [](Json& s) {
        s["targets"] = {"foe", "foe2", "foe3"};
        s["params"]["tg"] = {{{"dm", 100}, {"ht", 1}, {"kz", 0}, {"ba", {{"920010", 1}}}},
                             {{"dm", 50}, {"ht", 0}, {"ba", {{"920090", 1}}}},
                             {{"dm", 200}, {"ht", 1}, {"kz", 1}, {"ba", {{"920090", {{"turns", 2}}}}}}};
    });
    EXPECT_NEAR(t.duration, 3.5, 1e-9);  // E + 3.0

    // The foe: five reports of a fifth at E + 0.6 .. E + 2.2 on a 0.4 s beat, stagger 0, no buff.
    EXPECT_EQ(matching(t, "event foe "),
              (std::vector<std::string>{R"(event foe 11.1 DECREASE_HP [20,["hero"],0])",
                                        R"(event foe 11.5 DECREASE_HP [20,["hero"],0])",
                                        R"(event foe 11.9 DECREASE_HP [20,["hero"],0])",
                                        R"(event foe 12.3 DECREASE_HP [20,["hero"],0])",
                                        R"(event foe 12.7 DECREASE_HP [20,["hero"],0])"}));
    // Its reactions on a 0.3 s beat, the last one held.
    EXPECT_EQ(matching(t, "action foe "),
              (std::vector<std::string>{
                  R"(action foe 11.1 sound ["sound/foe_behit1.wav"])", R"(action foe 11.1 spineAnim ["Hurt",0.3])",
                  R"(action foe 11.4 sound ["sound/foe_behit1.wav"])", R"(action foe 11.4 spineAnim ["Hurt",0.3])",
                  R"(action foe 11.7 sound ["sound/foe_behit1.wav"])", R"(action foe 11.7 spineAnim ["Hurt",0.3])",
                  R"(action foe 12 sound ["sound/foe_behit1.wav"])", R"(action foe 12 spineAnim ["Hurt",0.3])",
                  R"(action foe 12.3 sound ["sound/foe_behit1.wav"])", R"(action foe 12.3 spineAnim ["Hurt",1.5])"}));
    // The missed foe2: five non-hit numbers of a fifth; no report, reaction, tint or buff.
    EXPECT_EQ(matching(t, "foe2"), std::vector<std::string>{"display 11.1 hurt3 foe2 [10,5,0.4] 2"});
    // foe3: third in the list, stagger 1.0, burnt at E + 1.4 and handed the burn at E + 2.8.
    const auto foe3 = events(t, "DECREASE_HP");
    // Adds up the reports of foe3, whose damage of 200 is split into fifths of 40. The list holds
    // the reports of every target, so the loop has to pick by actor.
    double foe3Total = 0;
    for (const auto& e : foe3)
        if (e["actor"] == "foe3") {
            // The stagger follows the place in the target list: 0 for the first and 1.0 for the
            // third. The missed foe2 still takes up its place between them.
            EXPECT_EQ(e["params"][2], 1.0);
            foe3Total += e["params"][0].get<double>();
        }
    EXPECT_NEAR(foe3Total, 200, 1e-9);
    EXPECT_EQ(matching(t, "color"), std::vector<std::string>{R"(action foe3 11.9 color [16737840,1,0.2,"linear"])"});
    // The single line shows two things at once: foe2 gets nothing although its record holds the
    // same buff, and the turns object of foe3 is passed on unchanged. The time is 10 + 0.5 + 2.8 =
    // 13.3.
    EXPECT_EQ(matching(t, "ADD_BUFF"), std::vector<std::string>{R"(event foe3 13.3 ADD_BUFF ["920090",{"turns":2}])"});
    // Each number shows a fifth of its record's damage, 20, 10 and 40, and the total 2 is 5 * 0.4.
    // kz turns hurt1 into hurt6 for foe3, while the miss is shown as hurt3.
    EXPECT_EQ(matching(t, "display"), (std::vector<std::string>{"display 11.1 hurt1 foe [20,5,0.4] 2",
                                                                 "display 11.1 hurt3 foe2 [10,5,0.4] 2",
                                                                 "display 11.1 hurt6 foe3 [40,5,0.4] 2"}));
}

// Checks selected lines instead of the whole timeline, because the meteors' places are drawn at
// random and are covered by the tests with the counting source.
TEST(MeteorRain, StagingOnTheSponsor) {
    const auto t = playDuel("skill_20021");
    const std::vector<std::string> lines = timeline(t);
    // Each of these lines must occur exactly once, so a doubled flash or sound fails as well as an
    // absent one. "Win" starts at 11.5 and lasts 1.6, which ends it at 13.1, that is E + 2.6.
    for (const char* line : {
             // the charge plays "Skill2" itself, 180 up; black-out for E + 2.5
             R"(particle EFF_Common_1.pe hero 10 220 190 150)",
             R"(action hero 10 spineAnim ["Skill2",0])",
             R"(mask 10.5 3 0 1)",
             R"(action hero 10.5 sound ["sound/Demon_Skill0_0.wav"])",
             // the flash 50 along the hero
             R"(spine guang.json hero 10.4 250 190 149.9)",
             R"(action guang.json 10.6 spineAnim ["guang",0])",
             R"(action guang.json 10.9 remove [])",
             R"(quake 11.3 0.2 90 5 0.1)",
             R"(quake 12.9 0.2 90 10 0.1)",
             R"(action hero 11.4 sound ["sound/Fire2.wav"])",
             R"(action hero 10.8 sound ["sound/Fire2.wav"])",
             // "Win" from D until E + 2.6
             R"(action hero 11.5 spineAnim ["Win",1.6])",
         })
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    // Two of the five quakes are spelled out above; the count covers the remaining three without
    // fixing their times.
    EXPECT_EQ(matching(t, "quake").size(), 5u);
}

// Runs the skill twice on a scene without targets: once with the counting source to see that no
// number is asked for, and once through the usual path to compare the brief lines.
TEST(MeteorRain, WithoutTargetsNoMeteorFallsAndNothingIsDrawn) {
    Json s = duelScene();
    s["targets"] = Json::array();
    const Rain r = rain(s);
    EXPECT_TRUE(r.asked.empty());
    // The default value is needed because not every record has a file, and reading an absent key
    // of a constant JSON object with the index operator is not allowed.
    for (const auto& rec : r.records) EXPECT_NE(rec.value("file", ""), "EFF_Demon_13.pe");
    EXPECT_NEAR(r.duration, 3.5, 1e-9);
    // The rest of the skill still plays: the charge, the flash, the quakes, the black-out.
    const auto t = playDuel("skill_20021", [](Json& j) { j["targets"] = Json::array(); });
    // Five quakes are the same number as with a target, so the quakes must not depend on meteors
    // being created.
    EXPECT_EQ(matching(t, "quake").size(), 5u);
    EXPECT_EQ(matching(t, "mask").size(), 2u);
    EXPECT_TRUE(records(t, "event").empty());
}

}  // namespace
}  // namespace battlefx::testing
