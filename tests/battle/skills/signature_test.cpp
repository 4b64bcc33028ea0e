// The signature skills on the reference stage: the dragons by element, the Sun dragon, the two
// ninjas and the five sword flurries. Expected times are worked out by hand from the skills'
// steps on the duel scene (skill_trace.hpp): start 10, the foe at (700, 20, 140) facing −x so that
// the point d in front of it is x = 700 − d, the hero at (200, 10, 150) facing +x.
#include "battle/skills/skill_trace.hpp"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace battlefx::testing {
namespace {

using namespace skills;

// Three foes: the first struck, the second missed, the third struck with the advantage.
void threeFoes(Json& s) {
    // The two arrays are parallel: entry i of "tg" is the outcome for entry i of "targets", so
    // they must be edited together. The damages divide evenly by the blows of the skills that use
    // this scene: 120 gives three blows of 40 or two of 60, 240 gives three of 80 or two of 120.
    // Only the first two records hold buff data, the second on purpose although it is a miss.
    s["targets"] = {"foe", "foe2", "foe3"};
    s["params"]["tg"] = {{{"dm", 120}, {"ht", 1}, {"kz", 0}, {"ba", {{"920080", 1}}}},
                         {{"dm", 60}, {"ht", 0}, {"kz", 1}, {"ba", {{"920080", 1}}}},
                         {{"dm", 240}, {"ht", 1}, {"kz", 1}}};
}

// Gives absolute stage times, start 10 included, in the order of the records passed in. Nothing is
// sorted here, so a list compared with `expectTimes` must be written in that same order.
std::vector<double> times(const std::vector<TraceJson>& rs) {
    std::vector<double> out;
    for (const auto& r : rs) out.push_back(r["t"].get<double>());
    return out;
}
// The length check comes first because the loop indexes `got` by the size of `want`. ASSERT_EQ
// leaves only this helper on failure, so the calling test goes on and can report its other
// mismatches too. The tolerance absorbs the rounding of sums such as 10.6 + 0.2 · i.
void expectTimes(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " #" << i;
}
// Keeps the sounds of one actor whose file equals `file` in full; a part of the path does not
// match. An empty result is a valid answer and then fails on the count in `expectTimes`.
std::vector<TraceJson> soundsNamed(const stage::Trace& t, std::string_view actor, std::string_view file) {
    std::vector<TraceJson> out;
    for (const auto& r : actions(t, "sound", actor))
        if (firstArg(r) == file) out.push_back(r);
    return out;
}

// ---- the dragons --------------------------------------------------------------------------------

TEST(Dragons, ShareTheChargeTheDepthMoveTheFlashPerTargetAndTheBlackOut) {
    // Both skills must give the same lines here. Each line is counted rather than searched for, so
    // a step played twice fails just like a missing one. The height in the first move is 10 + 150
    // = 160, with depth 0.
    for (const char* name : {"skill_21010", "skill_21013"}) {
        const auto t = playDuel(name, threeFoes);
        EXPECT_NEAR(t.duration, 3.2, 1e-9) << name;
        const std::vector<std::string> lines = timeline(t);
        for (const char* line : {
                 R"(particle EFF_Common_1.pe hero 10 220 130 150)",
                 R"(action hero 10 sound ["sound/SkillPre.wav"])",
                 R"(action hero 10 spineAnim ["Skill1",2.8])",
                 // drawn at the same height y + z, at depth 0; back at 3.1
                 R"(action hero 10 moveTo [200,160,0,0,"linear"])",
                 R"(action hero 13.1 moveTo [200,10,150,0,"linear"])",
                 R"(action hero 10.6 sound ["sound/hero_attack.wav"])",
                 R"(mask 10 0.5 0 1)",
                 R"(mask 10.5 2.9 0 1)",
             })
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << name << ": " << line;
        // One flash per target, its animation scheduled before it exists.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "spine guang.json hero 10.5 200 110 149.9"), 3) << name;
        // The three flashes have different ids but share one line, since `timeline` names an
        // effect by its file; hence a count of 3. They also share a place, 100 above the hero and
        // 0.1 in front of it, whichever target they belong to. The missed foe2 gets one as well.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), R"(action guang.json 10 spineAnim ["guang",0])"), 3);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), R"(action guang.json 10.8 remove [])"), 3);
    }
}

// Each case lists the full set of dragon lines for its element, so a line left over from another
// element fails the comparison.
TEST(Dragons, TheDragonFollowsTheFirstSponsorsElement) {
    struct Case {
        // Held as Json so that null can stand for "no such key": that case erases "acel" from the
        // sponsor instead of writing a null into it.
        Json acel;
        // An empty list means that no dragon is expected, and the test also derives the expected
        // number of displays from it.
        std::vector<std::string> dragon;  // the dragon's sound, visuals and bindings
    } cases[] = {
        {1,
         {R"(action hero 10.7 sound ["sound/Dragon_1.wav"])",
          R"(action hero 10.7 bindParticles ["attachment","EFF_Dragon_Water.pe"])",
          R"(action hero 13.2 unbindParticles ["attachment"])"}},
        {2,
         {R"(action hero 10.7 sound ["sound/Dragon_2.wav"])",
          R"(action hero 10.7 bindParticles ["attachment","EFF_Dragon_Fire.pe"])",
          R"(action hero 13.2 unbindParticles ["attachment"])"}},
        // Wood crosses the stage in front of the hero instead of riding on it.
        {3,
         {R"(particle EFF_Dragon_Wood.pe hero 10.7 350 10 150)",
          R"(action EFF_Dragon_Wood.pe 10.7 moveTo [850,10,150,2,"linear"])",
          R"(action hero 10.9 sound ["sound/Dragon_3.wav"])"}},
        // Sun roars on the first target and shines over the middle of the stage.
        {4,
         {R"(action hero 10.7 bindParticles ["attachment","EFF_Dragon_Sun.pe"])",
          R"(action foe 10.9 sound ["sound/Dragon_4.wav"])",
          R"(particle EFF_Dragon_Sun1.pe scene 12 339 250 0)",
          R"(action hero 13.2 unbindParticles ["attachment"])"}},
        {5,
         {R"(action hero 10.7 sound ["sound/Dragon_5.wav"])",
          R"(action hero 10.7 bindParticles ["attachment","EFF_Dragon_Bone.pe"])",
          R"(action hero 13.2 unbindParticles ["attachment"])"}},
        {0, {}},
        {6, {}},
        {Json(), {}},
    };
    for (const Case& c : cases) {
        // Only the element changes between the cases. The scene keeps its single outcome record of
        // damage 120, which is why one set of three blows and at most one display are expected
        // below.
        const auto t = playDuel("skill_21010", [&](Json& s) {
            if (c.acel.is_null()) s["params"]["sp"][0].erase("acel");
            else s["params"]["sp"][0]["acel"] = c.acel;
        });
        // Searching for "bindParticles" also finds "unbindParticles", which contains it. The line
        // that takes the dragon off again names no file, so the search for "Dragon" alone would
        // lose it.
        std::vector<std::string> dragon;
        for (const std::string& line : timeline(t))
            if (line.find("Dragon") != std::string::npos || line.find("bindParticles") != std::string::npos)
                dragon.push_back(line);
        // Both sides are sorted because the cases list their lines by subject, not in the order in
        // which the skill records them.
        EXPECT_EQ(sorted(dragon), sorted(c.dragon)) << "acel " << c.acel;
        // The blows land whatever the element; only the number needs one.
        EXPECT_EQ(events(t, "DECREASE_HP").size(), 3u) << "acel " << c.acel;
        // With the elements 0 and 6, or with none, the hit points are still taken but no number is
        // shown; with 1 to 5 the single target gets one display.
        EXPECT_EQ(records(t, "display").size(), c.dragon.empty() ? 0u : 1u) << "acel " << c.acel;
    }
}

// The damage is split by the number of blows: 120 / 3 = 40 for foe and 240 / 3 = 80 for foe3, at
// 10.9, 11.5 and 12.1. A display carries the share, the count and the interval, then the whole
// span: [40,3,0.6] and 3 · 0.6 = 1.8.
TEST(Dragons, ElementDragonStrikesEveryTargetThreeTimesWithItsStagger) {
    const auto t = playDuel("skill_21010", threeFoes);
    // The spaces around the name matter: without them the search would also take the lines of foe2
    // and foe3.
    EXPECT_EQ(sorted(matching(t, " foe ")),
              sorted(std::vector<std::string>{
                  R"(action foe 10.9 sound ["sound/foe_behit1.wav"])", R"(action foe 10.9 spineAnim ["Hurt",0.6])",
                  R"(event foe 10.9 DECREASE_HP [40,["hero"],0])", R"(display 10.9 hurt1 foe [40,3,0.6] 1.8)",
                  R"(action foe 11.5 sound ["sound/foe_behit1.wav"])", R"(action foe 11.5 spineAnim ["Hurt",0.6])",
                  R"(event foe 11.5 DECREASE_HP [40,["hero"],0])",
                  R"(action foe 12.1 sound ["sound/foe_behit1.wav"])", R"(action foe 12.1 spineAnim ["Hurt",1.2])",
                  R"(event foe 12.1 DECREASE_HP [40,["hero"],0])"}));
    // The name is searched without spaces here, so that any line mentioning foe2 would show up.
    // The display is the only one: a miss shows its undivided 60 once, with interval and span 0,
    // and has no voice, reel or loss.
    EXPECT_EQ(matching(t, "foe2"), std::vector<std::string>{"display 10.9 hurt3 foe2 [60,1,0] 0"});
    // The advantage changes two things against foe: the last parameter of the loss is 1 instead of
    // 0, and the display is hurt6 instead of hurt1.
    EXPECT_EQ(sorted(matching(t, "foe3 ")),
              sorted(std::vector<std::string>{
                  R"(action foe3 10.9 sound ["sound/foe3_behit1.wav"])", R"(action foe3 10.9 spineAnim ["Hurt",0.6])",
                  R"(event foe3 10.9 DECREASE_HP [80,["hero"],1])", R"(display 10.9 hurt6 foe3 [80,3,0.6] 1.8)",
                  R"(action foe3 11.5 sound ["sound/foe3_behit1.wav"])", R"(action foe3 11.5 spineAnim ["Hurt",0.6])",
                  R"(event foe3 11.5 DECREASE_HP [80,["hero"],1])",
                  R"(action foe3 12.1 sound ["sound/foe3_behit1.wav"])", R"(action foe3 12.1 spineAnim ["Hurt",1.2])",
                  R"(event foe3 12.1 DECREASE_HP [80,["hero"],1])"}));
}

// The scene's element stays 2, so the Sun dragon and the display styles asserted here can only
// come from the skill itself. The same element gives the Fire dragon in skill_21010.
TEST(Dragons, SunDragonShinesInFrontOfTheSponsorAndShowsTheSunStyleWhateverTheElement) {
    const auto t = playDuel("skill_21013", threeFoes);  // the hero's element is Fire
    std::vector<std::string> dragon;
    for (const std::string& line : timeline(t))
        if (line.find("Dragon") != std::string::npos || line.find("LightHit") != std::string::npos ||
            line.find("bindParticles") != std::string::npos)
            dragon.push_back(line);
    // Compared without sorting, so the order is part of the expectation: at 12 the light is made
    // before its first sound. The light stands relative to the hero, at 200 + 480 = 680 and 10 −
    // 30 = −20, whereas the Sun case of skill_21010 puts it at a point of the scene.
    EXPECT_EQ(dragon, (std::vector<std::string>{
                          R"(action hero 10.7 bindParticles ["attachment","EFF_Dragon_Sun.pe"])",
                          R"(action foe 10.9 sound ["sound/Dragon_4.wav"])",
                          R"(particle EFF_Dragon_Sun1.pe hero 12 680 -20 150)",
                          R"(action hero 12 sound ["sound/LightHit.wav"])",
                          R"(action hero 12.1 sound ["sound/LightHit.wav"])",
                          R"(action hero 12.2 sound ["sound/LightHit.wav"])",
                          R"(action hero 12.3 sound ["sound/LightHit.wav"])",
                          R"(action hero 12.4 sound ["sound/LightHit.wav"])",
                          R"(action hero 13.2 unbindParticles ["attachment"])"}));
    // The target reels at 1.0, then under three blows of light; two voices.
    EXPECT_EQ(sorted(matching(t, " foe3 ")),
              sorted(std::vector<std::string>{
                  R"(action foe3 11 sound ["sound/foe3_behit1.wav"])", R"(action foe3 11 spineAnim ["Hurt",1])",
                  R"(event foe3 12 DECREASE_HP [80,["hero"],1])", R"(display 12 hurt8 foe3 [80,3,0.2] 0.6)",
                  R"(action foe3 12 sound ["sound/foe3_behit1.wav"])", R"(action foe3 12 spineAnim ["Hurt",0.2])",
                  R"(event foe3 12.2 DECREASE_HP [80,["hero"],1])", R"(action foe3 12.2 spineAnim ["Hurt",0.2])",
                  R"(event foe3 12.4 DECREASE_HP [80,["hero"],1])", R"(action foe3 12.4 spineAnim ["Hurt",1])"}));
    // The blows of light are 0.2 apart, so the span is 3 · 0.2 = 0.6. Without the advantage the
    // style is hurt3; foe3 above has hurt8.
    EXPECT_EQ(matching(t, "display 12 hurt3 foe "), std::vector<std::string>{"display 12 hurt3 foe [40,3,0.2] 0.6"});
    // The miss is shown at 10.9, well before the light lands at 12, and it does not share the reel
    // that the struck targets start at 11.
    EXPECT_EQ(matching(t, "foe2"), std::vector<std::string>{"display 10.9 hurt3 foe2 [60,1,0] 0"});
}

// The element is set to 4 because the roar of that dragon is played on the first target, which
// makes it the case that depends on a target being there. The outcome record in "tg" stays
// although "targets" is empty.
TEST(Dragons, WithoutTargetsTheSunDragonIsNotHeardAndTheRestPlays) {
    for (const char* name : {"skill_21010", "skill_21013"}) {
        const auto t = playDuel(name, [](Json& s) {
            s["targets"] = Json::array();
            s["params"]["sp"][0]["acel"] = 4;
        });
        EXPECT_NEAR(t.duration, 3.2, 1e-9) << name;
        EXPECT_TRUE(matching(t, "Dragon_4").empty()) << name;
        // Two lines are the bind and the unbind, as the search finds both: the dragon must still
        // be taken off the hero when nobody is struck.
        EXPECT_EQ(matching(t, "bindParticles").size(), 2u) << name;
        EXPECT_EQ(matching(t, "mask").size(), 2u) << name;
        EXPECT_TRUE(matching(t, "guang").empty()) << name;
        EXPECT_TRUE(t.warnings.empty()) << name;
    }
}

// ---- skill_21020: the rising ninja --------------------------------------------------------------

// The foe's flight and turns, which do not depend on the outcome.
const std::vector<std::string> kFlight = {
    R"(action foe 11.1 moveTo [700,80,140,0,"linear"])",
    R"(action foe 11.11 moveTo [700,600,140,0.4,"linear"])",
    R"(action foe 11.6 rotateTo [900,0.4,"linear"])",
    R"(action foe 11.7 moveTo [700,200,140,0.3,"linear"])",
    R"(action foe 12 moveTo [700,50,140,0.1,"linear"])",
    R"(action foe 12 rotateTo [900,0.1,"linear"])",
    R"(action foe 12.2 moveTo [650,200,140,0.3,"linear"])",
    R"(action foe 12.2 rotateTo [300,0.6,"linear"])",
    R"(action foe 12.6 moveTo [800,50,140,0.3,"linear"])",
    R"(action foe 12.8 rotateTo [-30,0.6,"linear"])",
    R"(action foe 12.9 moveTo [850,150,140,0.3,"linear"])",
    R"(action foe 13.2 moveTo [900,50,140,0.3,"linear"])",
    R"(action foe 13.4 rotateTo [20,0.1,"linear"])",
    R"(action foe 13.5 rotateTo [-10,0.1,"linear"])",
    R"(action foe 13.6 rotateTo [0,0.1,"linear"])",
    R"(action foe 13.9 moveTo [700,50,140,0.1,"linear"])",
    R"(action foe 14 moveTo [700,0,140,0,"linear"])",
};

// The whole timeline is compared, so this list must name every line of the skill. That is also
// what proves the second target is left alone: any line for foe2 would be one too many.
TEST(RisingNinja, LandedBlowFollowsItsStepsOnTheFirstTarget) {
    const auto t = playDuel("skill_21020", [](Json& s) {
        s["targets"] = {"foe", "foe2"};  // the second target is left alone
        // The buff's value is an object here, to show that it reaches the ADD_BUFF report as it
        // stands. The second record has a hit and damage of its own, so a skill that went through
        // all targets would be noticed.
        s["params"]["tg"] = {{{"dm", 120}, {"ht", 1}, {"kz", 0}, {"ba", {{"920080", {{"turns", 1}}}}}},
                             {{"dm", 50}, {"ht", 1}}};
    });
    EXPECT_NEAR(t.duration, 4.0, 1e-9);
    // The positions follow from the foe at (700, 20, 140): 40 in front of it is 700 − 40 = 660,
    // and the depth 139.9 keeps the hero 0.1 nearer than the foe. The damage is not split, so the
    // display reads [120,1,0] with span 0.
    std::vector<std::string> want = {
        R"(action hero 10 spineAnim ["Common",0.5])",
        R"(action hero 10 sound ["sound/SkillPre.wav"])",
        R"(mask 10 4 0 1)",
        R"(action hero 10.5 spineAnim ["Skill1",0])",
        R"(particle EFF_Ninjaman_2.pe hero 10.6 710 110 140)",
        R"(action hero 10.7 sound ["sound/Slash0.wav"])",
        R"(action hero 10.95 sound ["sound/Ninjiaman_Skill.wav"])",
        R"(action hero 11.1 sound ["sound/Shua.wav"])",
        R"(action hero 11.7 sound ["sound/Jianqi.wav"])",
        R"(action hero 12.1 sound ["sound/Hit.wav"])",
        // the hero's path 40 in front of the foe, the two strokes past it, and home
        R"(action hero 10.6 moveTo [660,0,139.9,0.1,"linear"])",
        R"(action hero 11.1 moveTo [660,80,139.9,0,"linear"])",
        R"(action hero 11.11 moveTo [660,600,139.9,0.4,"linear"])",
        R"(action hero 11.7 moveTo [660,200,139.9,0.3,"linear"])",
        R"(action hero 12 moveTo [660,70,139.9,0.1,"linear"])",
        R"(action hero 12.3 moveTo [600,160,139.9,0.1,"sineOut"])",
        R"(action hero 12.4 moveTo [460,90,139.9,0.1,"sineIn"])",
        R"(action hero 12.8 moveTo [200,0,150,0.1,"linear"])",
        R"(action hero 11.6 rotateTo [900,0.4,"linear"])",
        R"(action hero 12 rotateTo [940,0.1,"linear"])",
        R"(action hero 12.3 rotateTo [1080,0.2,"linear"])",
        R"(particle EFF_Ninjaman_1.pe hero 12.1 700 0 140.1)",
        R"(quake 12.1 0.2 90 4 0.05)",
        R"(quake 12.9 0.1 90 2 0.05)",
        // the blow
        R"(action foe 11.1 spineAnim ["Hurt1",0.3])",
        R"(action foe 11.4 spineAnim ["Hurt1",0.3])",
        R"(action foe 11.7 spineAnim ["Hurt1",0.4])",
        R"(action foe 12.1 spineAnim ["Hurt1",0.8])",
        R"(action foe 12.9 spineAnim ["Hurt1",1.1])",
        R"(action foe 12.1 sound ["sound/foe_behit1.wav"])",
        R"(event foe 12.1 DECREASE_HP [120,["hero"],0])",
        R"(event foe 13.9 ADD_BUFF ["920080",{"turns":1}])",
        R"(display 12.1 hurt1 foe [120,1,0] 0)",
    };
    // The flight is kept apart because the missed foe makes the same one; a change to it has to
    // hold for both tests.
    want.insert(want.end(), kFlight.begin(), kFlight.end());
    EXPECT_EQ(sorted(timeline(t)), sorted(want));
    EXPECT_TRUE(t.warnings.empty());
}

// Buff data is given on purpose: without it, the absence of ADD_BUFF would prove nothing.
TEST(RisingNinja, MissedFoeFliesTheSameWayWithoutBlowOrBuff) {
    const auto t = playDuel("skill_21020", [](Json& s) {
        s["params"]["tg"][0]["ht"] = 0;
        s["params"]["tg"][0]["ba"] = {{"920080", 1}};
    });
    std::vector<std::string> foe = matching(t, " foe ");
    // The expected lines are the flight plus one display, so the reels and the voice of the landed
    // blow must be absent. The miss is shown at 11.1, when the foe is first thrown up, not at 12.1
    // when a blow would land.
    EXPECT_EQ(sorted(foe), sorted([] {
                  std::vector<std::string> v = kFlight;
                  v.push_back("display 11.1 hurt3 foe [120,1,0] 0");
                  return v;
              }()));
    // Covers every kind of report: neither a loss nor a buff may be recorded for a miss.
    EXPECT_TRUE(records(t, "event").empty());
}

// ---- skill_21021: the ninja at the fixed point --------------------------------------------------

// "Skill1" lasting 1 and "Skill" 2: the skill lasts 3.1 and hands its buff over at 2.9.
void shortNinja(Json& s) {
    // Assigning the whole object also drops the "hurt" event that the scene gives "Skill1". With
    // these lengths "Skill" starts at 10 + 1 = 11 and would end at 13; the hero starts home 0.1
    // before that, at 12.9, together with the buff.
    s["units"]["hero"]["animations"]["Skill1"] = {{"duration", 1}};
    s["units"]["hero"]["animations"]["Skill"] = {{"duration", 2}};
}

// The two edits touch different keys, units in one and targets with their outcomes in the other,
// so their order does not matter.
TEST(FixedPointNinja, LengthFollowsTheSponsorsAnimationsAndEveryTargetIsStruckTwice) {
    const auto t = playDuel("skill_21021", [](Json& s) {
        shortNinja(s);
        threeFoes(s);
    });
    EXPECT_NEAR(t.duration, 3.1, 1e-9);
    const std::vector<std::string> lines = timeline(t);
    // The flash appears once although there are three targets, unlike that of the dragons. Its
    // place comes from the first foe: 700 − 400 = 300, 20 + 100 = 120 and 140 − 0.1 = 139.9.
    for (const char* line : {
             R"(action hero 10 spineAnim ["Skill1",0])",
             R"(action hero 10 sound ["sound/SkillPre.wav"])",
             R"(mask 10 3.1 0 1)",
             R"(action hero 10.2 sound ["sound/Ninjiawoman_Skill.wav"])",
             // one flash, 400 in front of the first foe
             R"(spine guang.json hero 10.5 300 120 139.9)",
             R"(action guang.json 10 spineAnim ["guang",0])",
             R"(action guang.json 10.8 remove [])",
             R"(action hero 11 spineAnim ["Skill",0])",
             R"(action hero 11 moveTo [500,260,0,0.1,"linear"])",
             R"(action hero 12.9 moveTo [200,10,150,0.1,"linear"])",
         })
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
    // Five cuts 0.35 apart, counted from the start of "Skill" at 11. They belong to the hero and
    // are independent of the two blows on the targets at 11.3 and 12.
    expectTimes(times(soundsNamed(t, "hero", "sound/Jianqi.wav")), {11, 11.35, 11.7, 12.05, 12.4}, "cuts");

    // Not sorted, so the call order within 11.3 and 12 is fixed as well. The numbers of the
    // display follow their own interval of 0.6, although the blows are 0.7 apart: [60,2,0.6] spans
    // 2 · 0.6 = 1.2.
    EXPECT_EQ(matching(t, " foe "),
              (std::vector<std::string>{
                  R"(event foe 11.3 DECREASE_HP [60,["hero"],0])", R"(action foe 11.3 sound ["sound/foe_behit1.wav"])",
                  R"(action foe 11.3 spineAnim ["Hurt",0.7])", R"(display 11.3 hurt1 foe [60,2,0.6] 1.2)",
                  R"(event foe 12 DECREASE_HP [60,["hero"],0])", R"(action foe 12 sound ["sound/foe_behit1.wav"])",
                  R"(action foe 12 spineAnim ["Hurt",1])", R"(event foe 12.9 ADD_BUFF ["920080",1])"}));
    // Missed: the whole damage once, no buff although its record holds one.
    EXPECT_EQ(matching(t, "foe2"), std::vector<std::string>{"display 11 hurt3 foe2 [60,1,0] 0"});
    // Third: stagger 1.0, no buff data, no buff.
    const auto foe3 = matching(t, "event foe3");
    // The search takes every report of foe3, so a buff would appear here as a third line. The
    // damage is 240 / 2 = 120 a blow.
    EXPECT_EQ(foe3, (std::vector<std::string>{R"(event foe3 11.3 DECREASE_HP [120,["hero"],1])",
                                              R"(event foe3 12 DECREASE_HP [120,["hero"],1])"}));
    EXPECT_EQ(matching(t, "display 11.3 hurt6 foe3"), std::vector<std::string>{"display 11.3 hurt6 foe3 [120,2,0.6] 1.2"});
}

TEST(FixedPointNinja, WithoutTargetsThereIsNoFlashAndTheRestPlays) {
    const auto t = playDuel("skill_21021", [](Json& s) {
        shortNinja(s);
        s["targets"] = Json::array();
    });
    // The length comes from the hero's animations alone, so an empty target list does not shorten
    // the skill.
    EXPECT_NEAR(t.duration, 3.1, 1e-9);
    EXPECT_TRUE(matching(t, "guang").empty());
    EXPECT_EQ(times(soundsNamed(t, "hero", "sound/Jianqi.wav")).size(), 5u);
    // The two moves are the hero's way out and its way home; the second must not be lost when
    // there is nobody to strike.
    EXPECT_EQ(matching(t, "moveTo").size(), 2u);
    EXPECT_TRUE(records(t, "event").empty());
}

// ---- skill_21030: the sword flurry --------------------------------------------------------------

// On the duel scene h = E("Skill1", "hurt") + 0.1 = 0.6, and D − E = 0.75 > 0.5: the hero returns
// at h + 0.75 = 1.35 and the skill lasts 1.55.
struct Flurry {
    // One row of expectations for the unit whose "ID" string picks the branch. Times are absolute,
    // with the start at 10 included, so h is written as 10.6.
    const char* id;
    // The arguments of the hero's first moveTo as recorded: x, y, z, duration and easing.
    std::vector<Json> dash;  // the move at 0, or none
    double swordOut;
    std::vector<double> shua;
    double swordIn;
    std::vector<double> fights;  // every "Fight" voice, the one at h included
    // For each effect file, the times at which it is made on the target, in recorded order. The
    // test looks up only the files named here, so a new effect in a branch needs an entry of its
    // own.
    std::vector<std::pair<std::string, std::vector<double>>> effects;
    // Start and length of the white mask, which is separate from the black one that covers the
    // whole skill.
    std::pair<double, double> white;
    bool quake;
    // Start and play length of each reel of the target.
    std::vector<std::pair<double, double>> hurts;
    // Serves as the divisor of the damage, as the number of loss reports and as the count inside
    // the single display, so the three cannot drift apart.
    int blows;
    // Interval between the blows, and also the interval given to the display; 0 where there is one
    // blow.
    double every;

    // GoogleTest finds this through the argument's type and uses it to print the parameter.
    // Without it, a failing case would be described by the raw bytes of the struct.
    friend void PrintTo(const Flurry& f, std::ostream* os) { *os << "unit " << f.id; }
};

// Each value is computed from `from` rather than from the one before, so rounding does not pile
// up. For example series(10.8, 0.2, 3) gives 10.8, 11.0 and 11.2.
std::vector<double> series(double from, double every, int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(from + every * i);
    return v;
}
// Puts the voice at h in front of the later ones, so `rest` must hold only times after 10.6. With
// series(10.8, 0.2, 7) the result has eight voices.
std::vector<double> withH(std::vector<double> rest) {
    rest.insert(rest.begin(), 10.6);
    return rest;
}
// Each of the first three reels lasts exactly until the next begins, 10.6 + 0.4 = 11.0 and so on;
// the branches that use this differ only in how long the last one plays.
const std::vector<std::pair<double, double>> kFourHurts(double last) {
    return {{10.6, 0.4}, {11.0, 0.4}, {11.4, 0.4}, {11.8, last}};
}

// The dash stops at a distance from the foe that depends on the branch: x = 480 is 700 − 220, 540
// is 700 − 160 and 500 is 700 − 200. Many times lie beyond 11.55, where the skill ends, such as
// the Sword_In at 13.8; they are still expected in the trace.
const Flurry kFlurries[] = {
    {"21070", {480, 0, 139.9, 0, "linear"}, 10.2, {10.3, 10.4, 10.5, 10.6}, 13.8, withH(series(10.8, 0.2, 7)),
     {{"EFF_SwordWater_1.pe", {10.6, 10.9, 11.1, 11.3, 11.5, 11.7, 11.9}}}, {12.1, 0.8}, false, kFourHurts(1.4), 7,
     0.2},
    {"21071", {480, 0, 139.9, 0.1, "linear"}, 10.2, {10.3, 10.4, 10.5, 10.6}, 13.75, {10.6},
     {{"EFF_SwordFire_2.pe", {10.5}}, {"EFF_SwordFire_1.pe", {10.6}}}, {10.6, 0.8}, true, {{10.6, 1.8}}, 1, 0},
    {"21072", {540, 0, 139.9, 0, "linear"}, 10.2, {10.3, 10.4, 10.5, 10.6}, 14.3, withH(series(10.8, 0.2, 10)),
     {{"EFF_SwordWood_1.pe", series(10.5, 0.2, 11)}}, {12.7, 0.6}, false, kFourHurts(2), 10, 0.2},
    {"21073", {480, 0, 139.9, 0.1, "linear"}, 10.2, {13.1, 13.2, 13.3}, 14.4, withH(series(10.85, 0.25, 9)),
     {{"EFF_SwordSun_1.pe", series(10.5, 0.25, 7)}, {"EFF_SwordSun_2.pe", {10.6, 11.1, 11.6, 12.1}}}, {12.85, 0.6},
     false, kFourHurts(2), 8, 0.25},
    {"21074", {500, 0, 139.9, 0, "linear"}, 10.4, {12.2, 12.3, 12.4, 12.5}, 13.7, withH(series(10.8, 0.2, 6)),
     {{"EFF_SwordMoon_1.pe", series(10.5, 0.2, 7)}, {"EFF_SwordMoon_2.pe", {10.5, 10.8, 11.1, 11.4}}}, {11.94, 0.8},
     false, kFourHurts(1), 7, 0.2},
};

class SwordFlurry : public ::testing::TestWithParam<Flurry> {};

TEST_P(SwordFlurry, BranchOfTheUnitIdStrikesTheFirstTarget) {
    const Flurry& f = GetParam();
    // The blows land whatever `ht` says.
    const auto t = playDuel("skill_21030", [&](Json& s) {
        // This string alone selects the branch. The first outcome is a miss on paper, yet its 120
        // must be taken in full, while the second target's 50 must not appear.
        s["units"]["hero"]["strings"]["ID"] = f.id;
        s["targets"] = {"foe", "foe2"};
        s["params"]["tg"] = {{{"dm", 120}, {"ht", 0}, {"kz", 0}}, {{"dm", 50}, {"ht", 1}}};
    });
    EXPECT_NEAR(t.duration, 1.55, 1e-9);

    const auto moves = actions(t, "moveTo", "hero");
    // Exactly the dash and the return; the check also guards the two indexed accesses that follow.
    ASSERT_EQ(moves.size(), 2u);
    // The whole record is compared, not just its arguments, and both sides are rounded so that a
    // depth computed as 140 − 0.1 equals the written 139.9.
    EXPECT_EQ(rounded(moves[0]), rounded(TraceJson({{"op", "action"}, {"actor", "hero"}, {"t", 10}, {"action", "moveTo"},
                                                    {"args", TraceJson(f.dash)}})));
    // 10 + 0.6 + 0.75 = 11.35. The way home ends at the hero's own place, whatever dash the branch
    // made.
    EXPECT_EQ(brief(rounded(moves[1])), R"(action hero 11.35 moveTo [200,10,150,0.1,"linear"])");

    expectTimes(times(soundsNamed(t, "hero", "sound/Sword_Out.wav")), {f.swordOut}, "Sword_Out");
    expectTimes(times(soundsNamed(t, "hero", "sound/Shua.wav")), f.shua, "Shua");
    expectTimes(times(soundsNamed(t, "hero", "sound/Sword_In.wav")), {f.swordIn}, "Sword_In");
    expectTimes(times(soundsNamed(t, "hero", "sound/hero_fight.wav")), f.fights, "Fight");
    expectTimes(times(soundsNamed(t, "hero", "sound/hero_attack.wav")), {10.6}, "Attack");
    // The target's voice comes 0.02 after the hero's blow at 10.6, and only once, however many
    // blows the branch has.
    expectTimes(times(actions(t, "sound", "foe")), {10.62}, "hurt voice");

    for (const auto& [file, at] : f.effects) {
        std::vector<TraceJson> made;
        for (const auto& r : records(t, "particle", "foe"))
            if (r["file"] == file) made.push_back(r);
        expectTimes(times(made), at, file);
        // One effect is lifted 90 above the foe, 20 + 90 = 110, and drawn 0.01 nearer than it; the
        // others are made at the foe's own position.
        for (const auto& r : made) {
            const bool raised = file == "EFF_SwordFire_2.pe";
            EXPECT_EQ(rounded(TraceJson({r["x"], r["y"], r["z"]})),
                      raised ? TraceJson({700, 110, 139.99}) : TraceJson({700, 20, 140}))
                << file;
        }
    }
    const auto masks = records(t, "mask");
    ASSERT_EQ(masks.size(), 2u);
    // The masks are compared in the order they were recorded, not by time: the white one comes
    // first although the black one starts earlier, at 10. The value 16777215 is 0xFFFFFF, white.
    EXPECT_EQ(steps(masks), (std::vector<std::string>{
                                "mask " + rounded(TraceJson(f.white.first)).dump() + " " +
                                    rounded(TraceJson(f.white.second)).dump() + " 16777215 1",
                                "mask 10 1.55 0 1"}));
    EXPECT_EQ(steps(records(t, "quake")),
              f.quake ? std::vector<std::string>{"quake 10.6 0.4 90 2 0.1"} : std::vector<std::string>{});

    std::vector<std::pair<double, double>> hurts;
    for (const auto& r : actions(t, "spineAnim", "foe")) hurts.emplace_back(r["t"], typed(r).action().playLength());
    ASSERT_EQ(hurts.size(), f.hurts.size());
    for (std::size_t i = 0; i < hurts.size(); ++i) {
        EXPECT_NEAR(hurts[i].first, f.hurts[i].first, 1e-9);
        // Lengths are compared exactly, while the start times, being sums, get a tolerance.
        EXPECT_EQ(hurts[i].second, f.hurts[i].second);
    }

    // The blows split the whole damage; stagger 0; one display of as many numbers at h.
    const auto losses = events(t, "DECREASE_HP");
    // The blows start at h: with seven blows 0.2 apart the last falls at 10.6 + 6 · 0.2 = 11.8.
    expectTimes(times(losses), series(10.6, f.every, f.blows), "reports");
    for (const auto& e : losses) {
        EXPECT_EQ(e["actor"], "foe");
        EXPECT_NEAR(e["params"][0].get<double>(), 120.0 / f.blows, 1e-9);
        EXPECT_EQ(e["params"][1], TraceJson({"hero"}));
        EXPECT_EQ(e["params"][2], 0);
    }
    // Adding up the shares guards the split itself: 120 / 7 has no exact binary form, so the total
    // is compared with a tolerance.
    EXPECT_NEAR(reportedTotal(t, "DECREASE_HP", "foe"), 120, 1e-9);
    const auto displays = records(t, "display");
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays[0]["name"], "hurt1");
    EXPECT_EQ(displays[0]["on"], "foe");
    EXPECT_NEAR(displays[0]["t"].get<double>(), 10.6, 1e-9);
    EXPECT_NEAR(displays[0]["params"][0].get<double>(), 120.0 / f.blows, 1e-9);
    EXPECT_EQ(displays[0]["params"][1], f.blows);
    EXPECT_NEAR(displays[0]["params"][2].get<double>(), f.every, 1e-12);
    EXPECT_TRUE(t.warnings.empty());
}

// Names each case after its id instead of its index, as in unit_21070. GoogleTest accepts only
// letters, digits and underscores here and needs the names to be unique, so two rows may not share
// an id.
INSTANTIATE_TEST_SUITE_P(ByUnit, SwordFlurry, ::testing::ValuesIn(kFlurries),
                         [](const auto& c) { return std::string("unit_") + c.param.id; });

// The ids include one just past the five known ones and one that is not a number. There is no
// dash, white mask, loss or display, yet the hero still gets its move home and the foe its voice.
TEST(SwordFlurryOthers, AnotherUnitOnlySwingsSpeaksAndReturns) {
    for (const char* id : {"30001", "abc", "21075", ""}) {
        const auto t = playDuel("skill_21030", [&](Json& s) { s["units"]["hero"]["strings"]["ID"] = id; });
        EXPECT_EQ(timeline(t), (std::vector<std::string>{
                                   R"(mask 10 1.55 0 1)",
                                   R"(action hero 10.1 spineAnim ["Skill1",0])",
                                   R"(action hero 10.6 sound ["sound/hero_attack.wav"])",
                                   R"(action hero 10.6 sound ["sound/hero_fight.wav"])",
                                   R"(action foe 10.62 sound ["sound/foe_behit1.wav"])",
                                   R"(action hero 11.35 moveTo [200,10,150,0.1,"linear"])"}))
            << id;
        EXPECT_NEAR(t.duration, 1.55, 1e-9) << id;
    }
}

// The wait after h is the larger of D − 0.5 and 0.5. A length of 2.0 gives 1.5, so the return is
// at 10.6 + 1.5 = 12.1; 0.9 would give 0.4 and is raised to 0.5, hence 11.1, the same as for 1.0.
// The skill ends 0.2 after the return starts: 2.1 + 0.2 = 2.3.
TEST(SwordFlurryOthers, ReturnWaitsHalfASecondAfterAShortFollowThroughAndTheElementPicksTheNumber) {
    struct Case {
        double skill1;  // D("Skill1"), "hurt" at 0.5
        double returnAt, duration;
    } cases[] = {{1.25, 11.35, 1.55}, {1.0, 11.1, 1.3}, {0.9, 11.1, 1.3}, {2.0, 12.1, 2.3}};
    for (const Case& c : cases) {
        const auto t = playDuel("skill_21030", [&](Json& s) {
            s["units"]["hero"]["strings"]["ID"] = "21071";
            s["units"]["hero"]["animations"]["Skill1"]["duration"] = c.skill1;
            s["params"]["sp"][0]["acel"] = 0;
        });
        EXPECT_NEAR(t.duration, c.duration, 1e-9) << c.skill1;
        // This branch moves twice, so the last of the hero's moves is the return and the first is
        // the dash.
        EXPECT_NEAR(actions(t, "moveTo", "hero").back()["t"].get<double>(), c.returnAt, 1e-9) << c.skill1;
        EXPECT_TRUE(records(t, "display").empty()) << "acel 0 shows no number";
        // Element 0 removes only the number; the single blow of this branch is still reported.
        EXPECT_EQ(events(t, "DECREASE_HP").size(), 1u);
    }
    const auto advantage = playDuel("skill_21030", [](Json& s) {
        s["units"]["hero"]["strings"]["ID"] = "21071";
        s["params"]["sp"][0]["acel"] = 5;
        s["params"]["tg"][0]["kz"] = 1;
    });
    // Element 5 with the advantage gives hurt9, where element 2 without it gives hurt1. The blow
    // is single, so the damage stays whole.
    EXPECT_EQ(matching(advantage, "display"), std::vector<std::string>{"display 10.6 hurt9 foe [120,1,0] 0"});
}

}  // namespace
}  // namespace battlefx::testing
