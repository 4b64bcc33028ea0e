// The pet support skills, on the reference stage.
//
// The scene: the hero at (200, 10, 150) facing +x; the foe at (700, 20, 140) facing −x, so the
// point d in front of the foe is x = 700 − d. The hero's "Skill1" lasts 1.25 with "cast" at 0.5,
// "Skill2" 1.0 with "cast" at 0.375; every skeletal main effect's "Skill" lasts 1.5. Start 10.
// The expected times below are worked out by hand from the member tables.
#include "battle/skills/pet_skill_steps.hpp"
#include "support/duel.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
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
    "EFF_Pet_1.json": {"animations": {"Skill": {"duration": 1.5}}},
    "EFF_Pet_2.json": {"animations": {"Skill": {"duration": 1.5}}},
    "EFF_Pet_3.json": {"animations": {"Skill": {"duration": 1.5}}},
    "EFF_Pet_5.json": {"animations": {"Skill": {"duration": 1.5}}},
    "EFF_Pet_8.json": {"animations": {"Skill": {"duration": 1.5}}},
    "EFF_Human_3.json": {"animations": {"Skill": {"duration": 1.5}}}
  },
  "params": {"sp": [{"acel": 2}]}
})";

// Buff data under every id that the pet support skills hand over.
const Json kAllBuffs = {{"920020", 20},   {"920030", 30},   {"920060", 60},   {"920080", 80},
                        {"920102", 102},  {"920112", 112},  {"920122", 122},  {"920123", 123},
                        {"920134", 134},  {"920135", 135}};

stage::Trace treat(std::string_view name, std::vector<Json> hits, const std::function<void(Json&)>& edit = {}) {
    Json s = duel(kScene);
    s["params"]["tg"] = hits;
    if (edit) edit(s);
    return play(name, s.dump());
}
stage::Trace treat(std::string_view name, Json hit, const std::function<void(Json&)>& edit = {}) {
    return treat(name, std::vector<Json>{std::move(hit)}, edit);
}
Json withHt(Json ht, Json ba = kAllBuffs) {
    Json h = {{"dm", 120}, {"ba", std::move(ba)}};
    if (!ht.is_null()) h["ht"] = std::move(ht);
    return h;
}

// ---- every member -------------------------------------------------------------------------------

struct Member {
    const char* name;
    bool everyTarget;
    Lines staging;    // voice, animation, flash, the effects and sounds made once
    Lines perTarget;  // the effect of one treated target
    Lines buffs;      // on the foe, with data under every id
    Lines label;      // on the foe when its `ht` is 0
    double duration;
    double emptyDuration = 0;  // every-target members with an empty target list
    Lines otherwise{};         // on the foe when its `ht` is not 0 (skill_31000)
};

const Member kMembers[] = {
    // The label when `ht` is 0, the hit reaction otherwise; no HP loss either way.
    {"skill_31000", false,
     Lines{sound(10, "sound/Butterfly_Attack.wav"), anim("hero", 10, "Skill1", 0), sound(10.65, "sound/hudiemabi.wav")} +
         flashAt(10.9, 10.9, 11.2, 230, 140, 149.9),
     skeletal("EFF_Pet_1.json", "hero", 10.65, 700, 100, 140, 10.65, 12.15), {buff(12.05, "920080", 80)}, label(11.3),
     2.15, 0, {voice(10.75), hurt(10.75, 0.8), hurt(11.55, 0.6)}},
    {"skill_31002", true,
     Lines{sound(10, "sound/Qinmonv_Skill.wav"), anim("hero", 10, "Skill1", 0), sound(10.1, "sound/Qin.wav")} +
         flashAt(10, 10, 10.3, 200, 110, 149.9),
     {particle("EFF_Pet_4.pe", "foe", 10.5, 700, 120, 140), removal("EFF_Pet_4.pe", 12)}, {buff(11.9, "920134", 134)},
     label(10.7), 2.0, 0.5},
    {"skill_31003", true,
     Lines{sound(10, "sound/Qinmonv_Skill.wav"), anim("hero", 10, "Skill2", 0), sound(10.3, "sound/Qin.wav")} +
         flashAt(10, 10, 10.3, 200, 110, 149.9),
     {particle("EFF_Pet_4.pe", "foe", 10.375, 700, 120, 140), removal("EFF_Pet_4.pe", 11.875)},
     {buff(11.775, "920112", 112)}, {}, 1.875, 0.375},
    // The effect stands at the sponsor.
    {"skill_31005", false,
     Lines{sound(10, "sound/Lotus_Skill.wav"), anim("hero", 10, "Skill2", 0), sound(11, "sound/Heal1.wav"),
           particle("EFF_Fairy_0.pe", "hero", 10.8, 200, 190, 150), removal("EFF_Fairy_0.pe", 12.9)} +
         flashAt(10.7, 10.7, 11, 185, 210, 149.9),
     {}, {buff(12.8, "920123", 123)}, {}, 2.9},
    {"skill_31007", true,
     Lines{sound(10, "sound/Queen_Skill.wav"), anim("hero", 10, "Skill2", 1.9), sound(10.375, "sound/Buff.wav")} +
         flashAt(10.2, 10.2, 10.5, 140, 150, 149.9),
     skeletal("EFF_Pet_3.json", "hero", 10.375, 700, 180, 140.1, 10.375, 11.875), {buff(11.775, "920030", 30)}, {},
     1.875, 0.375},
    {"skill_31009", true,
     Lines{sound(10, "sound/Swordman_Skill.wav"), anim("hero", 10, "Skill2", 2.2), sound(10.375, "sound/Buff.wav")} +
         flashAt(10, 10, 10.3, 200, 110, 149.9),
     skeletal("EFF_Pet_3.json", "hero", 10.375, 700, 170, 140.1, 10.375, 11.875), {buff(11.775, "920030", 30)}, {},
     1.875, 0.375},
    // Two buffs at one moment, "920030" first.
    {"skill_31011", false,
     Lines{sound(10, "sound/Tiger_Skill.wav"), anim("hero", 10, "Skill2", 0)} + flashAt(10, 10, 10.3, 200, 110, 149.9),
     skeletal("EFF_Pet_5.json", "hero", 11, 200, 160, 150.1, 11, 12.5),
     {buff(12.4, "920030", 30), buff(12.4, "920135", 135)}, {}, 2.5},
    {"skill_31013", true,
     Lines{sound(10.4, "sound/Qilin_skill.wav"), anim("hero", 10, "Skill2", 0), sound(10.375, "sound/Buff.wav")} +
         flashAt(10, 10, 10.3, 220, 120, 149.9),
     skeletal("EFF_Pet_3.json", "hero", 10.375, 700, 160, 140.1, 10.375, 11.875), {buff(11.775, "920030", 30)}, {},
     1.875, 0.375},
    {"skill_31014", true,
     Lines{sound(10, "sound/Turtle_Skill.wav"), anim("hero", 10, "Skill1", 0), sound(11.25, "sound/Adddefense.wav")} +
         flashAt(10.1, 10.1, 10.4, 210, 170, 149.9),
     skeletal("EFF_Human_3.json", "hero", 11.25, 700, 100, 140, 11.25, 12.75), {buff(12.65, "920020", 20)}, {}, 2.75,
     1.25},
    {"skill_31016", true,
     Lines{sound(10.5, "sound/Qian_Skill.wav"), anim("hero", 10, "Skill1", 0), sound(10.5, "sound/LockBefore.wav")} +
         flashAt(10, 10, 10.3, 200, 90, 149.9),
     skeletal("EFF_Pet_8.json", "hero", 10.5, 700, 70, 139.9, 10.5, 12), {buff(11.9, "920030", 30)}, {}, 2.0, 0.5},
    // c is read from "Skill1" although the hero plays "Skill2".
    {"skill_31018", true,
     Lines{sound(10, "sound/Fox_Skill.wav"), anim("hero", 10, "Skill2", 0), sound(10.5, "sound/Heal1.wav")} +
         flashAt(10, 10, 10.3, 200, 110, 149.9),
     {particle("EFF_Fairy_0.pe", "hero", 10.5, 700, 175, 140), removal("EFF_Fairy_0.pe", 12.5)},
     {buff(12.4, "920123", 123)}, {}, 2.5, 0.5},
    {"skill_31019", false,
     Lines{sound(10, "sound/Fox_Skill.wav"), anim("hero", 10, "Skill2", 0), sound(10.575, "sound/Heartmove.wav"),
           sound(11.675, "sound/Sweet.wav")} +
         flashAt(10, 10, 10.3, 200, 110, 149.9),
     {particle("EFF_Elf_2.pe", "foe", 10.375, 700, 100, 140), removal("EFF_Elf_2.pe", 11.875)},
     {buff(11.775, "920122", 122)}, label(11.575), 1.875},
    {"skill_31021", true,
     Lines{sound(10, "sound/Panda_Skill.wav"), anim("hero", 10, "Skill2", 0), sound(10.375, "sound/Debuff.wav")} +
         flashAt(10, 10, 10.3, 200, 110, 149.9),
     skeletal("EFF_Pet_2.json", "foe", 10.375, 700, 190, 140.1, 10.375, 11.875), {buff(11.775, "920135", 135)},
     label(10.475), 1.875, 0.375},
    // The voice at A − 0.3, the effect at the end of the sponsor's animation.
    {"skill_31023", true,
     Lines{sound(10.7, "sound/Alpaca_Skill.wav"), anim("hero", 10, "Skill2", 0), sound(11, "sound/Debuff.wav")} +
         flashAt(10, 10, 10.3, 200, 110, 149.9),
     skeletal("EFF_Pet_2.json", "foe", 11, 700, 194, 140.1, 11, 12.5), {buff(12.4, "920060", 60)}, label(11.1), 2.5,
     1.0},
    // The effect stands at the sponsor.
    {"skill_31025", false,
     Lines{sound(10, "sound/Zhuque_skill.wav"), anim("hero", 10, "Skill2", 1.9), sound(10.375, "sound/Buff.wav")} +
         flashAt(10, 10, 10.3, 200, 110, 149.9) +
         skeletal("EFF_Pet_3.json", "hero", 10.375, 200, 170, 150.1, 10.375, 11.875),
     {}, {buff(11.775, "920102", 102)}, {}, 1.875},
    {"skill_31029", true,
     Lines{sound(10.2, "sound/Yinglong_skill2.wav"), anim("hero", 10, "Skill2", 0), sound(10.375, "sound/Buff.wav")} +
         flashAt(10, 10, 10.3, 150, 110, 149.9),
     skeletal("EFF_Pet_3.json", "hero", 10.375, 700, 194, 140.1, 10.375, 11.875), {buff(11.775, "920030", 30)}, {},
     1.875, 0.375},
};

class PetSupportMember : public ::testing::TestWithParam<Member> {};

TEST_P(PetSupportMember, ReachedTargetGetsItsBuff) {
    const Member& m = GetParam();
    for (const Json& ht : {Json(1), Json(), Json(2)}) {
        const auto t = treat(m.name, withHt(ht));
        EXPECT_EQ(timeline(t), sorted(m.staging + m.perTarget + m.buffs + m.otherwise + Lines{dimming(m.duration)}))
            << "ht " << ht.dump();
        EXPECT_NEAR(t.duration, m.duration, 1e-9);
        EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
    }
}

TEST_P(PetSupportMember, TargetNotReachedShowsTheLabelAndStillGetsItsBuff) {
    const Member& m = GetParam();
    const auto t = treat(m.name, withHt(0));
    EXPECT_EQ(timeline(t), sorted(m.staging + m.perTarget + m.buffs + m.label + Lines{dimming(m.duration)}));
    EXPECT_NEAR(t.duration, m.duration, 1e-9);
}

TEST_P(PetSupportMember, WithoutBuffDataNoBuffAndNothingElseChanges) {
    const Member& m = GetParam();
    for (const Json& ba : {Json(), Json::object(), Json{{"920010", 1}, {"920000", 2}}}) {
        Json hit = withHt(1, ba);
        if (ba.is_null()) hit.erase("ba");
        const auto t = treat(m.name, hit);
        EXPECT_EQ(timeline(t), sorted(m.staging + m.perTarget + m.otherwise + Lines{dimming(m.duration)})) << ba.dump();
    }
}

TEST_P(PetSupportMember, NeverReportsHpLossOrShowsANumber) {
    const Member& m = GetParam();
    for (const Json& ht : {Json(0), Json(1)}) {
        const auto t = treat(m.name, withHt(ht));
        EXPECT_TRUE(records(t, "display").empty());
        EXPECT_TRUE(events(t, "DECREASE_HP").empty());
        EXPECT_TRUE(events(t, "ADD_HP").empty());
    }
}

TEST_P(PetSupportMember, SeveralTargets) {
    // foe2 stands where the foe stands, so that every step on it is the foe's own; it is not reached.
    const Member& m = GetParam();
    const auto t = treat(m.name, std::vector<Json>{withHt(1), withHt(0)}, [](Json& s) {
        s["units"]["foe2"] = s["units"]["foe"];
        s["targets"] = {"foe", "foe2"};
    });
    const Lines want = m.everyTarget ? m.staging + m.perTarget + onFoe2(m.perTarget) + m.buffs + onFoe2(m.buffs) +
                                           onFoe2(m.label)
                                     : m.staging + m.perTarget + m.buffs + m.otherwise;
    EXPECT_EQ(timeline(t), sorted(want + Lines{dimming(m.duration)}));
    EXPECT_NEAR(t.duration, m.duration, 1e-9);
}

TEST_P(PetSupportMember, EmptyTargetList) {
    const Member& m = GetParam();
    const auto t = treat(m.name, std::vector<Json>{}, [](Json& s) { s["targets"] = Json::array(); });
    if (m.everyTarget) {
        // The sponsor still plays, flashes and dims; the effect's length counts as 0.
        EXPECT_EQ(timeline(t), sorted(m.staging + Lines{dimming(m.emptyDuration)}));
        EXPECT_NEAR(t.duration, m.emptyDuration, 1e-9);
        EXPECT_TRUE(events(t, "ADD_BUFF").empty());
    } else {
        EXPECT_TRUE(t.records.empty());
        EXPECT_EQ(t.duration, 0);
    }
    const auto none = treat(m.name, withHt(1), [](Json& s) { s["sponsors"] = Json::array(); });
    EXPECT_TRUE(none.records.empty());
    EXPECT_EQ(none.duration, 0);
}

TEST_P(PetSupportMember, PlaysOnTheDemoScene) { playsOnTheDemoScene(GetParam().name); }

INSTANTIATE_TEST_SUITE_P(PetSupport, PetSupportMember, ::testing::ValuesIn(kMembers),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- the points in detail -----------------------------------------------------------------------

TEST(PetSupport, TigerHandsOverEachOfItsTwoBuffsByItself) {
    struct Case {
        Json ba;
        Lines buffs;
    } const cases[] = {
        {{{"920030", 3}, {"920135", 5}}, {buff(12.4, "920030", 3), buff(12.4, "920135", 5)}},
        {{{"920135", 5}}, {buff(12.4, "920135", 5)}},
        {{{"920030", 3}}, {buff(12.4, "920030", 3)}},
        {Json::object(), {}},
    };
    for (const auto& c : cases) {
        for (const Json& ht : {Json(0), Json(1)}) {
            const auto t = treat("skill_31011", withHt(ht, c.ba));
            // In this order, whatever order the record lists them in.
            EXPECT_EQ(steps(events(t, "ADD_BUFF")), c.buffs) << c.ba.dump() << " ht " << ht.dump();
        }
    }
}

TEST(PetSupport, BuffDataTravelsUnchanged) {
    const Json data = {{"turns", 2}, {"stacks", Json::array({1, "two"})}, {"text", "a \"quoted\" text"}};
    const auto t = treat("skill_31016", withHt(1, {{"920030", data}}));
    const auto buffs = events(t, "ADD_BUFF");
    ASSERT_EQ(buffs.size(), 1u);
    EXPECT_EQ(buffs[0]["params"][1].dump(), TraceJson(data).dump());
}

TEST(PetSupport, EachTargetGetsItsOwnEffectAtItsOwnPlace) {
    // foe2 at (800, 0, 100): its effect stands 100 further in x and 40 nearer in z than the foe's,
    // and 20 lower where the effect's height follows the target's.
    for (const Member& m : kMembers) {
        if (!m.everyTarget) continue;
        const auto t = treat(m.name, std::vector<Json>{withHt(1), withHt(0)},
                             [](Json& s) { s["targets"] = {"foe", "foe2"}; });
        std::vector<TraceJson> fx;
        for (const auto& r : all(t))
            if ((r["op"] == "spine" || r["op"] == "particle") && r["file"] != "guang.json") fx.push_back(r);
        ASSERT_EQ(fx.size(), 2u) << m.name;
        EXPECT_NEAR(fx[1]["x"].get<double>() - fx[0]["x"].get<double>(), 100, 1e-9) << m.name;
        EXPECT_NEAR(fx[1]["z"].get<double>() - fx[0]["z"].get<double>(), -40, 1e-9) << m.name;
        EXPECT_EQ(fx[0]["t"], fx[1]["t"]) << m.name;
        const std::string name = m.name;
        const bool followsHeight = name == "skill_31002" || name == "skill_31003" || name == "skill_31016" ||
                                   name == "skill_31021" || name == "skill_31023" || name == "skill_31029";
        EXPECT_NEAR(fx[1]["y"].get<double>() - fx[0]["y"].get<double>(), followsHeight ? -20 : 0, 1e-9) << m.name;
        // Each target's buff on itself.
        const auto buffs = events(t, "ADD_BUFF");
        ASSERT_EQ(buffs.size(), 2u) << m.name;
        EXPECT_EQ(buffs[0]["actor"], "foe");
        EXPECT_EQ(buffs[1]["actor"], "foe2");
    }
}

TEST(PetSupport, TargetsWithoutAHitRecordReadAnEmptyOne) {
    // Two targets, one record: the second has no `ht` (no label) and no buff data.
    const auto t = treat("skill_31021", withHt(0), [](Json& s) { s["targets"] = {"foe", "foe2"}; });
    EXPECT_EQ(steps(events(t, "ADD_BUFF")), Lines{buff(11.775, "920135", 135)});
    const auto labels = records(t, "text");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]["owner"], "foe");
    EXPECT_NEAR(t.duration, 1.875, 1e-9);
}

TEST(PetSupport, LabelsComeAfterEveryTargetsEffect) {
    // Three targets, the middle one not reached: the three main effects are made first (fx2 to fx4,
    // after the flash), then the label on the middle one.
    for (const std::string_view name : {"skill_31002", "skill_31021", "skill_31023"}) {
        const auto t = treat(name, std::vector<Json>{withHt(1), withHt(0), withHt(1)}, [](Json& s) {
            s["units"]["foe3"] = s["units"]["foe2"];
            s["targets"] = {"foe", "foe2", "foe3"};
        });
        std::vector<std::string> made;
        for (const auto& r : all(t))
            if (r["op"] == "spine" || r["op"] == "particle" || r["op"] == "text")
                made.push_back(r["id"].get<std::string>() + " " + r["op"].get<std::string>() + " " +
                               r["owner"].get<std::string>());
        const std::string fx = name == "skill_31002" ? "particle" : "spine";
        EXPECT_EQ(made, (std::vector<std::string>{"fx1 spine hero", "fx2 " + fx + " foe", "fx3 " + fx + " foe2",
                                                  "fx4 " + fx + " foe3", "fx5 text foe2"}))
            << name;
    }
}

}  // namespace
}  // namespace battlefx::testing
