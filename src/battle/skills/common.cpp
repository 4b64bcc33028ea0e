// The generic skill charge.
#include "battle/families.hpp"
#include "battle/idioms.hpp"

namespace battlefx::battle {

namespace {

// "Common" held for 3 s on the first sponsor under a dark blue scene mask that passes no
// opacity, leaving it to the host.
double skillCommon(const Context& ctx, ActorList sp, ActorList, const Params&, double tl) {
    const Actor s = first(sp);
    if (!s) return 0;
    playAnim(ctx, s, tl, "Common", 3);
    ctx.host().mask(tl, 3, 0x000064, std::nullopt);
    return 3;
}

constexpr Choreography kEntries[] = {
    {"skill_common", Kind::skill, skillCommon},
};

}  // namespace

std::span<const Choreography> commonSkillEntries() { return kEntries; }

}  // namespace battlefx::battle
