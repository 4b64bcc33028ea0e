// battlefx — the registry `root`: every choreography by name.
#pragma once

#include <battlefx/context.hpp>

#include <span>
#include <string_view>

namespace battlefx {

/// What a registry entry is, for listing.
enum class Kind : std::uint8_t { display, buff, attack, skill };

/// "display", "buff", "attack", "skill".
std::string_view kindName(Kind k) noexcept;

/// The family of the entry of that name, for listing: "display", "buff", "generic attack",
/// "hero attack", "pet attack", "generic skill", "hero skill", "element burst",
/// "signature skill", "class skill", "pet damage skill" or "pet support skill". Empty for a
/// name that no family holds.
std::string_view familyName(std::string_view name) noexcept;

/// A choreography: a plain function of (context, sponsors, targets, params, start time) that
/// schedules everything at absolute times and returns the action's duration in seconds,
/// counted from the start time. It keeps no state between calls.
using ChoreographyFn = double (*)(const Context& ctx, ActorList sp, ActorList tg, const Params& pa,
                                  double tl);

/// A registry entry.
struct Choreography {
    std::string_view name;
    Kind kind;
    ChoreographyFn fn;

    /// Run it: (sponsors, targets, params, start).
    double operator()(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) const {
        return fn(ctx, sp, tg, pa, tl);
    }
};

/// The registry. It is filled once, on first use, and never changes afterwards.
class Registry {
public:
    /// The entry of that name, or none.
    const Choreography* find(std::string_view name) const noexcept;
    /// Every entry, sorted by name.
    std::span<const Choreography* const> entries() const noexcept;
};

/// The registry of this library's choreographies.
const Registry& root() noexcept;

}  // namespace battlefx
