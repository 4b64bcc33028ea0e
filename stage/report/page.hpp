// The page of a run: one self-contained HTML file with the timeline (a lane per unit, effect,
// text and the stage), a stage view that plays back the run, and the timing checks.
#pragma once

#include "stage/report/checks.hpp"
#include "stage/report/playback.hpp"

#include <battlefx/registry.hpp>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::stage {

/// Frames per second of timeline at which the page samples playback.
inline constexpr int kPageFps = 60;
/// At most this many frames are embedded; a longer run is sampled more sparsely.
inline constexpr int kPageMaxFrames = 60 * 300;

/// One action of a battle, for the band that names it above the timeline.
struct PageAction {
    std::string name;  ///< what was called: "attack_10020", "buff_920090_update"
    std::string who;   ///< "hero → foe", "on foe2"
    double start = 0, duration = 0;
};

/// A target's hit record over the records of the call that struck it: what a call shows on a
/// target whose blow does not land (`ht` other than exactly 1, or none) is marked as a miss,
/// unless the call reports the target's HP loss all the same.
struct PageHit {
    std::string target;          ///< the unit's name
    std::optional<double> ht;    ///< its hit record's `ht`; none when the record or the field is left out
    std::size_t firstRecord = 0;  ///< the call's records: [firstRecord, endRecord)
    std::size_t endRecord = 0;
};

/// Whether a choreography's blows can miss: attacks and skills read their targets' hit records,
/// displays and buff visuals do not.
inline bool readsHits(const Choreography& c) noexcept { return c.kind == Kind::attack || c.kind == Kind::skill; }

/// The hits of a run of `c` on `scene`: each target with its hit record, over all `records`
/// records; none when `c` reads no hit records.
std::vector<PageHit> sceneHits(const Choreography& c, const Scene& scene, std::size_t records);

/// Adds to `hits` those of one call on `targets` (indexes into `units`, with their hit records
/// `tg`), whose records are [firstRecord, endRecord).
void addCallHits(std::vector<PageHit>& hits, const std::vector<Unit>& units, const std::vector<std::size_t>& targets,
                 const std::vector<HitRecord>& tg, std::size_t firstRecord, std::size_t endRecord);

/// What made the page, for its header.
struct PageSource {
    std::string input;   ///< "scene" or "script"
    std::string file;    ///< as given to the command; empty: the built-in demo scene or battle
    RandomChoice random;
};

/// What the page shows beside the run: a battle's actions, the hits and their misses, and what
/// made the page.
struct PageInfo {
    std::vector<PageAction> actions;
    std::vector<PageHit> hits;
    std::optional<PageSource> source;
};

/// What the page shows, as the JSON object embedded in it:
/// - `name`, `start`, `duration`, `begin`, `end`;
/// - `records`: the trace's records, shown whole on hover;
/// - `lanes`: [{`id`, `label`, `kind`}] (kind "stage", "unit", "particle", "spine", "text"), an
///   effect's or a text's also `owner` (its unit, or "scene"), under whose lane the page groups it;
/// - `marks`: [{`lane`, `t`, `len`, `cls`, `label`, `colour`, `record`}]; `len` 0 is a marker,
///   more a bar; `t` is when the record takes effect; `ht`, present only on what a call shows
///   on a target it missed (an HP event, a display, a number), is that target's `ht` (null
///   when none was given); `say` tells it in a sentence for the hover
///   ("sound sound/Shua.wav on hero at 0.3 s"); an animation's also `events`: [[name, t]]
///   of the scene's animation data, at their times, those within its bar;
/// - `warnings`: [{`check`, `message`, `record`}]: the findings, then a "fraction" check for each
///   HP event or display whose amount has a fraction;
/// - `actions`: [{`name`, `who`, `t`, `len`}]: a battle's actions, as given;
/// - `frames`: {`fps`, `t0`, `count`, `actors`: [{`id`, `kind`, `file`, `owner`, `text`, `first`,
///   `last` (the frames of its life on the stage: a unit's are the whole run), a unit's `hp0`, a
///   text's `colour` (told by its atlas, "#rrggbb", before any tint) and, for a number on a
///   missed target, `ht` as on its mark, and as change points `x`,
///   `y`, `z`, `sx`, `sy`, `rot`, `op`, `tint`, `facing`, `anim`, `animT`, `animLen`, `hp`}],
///   `masks`: [{`rgb`, `opacity`}], and as change points `maskOn` (the active masks), `shakeX`,
///   `shakeY`}. Change points are [frame, value, frame, value, ...] in frame order: each value
///   holds from its frame until the next; an actor's null `x` is a frame it is not on the stage;
/// - `source`: {`input`, `file`, `random` ("seed 1", "random low", "random high"), `start`,
///   `records`}: what made the page, or null when not told.
TraceJson pageData(const Trace& trace, const Playback& playback, const std::vector<Finding>& findings,
                   const PageInfo& info);
TraceJson pageData(const Trace& trace, const Playback& playback, const std::vector<Finding>& findings,
                   const std::vector<PageAction>& actions = {});

/// The largest page written: past it a browser opens the page blank or not at all.
inline constexpr std::size_t kPageMaxBytes = std::size_t{64} << 20;

/// A page past the largest a browser opens. Its message: "the page would be N MB, past the
/// 64 MB a browser opens; ...".
class PageTooLarge : public std::runtime_error {
public:
    PageTooLarge(std::size_t bytes, std::size_t limit);
    std::size_t bytes() const noexcept { return bytes_; }

private:
    std::size_t bytes_;
};

/// JSON text made safe to stand in a <script type="application/json"> element: every "<", ">",
/// "&", U+2028 and U+2029 written as a \u escape, which JSON reads back the same.
std::string scriptSafeJson(std::string_view json);

/// The page as HTML: the data above and a script that only draws it. The data and the title are
/// written so that no string in them can change how the browser parses the page. Throws
/// PageTooLarge when the page would be longer than `limit` bytes.
std::string pageHtml(const TraceJson& data, std::size_t limit = kPageMaxBytes);

}  // namespace battlefx::stage
