// The generic skill charge.
#include "battle/families.hpp"
#include "battle/idioms.hpp"

namespace battlefx::battle {

namespace {

// No opacity: the host's own. A stored constant, which the call reads whole; an empty optional
// made on the spot is stored in part and read back whole, and the call waits for that.
constexpr std::optional<double> kHostOpacity{};

// "Common" held for 3 s on the first sponsor under a dark blue scene mask that passes no
// opacity, leaving it to the host.
double skillCommon(const Context& ctx, ActorList sp, ActorList, const Params&, double tl) {
    const Actor s = first(sp);
    if (!s) return 0;
    playAnim(ctx, s, tl, "Common", 3);
    ctx.host().mask(tl, 3, 0x000064, kHostOpacity);
    return 3;
}

constexpr Choreography kEntries[] = {
    {"skill_common", Kind::skill, skillCommon},
};

}  // namespace

std::span<const Choreography> commonSkillEntries() { return kEntries; }

}  // namespace battlefx::battle
