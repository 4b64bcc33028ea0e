// Running a choreography on the stage, and writing what it recorded.
#include "stage/host/recording_host.hpp"

#include "stage/host/memory_reserve.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace battlefx::stage {

namespace {

class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(bool high) : high_(high) {}
    int uniform(int low, int high) override { return high_ ? high : low; }

private:
    bool high_;
};

Params paramsFor(const Choreography& c, const Scene& scene) {
    Params pa;
    pa.sp = scene.sp;
    pa.tg = scene.tg;
    if (scene.list) {
        const auto& l = *scene.list;
        const auto at = [&](std::size_t i) { return i < l.size() ? l[i] : 0.0; };
        pa.display = {at(0), at(1), at(2), nullptr};
        pa.buff = {at(0)};
    } else if (c.kind == Kind::display || c.kind == Kind::buff) {
        const double dm = pa.hitRecord(0).damage();
        pa.display = {dm, 1, 0, nullptr};
        pa.buff = {dm};
    }
    return pa;
}

// A number as a person reads it: ten significant digits hide the last-bit noise of sums such
// as 0.8 + 0.12. The JSON trace keeps every digit.
std::string readable(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v == 0 ? 0.0 : v);
    return buf;
}

std::string text(const TraceJson& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_number_float()) return readable(j.get<double>());
    if (j.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + (j[i].is_string() ? j[i].dump() : text(j[i]));
        return out + "]";
    }
    return j.dump();
}

std::string padded(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::string joined(const TraceJson& list) {
    std::string out;
    for (const auto& v : list) {
        if (!out.empty()) out += ", ";
        out += text(v);
    }
    return out;
}

std::string describe(const TraceJson& r) {
    const std::string op = r["op"];
    const auto at = [&](const char* k) { return text(r[k]); };
    const auto point = [&] { return "(" + at("x") + ", " + at("y") + ", " + at("z") + ")"; };
    const auto who = [&](const char* k) { return padded(at(k), 8) + "  "; };
    if (op == "action") return who("actor") + at("action") + (r["args"].empty() ? "" : " " + joined(r["args"]));
    if (op == "particle" || op == "spine")
        return who("owner") + op + " " + at("id") + " " + at("file") + " at " + point();
    if (op == "text")
        return who("owner") + "text " + at("id") + " " + (r["text"].is_string() ? r["text"].dump() : at("text")) +
               " in " + at("atlas") + " at " + point();
    if (op == "mask") {
        char rgb[16];
        std::snprintf(rgb, sizeof rgb, "0x%06x", r["rgb"].get<unsigned>());
        return padded("scene", 8) + "  mask " + rgb + " opacity " + (r["opacity"].is_null() ? "none" : at("opacity")) +
               " for " + at("duration");
    }
    if (op == "quake")
        return padded("scene", 8) + "  quake for " + at("duration") + " (" + at("a") + ", " + at("b") + ", " + at("c") + ")";
    if (op == "event") return who("actor") + at("type") + " " + text(r["params"]);
    if (op == "display")
        return who("on") + "display " + at("name") + " " + text(r["params"]) + " returns " + at("returned");
    if (op == "call") return who("actor") + at("name") + " (at once)";
    return r.dump();
}

}  // namespace

Trace run(const Choreography& c, const Scene& scene, std::optional<double> start, RandomChoice random) {
    const MemoryReserve reserve;  // outlives the host, whose records may be unwound
    RecordingHost host(scene);
    SeededRandom seeded(random.seed);
    FixedRandom fixed(random.mode == RandomChoice::Mode::high);
    RandomSource& source = random.mode == RandomChoice::Mode::seeded ? static_cast<RandomSource&>(seeded) : fixed;
    const Context ctx(host, source, &host);
    Trace trace;
    trace.name = std::string(c.name);
    trace.start = start.value_or(scene.start);
    const Params pa = paramsFor(c, scene);
    trace.duration = c(ctx, host.sponsors(), host.targets(), pa, trace.start);
    trace.records = std::move(host.records());
    trace.warnings = std::move(host.warnings());
    trace.displays = std::move(host.displays());
    return trace;
}

// The document as dump(2) writes it, with each record written in place rather than copied
// into one JSON value first: a trace's copy would double its memory, and when memory runs out
// the records' destructors, which allocate, would have to unwind it.
std::string traceJson(const Trace& trace) {
    const TraceJson head = {{"name", trace.name},
                            {"start", traceNumber(trace.start)},
                            {"duration", traceNumber(trace.duration)}};
    std::string out = head.dump(2);
    out.pop_back();  // the closing brace
    out.pop_back();  // the line feed before it
    const auto indented = [&out](const TraceJson& v) {
        const std::string text = v.dump(2);
        for (const char c : text) {
            out += c;
            if (c == '\n') out += "    ";  // a line feed in a string is written as \n, so this is a line break
        }
    };
    out += ",\n  \"records\": ";
    if (trace.records.empty()) {
        out += "[]";
    } else {
        out += "[\n";
        for (std::size_t i = 0; i < trace.records.size(); ++i) {
            out += "    ";
            indented(trace.records[i]);
            out += i + 1 < trace.records.size() ? ",\n" : "\n";
        }
        out += "  ]";
    }
    out += ",\n  \"warnings\": ";
    const std::string warnings = TraceJson(trace.warnings).dump(2);
    for (const char c : warnings) {
        out += c;
        if (c == '\n') out += "  ";
    }
    out += "\n}";
    return out;
}

std::string traceTable(const Trace& trace) {
    std::vector<std::pair<double, const TraceJson*>> rows;
    rows.reserve(trace.records.size());
    for (const auto& r : trace.records) {
        auto t = r.find("t");
        rows.emplace_back(t != r.end() && t->is_number() ? t->get<double>() : trace.start, &r);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::ostringstream out;
    out << trace.name << " from " << readable(trace.start) << "\n";
    for (const auto& [t, r] : rows) {
        const std::string time = readable(t);
        out << std::string(time.size() < 10 ? 10 - time.size() : 0, ' ') << time << "  " << describe(*r) << "\n";
    }
    out << "duration " << readable(trace.duration) << "\n";
    for (const auto& w : trace.warnings) out << "warning: " << w << "\n";
    return out.str();
}

}  // namespace battlefx::stage
