// Running a choreography on the stage, and writing what it recorded.
#include <battlefx/stage/recording_host.hpp>

#include <battlefx/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace battlefx::stage {

namespace {

// Answers every draw with one end of the range, so a run can be traced at its lowest or highest
// rolls without a seed.
class FixedRandom final : public RandomSource {
public:
    explicit FixedRandom(bool high) : high_(high) {}
    int uniform(int low, int high) override { return high_ ? high : low; }

private:
    bool high_;
};

// Only ever lengthens: a string already at the width or beyond it comes back whole.
std::string padded(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// The table writes numbers as the trace's JSON would, whole numbers as integers, with others
// readable; strings inside a list are quoted as JSON quotes them.
std::string number(double v) {
    // 3.0 becomes an integer and prints as 3, while 2.5 stays a float and goes through readable().
    const TraceJson j = traceNumber(v);
    return j.is_number_float() ? readable(v) : j.dump();
}
std::string jsonQuoted(std::string_view s) { return TraceJson(s).dump(); }
std::string name(const ActorName& n) { return n ? *n : "null"; }

// Buff data, which may be any value: as the trace's JSON holds it, numbers readable.
std::string dataText(const TraceJson& j) {
    // A string standing alone is returned bare; inside an array the loop below quotes it instead.
    // Objects and integers fall through to dump(), so floats nested in an object keep their full
    // JSON digits.
    if (j.is_string()) return j.get<std::string>();
    if (j.is_number_float()) return readable(j.get<double>());
    if (j.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < j.size(); ++i)
            out += (i ? ", " : "") + (j[i].is_string() ? j[i].dump() : dataText(j[i]));
        return out + "]";
    }
    return j.dump();
}

std::string point(double x, double y, double z) {
    return "(" + number(x) + ", " + number(y) + ", " + number(z) + ")";
}
// Names of up to eight characters all leave the following text starting in the same column; longer
// ones push it right.
std::string who(const ActorName& n) { return padded(name(n), 8) + "  "; }

TraceJson actorJson(const ActorName& n) { return n ? TraceJson(*n) : TraceJson(nullptr); }

// The trace format's `args` of an action: its numbers and names in the builder's order.
TraceJson actionArgsJson(const Action& a) {
    // Worked out for every kind, but written only by those that list it, always as the last
    // argument.
    const TraceJson ease = easingName(a.easing);
    switch (a.kind) {
        case ActionKind::moveTo:
        case ActionKind::moveBy:
            return {traceNumber(a.x()), traceNumber(a.y()), traceNumber(a.z()), traceNumber(a.duration()), ease};
        case ActionKind::scaleTo: return {traceNumber(a.sx()), traceNumber(a.sy()), traceNumber(a.duration()), ease};
        case ActionKind::rotateTo: return {traceNumber(a.degrees()), traceNumber(a.duration()), ease};
        case ActionKind::alpha: return {traceNumber(a.opacity()), traceNumber(a.duration()), ease};
        case ActionKind::color:
            return {traceNumber(a.rgb()), traceNumber(a.strength()), traceNumber(a.duration()), ease};
        case ActionKind::spineAnim: return {a.animation(), traceNumber(a.playLength())};
        case ActionKind::sound: return {a.sound()};
        // These take no arguments, and the empty array makes actionArgs add nothing after the
        // action's name.
        case ActionKind::remove:
        case ActionKind::flip: return TraceJson::array();
        case ActionKind::bindParticles: return {a.slot(), a.file()};
        case ActionKind::unbindParticles: return {a.slot()};
    }
    return TraceJson::array();
}

// The table writes an action's arguments as the trace's JSON holds them, names as they are.
std::string actionArgs(const Action& a) {
    std::string out;
    // The first argument brings the space that separates it from the action's name, so values 1
    // and 2 give " 1, 2" and no arguments give an empty string.
    for (const TraceJson& v : actionArgsJson(a))
        out += (out.empty() ? " " : ", ") +
               (v.is_string() ? v.get<std::string>() : v.is_number_float() ? readable(v.get<double>()) : v.dump());
    return out;
}

// Gives the text of one table row, without its time, which traceTable puts in front. Control
// characters are left as they are here, because traceTable passes the whole row through
// printable().
struct Describe {
    std::string operator()(const ActionRecord& r) const {
        return who(r.actor) + std::string(actionName(r.kind)) + actionArgs(r.action());
    }
    std::string operator()(const EffectRecord& r) const {
        return who(r.owner) + (r.kind == EffectRecord::Kind::particle ? "particle " : "spine ") + r.id + " " + r.file +
               " at " + point(r.x, r.y, r.z);
    }
    std::string operator()(const TextRecord& r) const {
        return who(r.owner) + "text " + r.id + " " + (r.isNumber ? number(r.number) : jsonQuoted(r.text)) + " in " +
               r.atlas + " at " + point(r.x, r.y, r.z);
    }
    std::string operator()(const MaskRecord& r) const {
        // Sixteen bytes hold the prefix, the eight hex digits a 32-bit value can need, and the
        // terminator. Shorter values are padded to six digits: 255 prints as 0x0000ff.
        char rgb[16];
        std::snprintf(rgb, sizeof rgb, "0x%06x", r.rgb);
        // A mask has no actor, so the scene stands in the name column, padded as who() would pad
        // it.
        return padded("scene", 8) + "  mask " + rgb + " opacity " + (r.opacity ? number(*r.opacity) : "none") +
               " for " + number(r.duration);
    }
    std::string operator()(const QuakeRecord& r) const {
        return padded("scene", 8) + "  quake for " + number(r.duration) + " (" + number(r.directionDegrees) + ", " +
               number(r.amplitude) + ", " + number(r.period) + ")";
    }
    std::string operator()(const EventRecord& r) const {
        std::string params;
        switch (r.form) {
            case EventParams::Form::amount: params = "[" + number(r.amount) + "]"; break;
            case EventParams::Form::amountSponsorsStagger: {
                std::string names;
                // An unknown sponsor is written as null without quotes, which keeps it apart from
                // an actor whose name is "null".
                for (const ActorName& s : r.sponsors) names += (names.empty() ? "" : ", ") + (s ? jsonQuoted(*s) : "null");
                params = "[" + number(r.amount) + ", [" + names + "], " + number(r.stagger) + "]";
                break;
            }
            case EventParams::Form::buff: {
                const TraceJson data = r.buffData ? TraceJson(json::fromValue(*r.buffData)) : TraceJson(nullptr);
                // The data sits inside a list here, so a string is quoted with dump(); dataText
                // alone would return it bare.
                params = "[" + jsonQuoted(r.buffId) + ", " + (data.is_string() ? data.dump() : dataText(data)) + "]";
                break;
            }
        }
        return who(r.actor) + std::string(eventTypeName(r.type)) + " " + params;
    }
    // A display that was never ended has no returned value and shows null.
    std::string operator()(const DisplayRecord& r) const {
        return who(r.on) + "display " + r.name + " [" + number(r.amount) + ", " + number(r.count) + ", " +
               number(r.interval) + "] returns " + (r.returned ? number(*r.returned) : "null");
    }
    // These calls carry no time of their own, hence the note; traceTable places them at the start
    // of the trace.
    std::string operator()(const CallRecord& r) const { return who(r.actor) + std::string(callName(r.kind)) + " (at once)"; }
};

// Builds one object per record. An absent owner, opacity or returned value is written as null
// rather than left out, so records with the same op have the same keys. The op strings must agree
// with those of opName.
struct ToJson {
    TraceJson operator()(const ActionRecord& r) const {
        return {{"op", "action"}, {"actor", actorJson(r.actor)}, {"t", traceNumber(r.t)},
                {"action", actionName(r.kind)}, {"args", actionArgsJson(r.action())}};
    }
    TraceJson operator()(const EffectRecord& r) const {
        return {{"op", r.kind == EffectRecord::Kind::particle ? "particle" : "spine"},
                {"id", r.id}, {"file", r.file}, {"owner", actorJson(r.owner)}, {"t", traceNumber(r.t)},
                {"x", traceNumber(r.x)}, {"y", traceNumber(r.y)}, {"z", traceNumber(r.z)}};
    }
    // The text key holds a number or a string, depending on isNumber, so a reader must accept
    // both.
    TraceJson operator()(const TextRecord& r) const {
        return {{"op", "text"}, {"id", r.id}, {"atlas", r.atlas},
                {"text", r.isNumber ? traceNumber(r.number) : TraceJson(r.text)},
                {"owner", actorJson(r.owner)}, {"t", traceNumber(r.t)}, {"x", traceNumber(r.x)},
                {"y", traceNumber(r.y)}, {"z", traceNumber(r.z)}};
    }
    // The colour is a plain integer here, not the table's hex text: 0xff0000 is written as
    // 16711680.
    TraceJson operator()(const MaskRecord& r) const {
        return {{"op", "mask"}, {"t", traceNumber(r.t)}, {"duration", traceNumber(r.duration)}, {"rgb", r.rgb},
                {"opacity", r.opacity ? traceNumber(*r.opacity) : TraceJson(nullptr)}};
    }
    // Direction, amplitude and period go under the keys a, b and c, in that order.
    TraceJson operator()(const QuakeRecord& r) const {
        return {{"op", "quake"}, {"t", traceNumber(r.t)}, {"duration", traceNumber(r.duration)},
                {"a", traceNumber(r.directionDegrees)}, {"b", traceNumber(r.amplitude)}, {"c", traceNumber(r.period)}};
    }
    TraceJson operator()(const EventRecord& r) const {
        TraceJson params = TraceJson::array();
        // The form decides the length and order of params: one amount; amount, sponsor names and
        // stagger; or buff id and data.
        switch (r.form) {
            case EventParams::Form::amount: params = {traceNumber(r.amount)}; break;
            case EventParams::Form::amountSponsorsStagger: {
                TraceJson names = TraceJson::array();
                for (const ActorName& s : r.sponsors) names.push_back(actorJson(s));
                params = {traceNumber(r.amount), std::move(names), traceNumber(r.stagger)};
                break;
            }
            case EventParams::Form::buff: {
                TraceJson data = r.buffData ? TraceJson(json::fromValue(*r.buffData)) : TraceJson(nullptr);
                params = {r.buffId, std::move(data)};
                break;
            }
        }
        return {{"op", "event"}, {"actor", actorJson(r.actor)}, {"t", traceNumber(r.t)},
                {"type", eventTypeName(r.type)}, {"params", std::move(params)}};
    }
    TraceJson operator()(const DisplayRecord& r) const {
        return {{"op", "display"}, {"t", traceNumber(r.t)}, {"name", r.name}, {"on", actorJson(r.on)},
                {"params", {traceNumber(r.amount), traceNumber(r.count), traceNumber(r.interval)}},
                {"returned", r.returned ? traceNumber(*r.returned) : TraceJson(nullptr)}};
    }
    // There is no t key, so a reader must not expect a time on every record.
    TraceJson operator()(const CallRecord& r) const {
        return {{"op", "call"}, {"name", callName(r.kind)}, {"actor", actorJson(r.actor)}};
    }
};

}  // namespace

// Returns views of string literals, which stay valid after the record is gone. A record type added
// to the variant needs an overload here, or the visit will not compile.
std::string_view opName(const Record& r) noexcept {
    struct Op {
        std::string_view operator()(const ActionRecord&) const { return "action"; }
        std::string_view operator()(const EffectRecord& e) const {
            return e.kind == EffectRecord::Kind::particle ? "particle" : "spine";
        }
        std::string_view operator()(const TextRecord&) const { return "text"; }
        std::string_view operator()(const MaskRecord&) const { return "mask"; }
        std::string_view operator()(const QuakeRecord&) const { return "quake"; }
        std::string_view operator()(const EventRecord&) const { return "event"; }
        std::string_view operator()(const DisplayRecord&) const { return "display"; }
        std::string_view operator()(const CallRecord&) const { return "call"; }
    };
    return std::visit(Op{}, r);
}

// The requires test picks up any record type with a member t, so a new timed type works without a
// change here; a type without one gives nullopt.
std::optional<double> timeOf(const Record& r) noexcept {
    return std::visit(
        [](const auto& x) -> std::optional<double> {
            if constexpr (requires { x.t; }) return x.t;
            else return std::nullopt;
        },
        r);
}

// A null pointer means the record has no subject by nature, as with masks and quakes. A pointer to
// an empty name means that the call named an unknown actor. The pointer leads into the record, so
// it is valid only while the record stays in place.
const ActorName* subjectOf(const Record& r) noexcept {
    struct Subject {
        const ActorName* operator()(const ActionRecord& x) const { return &x.actor; }
        const ActorName* operator()(const EffectRecord& x) const { return &x.owner; }
        const ActorName* operator()(const TextRecord& x) const { return &x.owner; }
        const ActorName* operator()(const MaskRecord&) const { return nullptr; }
        const ActorName* operator()(const QuakeRecord&) const { return nullptr; }
        const ActorName* operator()(const EventRecord& x) const { return &x.actor; }
        const ActorName* operator()(const DisplayRecord& x) const { return &x.on; }
        const ActorName* operator()(const CallRecord& x) const { return &x.actor; }
    };
    return std::visit(Subject{}, r);
}

// Every kind other than clearHitNum gets the second name, so a further kind would need a case of
// its own.
std::string_view callName(CallRecord::Kind k) noexcept {
    return k == CallRecord::Kind::clearHitNum ? "clearHitNum" : "clearCommonAckNum";
}

// Whole numbers become integers: 2.0 is written as 2, and -0.0 as 0. The bound is 2^53, below
// which a double holds each integer exactly and the cast cannot overflow. Fractions, larger
// values, infinities and NaN stay doubles.
TraceJson traceNumber(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0)
        return static_cast<std::int64_t>(v);
    return v;
}

// Comparing with 0 also catches negative zero, which would otherwise print as -0. With three
// digits, 12.3456 gives 12.3 and 1234567 gives 1.23e+06.
std::string readable(double v, int digits) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v == 0 ? 0.0 : v);
    return buf;
}

std::string printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters. As unsigned they pass through, so UTF-8 text survives, while a line feed
        // becomes \x0a.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Fills the parameters that a choreography is called with. The spans are borrowed, so the records
// behind them must outlive the result. A given list takes precedence over the defaults for every
// kind of choreography.
Params paramsOf(const Choreography& c, std::span<const SponsorRecord> sp, std::span<const HitRecord> tg,
                const std::optional<std::vector<double>>& list) {
    Params pa;
    pa.sp = sp;
    pa.tg = tg;
    if (list) {
        // Missing entries count as 0: a list of 5 and 2 gives display values 5, 2, 0 and buff
        // value 5. An empty list still counts as given and yields zeros, not the damage used
        // below.
        const auto at = [&](std::size_t i) { return i < list->size() ? (*list)[i] : 0.0; };
        pa.display = {at(0), at(1), at(2), nullptr};
        pa.buff = {at(0)};
    } else if (c.kind == Kind::display || c.kind == Kind::buff) {
        // Without a list, the damage of the first hit record serves as the amount, with 1 and 0 as
        // the other two display values.
        const double dm = pa.hitRecord(0).damage();
        pa.display = {dm, 1, 0, nullptr};
        pa.buff = {dm};
    }
    return pa;
}

TraceJson recordJson(const Record& r) { return std::visit(ToJson{}, r); }

// Holds every record as a JSON value at once; traceJson avoids that by converting them one at a
// time.
TraceJson recordsJson(const std::vector<Record>& records) {
    TraceJson out = TraceJson::array();
    for (const Record& r : records) out.push_back(recordJson(r));
    return out;
}

// Builds a fresh host for each run, calls the choreography against it, then moves what was
// recorded into the trace. If the choreography throws, the host is destroyed with its records and
// no trace is returned.
Trace run(const Choreography& c, const Scene& scene, std::optional<double> start, RandomChoice random) {
    RecordingHost host(scene);
    SeededRandom seeded(random.seed);
    FixedRandom fixed(random.mode == RandomChoice::Mode::high);
    // The two sources are different types, so one must be cast to the base for the conditional to
    // have a common type. Both live on this stack frame, as does the host, and ctx must not be
    // kept beyond it.
    RandomSource& source = random.mode == RandomChoice::Mode::seeded ? static_cast<RandomSource&>(seeded) : fixed;
    const Context ctx(host, source, &host);
    Trace trace;
    trace.name = std::string(c.name);
    // A start passed by the caller, even 0, wins over the scene's own.
    trace.start = start.value_or(scene.start);
    const Params pa = paramsOf(c, scene.sp, scene.tg, scene.list);
    trace.duration = c(ctx, host.sponsors(), host.targets(), pa, trace.start);
    // The lists are complete only once the choreography has returned, so these moves must follow
    // the call; the host is not used afterwards.
    trace.records = std::move(host.records());
    trace.warnings = std::move(host.warnings());
    trace.displays = std::move(host.displays());
    return trace;
}

Trace run(std::string_view name, const Scene& scene, std::optional<double> start, RandomChoice random) {
    const Choreography* c = root().find(name);
    // The name comes from the caller, so its control characters are escaped before it goes into
    // the message.
    if (!c) throw std::invalid_argument("no choreography is named " + printable(name));
    return run(*c, scene, start, random);
}

// The document as dump(2) writes it, with each record written in place rather than copied
// into one JSON value first, which would double the trace's memory.
std::string traceJson(const Trace& trace) {
    const TraceJson head = {{"name", trace.name},
                            {"start", traceNumber(trace.start)},
                            {"duration", traceNumber(trace.duration)}};
    // With its last two characters removed, the head is an object still open after duration, ready
    // for the keys appended below.
    std::string out = head.dump(2);
    out.pop_back();  // the closing brace
    out.pop_back();  // the line feed before it
    // Shifts every line after a record's first by four spaces, the depth of an element of records.
    // The first line gets its indent from the loop below.
    const auto indented = [&out](const TraceJson& v) {
        const std::string text = v.dump(2);
        for (const char c : text) {
            out += c;
            if (c == '\n') out += "    ";  // a line feed in a string is written as \n, so this is a line break
        }
    };
    out += ",\n  \"records\": ";
    // dump(2) writes an empty array as [] on one line, so this case is kept apart to match.
    if (trace.records.empty()) {
        out += "[]";
    } else {
        out += "[\n";
        for (std::size_t i = 0; i < trace.records.size(); ++i) {
            out += "    ";
            indented(recordJson(trace.records[i]));
            // The last record takes no comma, which JSON would reject before the closing bracket.
            out += i + 1 < trace.records.size() ? ",\n" : "\n";
        }
        out += "  ]";
    }
    out += ",\n  \"warnings\": ";
    // The warnings are converted in one piece and sit one level deep, so their later lines need
    // only two more spaces.
    const std::string warnings = TraceJson(trace.warnings).dump(2);
    for (const char c : warnings) {
        out += c;
        if (c == '\n') out += "  ";
    }
    out += "\n}";
    return out;
}

// Lists the records in order of time, although they were recorded in order of call. The rows point
// into trace.records and are used only within this function.
std::string traceTable(const Trace& trace) {
    std::vector<std::pair<double, const Record*>> rows;
    rows.reserve(trace.records.size());
    for (const Record& r : trace.records) rows.emplace_back(timeOf(r).value_or(trace.start), &r);
    // The sort must be stable so that records with equal times keep their order of recording. With
    // start 1, records at 1.5, without a time and at 1.2 come out as the timeless one, then 1.2,
    // then 1.5.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::ostringstream out;
    out << printable(trace.name) << " from " << readable(trace.start) << "\n";
    for (const auto& [t, r] : rows) {
        const std::string time = readable(t);
        // Right-aligns the time in ten columns. The size is tested first because the subtraction
        // is unsigned: 10 - 12 would wrap to a huge count. Escaping the whole description keeps
        // each record on one row, even if a name contains a line feed.
        out << std::string(time.size() < 10 ? 10 - time.size() : 0, ' ') << time << "  "
            << printable(std::visit(Describe{}, *r)) << "\n";
    }
    out << "duration " << readable(trace.duration) << "\n";
    for (const auto& w : trace.warnings) out << "warning: " << printable(w) << "\n";
    return out.str();
}

}  // namespace battlefx::stage
