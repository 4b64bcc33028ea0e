// The basic attacks that any unit can perform.
#include "battle/families.hpp"
#include "battle/idioms.hpp"
#include "battle/strike.hpp"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace battlefx::battle {

namespace {

// ---- ac_0: the generic basic attack -------------------------------------------------------------

// A particle effect that a unit adds to its attack, placed in front of the target: at the
// target's front x at `front`, the target's y + `dy`, the target's z − 0.1. When `flyFor` is
// set it then flies, from `flyAt`, to the target's x + 10, y 0, z − 0.1.
struct AttackEffect {
    std::string_view file{};  // empty: no effect
    double at = 0;
    double front = 0;
    double dy = 0;
    double flyAt = 0;
    double flyFor = 0;  // 0: it stays where it was made
};

// A particle effect bound to the unit's slot "attachment" for a while.
struct BoundEffect {
    std::string_view file{};  // empty: none
    double at = 0;
    double until = 0;
};

// Up to four moments of one sound.
class Moments {
public:
    constexpr Moments() = default;
    constexpr Moments(std::initializer_list<double> at) {
        for (double t : at)
            if (n_ < at_.size()) at_[n_++] = t;
    }
    constexpr const double* begin() const { return at_.data(); }
    constexpr const double* end() const { return at_.data() + n_; }

private:
    std::array<double, 4> at_{};
    std::size_t n_ = 0;
};

// What a unit adds to ac_0, known by its unit id. Offsets from the start.
struct UnitExtra {
    double id;
    AttackEffect effect{};
    std::optional<double> secondDash{};  // a second dash at 0 to this distance in front of the target
    std::optional<double> swordOut{};    // "sound/Sword_Out.wav"
    Moments shua{};                      // "sound/Shua.wav"
    std::optional<double> swordIn{};     // "sound/Sword_In.wav"
    BoundEffect bound{};
};

// The sword units 21070 to 21074 are Water to Moon.
constexpr UnitExtra kUnitExtras[] = {
    {.id = 20001, .effect = {.file = "QmnAttack.pe", .at = 0.6, .front = 110, .dy = 100}},
    {.id = 20002, .effect = {.file = "SlxnAttack.pe", .at = 1.0, .front = 90, .dy = 116}},
    {.id = 20010, .effect = {.file = "XmFire.pe", .at = 0.5, .front = 90, .dy = 132}},
    {.id = 20014, .effect = {.file = "YlAttack.pe", .at = 0.3, .front = 90, .dy = 0, .flyAt = 0.3, .flyFor = 0.3}},
    {.id = 21070, .swordOut = 0.2, .shua = {0.3, 0.4, 0.5, 0.6}, .swordIn = 1.4},
    {.id = 21071, .secondDash = 180, .swordOut = 0.2, .shua = {0.3, 0.4, 0.5, 0.6}, .swordIn = 1.5},
    {.id = 21072, .swordOut = 0.2, .shua = {0.3, 0.4, 0.5, 0.6}, .swordIn = 1.2},
    {.id = 21073, .secondDash = 200, .swordOut = 0.2, .shua = {0.7, 0.8, 0.9}, .swordIn = 1.1},
    {.id = 21074, .swordOut = 0.4, .shua = {0.8, 0.9, 1.0, 1.1}, .swordIn = 1.3},
    {.id = 21051, .bound = {.file = "XmFire.pe", .at = 0.4, .until = 1.2}},
};

// The row of the first sponsor's unit id, tested in table order, or none.
const UnitExtra* unitExtra(Host& host, Actor unit) {
    const std::optional<double> id = unitId(host, unit);
    if (!id) return nullptr;
    for (const UnitExtra& row : kUnitExtras)
        if (row.id == *id) return &row;
    return nullptr;
}

void playExtra(const Context& ctx, const UnitExtra& x, Actor unit, Actor target, double tl) {
    Host& host = ctx.host();
    if (const AttackEffect& e = x.effect; !e.file.empty()) {
        const double z = host.getZ(target) - 0.1;
        const Actor fx = host.particleEffect(e.file, unit, tl + e.at, host.getFrontX(target, e.front),
                                             host.getY(target) + e.dy, z);
        if (e.flyFor > 0)
            host.addAction(fx, tl + e.flyAt, action::moveTo(host.getX(target) + 10, 0, z, e.flyFor, Easing::linear));
    }
    if (x.secondDash) dash(ctx, unit, target, tl, *x.secondDash);
    if (x.swordOut) playSound(ctx, unit, tl + *x.swordOut, "sound/Sword_Out.wav");
    for (double t : x.shua) playSound(ctx, unit, tl + t, "sound/Shua.wav");
    if (x.swordIn) playSound(ctx, unit, tl + *x.swordIn, "sound/Sword_In.wav");
    if (const BoundEffect& b = x.bound; !b.file.empty()) {
        host.addAction(unit, tl + b.at, action::bindParticles("attachment", b.file));
        host.addAction(unit, tl + b.until, action::unbindParticles("attachment"));
    }
}

// The unit dashes to the first target, strikes it once with its own "Attack", and dashes back.
// Every blow lands (no non-hit branch); the number is chosen by element.
double ac0(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const Actor unit = first(sp), target = first(tg);
    if (!unit || !target) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const HitRecord& hit = pa.hitRecord(0);
    const double e = host.getAnimEventTime(unit, "Attack", "hurt");
    const double d = host.getAnimDuration(unit, "Attack");
    const Point home = positionOf(host, unit);
    const double h = e + 0.1;  // the hit moment, from the start

    dash(ctx, unit, target, tl, 120);
    playSound(ctx, unit, s.at(h), host.getEventString(unit, "Attack"));
    playAnim(ctx, unit, s.at(0.1), "Attack", 0);
    playSound(ctx, unit, s.at(h), host.getEventString(unit, "Fight"));
    hurtVoice(ctx, target, s.at(h + 0.02));
    hurtAnim(ctx, target, s.at(h), 1);
    reportHpLoss(ctx, target, s.at(h), hit.damage(), sp, 0);
    if (const UnitExtra* x = unitExtra(host, unit)) playExtra(ctx, *x, unit, target, tl);
    if (const Choreography* display = elementDisplay(hit, pa.firstSponsor()))
        showDisplay(ctx, *display, s.at(h), target, hit.damage(), 1, 0);

    // The unit returns when its animation has played out after the blow (h + D − E = D + 0.1);
    // a short follow-through still holds it at the target 0.5 s after the blow (E + 0.6).
    const bool longFollowThrough = d - e > 0.5;
    returnMove(ctx, unit, home, s.at(longFollowThrough ? d + 0.1 : e + 0.6));
    host.clearHitNum(unit);
    host.clearCommonAckNum(unit);
    return longFollowThrough ? d + 0.3 : e + 0.8;
}

// The empty basic attack: nothing to show.
double ac2(const Context&, ActorList, ActorList, const Params&, double) { return 0; }

constexpr Choreography kEntries[] = {
    {"ac_0", Kind::attack, ac0},
    {"ac_2", Kind::attack, ac2},
};

}  // namespace

std::span<const Choreography> genericAttackEntries() { return kEntries; }

}  // namespace battlefx::battle
