// The duel that the family tests play: the hero at (200, 10, 150) facing +x is the sponsor; the
// foe at (700, 20, 140) and foe2 at (800, 0, 100), both facing −x with their hurt voices
// ("sound/foe_behit1.wav" …), stand to be struck, the foe alone as the target; the start is 10 and
// the foe's hit record a blow of 120 that lands. A family's scene adds what its members read (the
// hero's animations, the effects, the records) as a JSON merge patch.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace battlefx::testing {

/// The duel scene with `patch` (a JSON merge patch, as text) applied: objects merge, a value
/// replaces, null removes.
nlohmann::json duel(std::string_view patch = "{}");

/// A hit record of 120 whose blow lands (`ht` 1), or does not (`ht` 0), with further fields.
nlohmann::json landed(nlohmann::json extra = nlohmann::json::object());
nlohmann::json missed(nlohmann::json extra = nlohmann::json::object());

}  // namespace battlefx::testing
