// A picture of a trace: one lane per actor along the time axis.
#pragma once

#include <battlefx/stage/recording_host.hpp>

#include <string>

namespace battlefx::stage {

/// The trace as an SVG timeline: a lane per unit, effect and the scene, in order of first
/// appearance; actions with a duration as bars, instant ones as ticks, effects from their
/// creation, events as diamonds, masks and quakes on the scene lane, and the returned
/// duration as a dashed line.
std::string traceSvg(const Trace& trace);

}  // namespace battlefx::stage
