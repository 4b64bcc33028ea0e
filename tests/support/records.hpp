// Record helpers: a member's expected timeline written as short record strings, in the brief
// form that `steps()` gives a trace (numbers rounded to 1e-6), e.g.
//
//     EXPECT_EQ(steps(own(t)), timeline({
//         dash("hero", 10, {520, 0, 139.9}),
//         voice("hero", 10.1, "sound/Human_Skill1_1.wav"),
//         anim("hero", 10.1, "Skill1"),
//         flash("fx1", "hero", {510, 110, 149.9}, 10.1),
//         hurt("foe", 11.2, 1),
//         loss("foe", 11.3, 120),
//         display(11.2, "hurt", "foe", {120, 1, 0}),
//     }));
#pragma once

#include "support/trace_helpers.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::testing {

/// A place on the stage, as a record writes it.
struct At {
    double x = 0, y = 0, z = 0;
};

/// One record string, or several (a flash makes three).
struct Part {
    std::vector<std::string> lines;
    Part(std::string line) : lines{std::move(line)} {}
    Part(const char* line) : lines{line} {}
    Part(std::vector<std::string> ls) : lines(std::move(ls)) {}
};
/// The parts one after the other.
std::vector<std::string> timeline(std::initializer_list<Part> parts);

/// A number as the brief form writes it: rounded to 1e-6, whole numbers without a point.
std::string num(double v);

/// `actor` moves to `to` from `t` over `duration`, linearly: a dash, a return, a move.
std::string dash(std::string_view actor, double t, At to, double duration = 0.1);
/// A sound on `actor` at `t`: a voice, a hurt voice, an effect's sound.
std::string voice(std::string_view actor, double t, std::string_view sound);
/// A skeletal animation on `actor` at `t` with its play length.
std::string anim(std::string_view actor, double t, std::string_view name, double length = 0);
/// "Hurt" on `target` at `t` with its play length.
std::string hurt(std::string_view target, double t, double length);
/// The flash effect `id` ("guang.json") owned by `owner` at `at`, made at `t`, its "guang" at
/// `animAt` and its removal at `removeAt` (by default at `t` and 0.3 later).
std::vector<std::string> flash(std::string_view id, std::string_view owner, At at, double t);
std::vector<std::string> flash(std::string_view id, std::string_view owner, At at, double t, double animAt,
                               double removeAt);
/// `DECREASE_HP` (amount) on `target` at `t`.
std::string loss(std::string_view target, double t, double amount);
/// `ADD_BUFF` (id, data) on `target` at `t`; `data` is JSON text ("1", "{\"turns\":1}").
std::string buff(std::string_view target, double t, std::string_view id, std::string_view data);
/// A display call: `name` on `on` at `t` with (amount, count, interval); it returns
/// count × interval.
std::string display(double t, std::string_view name, std::string_view on, At params);

// ---- times compared within a hair ----------------------------------------------------------------

/// A record's brief form without its time, and its time; NaN for a record that has none (a
/// call done at once).
struct Timed {
    std::string what;
    double t;
};
/// The records have the given forms, in order, at the given times within 1e-9.
void expectTimeline(const std::vector<TraceJson>& got, const std::vector<Timed>& want);
void expectTimeline(const std::vector<stage::Record>& got, const std::vector<Timed>& want);

}  // namespace battlefx::testing
