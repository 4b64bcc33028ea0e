// The basic attacks that any unit can perform.
#include "battle/families.hpp"
#include "battle/idioms.hpp"

namespace battlefx::battle {

namespace {

// The empty basic attack: nothing to show.
double ac2(const Context&, ActorList, ActorList, const Params&, double) { return 0; }

constexpr Choreography kEntries[] = {
    {"ac_2", Kind::attack, ac2},
};

}  // namespace

std::span<const Choreography> genericAttackEntries() { return kEntries; }

}  // namespace battlefx::battle
