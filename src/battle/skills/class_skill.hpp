// What the class skills of the four races share: the voiced sound by race and skill number, the
// sponsor's animation set, the flash variants, the jump of the members that reach the target, the
// main effects made one per target, and the outcome steps of a struck target.
//
// A class skill is performed by the first sponsor alone. It opens with its race's voice, stages a
// main effect on or before its target, strikes the first target or every target (or only hands a
// buff over), and dims the stage for its whole duration. There is no charge-up prologue.
#pragma once

#include "battle/idioms.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace battlefx::battle::class_skill {

// ---- the voiced sound ---------------------------------------------------------------------------

/// The race digit of the id 300xy.
enum class Race : std::uint8_t { human, fairy, demon, elf };

/// "sound/" + the race word + "_Skill" + k + "_", for the skill numbers 0 to 3 that the members use.
constexpr std::string_view voicePrefix(Race race, int k) {
    constexpr std::string_view kPrefixes[4][4] = {
        {"sound/Human_Skill0_", "sound/Human_Skill1_", "sound/Human_Skill2_", "sound/Human_Skill3_"},
        {"sound/Fairy_Skill0_", "sound/Fairy_Skill1_", "sound/Fairy_Skill2_", "sound/Fairy_Skill3_"},
        {"sound/Demon_Skill0_", "sound/Demon_Skill1_", "sound/Demon_Skill2_", "sound/Demon_Skill3_"},
        {"sound/Elf_Skill0_", "sound/Elf_Skill1_", "sound/Elf_Skill2_", "sound/Elf_Skill3_"},
    };
    return kPrefixes[static_cast<int>(race)][k];
}

/// The voiced sound on the sponsor at `t`: the prefix, its "gd" and ".wav".
inline void voice(const Context& ctx, Actor sponsor, double t, Race race, int k) {
    const VoiceName name(ctx.host(), sponsor, voicePrefix(race, k));
    playSound(ctx, sponsor, t, name.view());
}

/// Whether the sponsor plays its animation set B: its "gd" is a number other than 0. Set A when
/// "gd" is 0 or absent.
inline bool playsSetB(Host& host, Actor sponsor) {
    const std::optional<double> gd = host.getProperty(sponsor, "gd");
    return gd.has_value() && *gd != 0;
}

// ---- flashes ------------------------------------------------------------------------------------

/// The standard flash: created at `tl` at (x of S + dx, y of S + 100, z of S − 0.1), "guang" at
/// once, removed 0.3 later.
inline void standardFlash(const Context& ctx, Actor sponsor, double tl, double dx = 0) {
    flash(ctx, sponsor, flashAtUnit(ctx.host(), sponsor, dx), tl);
}

/// The Demon flash: later and higher, created at 0.2 at (x of S, y of S + 180, z of S − 0.1),
/// "guang" at once, removed at 0.5. Two members ask for the sponsor's x with an extra number,
/// which shifts it.
inline void demonFlash(const Context& ctx, Actor sponsor, double tl, double xShift = 0) {
    Host& host = ctx.host();
    const Point at{getX(host, sponsor, xShift), host.getY(sponsor) + 180, host.getZ(sponsor) - 0.1};
    flash(ctx, sponsor, at, tl + 0.2);
}

/// The flash of the members that reach the target: the standard timing at (front x of T at d,
/// y of T + 100, z of T − 0.1).
inline void flashBeforeTarget(const Context& ctx, Actor sponsor, Actor target, double tl, double d) {
    flash(ctx, sponsor, flashInFront(ctx.host(), target, d), tl);
}

// ---- the jump -----------------------------------------------------------------------------------

/// The sponsor is put at once before the target: (front x of T at d, y of T, z of T − 0.1).
inline void jumpTo(const Context& ctx, Actor sponsor, Actor target, double t, double d) {
    dash(ctx, sponsor, target, t, d, 0, ctx.host().getY(target));
}
/// And at once back where it stood when called.
inline void jumpBack(const Context& ctx, Actor sponsor, Point home, double t) { returnMove(ctx, sponsor, home, t, 0); }

// ---- the outcome on a struck target ---------------------------------------------------------------

/// A display on the target by the two-style selection on `ct`: `hurt3` when the blow did not
/// land, `hurt1` for a critical hit, `hurt` otherwise.
inline void showOn(const Context& ctx, Actor target, const HitRecord& hit, double t, double amount, double count,
                   double interval) {
    showDisplay(ctx, twoStyleDisplay(hit.hit(), hit.ct), t, target, amount, count, interval);
}

/// The buff colours of the class skills.
inline constexpr std::uint32_t kGreen = 0x60ff55;   // 920000
inline constexpr std::uint32_t kOrange = 0xff6630;  // 920090
inline constexpr std::uint32_t kBlue = 0x00ccff;    // 920100

/// A buff hand-over that tints the target: when the hit record holds data under `id`, the tint at
/// `tintAt` (strength 1, 0.2 s, linear) and `ADD_BUFF` at `at`; without data neither.
inline void handOverTinted(const Context& ctx, Actor target, const HitRecord& hit, std::string_view id, double at,
                           std::uint32_t rgb, double tintAt) {
    const Value* data = getBuff(hit, "ba", id);
    if (data == nullptr) return;
    ctx.host().addAction(target, tintAt, action::color(rgb, 1, 0.2, Easing::linear));
    ctx.addEvent(target, at, EventType::ADD_BUFF, EventParams::ofBuff(id, data));
}

// ---- main effects, one per target -----------------------------------------------------------------

/// The main effects of a member that strikes every target: one per target, all made when the
/// member is called, in list order, so that their animation data is known before anything is
/// scheduled. The handles of the first kKept are held here; a longer list (no battle comes near)
/// makes each further effect when its target's turn comes, so none is lost.
template <class Make>
class EffectPerTarget {
public:
    static constexpr std::size_t kKept = 16;

    EffectPerTarget(ActorList targets, Make make) : targets_(targets), make_(make) {
        const std::size_t n = std::min(targets.size(), kKept);
        for (std::size_t a = 0; a < n; ++a) kept_[a] = make_(targets[a]);
    }
    /// The first target's effect, the one whose animation data every target shares; none for an
    /// empty list.
    Actor first() const noexcept { return kept_[0]; }
    /// The effect of the a-th target; asked once per target, in list order.
    Actor of(std::size_t a) { return a < kKept ? kept_[a] : make_(targets_[a]); }

private:
    ActorList targets_;
    Make make_;
    std::array<Actor, kKept> kept_{};
};

/// The length of an effect's animation, 0 when there is no effect (an empty target list).
inline double lengthOn(Host& host, Actor effect, std::string_view animation) {
    return effect ? host.getAnimDuration(effect, animation) : 0;
}
/// The time of an event in an effect's animation, 0 when there is no effect.
inline double eventOn(Host& host, Actor effect, std::string_view animation, std::string_view event) {
    return effect ? host.getAnimEventTime(effect, animation, event) : 0;
}

}  // namespace battlefx::battle::class_skill
