// The built-in demo battle: a hero and its pet against two foes. The hero's axe lands buff
// 920010 on the foe and the pet's blades land 920090 on the second foe; the foes strike back;
// the hero heals the pet, whose heal buff 920123 shows its own heal as it lands; both damage
// buffs tick, the hero strikes again, and both buffs end.
#include "stage/script/battle.hpp"

namespace battlefx::stage {

namespace {

// Names under sponsors, targets and on are keys of units. The ticks and ends of 920010 and 920090
// come after the attacks that hand those buffs over; placed earlier they would still play, but
// with a warning that the unit does not hold the buff. No entry ends 920123, so once landed it
// stays with the pet. An `_add` gets the amount field of the buff data: 10 for 920123, and 0 for
// 920010 and 920090, whose data has turns and no amount.
constexpr std::string_view kDemoBattle = R"json({
  "start": 0,
  "units": {
    "hero": {
      "x": 220, "y": 0, "z": 150, "facing": 1, "hp": 1200,
      "strings": {"ID": "10020", "Attack": "sound/hero_attack.wav", "Fight": "sound/hero_fight.wav",
                  "Behit1": "sound/hero_behit1.wav", "Behit2": "sound/hero_behit2.wav"},
      "properties": {"gd": 1},
      "animations": {
        "Attack":  {"duration": 1.2, "events": {"hurt": 0.5}},
        "Attack1": {"duration": 1.0, "events": {"hurt": 0.4}},
        "Skill1":  {"duration": 1.3, "events": {"cast": 0.5, "hurt": 0.7}},
        "Skill1E": {"duration": 0.6},
        "Common":  {"duration": 0.5},
        "Hurt":    {"duration": 0.4}
      }
    },
    "pet": {
      "x": 120, "y": 0, "z": 100, "facing": 1, "hp": 800,
      "strings": {"ID": "11012", "Attack": "sound/pet_attack.wav", "Fight": "sound/pet_fight.wav",
                  "Behit1": "sound/pet_behit1.wav", "Behit2": "sound/pet_behit2.wav"},
      "properties": {"gd": 0},
      "animations": {
        "Skill2": {"duration": 1.5, "events": {"cast": 0.6}},
        "Hurt":   {"duration": 0.4}
      }
    },
    "foe": {
      "x": 700, "y": 0, "z": 150, "facing": -1, "hp": 900,
      "strings": {"ID": "30001", "Attack": "sound/foe_attack.wav", "Fight": "sound/foe_fight.wav",
                  "Behit1": "sound/foe_behit1.wav", "Behit2": "sound/foe_behit2.wav"},
      "properties": {"gd": 0},
      "animations": {"Attack": {"duration": 1.0, "events": {"hurt": 0.4}}, "Hurt": {"duration": 0.4}}
    },
    "foe2": {
      "x": 800, "y": 0, "z": 100, "facing": -1, "hp": 900,
      "strings": {"ID": "30002", "Attack": "sound/foe_attack.wav", "Fight": "sound/foe_fight.wav",
                  "Behit1": "sound/foe_behit1.wav", "Behit2": "sound/foe_behit2.wav"},
      "properties": {"gd": 0},
      "animations": {"Attack": {"duration": 1.0, "events": {"hurt": 0.4}}, "Hurt": {"duration": 0.4}}
    }
  },
  "effects": {
    "guang.json": {"animations": {"guang": {"duration": 0.3}}}
  },
  "actions": [
    {"name": "attack_10020", "sponsors": ["hero"], "targets": ["foe"],
     "params": {"sp": [{"acel": 2}], "tg": [{"dm": 120, "ht": 1, "kz": 0, "ba": {"920010": {"turns": 2}}}]}},
    {"name": "attack_11012", "sponsors": ["pet"], "targets": ["foe2"],
     "params": {"sp": [{"acel": 1}], "tg": [{"dm": 80, "ht": 1, "kz": 0, "ba": {"920090": {"turns": 2}}}]}},
    {"name": "ac_0", "sponsors": ["foe"], "targets": ["hero"],
     "params": {"sp": [{"acel": 3}], "tg": [{"dm": 90, "ht": 1, "kz": 0}]}},
    {"name": "ac_0", "sponsors": ["foe2"], "targets": ["pet"],
     "params": {"sp": [{"acel": 5}], "tg": [{"dm": 60, "ht": 1, "kz": 1}]}},
    {"name": "skill_20010", "sponsors": ["hero"], "targets": ["pet"],
     "params": {"sp": [{"acel": 3}], "tg": [{"dm": -50, "ht": 1, "ba": {"920123": {"turns": 1, "amount": 10}}}]}},
    {"tick": "920010", "on": "foe", "amount": 25},
    {"tick": "920090", "on": "foe2", "amount": 30},
    {"name": "ac_0", "sponsors": ["hero"], "targets": ["foe2"],
     "params": {"sp": [{"acel": 2}], "tg": [{"dm": 150, "ht": 1, "kz": 1}]}},
    {"end": "920090", "on": "foe2"},
    {"end": "920010", "on": "foe"}
  ]
})json";

}  // namespace

// The view refers to a string literal, which lives as long as the program, so a caller may keep
// it. Nothing is allocated here, which fits the noexcept.
std::string_view demoBattleText() noexcept { return kDemoBattle; }

// Parses the text again at each call, so a caller gets a script of its own; it can be moved but
// not copied, as its actions are move-only. The bracketed name appears in error messages where a
// path would. The registry serves as the lookup, and as no ignored or warnings list is passed,
// unknown fields and doubled keys are not reported to the caller.
BattleScript demoBattle() { return parseBattle(kDemoBattle, "<demo battle>"); }

}  // namespace battlefx::stage
