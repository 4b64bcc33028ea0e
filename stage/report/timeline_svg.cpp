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
            default: out += c;
        }
    }
    return out;
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

double number(const TraceJson& j) { return j.is_number() ? j.get<double>() : 0.0; }

// How long an action lasts on the timeline, from its arguments.
double actionLength(const TraceJson& r) {
    const std::string a = r["action"];
    const auto& args = r["args"];
    if ((a == "moveTo" || a == "moveBy") && args.size() >= 4) return number(args[3]);
    if ((a == "scaleTo" || a == "color") && args.size() >= 3) return number(args[2]);
    if ((a == "rotateTo" || a == "alpha") && args.size() >= 2) return number(args[1]);
    if (a == "spineAnim" && args.size() >= 2) return number(args[1]);
    return 0;
}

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

std::string label(const TraceJson& r) {
    const std::string op = r["op"];
    if (op == "action") {
        std::string s = r["action"];
        const auto& args = r["args"];
        if (!args.empty() && args[0].is_string()) s += " " + args[0].get<std::string>();
        return s;
    }
    if (op == "event") return r["type"];
    if (op == "display") return "display " + r["name"].get<std::string>();
    if (op == "particle" || op == "spine") return r["file"];
    if (op == "text") return r["text"].is_string() ? r["text"].get<std::string>() : r["text"].dump();
    return op;
}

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
            if (span / step <= kMaxLines || !std::isfinite(step * 10)) return {step, every};
        }
        decade *= 10;
    }
}

}  // namespace

std::string traceSvg(const Trace& trace) {
    // Lanes in order of first appearance; the scene lane first.
    std::vector<std::string> lanes = {"scene"};
    std::map<std::string, std::size_t> laneOf = {{"scene", 0}};
    const auto lane = [&](const TraceJson& who) {
        const std::string name = who.is_string() ? who.get<std::string>() : "?";
        auto [it, added] = laneOf.emplace(name, lanes.size());
        if (added) lanes.push_back(name);
        return it->second;
    };
    struct Mark {
        std::size_t lane;
        double t, length;
        std::string colour, text;
        bool diamond;
    };
    std::vector<Mark> marks;
    std::map<std::string, std::string> laneLabel;  // effects and texts: their id and what they show
    double end = trace.start + std::max(trace.duration, 0.0);
    for (const auto& r : trace.records) {
        const std::string op = r["op"];
        const double t = r.contains("t") ? number(r["t"]) : trace.start;
        double length = 0;
        std::size_t l = 0;
        std::string colour = colourOf(op);
        if (op == "action") {
            l = lane(r["actor"]);
            length = actionLength(r);
            colour = colourOf(r["action"].get<std::string>());
        } else if (op == "particle" || op == "spine" || op == "text") {
            l = lane(r["id"]);
            laneLabel[lanes[l]] = lanes[l] + " " + label(r);
        } else if (op == "mask" || op == "quake") {
            length = number(r["duration"]);
        } else if (op == "event" || op == "call") {
            l = lane(r["actor"]);
        } else if (op == "display") {
            l = lane(r["on"]);
            length = number(r["returned"]);
        }
        end = std::max(end, t + length);
        marks.push_back({l, t, length, colour, label(r), op == "event"});
    }
    if (!std::isfinite(end)) end = trace.start + 1;

    double span = std::max(end - trace.start, 0.5);
    if (!std::isfinite(span)) span = 1;
    const double left = 150, width = 900, laneHeight = 28, top = 40;
    const double height = top + laneHeight * static_cast<double>(lanes.size()) + 42;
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
        s << "<text x=\"8\" y=\"" << num(y + 17) << "\">" << escape(name) << "</text>\n";
        s << "<line x1=\"" << num(left) << "\" y1=\"" << num(y + laneHeight) << "\" x2=\"" << num(left + width)
          << "\" y2=\"" << num(y + laneHeight) << "\" stroke=\"#ddd\"/>\n";
    }
    for (const Mark& m : marks) {
        const double y = top + laneHeight * static_cast<double>(m.lane);
        const double x0 = x(m.t);
        s << "<g><title>" << escape(m.text) << " at " << num(m.t) << "</title>";
        if (m.diamond) {
            s << "<path d=\"M" << num(x0) << " " << num(y + 6) << " l6 8 l-6 8 l-6 -8 z\" fill=\"" << m.colour << "\"/>";
        } else if (m.length > 0) {
            s << "<rect x=\"" << num(x0) << "\" y=\"" << num(y + 8) << "\" width=\"" << num(std::max(m.length / span * width, 1.5))
              << "\" height=\"12\" fill=\"" << m.colour << "\" fill-opacity=\"0.55\"/>";
        } else {
            s << "<rect x=\"" << num(x0 - 1) << "\" y=\"" << num(y + 5) << "\" width=\"2\" height=\"18\" fill=\"" << m.colour
              << "\"/>";
        }
        s << "</g>\n";
    }
    const double xe = x(trace.start + trace.duration);
    s << "<line x1=\"" << num(xe) << "\" y1=\"" << num(top - 10) << "\" x2=\"" << num(xe) << "\" y2=\"" << num(height - 42)
      << "\" stroke=\"#c0504d\" stroke-dasharray=\"4 3\"/>\n";
    // Legend.
    const std::pair<const char*, const char*> legend[] = {
        {"moveTo", "move"}, {"spineAnim", "animation"}, {"sound", "sound"}, {"alpha", "scale, fade, tint"},
        {"remove", "remove, event"}, {"display", "display"}, {"mask", "mask, quake, creation"}};
    double lx = left;
    for (const auto& [what, text] : legend) {
        s << "<rect x=\"" << num(lx) << "\" y=\"" << num(height - 8) << "\" width=\"10\" height=\"6\" fill=\""
          << colourOf(what) << "\"/><text x=\"" << num(lx + 14) << "\" y=\"" << num(height - 2) << "\">" << text
          << "</text>\n";
        lx += 130;
    }
    s << "</svg>\n";
    return s.str();
}

}  // namespace battlefx::stage
