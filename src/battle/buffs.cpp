// The buff visuals: what a unit shows when a buff lands on it, ticks, or ends.
#include "battle/families.hpp"
#include "battle/idioms.hpp"

namespace battlefx::battle {

namespace {

// The heal of a tick or an application on the carrier: `ADD_HP` at once, the number from 0.1,
// rising 100 from 0.2 for 1 s, removed at 1.2.
void buffHeal(const Context& ctx, Actor carrier, double amount, double tl) {
    Host& host = ctx.host();
    ctx.addEvent(carrier, tl, EventType::ADD_HP, EventParams::of(amount));
    const Actor num = healNumber(ctx, carrier, tl + 0.1, NumberText(amount, "+"), host.getZ(carrier));
    host.addAction(num, tl + 0.2, kHealRise);
    host.addAction(num, tl + 1.2, kRemove);
}

// A damage tick: the HP loss, the default damage number once, and "Hurt" held as long as
// the number's display lasts.
double damageTick(const Context& ctx, ActorList sp, ActorList, const Params& pa, double tl) {
    const Actor carrier = first(sp);
    if (!carrier) return 0;
    reportHpLoss(ctx, carrier, tl, pa.buff.amount);
    const double d = showDisplay(ctx, defaultHurtDisplay(), tl, carrier, pa.buff.amount, 1, 0);
    hurtAnim(ctx, carrier, tl, d);
    return d;
}

// A heal tick or heal application.
double healTick(const Context& ctx, ActorList sp, ActorList, const Params& pa, double tl) {
    const Actor carrier = first(sp);
    if (!carrier) return 0;
    buffHeal(ctx, carrier, pa.buff.amount, tl);
    return 1;
}

// The pet's heal application: the heal, then "EFF_Pet_3.json" just behind the carrier (never
// animated or removed here) and "sound/Buff.wav".
double petHeal(const Context& ctx, ActorList sp, ActorList, const Params& pa, double tl) {
    const Actor carrier = first(sp);
    if (!carrier) return 0;
    buffHeal(ctx, carrier, pa.buff.amount, tl);
    Host& host = ctx.host();
    host.spineEffect("EFF_Pet_3.json", carrier, tl, host.getFrontX(carrier, 0), 170, host.getZ(carrier) + 0.1);
    playSound(ctx, carrier, tl, "sound/Buff.wav");
    return 2;
}

// The end of a tinting buff: the tint goes in 0.2 s.
double untint(const Context& ctx, ActorList sp, ActorList, const Params&, double tl) {
    const Actor carrier = first(sp);
    if (!carrier) return 0;
    ctx.host().addAction(carrier, tl, action::color(0xffffff, 1, 0.2, Easing::linear));
    return 0.2;
}

// Buff 920122 turns the carrier round when it lands and back when it ends.
double turnRound(const Context& ctx, ActorList sp, ActorList, const Params&, double tl) {
    const Actor carrier = first(sp);
    if (!carrier) return 0;
    ctx.host().addAction(carrier, tl, action::flip());
    return 0;
}

constexpr Choreography kEntries[] = {
    {"buff_920000_update", Kind::buff, damageTick},
    {"buff_920010_update", Kind::buff, damageTick},
    {"buff_920090_update", Kind::buff, damageTick},
    {"buff_920112_update", Kind::buff, healTick},
    {"buff_920123_add", Kind::buff, healTick},
    {"buff_920102_add", Kind::buff, petHeal},
    {"buff_920000_remove", Kind::buff, untint},
    {"buff_920090_remove", Kind::buff, untint},
    {"buff_920100_remove", Kind::buff, untint},
    {"buff_920122_add", Kind::buff, turnRound},
    {"buff_920122_remove", Kind::buff, turnRound},
};

}  // namespace

std::span<const Choreography> buffEntries() { return kEntries; }

}  // namespace battlefx::battle
