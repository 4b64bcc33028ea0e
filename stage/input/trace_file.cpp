/*
 * Turns the JSON text of a trace into a Trace, or throws a SceneError naming the file, the path of
 * the first wrong value and the reason. Loading takes in the whole file and hands its text to the
 * parse function, which builds the JSON document under a nesting bound and passes it to a reader.
 * The reader walks down from the header fields to the records, and each record's `op` picks the
 * fields read from it. Paths are built along the way and handed down with the values. The reader
 * keeps no state but the file's name, so the order of reads matters only for which fault is
 * reported.
 */
#include "stage/input/trace_file.hpp"

#include "stage/input/json_input.hpp"
#include <battlefx/stage/scene.hpp>

#include <battlefx/json.hpp>
#include <battlefx/value_text.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace battlefx::stage {

namespace {

using Json = nlohmann::json;

class TraceReader {
public:
    explicit TraceReader(std::string_view file) : file_(file) {}

    // An empty path stands for the document itself and is left out, with its colon. Being
    // [[noreturn]] matters: record() and the easing lambda end in a call to it with no return
    // after it.
    [[noreturn]] void fail(const std::string& path, std::string_view reason) const {
        throw SceneError(std::string(file_) + ": " + (path.empty() ? "" : path + ": ") + std::string(reason));
    }

    Trace trace(const Json& doc) const {
        if (!doc.is_object()) fail("", "expected a trace: an object with name, start, duration and records");
        Trace t;
        t.name = string(field(doc, "name", ""), "name");
        t.start = number(field(doc, "start", ""), "start");
        t.duration = number(field(doc, "duration", ""), "duration");
        const Json& records = field(doc, "records", "");
        if (!records.is_array()) fail("records", "expected a list");
        for (std::size_t i = 0; i < records.size(); ++i)
            t.records.push_back(record(records[i], "records[" + std::to_string(i) + "]"));
        // Optional, unlike the fields above: if absent or not a list it is passed over, but an
        // entry of the list that is not a string is refused.
        if (auto w = doc.find("warnings"); w != doc.end() && w->is_array())
            for (std::size_t i = 0; i < w->size(); ++i) t.warnings.push_back(string((*w)[i], "warnings[" + std::to_string(i) + "]"));
        return t;
    }

private:
    // Returns a reference into the document, so nothing is copied. Only presence is checked: a
    // null value is returned like any other, and callers that allow null test for it. A missing
    // key is reported at the path of the object that lacks it, as in "records[0]: no field t".
    const Json& field(const Json& j, const char* key, const std::string& path) const {
        auto it = j.find(key);
        if (it == j.end()) fail(path, std::string("no field ") + key);
        return *it;
    }
    static std::string child(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }
    double number(const Json& j, const std::string& path) const {
        if (!j.is_number()) fail(path, "expected a number");
        return j.get<double>();
    }
    std::string string(const Json& j, const std::string& path) const {
        if (!j.is_string()) fail(path, "expected a string");
        return j.get<std::string>();
    }
    // Null is a valid value here and gives an empty ActorName, which is distinct from an empty
    // string.
    ActorName actor(const Json& j, const std::string& path) const {
        if (j.is_null()) return std::nullopt;
        return string(j, path);
    }
    double at(const Json& r, const char* key, const std::string& path) const {
        return number(field(r, key, path), child(path, key));
    }
    std::string text(const Json& r, const char* key, const std::string& path) const {
        return string(field(r, key, path), child(path, key));
    }
    ActorName who(const Json& r, const char* key, const std::string& path) const {
        return actor(field(r, key, path), child(path, key));
    }

    // Fields that the chosen branch does not ask for are ignored.
    Record record(const Json& r, const std::string& path) const {
        if (!r.is_object()) fail(path, "expected an object");
        const std::string op = text(r, "op", path);
        if (op == "action") return action(r, path);
        if (op == "particle" || op == "spine") {
            EffectRecord e;
            e.kind = op == "particle" ? EffectRecord::Kind::particle : EffectRecord::Kind::spine;
            e.id = text(r, "id", path);
            e.file = text(r, "file", path);
            e.owner = who(r, "owner", path);
            e.t = at(r, "t", path), e.x = at(r, "x", path), e.y = at(r, "y", path), e.z = at(r, "z", path);
            return e;
        }
        if (op == "text") {
            TextRecord x;
            x.id = text(r, "id", path);
            x.atlas = text(r, "atlas", path);
            // Either a number or a string, and isNumber tells which member was filled: 120 sets
            // `number`, while "120" sets `text`.
            const Json& shown = field(r, "text", path);
            x.isNumber = shown.is_number();
            if (x.isNumber) x.number = shown.get<double>();
            else x.text = string(shown, child(path, "text"));
            x.owner = who(r, "owner", path);
            x.t = at(r, "t", path), x.x = at(r, "x", path), x.y = at(r, "y", path), x.z = at(r, "z", path);
            return x;
        }
        if (op == "mask") {
            MaskRecord m;
            m.t = at(r, "t", path);
            m.duration = at(r, "duration", path);
            const double rgb = at(r, "rgb", path);
            // Must come before the cast, because converting a double outside the range of uint32_t
            // is undefined. The floor test refuses fractions: 255.5 differs from 255, while
            // 16711680 passes.
            if (!(rgb >= 0 && rgb <= 0xffffff && rgb == std::floor(rgb))) fail(child(path, "rgb"), "expected a colour from 0 to 16777215");
            m.rgb = static_cast<std::uint32_t>(rgb);
            // The field must be present; null leaves m.opacity as the record initialised it.
            if (const Json& o = field(r, "opacity", path); !o.is_null()) m.opacity = number(o, child(path, "opacity"));
            return m;
        }
        // The values go in by position, so their order must match QuakeRecord's members. A braced
        // list is evaluated left to right, so a wrong `t` is reported before a wrong `duration`.
        if (op == "quake")
            return QuakeRecord{at(r, "t", path), at(r, "duration", path), at(r, "a", path), at(r, "b", path), at(r, "c", path)};
        if (op == "event") return event(r, path);
        if (op == "display") {
            DisplayRecord d;
            d.t = at(r, "t", path);
            d.name = text(r, "name", path);
            d.on = who(r, "on", path);
            const Json& p = field(r, "params", path);
            const std::string pp = child(path, "params");
            if (!p.is_array() || p.size() != 3) fail(pp, "expected [amount, count, interval]");
            d.amount = number(p[0], pp + "[0]"), d.count = number(p[1], pp + "[1]"), d.interval = number(p[2], pp + "[2]");
            if (const Json& ret = field(r, "returned", path); !ret.is_null()) d.returned = number(ret, child(path, "returned"));
            return d;
        }
        if (op == "call") {
            CallRecord c;
            const std::string name = text(r, "name", path);
            if (name == "clearHitNum") c.kind = CallRecord::Kind::clearHitNum;
            else if (name == "clearCommonAckNum") c.kind = CallRecord::Kind::clearCommonAckNum;
            else fail(child(path, "name"), "expected clearHitNum or clearCommonAckNum");
            c.actor = who(r, "actor", path);
            return c;
        }
        fail(child(path, "op"), "unknown op " + op);
    }

    Record action(const Json& r, const std::string& path) const {
        ActionRecord a;
        a.actor = who(r, "actor", path);
        a.t = at(r, "t", path);
        const std::string name = text(r, "action", path);
        // A kind is recognised only if it is listed here, so a new one needs an entry as well as a
        // case in the switch below. Names are compared through actionName, which leaves no second
        // table of spellings to keep in step.
        static constexpr ActionKind kKinds[] = {
            ActionKind::moveTo, ActionKind::moveBy, ActionKind::scaleTo, ActionKind::rotateTo,
            ActionKind::alpha,  ActionKind::color,  ActionKind::spineAnim, ActionKind::sound,
            ActionKind::remove, ActionKind::flip,   ActionKind::bindParticles, ActionKind::unbindParticles};
        bool known = false;
        for (ActionKind k : kKinds)
            if (actionName(k) == name) a.kind = k, known = true;
        if (!known) fail(child(path, "action"), "unknown action " + name);
        const Json& args = field(r, "args", path);
        const std::string ap = child(path, "args");
        if (!args.is_array()) fail(ap, "expected a list");
        // The bound is tested first because indexing a const JSON array past its end is undefined.
        // A moveTo with four arguments passes n(0) to n(3) and is refused at easing(4). Surplus
        // arguments are not looked at.
        const auto arg = [&](std::size_t i) -> const Json& {
            if (i >= args.size()) fail(ap, "too few arguments for " + name);
            return args[i];
        };
        const auto n = [&](std::size_t i) { return number(arg(i), ap + "[" + std::to_string(i) + "]"); };
        const auto s = [&](std::size_t i) { return string(arg(i), ap + "[" + std::to_string(i) + "]"); };
        const auto easing = [&](std::size_t i) {
            const std::string e = s(i);
            for (Easing k : {Easing::linear, Easing::pow2In, Easing::pow2Out, Easing::sineIn, Easing::sineOut})
                if (easingName(k) == e) return k;
            fail(ap + "[" + std::to_string(i) + "]", "unknown easing " + e);
        };
        // The numbers of each kind of action in the order of its builder's arguments.
        switch (a.kind) {
            case ActionKind::moveTo:
            case ActionKind::moveBy:
                a.numbers[0] = n(0), a.numbers[1] = n(1), a.numbers[2] = n(2), a.numbers[3] = n(3), a.easing = easing(4);
                break;
            case ActionKind::scaleTo:
            case ActionKind::color: a.numbers[0] = n(0), a.numbers[1] = n(1), a.numbers[2] = n(2), a.easing = easing(3); break;
            case ActionKind::rotateTo:
            case ActionKind::alpha: a.numbers[0] = n(0), a.numbers[1] = n(1), a.easing = easing(2); break;
            // The text takes argument 0, so argument 1 lands in numbers[0]; the two indexes differ
            // here.
            case ActionKind::spineAnim: a.text = s(0), a.numbers[0] = n(1); break;
            case ActionKind::sound:
            case ActionKind::unbindParticles: a.text = s(0); break;
            case ActionKind::bindParticles: a.text = s(0), a.text2 = s(1); break;
            // No arguments are read, yet `args` must still be present and a list, if only an empty
            // one.
            case ActionKind::remove:
            case ActionKind::flip: break;
        }
        return a;
    }

    Record event(const Json& r, const std::string& path) const {
        EventRecord e;
        e.actor = who(r, "actor", path);
        e.t = at(r, "t", path);
        const std::string type = text(r, "type", path);
        const Json& p = field(r, "params", path);
        const std::string pp = child(path, "params");
        // Refusing an empty list here is what makes the reads of p[0] below valid for every event
        // type.
        if (!p.is_array() || p.empty()) fail(pp, "expected a list");
        if (type == "ADD_BUFF") {
            e.type = EventType::ADD_BUFF;
            e.form = EventParams::Form::buff;
            e.buffId = string(p[0], pp + "[0]");
            // The second parameter may be missing or null; either way buffData keeps its initial
            // value.
            if (p.size() > 1 && !p[1].is_null()) {
                try {
                    // An exception from the conversion is rethrown as a SceneError with the
                    // parameter's path, so callers meet one error type.
                    e.buffData = json::toValue(p[1]);
                } catch (const std::exception& x) {
                    fail(pp + "[1]", x.what());
                }
            }
            return e;
        }
        if (type == "DECREASE_HP") e.type = EventType::DECREASE_HP;
        else if (type == "ADD_HP") e.type = EventType::ADD_HP;
        else fail(child(path, "type"), "unknown event type " + type);
        e.amount = number(p[0], pp + "[0]");
        // Only a list of exactly three selects this form. With any other length, such as [50],
        // just the amount is read and e.form stays as initialised.
        if (p.size() == 3) {
            e.form = EventParams::Form::amountSponsorsStagger;
            if (!p[1].is_array()) fail(pp + "[1]", "expected a list of sponsors");
            // A sponsor may be null, which adds an empty ActorName, so the list keeps its length
            // and order.
            for (std::size_t i = 0; i < p[1].size(); ++i) e.sponsors.push_back(actor(p[1][i], pp + "[1][" + std::to_string(i) + "]"));
            e.stagger = number(p[2], pp + "[2]");
        }
        return e;
    }

    // A view, not a copy: the name passed in must outlive the reader.
    std::string_view file_;
};

}  // namespace

Trace parseTrace(std::string_view text, std::string_view file) {
    // Made before the parse so that its fail() can also report malformed JSON, in the same form as
    // a wrong field.
    const TraceReader reader(file);
    Json doc;
    try {
        // Buff data is the part that may nest deeply, and it sits inside four containers: the
        // trace, `records`, the record and `params`. The sum exceeds kMaxValueTextNesting by ten,
        // which covers those four.
        doc = readJson<Json>(text, 2 + kMaxValueTextNesting + 8);
    } catch (const JsonInputError& e) {
        reader.fail(e.path(), e.reason());
    }
    return reader.trace(doc);
}

Trace loadTrace(const std::string& path) {
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneError(path + ": cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw SceneError(path + ": cannot read the file");
    return parseTrace(text.str(), path);
}

}  // namespace battlefx::stage
