// Compiled by the tests, not linked: a catalogue whose row uses a value before it exists does not
// compile. With ROW_CASE_sound the row is sound and the file compiles; with ROW_CASE_early_voice
// its voice starts at b + 0.1 although b is read from the main effect, which is made after the
// voice is scheduled, and the compiler stops with
//
//   In instantiation of 'constexpr bool battlefx::battle::rows::valid() [with Fault F = Fault{
//     "attack_10000 .voiceAt: uses b (read from the main effect once it exists) in a cell
//     evaluated when called", 104}]':
//   error: static assertion failed: a catalogue row is unsound: the fault is named in the
//     instantiation above
#include "battle/strike.hpp"

namespace {

using namespace battlefx::battle::rows;

enum Slot : int { kC, kB };
constexpr Formula c = value(kC, Phase::called, "c");
constexpr Formula b = value(kB, Phase::effect, "b");

struct Attack {
    std::string_view name;
    Reading c{}, b{};
    Formula voiceAt;  // scheduled before the main effect is made
    Effect effect{};
    Formula duration;
};

constexpr void checkRow(Check& check, const Attack& m) {
    check.required(".voiceAt", m.voiceAt, Phase::called);
    check.required(".effect.createAt", m.effect.createAt, Phase::called);
    check.cell(".effect.removeAt", m.effect.removeAt, Phase::effect);
    check.required(".duration", m.duration, Phase::staged);
    check.reading(".c", c, m.c, m.effect.given());
    check.reading(".b", b, m.b, m.effect.given());
}

constexpr Attack kAttacks[] = {
    {.name = "attack_10000", .c = eventOf("Skill1", "cast"), .b = effectLengthOf("SkillB"),
#if defined(ROW_CASE_early_voice)
     .voiceAt = b + 0.1,
#else
     .voiceAt = 0.1,
#endif
     .effect = skeletal("EFF_Human_1.json", c, {}, {c, "SkillB", 0}, c + b + 0.6), .duration = c + b + 0.7},
};
static_assert(valid<firstFault(kAttacks, checkRow)>());

}  // namespace
