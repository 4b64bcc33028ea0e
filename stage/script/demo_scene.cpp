// The built-in demo scene: a hero facing two foes, with animation data for every unit
// animation and event, and every skeletal effect asset, that the choreographies read.
#include <battlefx/stage/scene.hpp>

namespace battlefx::stage {

namespace {

// targets and tg go together by position: foe has the record with dm 120 and the buff table, foe2
// the one with dm 80 and no ba. A choreography that strikes just its first target, as ac_0 does,
// thus reports 120 and leaves foe2 alone. The hero's ID matters too: for 21070 ac_0 adds sword
// sounds, from Sword_Out at 0.2 to Sword_In at 1.4 with this Attack of 1.2 and hurt at 0.5.
// Effects are keyed by asset name, then animation, then event, and each event time lies before its
// animation's duration.
constexpr std::string_view kDemoScene = R"json({
  "start": 0,
  "units": {
    "hero": {
      "x": 200, "y": 0, "z": 150, "facing": 1,
      "strings": {"ID": "21070", "Attack": "sound/hero_attack.wav", "Fight": "sound/hero_fight.wav",
                  "Behit1": "sound/hero_behit1.wav", "Behit2": "sound/hero_behit2.wav"},
      "properties": {"gd": 1},
      "animations": {
        "Attack":  {"duration": 1.2, "events": {"hurt": 0.5}},
        "Attack1": {"duration": 1.0, "events": {"hurt": 0.4}},
        "Skill1":  {"duration": 1.3, "events": {"cast": 0.5, "hurt": 0.7}},
        "Skill1B": {"duration": 1.3, "events": {"cast": 0.6}},
        "Skill1E": {"duration": 0.6},
        "Skill2":  {"duration": 1.0, "events": {"cast": 0.4, "hurt": 0.6}},
        "Skill":   {"duration": 1.2},
        "Skill2E": {"duration": 0.5},
        "Skill3":  {"duration": 2.0},
        "Skill3B": {"duration": 1.0, "events": {"fly": 0.5}},
        "Skill3E": {"duration": 0.5},
        "Skill3EE": {"duration": 0.4},
        "Skill4":  {"duration": 1.2, "events": {"cast": 0.3}},
        "Win":     {"duration": 1.0},
        "Common":  {"duration": 0.5},
        "Hurt":    {"duration": 0.4}
      }
    },
    "foe": {
      "x": 700, "y": 0, "z": 150, "facing": -1,
      "strings": {"ID": "30001", "Attack": "sound/foe_attack.wav", "Fight": "sound/foe_fight.wav",
                  "Behit1": "sound/foe_behit1.wav", "Behit2": "sound/foe_behit2.wav"},
      "properties": {"gd": 0},
      "animations": {
        "Attack": {"duration": 1.0, "events": {"hurt": 0.4}},
        "Hurt":   {"duration": 0.4}
      }
    },
    "foe2": {
      "x": 780, "y": 0, "z": 110, "facing": -1,
      "strings": {"ID": "30002", "Attack": "sound/foe_attack.wav", "Fight": "sound/foe_fight.wav",
                  "Behit1": "sound/foe_behit1.wav", "Behit2": "sound/foe_behit2.wav"},
      "properties": {"gd": 0},
      "animations": {
        "Attack": {"duration": 1.0, "events": {"hurt": 0.4}},
        "Hurt":   {"duration": 0.4}
      }
    }
  },
  "effects": {
    "guang.json":        {"animations": {"guang": {"duration": 0.3}}},
    "EFF_Human_1.json":  {"animations": {"SkillB": {"duration": 0.4}, "SkillE": {"duration": 0.6},
                                         "Skill": {"duration": 1.0, "events": {"hurt": 0.5}}}},
    "EFF_Fairy_2.json":  {"animations": {"Skill": {"duration": 1.6, "events": {"hurt": 0.9}}}},
    "EFF_Pet_0.json":    {"animations": {"Skill": {"duration": 0.8, "events": {"hurt": 0.3}}}},
    "EFF_Pet_3.json":    {"animations": {"Skill": {"duration": 1.0}}},
    "EFF_2.json":        {"animations": {"Skill": {"duration": 0.6}}},
    "EFF_Human_0.json":  {"animations": {"Skill": {"duration": 1.0, "events": {"hurt": 0.4}}}},
    "EFF_Human_2.json":  {"animations": {"Skill": {"duration": 1.2, "events": {"hurt": 0.5}}}},
    "EFF_Human_3.json":  {"animations": {"Skill": {"duration": 1.0}}},
    "EFF_Human_4.json":  {"animations": {"Skill": {"duration": 1.6}}},
    "EFF_Human_5.json":  {"animations": {"Skill": {"duration": 1.4, "events": {"hurt": 0.3}}}},
    "EFF_Human_6.json":  {"animations": {"Skill": {"duration": 1.2, "events": {"hurt": 0.5}}}},
    "EFF_Human_7.json":  {"animations": {"Skill": {"duration": 1.0, "events": {"hurt": 0.4}}}},
    "EFF_Human_8.json":  {"animations": {"Skill": {"duration": 1.2, "events": {"hurt": 0.4}}}},
    "EFF_Fairy_1.json":  {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.4}}}},
    "EFF_Fairy_4.json":  {"animations": {"Skill": {"duration": 1.6, "events": {"hurt": 0.6}}}},
    "EFF_Fairy_5.json":  {"animations": {"Skill": {"duration": 1.8, "events": {"hurt": 0.5}}}},
    "EFF_Fairy_6.json":  {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.6}}}},
    "EFF_Fairy_7.json":  {"animations": {"Skillbefore": {"duration": 0.6}, "Skill": {"duration": 1.2}}},
    "EFF_Demon_1.json":  {"animations": {"Skill": {"duration": 1.4, "events": {"hurt": 0.5}}}},
    "EFF_Demon_3.json":  {"animations": {"Skill": {"duration": 2.4}}},
    "EFF_Demon_4.json":  {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.3}}}},
    "EFF_Demon_5.json":  {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.6}}}},
    "EFF_Demon_6.json":  {"animations": {"Skill": {"duration": 1.4, "events": {"hurt": 0.4}}}},
    "EFF_Demon_7.json":  {"animations": {"Skill": {"duration": 1.2, "events": {"hurt": 0.3}}}},
    "EFF_Elf_1.json":    {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.3}}}},
    "EFF_Elf_3.json":    {"animations": {"Skill": {"duration": 1.5, "events": {"hurt": 0.4}}}},
    "EFF_Elf_5.json":    {"animations": {"Skill": {"duration": 1.8, "events": {"hurt": 0.3}}}},
    "EFF_Elf_6.json":    {"animations": {"Skill": {"duration": 2.0, "events": {"hurt": 0.2, "hurt1": 0.4, "hurt2": 0.6,
                                                                          "hurt3": 0.8, "hurt4": 1.0}}}},
    "EFF_Pet_1.json":    {"animations": {"Skill": {"duration": 1.0}}},
    "EFF_Pet_2.json":    {"animations": {"Skill": {"duration": 1.0}}},
    "EFF_Pet_5.json":    {"animations": {"Skill": {"duration": 1.0}}},
    "EFF_Pet_6.json":    {"animations": {"Skill": {"duration": 1.2, "events": {"hurt": 0.3}}}},
    "EFF_Pet_7.json":    {"animations": {"Skill": {"duration": 1.0, "events": {"hurt": 0.4}}}},
    "EFF_Pet_8.json":    {"animations": {"Skill": {"duration": 1.0}}}
  },
  "sponsors": ["hero"],
  "targets": ["foe", "foe2"],
  "params": {
    "sp": [{"acel": 2, "ak": 25}],
    "tg": [{"dm": 120, "ht": 1, "kz": 0, "ct": 0,
            "ba": {"920000": {"turns": 2}, "920010": {"turns": 2}, "920090": {"turns": 2},
                   "920030": {"turns": 2}, "920080": {"turns": 1}, "920100": {"turns": 1},
                   "920101": {"turns": 1},
                   "920020": {"turns": 2}, "920060": {"turns": 2}, "920102": {"turns": 3}, "920112": {"turns": 3},
                   "920122": {"turns": 1}, "920123": {"turns": 1}, "920134": {"turns": 2}, "920135": {"turns": 2}}},
           {"dm": 80, "ht": 1, "kz": 1, "ct": 1}]
  }
})json";

}  // namespace

// Gives the unparsed JSON, for a caller that wants to show it, save it or change it before
// parsing. The view refers to a string literal, so it stays valid for the whole run and needs no
// owner.
std::string_view demoSceneText() noexcept { return kDemoScene; }

// Parses the text afresh at each call and returns the scene by value, so a caller may change
// units, sponsors or targets without touching what the next caller gets. The compiler sees the
// scene as mere text, so a mistake made while editing it shows when this runs, not when the
// program is built; the bracketed name then takes the place of a file path.
Scene demoScene() { return parseScene(kDemoScene, "<demo scene>"); }

}  // namespace battlefx::stage
