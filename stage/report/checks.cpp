#include "stage/report/checks.hpp"

#include <cmath>
#include <cstdio>

namespace battlefx::stage {

namespace {

constexpr double kEps = 1e-9;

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

std::string readable(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v == 0 ? 0.0 : v);
    return buf;
}

std::string str(const TraceJson& r, const char* key) {
    auto it = r.find(key);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<double> timeOf(const TraceJson& r) {
    auto it = r.find("t");
    if (it == r.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

}  // namespace

std::span<const CheckKind> checkKinds() noexcept { return kKinds; }

std::vector<Finding> checkRun(const Trace& trace, const Playback& playback) {
    std::vector<Finding> out;
    const auto& rs = trace.records;
    const double end = trace.start + trace.duration;

    for (std::size_t i = 0; i < rs.size(); ++i) {
        const auto t = timeOf(rs[i]);
        if (t && *t < trace.start - kEps)
            out.push_back({"before-start",
                           str(rs[i], "op") + " at " + readable(*t) + ", before the start " + readable(trace.start), i});
    }
    for (std::size_t i = 0; i < rs.size(); ++i) {
        if (str(rs[i], "op") != "action") continue;
        const ActorTrack* who = playback.find(str(rs[i], "actor"));
        const auto t = timeOf(rs[i]);
        if (!who || !t || who->kind == ActorKind::unit) continue;
        const std::string action = str(rs[i], "action");
        if (who->removed && *t > *who->removed + kEps)
            out.push_back({"after-removal",
                           action + " on " + who->id + " at " + readable(*t) + ", after its removal at " +
                               readable(*who->removed),
                           i});
        const bool earlyAnimation = action == "spineAnim" && who->kind == ActorKind::spine;
        if (*t < who->created - kEps && !earlyAnimation)
            out.push_back({"before-creation",
                           action + " on " + who->id + " at " + readable(*t) + ", before it exists at " +
                               readable(who->created),
                           i});
    }
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const auto t = timeOf(rs[i]);
        if (str(rs[i], "op") == "event" && t && *t > end + kEps)
            out.push_back({"event-after-end",
                           str(rs[i], "type") + " on " + str(rs[i], "actor") + " at " + readable(*t) +
                               ", after the end " + readable(end),
                           i});
    }
    if (trace.duration < 0)
        out.push_back({"negative-duration", "the choreography returns " + readable(trace.duration), std::nullopt});
    for (const ActorTrack& a : playback.actors())
        if (a.kind == ActorKind::spine && !a.removed)
            out.push_back({"skeletal-kept", a.id + " (" + a.file + ") is never removed", a.record});
    for (const auto& [first, last] : trace.displays) {
        double until = -INFINITY;
        std::string which;
        for (std::size_t i = first + 1; i < last && i < rs.size(); ++i) {
            if (str(rs[i], "op") != "text") continue;
            const ActorTrack* number = playback.find(str(rs[i], "id"));
            if (!number) continue;
            const double gone = number->removed ? *number->removed : INFINITY;
            if (gone > until) until = gone, which = number->id;
        }
        if (until > end + kNumbersOutliveAllowance + kEps)
            out.push_back({"numbers-outlive",
                           str(rs[first], "name") + " on " + str(rs[first], "on") + ": its number " + which +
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
