// Compiled by the tests, not linked: a catalogue whose row uses a value before it exists does not
// compile. With ROW_CASE_sound the row is sound and the file compiles; with ROW_CASE_early_voice
// its voice starts at b + 0.1 although b is read from the main effect, which is made after the
// voice is scheduled, and the compiler stops at the static assertion "a catalogue row is unsound".
// GCC names the fault in the failing instantiation:
//
//   In instantiation of 'constexpr bool battlefx::battle::rows::valid() [with Fault F = Fault{
//     "attack_10001 .voiceAt: uses b (read from the main effect once it exists) in a cell
//     evaluated when called", 104}]'
//
// row_check_test.cpp reads the same text when run, under any compiler.
#include "row_check_rows.hpp"

namespace {

using namespace battlefx::battle::testing;

#if defined(ROW_CASE_early_voice)
constexpr Attack kAttacks[] = {earlyVoiceAttack()};
#else
constexpr Attack kAttacks[] = {soundAttack()};
#endif
static_assert(valid<firstFault(kAttacks, checkRow)>());

}  // namespace
