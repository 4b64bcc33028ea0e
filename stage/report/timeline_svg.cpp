/*
 * Draws a trace as a standalone SVG timeline, with one horizontal lane for each actor and time
 * running to the right. A first pass over the records turns each into a mark and collects the
 * lanes and the latest end time. Only then are the height and the time scale known, so all output
 * is written in a second phase: grid, lanes, marks, end line and legend. Later elements paint over
 * earlier ones, so that order matters. Times come straight from the trace, with no playback or
 * scene involved.
 */
#include "stage/report/timeline_svg.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>

namespace battlefx::stage {

namespace {

std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // The byte 0x1b, for example, comes out as the four characters \x1b. Bytes from 0x80
            // up pass through unchanged, which keeps UTF-8 text intact; the unsigned cast is what
            // stops them from comparing as negative.
            default:
                // XML has no room for control characters, not even as references: show them
                // as the \xNN a terminal would.
                if (const auto b = static_cast<unsigned char>(c); (b < 0x20 && c != '\t' && c != '\n') || b == 0x7f) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", b);
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// How long an action lasts on the timeline: its duration, or an animation's play length.
double actionLength(const Action& a) {
    // A spineAnim scheduled with play length 0 stays at 0 here, since the animation's own length
    // is in the scene, and is drawn as a thin tick.
    return a.kind == ActionKind::spineAnim ? a.playLength() : a.duration();
}

// Takes either an action's name or a record's op name. A name not listed gets the grey at the end,
// which the legend relies on for its "mask" entry.
std::string colourOf(std::string_view what) {
    if (what == "moveTo" || what == "moveBy") return "#4f81bd";
    if (what == "spineAnim") return "#9bbb59";
    if (what == "sound") return "#f79646";
    if (what == "scaleTo" || what == "rotateTo" || what == "alpha" || what == "color") return "#8064a2";
    if (what == "remove") return "#c0504d";
    if (what == "event") return "#c0504d";
    if (what == "display") return "#4bacc6";
    return "#7f7f7f";
}

// Visitor giving the plain text of a mark. std::visit needs an overload for every alternative of
// Record, so a new record type does not compile until it has one here. The text is not escaped
// yet; that happens on output.
struct Label {
    std::string operator()(const ActionRecord& r) const {
        const Action a = r.action();
        std::string s(actionName(a.kind));
        switch (a.kind) {
            case ActionKind::spineAnim:
            case ActionKind::sound:
            case ActionKind::bindParticles:
            case ActionKind::unbindParticles: s += " " + r.text; break;
            default: break;
        }
        return s;
    }
    std::string operator()(const EventRecord& r) const { return std::string(eventTypeName(r.type)); }
    std::string operator()(const DisplayRecord& r) const { return "display " + r.name; }
    std::string operator()(const EffectRecord& r) const { return r.file; }
    std::string operator()(const TextRecord& r) const { return r.isNumber ? traceNumber(r.number).dump() : r.text; }
    std::string operator()(const MaskRecord&) const { return "mask"; }
    std::string operator()(const QuakeRecord&) const { return "quake"; }
    std::string operator()(const CallRecord&) const { return "call"; }
};

// Distance between grid lines in seconds, and how many lines apart the labelled ones are.
struct GridStep {
    double minor;
    std::int64_t labelEvery;  // lines
};

// The smallest step of 1, 2 or 5 times a power of ten, from 0.1 s, that draws at most
// kMaxLines lines across `span`; labels fall on the round times (every 0.5, 1, 1, 5, 10, 10, …).
GridStep gridStep(double span) {
    constexpr double kMaxLines = 100;
    double decade = 0.1;
    while (true) {
        for (const auto& [factor, every] : {std::pair{1.0, 5}, std::pair{2.0, 5}, std::pair{5.0, 2}}) {
            const double step = decade * factor;
            // A span of 30 would need 300 lines at 0.1 and 150 at 0.2, so it gets 0.5 (60 lines)
            // with a label every second line. The finiteness test ends the loop for a span that is
            // infinite or NaN, where the comparison never holds.
            if (span / step <= kMaxLines || !std::isfinite(step * 10)) return {step, every};
        }
        decade *= 10;
    }
}

}  // namespace

std::string traceSvg(const Trace& trace) {
    // Lanes in order of first appearance; the scene lane first.
    std::vector<std::string> lanes = {"scene"};
    // Seeded to match the first entry of lanes, so records that name "scene" share lane 0.
    std::map<std::string, std::size_t> laneOf = {{"scene", 0}};
    const auto lane = [&](const ActorName& who) {
        const std::string name = who ? *who : "?";
        // The index offered is the position the name takes if it is pushed next, so map and vector
        // stay in step. Calls that name no actor share the lane "?".
        auto [it, added] = laneOf.emplace(name, lanes.size());
        if (added) lanes.push_back(name);
        return it->second;
    };
    // Times are in the trace's seconds, not pixels, because the scale is unknown until all marks
    // are collected.
    struct Mark {
        std::size_t lane;
        double t, length;
        std::string colour, text;
        bool diamond;
    };
    std::vector<Mark> marks;
    std::map<std::string, std::string> laneLabel;  // effects and texts: their id and what they show
    double end = trace.start + std::max(trace.duration, 0.0);
    for (const Record& r : trace.records) {
        const std::string_view op = opName(r);
        const double t = timeOf(r).value_or(trace.start);
        double length = 0;
        // Masks and quakes name no actor and keep this default, the scene lane.
        std::size_t l = 0;
        std::string colour = colourOf(op);
        const std::string text = std::visit(Label{}, r);
        if (const auto* a = std::get_if<ActionRecord>(&r)) {
            l = lane(a->actor);
            length = actionLength(a->action());
            // Replaces the colour looked up by op name, since actions are coloured by their kind.
            colour = colourOf(actionName(a->kind));
        } else if (const auto* e = std::get_if<EffectRecord>(&r)) {
            l = lane(e->id);
            laneLabel[lanes[l]] = lanes[l] + " " + text;
        } else if (const auto* x = std::get_if<TextRecord>(&r)) {
            l = lane(x->id);
            laneLabel[lanes[l]] = lanes[l] + " " + text;
        } else if (const auto* m = std::get_if<MaskRecord>(&r)) {
            length = m->duration;
        } else if (const auto* q = std::get_if<QuakeRecord>(&r)) {
            length = q->duration;
        } else if (const auto* ev = std::get_if<EventRecord>(&r)) {
            l = lane(ev->actor);
        } else if (const auto* c = std::get_if<CallRecord>(&r)) {
            l = lane(c->actor);
        } else if (const auto* d = std::get_if<DisplayRecord>(&r)) {
            l = lane(d->on);
            length = d->returned.value_or(0);
        }
        // A NaN sum leaves end as it was, because the comparison in std::max is then false; an
        // infinite one gets through and is caught after the loop.
        end = std::max(end, t + length);
        marks.push_back({l, t, length, colour, text, op == "event"});
    }
    if (!std::isfinite(end)) end = trace.start + 1;

    // The minimum keeps x() from dividing by zero when everything happens at one moment.
    double span = std::max(end - trace.start, 0.5);
    if (!std::isfinite(span)) span = 1;
    const double left = 150, width = 900, laneHeight = 28, top = 40;
    const double height = top + laneHeight * static_cast<double>(lanes.size()) + 42;
    // With a start of 0 and a span of 10, time 2.5 lands at 150 + 0.25 * 900 = 375.
    const auto x = [&](double t) { return left + (t - trace.start) / span * width; };

    std::ostringstream s;
    s << R"(<svg xmlns="http://www.w3.org/2000/svg" font-family="sans-serif" font-size="11" width=")"
      << num(left + width + 40) << "\" height=\"" << num(height) << "\">\n";
    s << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s << "<text x=\"8\" y=\"18\" font-size=\"14\">" << escape(trace.name) << " from " << num(trace.start)
      << ", duration " << num(trace.duration) << "</text>\n";
    // Time grid: a line every 0.1 s, labelled every 0.5 s, up to a span of 10 s; past it the step
    // grows with the span (0.2, 0.5, 1, 2, 5, … s), so that a picture never holds more than
    // about a hundred lines.
    const GridStep grid = gridStep(span);
    // Multiplying the index avoids adding up rounding errors. The tolerance keeps the last line: 6
    // * 0.1 is slightly more than 0.6 in floating point.
    for (std::int64_t i = 0; static_cast<double>(i) * grid.minor <= span + 1e-9; ++i) {
        const double t = trace.start + static_cast<double>(i) * grid.minor;
        const bool major = i % grid.labelEvery == 0;
        s << "<line x1=\"" << num(x(t)) << "\" y1=\"" << num(top - 6) << "\" x2=\"" << num(x(t)) << "\" y2=\""
          << num(height - 42) << "\" stroke=\"" << (major ? "#bbb" : "#eee") << "\"/>\n";
        if (major)
            s << "<text x=\"" << num(x(t)) << "\" y=\"" << num(height - 26) << "\" text-anchor=\"middle\">" << num(t)
              << "</text>\n";
    }
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const double y = top + laneHeight * static_cast<double>(i);
        auto named = laneLabel.find(lanes[i]);
        std::string name = named == laneLabel.end() ? lanes[i] : named->second;
        if (name.size() > 20) name = name.substr(0, 19) + "…";
        // Escaping comes after the shortening, so an entity is never cut in half.
        s << "<text x=\"8\" y=\"" << num(y + 17) << "\">" << escape(name) << "</text>\n";
        s << "<line x1=\"" << num(left) << "\" y1=\"" << num(y + laneHeight) << "\" x2=\"" << num(left + width)
          << "\" y2=\"" << num(y + laneHeight) << "\" stroke=\"#ddd\"/>\n";
    }
    for (const Mark& m : marks) {
        const double y = top + laneHeight * static_cast<double>(m.lane);
        const double x0 = x(m.t);
        s << "<g><title>" << escape(m.text) << " at " << num(m.t) << "</title>";
        if (m.diamond) {
            // The path starts at the top corner, so the diamond is centred on its time and on the
            // middle of the 28-unit lane.
            s << "<path d=\"M" << num(x0) << " " << num(y + 6) << " l6 8 l-6 8 l-6 -8 z\" fill=\"" << m.colour << "\"/>";
        } else if (m.length > 0) {
            // At a span of 100, an action of 0.1 s would be 0.9 wide; the minimum of 1.5 keeps it
            // visible.
            s << "<rect x=\"" << num(x0) << "\" y=\"" << num(y + 8) << "\" width=\"" << num(std::max(m.length / span * width, 1.5))
              << "\" height=\"12\" fill=\"" << m.colour << "\" fill-opacity=\"0.55\"/>";
        } else {
            s << "<rect x=\"" << num(x0 - 1) << "\" y=\"" << num(y + 5) << "\" width=\"2\" height=\"18\" fill=\"" << m.colour
              << "\"/>";
        }
        s << "</g>\n";
    }
    // Marks may run past the trace's duration, so this line can stand inside the picture: duration
    // 2 with an action ending at 4 puts it at 600, not at the right edge of 1050.
    const double xe = x(trace.start + trace.duration);
    s << "<line x1=\"" << num(xe) << "\" y1=\"" << num(top - 10) << "\" x2=\"" << num(xe) << "\" y2=\"" << num(height - 42)
      << "\" stroke=\"#c0504d\" stroke-dasharray=\"4 3\"/>\n";
    // Legend.
    const std::pair<const char*, const char*> legend[] = {
        {"moveTo", "move"}, {"spineAnim", "animation"}, {"sound", "sound"}, {"alpha", "scale, fade, tint"},
        {"remove", "remove, event"}, {"display", "display"}, {"mask", "mask, quake, creation"}};
    double lx = left;
    for (const auto& [what, text] : legend) {
        // Each entry is looked up by one representative name, so the legend follows any change in
        // colourOf.
        s << "<rect x=\"" << num(lx) << "\" y=\"" << num(height - 8) << "\" width=\"10\" height=\"6\" fill=\""
          << colourOf(what) << "\"/><text x=\"" << num(lx + 14) << "\" y=\"" << num(height - 2) << "\">" << text
          << "</text>\n";
        lx += 130;
    }
    s << "</svg>\n";
    return s.str();
}

}  // namespace battlefx::stage
