/*
 * Goes over a finished trace in several passes and returns a finding for what breaks a rule,
 * worded for a person and, where there is one, with the index of the record to look at. Action,
 * event and display times come from the trace, creation and removal times from the playback,
 * looked up by actor name, so both arguments must describe the same run. A finding doesn't stop
 * the later checks, so one record can turn up under several ids.
 */
#include "stage/report/checks.hpp"

#include <cmath>
#include <cstdio>

namespace battlefx::stage {

namespace {

// Slack for comparing times, so that a sum of doubles landing a rounding error past a limit isn't
// reported.
constexpr double kEps = 1e-9;

// checkRun repeats these ids as literals in its findings, so a renamed id has to change in both
// places.
constexpr CheckKind kKinds[] = {
    {"before-start", "a record before the start"},
    {"after-removal", "an action on an actor after its removal"},
    {"before-creation", "an action on an effect before it exists (other than its animation)"},
    {"event-after-end", "an event after the returned duration"},
    {"negative-duration", "a returned duration below 0"},
    {"skeletal-kept", "a skeletal effect that is never removed"},
    {"numbers-outlive", "a display whose numbers outlive the action by more than a second"},
    {"missing-data", "data the scene lacks"},
};

// An actor's name as the checks look it up: "" when the call named none.
std::string_view nameOf(const ActorName& n) { return n ? std::string_view(*n) : std::string_view(); }

}  // namespace

std::span<const CheckKind> checkKinds() noexcept { return kKinds; }

std::vector<Finding> checkRun(const Trace& trace, const Playback& playback) {
    std::vector<Finding> out;
    const auto& rs = trace.records;
    // With a start of 10 and a duration of 1.3 the end is 11.3: an event at 11.3 passes, one at
    // 11.4 is reported.
    const double end = trace.start + trace.duration;

    for (std::size_t i = 0; i < rs.size(); ++i) {
        const auto t = timeOf(rs[i]);
        if (t && *t < trace.start - kEps)
            out.push_back({"before-start",
                           std::string(opName(rs[i])) + " at " + readable(*t) + ", before the start " +
                               readable(trace.start),
                           i});
    }
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const auto* r = std::get_if<ActionRecord>(&rs[i]);
        if (!r) continue;
        const ActorTrack* who = playback.find(nameOf(r->actor));
        // Units are exempt, being on the stage for the whole run; a name the playback doesn't know
        // has no track to compare with.
        if (!who || who->kind == ActorKind::unit) continue;
        const std::string action(actionName(r->kind));
        if (who->removed && r->t > *who->removed + kEps)
            out.push_back({"after-removal",
                           action + " on " + who->id + " at " + readable(r->t) + ", after its removal at " +
                               readable(*who->removed),
                           i});
        // Only a spineAnim on a spine actor may come before the creation; the same action on a
        // particle or text is reported.
        const bool earlyAnimation = r->kind == ActionKind::spineAnim && who->kind == ActorKind::spine;
        if (r->t < who->created - kEps && !earlyAnimation)
            out.push_back({"before-creation",
                           action + " on " + who->id + " at " + readable(r->t) + ", before it exists at " +
                               readable(who->created),
                           i});
    }
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const auto* e = std::get_if<EventRecord>(&rs[i]);
        if (e && e->t > end + kEps)
            out.push_back({"event-after-end",
                           std::string(eventTypeName(e->type)) + " on " + std::string(nameOf(e->actor)) + " at " +
                               readable(e->t) + ", after the end " + readable(end),
                           i});
    }
    if (trace.duration < 0)
        out.push_back({"negative-duration", "the choreography returns " + readable(trace.duration), std::nullopt});
    for (const ActorTrack& a : playback.actors())
        if (a.kind == ActorKind::spine && !a.removed)
            out.push_back({"skeletal-kept", a.id + " (" + a.file + ") is never removed", a.record});
    for (const auto& [first, last] : trace.displays) {
        // Stays at minus infinity when the display has no number in the playback, so the limit
        // below isn't passed and nothing is reported.
        double until = -INFINITY;
        std::string which;
        for (std::size_t i = first + 1; i < last && i < rs.size(); ++i) {
            const auto* text = std::get_if<TextRecord>(&rs[i]);
            if (!text) continue;
            const ActorTrack* number = playback.find(text->id);
            if (!number) continue;
            // A number that is never removed outlasts the finite ones and selects the "is never
            // removed" wording below.
            const double gone = number->removed ? *number->removed : INFINITY;
            if (gone > until) until = gone, which = number->id;
        }
        const auto* display = std::get_if<DisplayRecord>(&rs[first]);
        // With an end of 11.3 a number may stay until 12.3; one gone at 12.5 is reported as 1.2 s
        // after the end.
        if (display && until > end + kNumbersOutliveAllowance + kEps)
            out.push_back({"numbers-outlive",
                           display->name + " on " + std::string(nameOf(display->on)) + ": its number " + which +
                               (std::isfinite(until) ? " shows until " + readable(until) + ", " +
                                                           readable(until - end) + " s after the end " + readable(end)
                                                     : " is never removed"),
                           first});
    }
    for (const auto& w : trace.warnings) out.push_back({"missing-data", w, std::nullopt});
    for (const auto& w : playback.warnings()) out.push_back({"missing-data", w, std::nullopt});
    return out;
}

}  // namespace battlefx::stage
