// The pet damage skills, on the reference stage.
//
// The scene: the hero at (200, 10, 150) facing +x; the foe at (700, 20, 140) facing −x, so the
// point d in front of the foe is x = 700 − d. The hero's "Skill1" lasts 1.25 with "cast" at 0.5,
// "Skill2" 1.0 with "cast" at 0.375. The skeletal main effects' "Skill" lasts 1.5 with "hurt" at
// 0.25, except "EFF_Pet_0.json" (0.5, "hurt" 0.25), "EFF_Fairy_1.json" (2.0, "hurt" 0.25) and
// "EFF_Elf_6.json" (1.5, "hurt" .. "hurt4" at 0.125, 0.25, 0.5, 0.625, 0.875). Start 10, damage
// 120. The expected times below are worked out by hand from the member tables.
#include "battle/skills/pet_skill_steps.hpp"
#include "support/duel.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace battlefx::testing {
namespace {

using Json = nlohmann::json;
using namespace pets;

// What this family's members read, over the duel (support/duel.hpp).
constexpr std::string_view kScene = R"({
  "units": {
    "hero": {"animations": {"Skill1": {"duration": 1.25, "events": {"cast": 0.5}}, "Skill2": {"duration": 1.0, "events": {"cast": 0.375}}}}
  },
  "effects": {
    "EFF_Human_0.json": {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.25}}}},
    "EFF_Pet_0.json": {"animations": {"Skill": {"duration": 0.5, "events": {"hurt": 0.25}}}},
    "EFF_Fairy_5.json": {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.25}}}},
    "EFF_Pet_6.json": {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.25}}}},
    "EFF_Demon_4.json": {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.25}}}},
    "EFF_Pet_7.json": {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.25}}}},
    "EFF_Demon_1.json": {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.25}}}},
    "EFF_Fairy_6.json": {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.25}}}},
    "EFF_Fairy_1.json": {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.25}}}},
    "EFF_Elf_6.json": {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.125, "hurt1": 0.25, "hurt2": 0.5, "hurt3": 0.625, "hurt4": 0.875}}}}
  },
  "params": {"sp": [{"acel": 2}], "tg": [{"dm": 120, "ht": 1, "ct": 0}]}
})";

// Buff data under every id that the pet damage skills hand over.
const Json kAllBuffs = {{"920000", 1}, {"920010", 10}, {"920080", 80}, {"920090", 90}, {"920100", 100},
                        {"920101", 101}};

stage::Trace strike(std::string_view name, std::vector<Json> hits, const std::function<void(Json&)>& edit = {}) {
    Json s = duel(kScene);
    s["params"]["tg"] = hits;
    if (edit) edit(s);
    return play(name, s.dump());
}
stage::Trace strike(std::string_view name, Json hit, const std::function<void(Json&)>& edit = {}) {
    return strike(name, std::vector<Json>{std::move(hit)}, edit);
}

constexpr int kGreen = 0x60ff55, kBlue = 0x00ccff, kOrange = 0xff6630;

// ---- every member, both branches ----------------------------------------------------------------

struct Member {
    const char* name;
    bool everyTarget;
    Lines staging;    // voice, animation, flash, moves, the sounds played once
    Lines perTarget;  // the main effect and the sounds of one target
    Lines hit;        // a landed blow on the foe with data under every buff id, `ct` 0
    Lines miss;       // the non-hit branch
    double duration;
    double emptyDuration = 0;  // every-target members with an empty target list
};

const Member kMembers[] = {
    {"skill_31001", false,
     Lines{sound(10, "sound/Butterfly_Attack.wav"), anim("hero", 10, "Skill2", 0), sound(10.65, "sound/Poison.wav")} +
         flashAt(10.9, 10.9, 11.2, 230, 140, 149.9),
     skeletal("EFF_Human_0.json", "foe", 10.65, 700, 100, 140, 10.65, 12.15),
     {hurt(10.9, 0.7), voice(10.8), loss(10.9), display(10.9, "hurt", 120, 1, 0), buff(11.5, "920000", 1),
      tint(10.9, kGreen)},
     {display(10.9, "hurt3", 120, 1, 0)}, 2.15},
    {"skill_31004", true,
     Lines{sound(10, "sound/Lotus_Skill.wav"), anim("hero", 10, "Skill1", 0), sound(10.85, "sound/ice.wav")} +
         flashAt(10.7, 10.7, 11.1, 185, 210, 149.9),
     {particle("EFF_Fairy_3.pe", "hero", 10.85, 530, 50, 140), removal("EFF_Fairy_3.pe", 12.05)},
     {hurt(11.05, 0.2), hurt(11.25, 0.2), hurt(11.45, 0.5), voice(11.05), loss(11.45),
      display(11.05, "hurt", 40, 3, 0.2), buff(11.95, "920100", 100), tint(11.45, kBlue)},
     {display(11.05, "hurt3", 40, 3, 0.2)}, 2.05, 0.85},
    {"skill_31006", true,
     Lines{sound(10, "sound/Queen_Skill.wav"), anim("hero", 10, "Skill1", 2), sound(10.5, "sound/Fire2.wav")} +
         flashAt(10.2, 10.2, 10.5, 140, 150, 149.9),
     {particle("EFF_Demon_2.pe", "hero", 10.5, 500, 300, 140), removal("EFF_Demon_2.pe", 12.5)},
     {hurt(10.8, 0.2), hurt(11, 0.2), hurt(11.2, 0.2), hurt(11.4, 0.2), hurt(11.6, 0.7), voice(10.8), loss(11.6),
      display(10.8, "hurt", 24, 5, 0.2)},
     {display(10.8, "hurt3", 24, 5, 0.2)}, 2.5, 0.5},
    // The HP loss at the fixed 1.0; a landed blow flashes red.
    {"skill_31008", false,
     Lines{sound(10, "sound/Swordman_Skill.wav"), anim("hero", 10, "Skill1", 0), sound(10.55, "sound/SuperPause.wav"),
           moveTo(10, 550, 0, 139.9), moveTo(11.25, 200, 0, 150)} +
         flashAt(10, 10, 10.3, 550, 120, 139.9),
     skeletal("EFF_Pet_0.json", "hero", 10, 650, 130, 140, 10.65, 11.55),
     {hurt(11.25, 0.8), voice(11.25), loss(11), display(11.25, "hurt", 120, 1, 0), "mask 11.25 0.2 16711680 1"},
     {display(11.25, "hurt3", 120, 1, 0)}, 1.55},
    // No flash; one hurt voice for three "Hurt"s.
    {"skill_31010", false,
     {sound(10, "sound/Tiger_Attack.wav"), anim("hero", 10, "Skill1", 0), sound(10.2, "sound/Slash1.wav"),
      sound(10.7, "sound/Slash1.wav"), sound(11.2, "sound/Slash1.wav"), moveTo(10, 600, 20, 139.9),
      moveTo(11.25, 200, 0, 150)},
     {},
     {hurt(10.2, 0.5), hurt(10.7, 0.5), hurt(11.2, 0.6), voice(10.2), loss(11.2), display(10.15, "hurt", 40, 3, 0.5),
      buff(11.15, "920010", 10)},
     {display(10.15, "hurt3", 40, 3, 0.5)}, 1.25},
    // The blade turned toward the foe (angle 0, plus 180); the closing steps end at b.
    {"skill_31012", false,
     Lines{anim("hero", 10, "Skill1", 2.1), sound(10.4, "sound/Qilin_skill.wav"), sound(10.85, "sound/LightHit.wav"),
           sound(11.05, "sound/LightHit.wav"), sound(11.25, "sound/LightHit.wav"), sound(11.45, "sound/LightHit.wav")} +
         flashAt(10.5, 10.5, 10.8, 270, 120, 149.9),
     skeletal("EFF_Fairy_5.json", "foe", 10.5, 280, 130, 150, 10.5, 12) +
         Lines{act("EFF_Fairy_5.json", 10.5, R"(rotateTo [180,0,"linear"])")},
     Lines{hurt(10.85, 0.2), hurt(11.05, 0.2), hurt(11.25, 0.2), hurt(11.45, 0.6), voice(10.95), loss(11.45),
           display(10.75, "hurt", 30, 4, 0.2), buff(11.4, "920101", 101), sound(11.2, "sound/Faint.wav", "foe")} +
         skeletal("EFF_2.json", "foe", 11.2, 700, 220, 139.9, 11.2, 11.5),
     {display(10.75, "hurt3", 120, 4, 0.2)}, 1.5},
    // The skill form of attack_11014: a jump, the hammer at A − 0.3 with a blue flash, the faint.
    {"skill_31015", false,
     Lines{sound(10, "sound/Turtle_Skill.wav"), anim("hero", 10, "Skill2", 0), sound(10.7, "sound/Hammer.wav"),
           "mask 10.7 0.05 5298687 1", moveTo(10, 550, 20, 139.9), moveTo(11, 200, 0, 150)} +
         flashAt(10.1, 10.1, 10.4, 560, 180, 139.9),
     skeletal("EFF_Pet_0.json", "hero", 10.7, 650, 130, 140, 10.7, 11),
     Lines{hurt(10.7, 0.6), voice(10.7), loss(10.7), display(10.7, "hurt", 120, 1, 0), buff(11.2, "920101", 101),
           sound(10.6, "sound/Faint.wav", "foe")} +
         skeletal("EFF_2.json", "foe", 10.85, 700, 220, 139.9, 10.7, 11),
     {display(10.7, "hurt3", 120, 1, 0)}, 1.3},
    {"skill_31017", true,
     Lines{sound(10.5, "sound/Qian_Skill.wav"), anim("hero", 10, "Skill2", 0)} + flashAt(10, 10, 10.3, 200, 90, 149.9),
     skeletal("EFF_Pet_6.json", "foe", 10.375, 710, 140, 139.9, 10.375, 11.875) +
         Lines{sound(10.625, "sound/LightHit.wav"), sound(10.725, "sound/LightHit.wav"),
               sound(10.825, "sound/LightHit.wav")},
     {hurt(10.625, 0.2), hurt(10.825, 0.2), hurt(11.025, 0.5), voice(10.625), loss(11.025),
      display(10.625, "hurt", 40, 3, 0.2), buff(11.775, "920080", 80)},
     {display(10.625, "hurt3", 40, 3, 0.2)}, 1.875, 0.375},
    {"skill_31020", true,
     Lines{sound(10.4, "sound/Panda_Attack.wav"), anim("hero", 10, "Skill1", 0), sound(10.5, "sound/Fire.wav")} +
         flashAt(10, 10, 10.3, 200, 110, 149.9),
     skeletal("EFF_Demon_4.json", "hero", 10.5, 550, 50, 140, 10.5, 12),
     {hurt(10.75, 0.2), hurt(10.95, 0.2), hurt(11.15, 0.2), hurt(11.35, 0.2), hurt(11.55, 0.6), voice(10.75),
      loss(11.55), display(10.75, "hurt", 24, 5, 0.2), buff(11.9, "920090", 90), tint(11.55, kOrange)},
     {display(10.75, "hurt3", 24, 5, 0.2)}, 2.0, 0.5},
    // No flash.
    {"skill_31022", true,
     {sound(10, "sound/Alpaca_Attack.wav"), anim("hero", 10, "Skill1", 0)},
     skeletal("EFF_Pet_7.json", "foe", 10, 650, 130, 140, 10, 11.5) + Lines{sound(10.25, "sound/Hit.wav")},
     {hurt(10.25, 0.6), voice(10.25), loss(10.25), display(10.25, "hurt", 120, 1, 0)},
     {display(10.25, "hurt3", 120, 1, 0)}, 1.6, 0.1},
    {"skill_31024", false,
     Lines{sound(10, "sound/Zhuque_skill.wav"), anim("hero", 10, "Skill1", 1.9), sound(10.5, "sound/Fire.wav")} +
         flashAt(10, 10, 10.3, 200, 110, 149.9),
     skeletal("EFF_Demon_1.json", "foe", 10.5, 680, 50, 140, 10.5, 12),
     {hurt(10.75, 0.2), hurt(10.95, 0.2), hurt(11.15, 0.2), hurt(11.35, 0.7), voice(10.75), loss(11.35),
      display(10.75, "hurt", 30, 4, 0.2), buff(11.9, "920090", 90), tint(11.35, kOrange)},
     {display(10.75, "hurt3", 30, 4, 0.2)}, 2.0},
    {"skill_31026", false,
     Lines{sound(10, "sound/Qiongqi_skill.wav"), anim("hero", 10, "Skill1", 2), sound(10.5, "sound/guangzhu.wav")} +
         flashAt(10, 10, 10.3, 220, 70, 149.9),
     skeletal("EFF_Fairy_6.json", "hero", 10, 720, 220, 139.9, 10.5, 12),
     {hurt(10.5, 0.2), hurt(10.7, 0.2), hurt(10.9, 0.2), hurt(11.1, 0.2), hurt(11.3, 1), voice(10.5), loss(11.3),
      display(10.5, "hurt", 24, 5, 0.2)},
     {display(10.5, "hurt3", 24, 5, 0.2)}, 2.0},
    // "Hurt"s timed by the effect's events hurt .. hurt4; the slashes sound per target.
    {"skill_31027", true,
     Lines{sound(10, "sound/Qiongqi_skill.wav"), anim("hero", 10, "Skill2", 1.5)} +
         flashAt(10, 10, 10.3, 220, 70, 149.9),
     skeletal("EFF_Elf_6.json", "foe", 10.375, 700, 120, 140, 10.375, 11.875) +
         Lines{sound(10.375, "sound/grab.wav"), sound(10.625, "sound/LightHit.wav"), sound(10.875, "sound/LightHit.wav"),
               sound(11, "sound/LightHit.wav"), sound(11.15, "sound/Slash0.wav")},
     {hurt(10.5, 0.125), hurt(10.625, 0.25), hurt(10.875, 0.125), hurt(11, 0.25), hurt(11.25, 0.8), voice(10.625),
      voice(11.25), loss(11.25), display(10.625, "hurt", 20, 3, 0.4), display(11.25, "hurt", 60, 1, 0.2),
      buff(11.775, "920000", 1), tint(11.25, kGreen)},
     {display(10.625, "hurt3", 20, 3, 0.4), display(11.25, "hurt3", 60, 1, 0.2)}, 1.875, 0.375},
    // Three pop-ups of a third each without the critical flag, then the last half at h + 1.3.
    {"skill_31028", false,
     Lines{anim("hero", 10, "Skill1", 2.4), sound(10.2, "sound/Yinglong_skill1.wav"), sound(11.9, "sound/ice.wav")} +
         flashAt(10, 10, 10.3, 150, 110, 149.9),
     skeletal("EFF_Fairy_1.json", "hero", 10, 700, 100, 140, 10.5, 12.5),
     {voice(10.75), hurt(10.75, 0.2), hurt(10.95, 0.2), hurt(11.15, 0.9), voice(12.05), hurt(12.05, 0.5), loss(12.05),
      display(10.75, "hurt", 40, 3, 0.2), display(12.05, "hurt", 60, 1, 0.2), buff(12.4, "920100", 100),
      tint(12.05, kBlue)},
     {display(10.75, "hurt3", 40, 3, 0.2), display(12.05, "hurt3", 60, 1, 0.2)}, 2.5},
};

class PetDamageMember : public ::testing::TestWithParam<Member> {};

TEST_P(PetDamageMember, LandedBlowPlaysItsRows) {
    const Member& m = GetParam();
    const auto t = strike(m.name, landed({{"ba", kAllBuffs}}));
    EXPECT_EQ(timeline(t), sorted(m.staging + m.perTarget + m.hit + Lines{dimming(m.duration)}));
    EXPECT_NEAR(t.duration, m.duration, 1e-9);
    EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
}

TEST_P(PetDamageMember, MissShowsHurt3AndNothingElseOnTheFoe) {
    const Member& m = GetParam();
    const auto t = strike(m.name, missed({{"ba", kAllBuffs}}));
    EXPECT_EQ(timeline(t), sorted(m.staging + m.perTarget + m.miss + Lines{dimming(m.duration)}));
    EXPECT_NEAR(t.duration, m.duration, 1e-9);
}

TEST_P(PetDamageMember, OnlyAnHtOfExactlyOneLands) {
    const Member& m = GetParam();
    for (const Json& r : {Json{{"dm", 120}, {"ht", 2}, {"ba", kAllBuffs}}, Json{{"dm", 120}, {"ba", kAllBuffs}},
                          Json{{"dm", 120}, {"ht", 0.5}, {"ba", kAllBuffs}}}) {
        const auto t = strike(m.name, r);
        EXPECT_EQ(timeline(t), sorted(m.staging + m.perTarget + m.miss + Lines{dimming(m.duration)})) << r.dump();
    }
}

TEST_P(PetDamageMember, WithoutBuffDataNoBuffTintOrFaint) {
    const Member& m = GetParam();
    Lines want;
    for (const auto& s : m.hit) {
        const bool buffStep = s.find("ADD_BUFF") != std::string::npos || s.find(" color ") != std::string::npos ||
                              s.find("EFF_2.json") != std::string::npos || s.find("Faint.wav") != std::string::npos;
        if (!buffStep) want.push_back(s);
    }
    // Data under the other ids only.
    Json other = kAllBuffs;
    for (const auto& s : m.hit)
        for (auto it = other.begin(); it != other.end();)
            it = s.find('"' + it.key() + '"') != std::string::npos ? other.erase(it) : std::next(it);
    for (const Json& r : {landed(), landed({{"ba", other}}), landed({{"ba", Json::object()}})}) {
        const auto t = strike(m.name, r);
        EXPECT_EQ(timeline(t), sorted(m.staging + m.perTarget + want + Lines{dimming(m.duration)})) << r.dump();
    }
}

TEST_P(PetDamageMember, SeveralTargets) {
    // foe2 stands where the foe stands, so that every step on it is the foe's own.
    const Member& m = GetParam();
    const auto t = strike(m.name, std::vector<Json>{landed({{"ba", kAllBuffs}}), landed({{"ba", kAllBuffs}})},
                          [](Json& s) {
                              s["units"]["foe2"] = s["units"]["foe"];
                              s["targets"] = {"foe", "foe2"};
                          });
    const Lines want = m.everyTarget ? m.staging + m.perTarget + onFoe2(m.perTarget) + m.hit + onFoe2(m.hit)
                                     : m.staging + m.perTarget + m.hit;
    EXPECT_EQ(timeline(t), sorted(want + Lines{dimming(m.duration)}));
    EXPECT_NEAR(t.duration, m.duration, 1e-9);
}

TEST_P(PetDamageMember, EmptyTargetList) {
    const Member& m = GetParam();
    const auto t = strike(m.name, std::vector<Json>{}, [](Json& s) { s["targets"] = Json::array(); });
    if (m.everyTarget) {
        // The sponsor still plays, flashes and dims; the effect's length counts as 0.
        EXPECT_EQ(timeline(t), sorted(m.staging + Lines{dimming(m.emptyDuration)}));
        EXPECT_NEAR(t.duration, m.emptyDuration, 1e-9);
    } else {
        EXPECT_TRUE(t.records.empty());
        EXPECT_EQ(t.duration, 0);
    }
    const auto none = strike(m.name, landed(), [](Json& s) { s["sponsors"] = Json::array(); });
    EXPECT_TRUE(none.records.empty());
    EXPECT_EQ(none.duration, 0);
}

TEST_P(PetDamageMember, PlaysOnTheDemoScene) { playsOnTheDemoScene(GetParam().name); }

INSTANTIATE_TEST_SUITE_P(PetDamage, PetDamageMember, ::testing::ValuesIn(kMembers),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- the number style ---------------------------------------------------------------------------

TEST(PetDamage, CriticalChoosesHurt1AndAdvantageChangesNothing) {
    for (const Member& m : kMembers) {
        Lines want;
        for (std::string s : m.hit)
            if (s.rfind("display ", 0) == 0) {
                if (std::string(m.name) == "skill_31028" || std::string(m.name) == "skill_31026") continue;
                want.push_back(s.replace(s.find(" hurt "), 6, " hurt1 "));
            }
        if (want.empty()) continue;
        auto shown = [](const stage::Trace& t) { return sorted(steps(records(t, "display"))); };
        EXPECT_EQ(shown(strike(m.name, landed({{"ct", 1}}))), sorted(want)) << m.name;
        EXPECT_EQ(shown(strike(m.name, landed({{"ct", 1}, {"kz", 0}}))), sorted(want)) << m.name;
        Lines plain;
        for (const auto& s : m.hit)
            if (s.rfind("display ", 0) == 0) plain.push_back(s);
        EXPECT_EQ(shown(strike(m.name, landed({{"kz", 1}}))), sorted(plain)) << m.name;
        EXPECT_EQ(shown(strike(m.name, landed({{"ct", 2}}))), sorted(plain)) << m.name;
    }
}

TEST(PetDamage, QiongqiShowsTheCriticalNumberATenthLate) {
    EXPECT_EQ(steps(records(strike("skill_31026", landed({{"ct", 1}})), "display")),
              Lines{display(10.6, "hurt1", 24, 5, 0.2)});
}

TEST(PetDamage, YinglongCriticalShowsSixthsAndOtherwiseThirds) {
    EXPECT_EQ(sorted(steps(records(strike("skill_31028", landed({{"ct", 1}})), "display"))),
              sorted({display(10.75, "hurt1", 20, 3, 0.2), display(12.05, "hurt1", 60, 1, 0.2)}));
    // A missed critical blow shows the thirds, like every non-hit.
    EXPECT_EQ(sorted(steps(records(strike("skill_31028", missed({{"ct", 1}})), "display"))),
              sorted({display(10.75, "hurt3", 40, 3, 0.2), display(12.05, "hurt3", 60, 1, 0.2)}));
}

// ---- members that strike every target -----------------------------------------------------------

TEST(PetDamage, EachTargetGetsItsOwnEffectAtItsOwnPlaceAndItsOwnOutcome) {
    // foe2 at (800, 0, 100): its effect stands 100 further in x and 40 nearer in z than the foe's.
    for (const Member& m : kMembers) {
        if (!m.everyTarget) continue;
        const auto t = strike(m.name, std::vector<Json>{landed({{"dm", 60}}), missed()},
                              [](Json& s) { s["targets"] = {"foe", "foe2"}; });
        std::vector<TraceJson> fx;
        for (const auto& r : all(t))
            if ((r["op"] == "spine" || r["op"] == "particle") && r["file"] != "guang.json" &&
                r["file"] != "HitSpark_1.pe")
                fx.push_back(r);
        ASSERT_EQ(fx.size(), 2u) << m.name;
        EXPECT_NEAR(fx[1]["x"].get<double>() - fx[0]["x"].get<double>(), 100, 1e-9) << m.name;
        EXPECT_NEAR(fx[1]["z"].get<double>() - fx[0]["z"].get<double>(), -40, 1e-9) << m.name;
        EXPECT_EQ(fx[0]["t"], fx[1]["t"]) << m.name;
        // The first target's blow lands, the second's does not.
        const auto loss = events(t, "DECREASE_HP");
        ASSERT_EQ(loss.size(), 1u) << m.name;
        EXPECT_EQ(loss[0]["actor"], "foe");
        EXPECT_EQ(loss[0]["params"], TraceJson::array({60})) << m.name;
        EXPECT_TRUE(actions(t, "spineAnim", "foe2").empty()) << m.name;
        for (const auto& d : records(t, "display"))
            EXPECT_EQ(d["name"], d["on"] == "foe" ? "hurt" : "hurt3") << m.name << " " << brief(d);
    }
}

TEST(PetDamage, TargetsWithoutAHitRecordReadAnEmptyOne) {
    // Three targets, one record: the others show `hurt3` with no damage and nothing else.
    const auto t = strike("skill_31020", landed(), [](Json& s) {
        s["units"]["foe3"] = s["units"]["foe2"];
        s["targets"] = {"foe", "foe2", "foe3"};
    });
    EXPECT_EQ(events(t, "DECREASE_HP").size(), 1u);
    EXPECT_EQ(sorted(steps(records(t, "display"))),
              sorted({display(10.75, "hurt", 24, 5, 0.2), "display 10.75 hurt3 foe2 [0,5,0.2] 1",
                      "display 10.75 hurt3 foe3 [0,5,0.2] 1"}));
    EXPECT_NEAR(t.duration, 2.0, 1e-9);
}

TEST(PetDamage, DurationUsesTheLastTargetsEffect) {
    // An engine may answer each effect on its own; the stage answers one asset alike, so the duration
    // follows the asset: a longer "Skill" moves the duration and every target's removal with it.
    const auto t = strike("skill_31017", std::vector<Json>{landed(), landed()}, [](Json& s) {
        s["targets"] = {"foe", "foe2"};
        s["effects"]["EFF_Pet_6.json"]["animations"]["Skill"]["duration"] = 2.5;
    });
    EXPECT_NEAR(t.duration, 0.375 + 2.5, 1e-9);
    const auto effects = records(t, "spine");
    ASSERT_EQ(effects.size(), 3u);  // the flash and one effect per target
    for (std::size_t i = 1; i < effects.size(); ++i)
        EXPECT_EQ(steps(actions(t, "remove", effects[i]["id"].get<std::string>())),
                  Lines{act(effects[i]["id"].get<std::string>(), 12.875, "remove []")});
}

// ---- the members told step by step --------------------------------------------------------------

TEST(PetDamage, QilinBladeTurnsFromTheSponsorTowardTheTarget) {
    // The foe raised by 100: the angle from the hero, atan2(260 − 160, 500), plus 180.
    const auto t = strike("skill_31012", landed(), [](Json& s) { s["units"]["foe"]["y"] = 120; });
    const auto turns = actions(t, "rotateTo");
    ASSERT_EQ(turns.size(), 1u);
    const Action turn = typed(turns[0]).action();
    EXPECT_NEAR(turn.degrees(), std::atan2(100.0, 500.0) * 180 / std::acos(-1.0) + 180, 1e-9);
    EXPECT_EQ(turn.duration(), 0);
}

TEST(PetDamage, QilinClosingStepsEndAtTheBladesLengthNotAfterIt) {
    // A longer blade: the faint effect, the buff, the dimming and the duration follow b alone,
    // while the blade itself is removed at c + b.
    const auto t = strike("skill_31012", landed({{"ba", kAllBuffs}}), [](Json& s) {
        s["effects"]["EFF_Fairy_5.json"]["animations"]["Skill"]["duration"] = 3;
    });
    EXPECT_NEAR(t.duration, 3, 1e-9);
    EXPECT_EQ(steps(events(t, "ADD_BUFF")), Lines{buff(12.9, "920101", 101)});
    const Lines tl = timeline(t);
    for (const std::string& s : {removal("EFF_Fairy_5.json", 13.5), removal("EFF_2.json", 13), dimming(3),
                                spine("EFF_2.json", "foe", 12.7, 700, 220, 139.9)})
        EXPECT_NE(std::find(tl.begin(), tl.end(), s), tl.end()) << s;
}

TEST(PetDamage, TurtleFaintIsAskedToPlayBeforeItShows) {
    // The faint effect is created at A + e − 0.4 = 10.85; its "Skill" is asked for at 10.7. The
    // stage keeps the request, and the effect plays once it exists.
    const auto t = strike("skill_31015", landed({{"ba", {{"920101", 1}}}}));
    const auto faint = records(t, "spine", "foe");
    ASSERT_EQ(faint.size(), 1u);
    EXPECT_EQ(faint[0]["file"], "EFF_2.json");
    EXPECT_NEAR(faint[0]["t"].get<double>(), 10.85, 1e-9);
    const std::string id = faint[0]["id"].get<std::string>();
    EXPECT_EQ(steps(records(t, "action", id)),
              (Lines{act(id, 10.7, R"(spineAnim ["Skill",0])"), act(id, 11, "remove []")}));
}

TEST(PetDamage, EveryTargetsEffectIsMadeBeforeAnyOutcome) {
    // Three targets, the middle one missed: the three main effects are made first, right after the
    // flash (31022 has none), and before the first pop-up of any target.
    for (const std::string_view name :
         {"skill_31004", "skill_31006", "skill_31017", "skill_31020", "skill_31022", "skill_31027"}) {
        const auto t = strike(name, std::vector<Json>{landed({{"ba", kAllBuffs}}), missed(), landed()}, [](Json& s) {
            s["units"]["foe3"] = s["units"]["foe2"];
            s["targets"] = {"foe", "foe2", "foe3"};
        });
        std::vector<std::string> made;  // the ids made before the first display call
        for (const auto& r : all(t)) {
            if (r["op"] == "display") break;
            if ((r["op"] == "spine" || r["op"] == "particle") && r["file"] != "guang.json")
                made.push_back(r["id"].get<std::string>() + " " + r["owner"].get<std::string>());
        }
        const bool flash = name != "skill_31022";
        const auto id = [&](int n) { return "fx" + std::to_string(n + (flash ? 1 : 0)); };
        const bool onTarget = name == "skill_31017" || name == "skill_31022" || name == "skill_31027";
        const auto owner = [&](std::string_view foe) { return std::string(onTarget ? foe : "hero"); };
        EXPECT_EQ(made, (std::vector<std::string>{id(1) + " " + owner("foe"), id(2) + " " + owner("foe2"),
                                                  id(3) + " " + owner("foe3")}))
            << name;
    }
}

}  // namespace
}  // namespace battlefx::testing
