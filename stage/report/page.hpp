// The page of a run: one self-contained HTML file with the timeline (a lane per unit, effect,
// text and the stage), a stage view that plays back the run, and the timing checks.
#pragma once

#include "stage/report/checks.hpp"
#include "stage/report/playback.hpp"

#include <string>

namespace battlefx::stage {

/// Frames per second of timeline at which the page samples playback.
inline constexpr int kPageFps = 60;
/// At most this many frames are embedded; a longer run is sampled more sparsely.
inline constexpr int kPageMaxFrames = 60 * 300;

/// What the page shows, as the JSON object embedded in it:
/// - `name`, `start`, `duration`, `begin`, `end`;
/// - `records`: the trace's records, shown whole on hover;
/// - `lanes`: [{`id`, `label`, `kind`}] (kind "stage", "unit", "particle", "spine", "text");
/// - `marks`: [{`lane`, `t`, `len`, `cls`, `label`, `colour`, `record`}]; `len` 0 is a marker,
///   more a bar; `t` is when the record takes effect;
/// - `warnings`: [{`check`, `message`, `record`}];
/// - `frames`: {`fps`, `t0`, `count`, `actors`: [{`id`, `kind`, `file`, `owner`, `text`, `first`,
///   a unit's `hp0`, a text's `colour` (told by its atlas, "#rrggbb", before any tint), and per
///   frame from `first`: `x`, `y`, `z`, `sx`, `sy`, `rot`, `op`, `tint`, `facing`, `anim`,
///   `animT`, `animLen`, `hp`}], `masks`: [{`rgb`, `opacity`}], `maskOn`: per frame the active
///   masks, `shakeX`, `shakeY`: per frame}.
TraceJson pageData(const Trace& trace, const Playback& playback, const std::vector<Finding>& findings);

/// The page as HTML: the data above and a script that only draws it. The data and the title are
/// written so that no string in them can change how the browser parses the page.
std::string pageHtml(const TraceJson& data);

}  // namespace battlefx::stage
