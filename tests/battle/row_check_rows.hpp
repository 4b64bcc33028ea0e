// A small catalogue in the shape of a family's, for the row check's own tests: a member reads c
// when called and b from its main effect once it exists, voices itself when called and sounds a
// series of up to two cells. `strike_row_check.cpp` compiles a table of it, `row_check_test.cpp`
// checks rows of it when run and reads the fault text.
#pragma once

#include "battle/strike.hpp"

namespace battlefx::battle::testing {

using namespace rows;

struct Attack {
    std::string_view name;
    Reading c{}, b{};
    Formula voiceAt;  // scheduled before the main effect is made
    Effect effect{};
    Series<Sound, 2> sounds{};  // once the main effect exists
    Formula duration;
};

constexpr void checkRow(Check& check, const Attack& m) {
    check.required(".voiceAt", m.voiceAt, Phase::called);
    check.effect(".effect", m.effect, Phase::called);
    check.times(".sounds", m.sounds, Phase::effect);
    check.required(".duration", m.duration, Phase::staged);
    check.reading(".c", c, m.c, m.effect.given());
    check.reading(".b", b, m.b, m.effect.given());
}

/// A sound row: the voice at 0.1, the effect from the cast moment c for its length b.
constexpr Attack soundAttack() {
    return {.name = "attack_10001", .c = eventOf("Skill1", "cast"), .b = effectLengthOf("SkillB"), .voiceAt = 0.1,
            .effect = skeletal("EFF_Human_1.json", c, {}, {c, "SkillB", 0}, c + b + 0.6),
            .sounds = {{c + 0.2, "sound/Slash1.wav"}}, .duration = c + b + 0.7};
}
/// The same row with its voice at b + 0.1, before b exists.
constexpr Attack earlyVoiceAttack() {
    Attack m = soundAttack();
    m.voiceAt = b + 0.1;
    return m;
}

}  // namespace battlefx::battle::testing
