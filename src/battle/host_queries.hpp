// Queries that some choreographies ask with an extra number, answered from the host's own queries.
// They are free functions so that an engine implementing `Host` overrides only the virtual queries.
#pragma once

#include <battlefx/host.hpp>

namespace battlefx::battle {

/// x of the actor shifted by `n`.
inline double getX(Host& host, Actor a, double n) { return host.getX(a) + n; }
/// z of the actor shifted by `n`.
inline double getZ(Host& host, Actor a, double n) { return host.getZ(a) + n; }
/// The point in front of the actor without a distance: the actor's own x.
inline double getFrontX(Host& host, Actor a) { return host.getX(a); }

}  // namespace battlefx::battle
