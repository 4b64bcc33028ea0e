// The damage and heal number displays, and explem.
#include "battle/families.hpp"
#include "battle/idioms.hpp"

#include <array>

namespace battlefx::battle {

namespace {

// ---- damage numbers -----------------------------------------------------------------------------

// One damage number style: the font, whether the amount shows as "k" + amount text (the
// advantage styles, which also play "sound/Reflect.wav"), or as a plain number.
struct HurtStyle {
    std::string_view atlas;
    bool advantage;
};

// The pop, shake, rise, fade and removal of one number, offsets from its own start. The
// thirteen shake moves cancel out; two start at 0.28 and none at 0.30.
struct Shake {
    double at, dx, dy, duration;
};
constexpr Shake kShake[] = {
    {0.10, 20, 0, 0.02},  {0.12, -20, -10, 0.02}, {0.14, 20, 10, 0.02},  {0.16, -20, 0, 0.02},
    {0.18, 20, -10, 0.02}, {0.20, -20, 10, 0.02},  {0.22, 20, 0, 0.02},   {0.24, -20, -10, 0.02},
    {0.26, 20, 10, 0.02},  {0.28, -20, 0, 0.01},   {0.28, 20, -10, 0.02}, {0.32, -20, 10, 0.02},
    {0.34, 0, 0, 0.02},
};

// The number's actions that are the same for every number, built once: the host gets a reference
// to them instead of a fresh copy at every scheduling.
struct ShakeMove {
    double at;
    Action move;
};
constexpr auto kShakeMoves = [] {
    std::array<ShakeMove, std::size(kShake)> moves{};
    for (std::size_t i = 0; i < moves.size(); ++i)
        moves[i] = {kShake[i].at, action::moveBy(kShake[i].dx, kShake[i].dy, 0, kShake[i].duration, Easing::linear)};
    return moves;
}();
constexpr Action kPop = action::scaleTo(2, 2, 0, Easing::linear);
constexpr Action kShrink = action::scaleTo(1, 1, 0.25, Easing::pow2In);
constexpr Action kRise = action::moveBy(0, 80, 0, 0.7, Easing::linear);
constexpr Action kFade = action::alpha(0, 0.2, Easing::linear);

// `text` is what each number shows.
double hurtTimeline(const Context& ctx, ActorList sp, const Params& pa, double tl, const HurtStyle& style,
                    FloatText text) {
    const auto& d = pa.display;
    const Actor unit = first(sp);
    if (!unit) return 0;
    Host& host = ctx.host();
    const double ux = host.getX(unit), uz = host.getZ(unit);
    for (std::uint64_t k = 0, n = displayRepetitions(d.count); k < n; ++k) {
        const double i = static_cast<double>(k);
        const double t = tl + d.interval * i;
        if (style.advantage) playSound(ctx, unit, t, "sound/Reflect.wav");
        host.particleEffect("HitSpark_1.pe", unit, t, ux, 0, uz - 0.1);
        const int j = ctx.random().uniform(-50, 50);
        const Actor num = host.floatTextEffect(style.atlas, text, unit, t, ux + j, uz + 100 + j, -0.01 - 0.01 * i);
        host.addAction(num, t, kPop);
        host.addAction(num, t + 0.2, kShrink);
        for (const ShakeMove& s : kShakeMoves) host.addAction(num, t + s.at, s.move);
        host.addAction(num, t + 0.8, kRise);
        host.addAction(num, t + 1.3, kFade);
        host.addAction(num, t + 1.5, kRemove);
        if (d.collector) d.collector->push_back(num);
    }
    return d.interval * d.count;
}

constexpr HurtStyle kHurtStyles[] = {
    {"Num/Number0_1.atlas", false}, {"Num/Number0_2.atlas", false}, {"Num/Number0_3.atlas", false},
    {"Num/Number0_4.atlas", false}, {"Num/Number0_5.atlas", false}, {"Num/Number1_1.atlas", true},
    {"Num/Number1_2.atlas", true},  {"Num/Number1_3.atlas", true},  {"Num/Number1_4.atlas", true},
    {"Num/Number1_5.atlas", true},
    {"Num/Number0.atlas", false},  // "hurt": the plain number, in the font of the plain one-shot label
};

// The advantage styles show "k" + the number text; the others hand the host the number.
template <std::size_t I>
double hurtStyle(const Context& ctx, ActorList sp, ActorList, const Params& pa, double tl) {
    constexpr const HurtStyle& style = kHurtStyles[I];
    if constexpr (style.advantage) {
        const NumberText text(pa.display.amount, "k");
        return hurtTimeline(ctx, sp, pa, tl, style, FloatText::of(text.view()));
    } else {
        return hurtTimeline(ctx, sp, pa, tl, style, FloatText::of(pa.display.amount));
    }
}

constexpr std::array<Choreography, 10> kHurt = {{
    {"hurt0", Kind::display, hurtStyle<0>}, {"hurt1", Kind::display, hurtStyle<1>},
    {"hurt2", Kind::display, hurtStyle<2>}, {"hurt3", Kind::display, hurtStyle<3>},
    {"hurt4", Kind::display, hurtStyle<4>}, {"hurt5", Kind::display, hurtStyle<5>},
    {"hurt6", Kind::display, hurtStyle<6>}, {"hurt7", Kind::display, hurtStyle<7>},
    {"hurt8", Kind::display, hurtStyle<8>}, {"hurt9", Kind::display, hurtStyle<9>},
}};

// The default display: the plain number, in the font of the plain one-shot label.
constexpr Choreography kHurtDefault = {"hurt", Kind::display, hurtStyle<10>};

// ---- heal numbers -------------------------------------------------------------------------------

constexpr Action kHealPop = action::scaleTo(2, 2, 0.1, Easing::pow2Out);
constexpr Action kHealShrink = action::scaleTo(1, 1, 0.1, Easing::pow2In);

// "addhp": each repetition pops to double size and back while it rises 100 in 1 s, then goes.
// No spark, jitter, sound or fade.
double addHp(const Context& ctx, ActorList sp, ActorList, const Params& pa, double tl) {
    const auto& d = pa.display;
    const Actor unit = first(sp);
    if (!unit) return 0;
    Host& host = ctx.host();
    const double z = host.getZ(unit) - 0.1;
    const NumberText text(d.amount, "+");  // the same for every repetition
    for (std::uint64_t k = 0, n = displayRepetitions(d.count); k < n; ++k) {
        const double i = static_cast<double>(k);
        const double t = tl + d.interval * i;
        const Actor num = healNumber(ctx, unit, t, text, z);
        host.addAction(num, t, kHealPop);
        host.addAction(num, t + 0.1, kHealShrink);
        host.addAction(num, t, kHealRise);
        host.addAction(num, t + 1, kRemove);
        if (d.collector) d.collector->push_back(num);
    }
    return d.interval * d.count;
}

// "explem": the first target's damage shown five times, 0.2 s apart, over the first sponsor.
// It needs the first sponsor and a first hit record: a first target without a record reads
// as an empty one (damage 0); with neither target nor record there is nothing to show.
double explem(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const Actor unit = first(sp);
    if (!unit || (tg.empty() && pa.tg.empty())) return 0;
    return showDisplay(ctx, defaultHurtDisplay(), tl, unit, pa.hitRecord(0).damage(), 5, 0.2);
}

constexpr Choreography kAddHp = {"addhp", Kind::display, addHp};

constexpr Choreography kEntries[] = {
    kHurt[0], kHurt[1], kHurt[2], kHurt[3], kHurt[4], kHurt[5], kHurt[6], kHurt[7], kHurt[8], kHurt[9], kHurtDefault,
    kAddHp,
    {"explem", Kind::display, explem},
};

}  // namespace

const Choreography& hurtDisplay(int index) noexcept { return kHurt[static_cast<std::size_t>(index)]; }
const Choreography& defaultHurtDisplay() noexcept { return kHurtDefault; }
const Choreography& healDisplay() noexcept { return kAddHp; }

std::span<const Choreography> displayEntries() { return kEntries; }

}  // namespace battlefx::battle
