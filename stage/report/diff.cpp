/*
 * Turns the records of two runs into strings, one saying what a record is and one holding its
 * values, then pairs records whose first string is equal, in order of appearance. A pair with
 * different values is changed, one with only another time is moved, and records without a partner
 * are added or removed. The strings name effects by file, owner and count, since ids shift between
 * runs. matchRuns gives the same pairing as indexes and ids, while diffTable and diffJson only
 * write out the list diffRuns made.
 */
#include "stage/report/diff.hpp"

#include <battlefx/json.hpp>

#include <cmath>
#include <map>
#include <sstream>
#include <string_view>

namespace battlefx::stage {

namespace {

constexpr double kEps = 1e-9;

std::string name(const ActorName& n) { return n ? *n : "nobody"; }
std::string num(double v) { return readable(v); }
std::string point(double x, double y, double z) { return "(" + num(x) + ", " + num(y) + ", " + num(z) + ")"; }

// Effects and texts get their ids in creation order, which another run may change; a diff names
// them by what they are instead: their file, the owner, and which of that owner's effects of that
// file they are ("guang.json #2 of hero").
class Names {
public:
    // Counts per file and owner in record order, with effects and texts sharing the counter: the
    // second guang.json that hero makes becomes "guang.json #2 of hero" whatever its id. One more
    // such effect early in a run therefore renumbers the later ones of that file and owner, but no
    // others.
    explicit Names(const Trace& t) {
        std::map<std::string, int> made;  // per file and owner
        const auto add = [&](const std::string& id, const std::string& file, const ActorName& owner) {
            // The null character keeps file and owner apart in the key, so that "ab" with "c" and
            // "a" with "bc" are counted separately.
            const int n = ++made[file + '\0' + name(owner)];
            stable_.emplace(id, file + " #" + std::to_string(n) + " of " + name(owner));
            owner_.emplace(id, owner);
        };
        for (const Record& r : t.records) {
            if (const auto* e = std::get_if<EffectRecord>(&r)) add(e->id, e->file, e->owner);
            if (const auto* x = std::get_if<TextRecord>(&r)) add(x->id, x->atlas, x->owner);
        }
    }
    // An actor as the diff names it: a unit or "scene" as itself, an effect by what it is.
    std::string of(const ActorName& n) const {
        if (!n) return "nobody";
        auto it = stable_.find(*n);
        return it == stable_.end() ? *n : it->second;
    }

    // Each effect and text id with its name.
    const std::map<std::string, std::string>& named() const { return stable_; }
    // Throws std::out_of_range for an id that isn't in named(); both maps are filled together, so
    // an id taken from there is found.
    const ActorName& owner(const std::string& id) const { return owner_.at(id); }

private:
    std::map<std::string, std::string> stable_;
    std::map<std::string, ActorName> owner_;
};

// What a record is, without its time: the key records are matched by.
struct What {
    // What goes into the string decides the matching: a sound with another file gives another key
    // and shows up as one removed and one added record, while a moveTo with another target keeps
    // its key and shows up as changed. The Names must be those of the record's own run and outlive
    // this visitor, which holds only a reference.
    const Names& names;
    std::string operator()(const ActionRecord& r) const {
        const Action a = r.action();
        std::string s(actionName(a.kind));
        switch (a.kind) {
            case ActionKind::spineAnim: s += " " + std::string(a.animation()); break;
            case ActionKind::sound: s += " " + std::string(a.sound()); break;
            case ActionKind::bindParticles:
            // Only the slot is in the key, so binding another file to the same slot counts as a
            // change of values.
            case ActionKind::unbindParticles: s += " " + std::string(a.slot()); break;
            default: break;
        }
        return s + " on " + names.of(r.actor);
    }
    std::string operator()(const EffectRecord& r) const {
        return std::string(r.kind == EffectRecord::Kind::particle ? "particle " : "spine ") + names.of(r.id);
    }
    std::string operator()(const TextRecord& r) const { return "text " + names.of(r.id); }
    std::string operator()(const MaskRecord&) const { return "mask"; }
    std::string operator()(const QuakeRecord&) const { return "quake"; }
    std::string operator()(const EventRecord& r) const {
        std::string s(eventTypeName(r.type));
        if (r.form == EventParams::Form::buff) s += " " + r.buffId;
        return s + " on " + names.of(r.actor);
    }
    std::string operator()(const DisplayRecord& r) const { return "display " + r.name + " on " + names.of(r.on); }
    std::string operator()(const CallRecord& r) const { return std::string(callName(r.kind)) + " on " + names.of(r.actor); }
};

// Its values besides the time, as a person reads them; two matched records whose values differ
// have changed.
struct Values {
    // Records are compared through these strings, so a field left out here can't make a pair count
    // as changed.
    const Names& names;
    std::string operator()(const ActionRecord& r) const {
        const Action a = r.action();
        const std::string ease = a.easing == Easing::linear ? "" : " " + std::string(easingName(a.easing));
        switch (a.kind) {
            case ActionKind::moveTo:
            case ActionKind::moveBy: return point(a.x(), a.y(), a.z()) + " in " + num(a.duration()) + " s" + ease;
            case ActionKind::scaleTo: return num(a.sx()) + "×" + num(a.sy()) + " in " + num(a.duration()) + " s" + ease;
            case ActionKind::rotateTo: return num(a.degrees()) + "° in " + num(a.duration()) + " s" + ease;
            case ActionKind::alpha: return num(a.opacity()) + " in " + num(a.duration()) + " s" + ease;
            case ActionKind::color: {
                char rgb[16];
                std::snprintf(rgb, sizeof rgb, "0x%06x", a.rgb());
                return std::string(rgb) + " " + num(a.strength()) + " in " + num(a.duration()) + " s" + ease;
            }
            case ActionKind::spineAnim: return "for " + num(a.playLength()) + " s";
            case ActionKind::bindParticles: return std::string(a.file());
            // Sounds, removals, flips and unbinds have no values, so a matched pair of them can
            // only differ in time.
            default: return {};
        }
    }
    std::string operator()(const EffectRecord& r) const { return "at " + point(r.x, r.y, r.z); }
    std::string operator()(const TextRecord& r) const {
        return (r.isNumber ? num(r.number) : "\"" + r.text + "\"") + " at " + point(r.x, r.y, r.z);
    }
    std::string operator()(const MaskRecord& r) const {
        char rgb[16];
        std::snprintf(rgb, sizeof rgb, "0x%06x", r.rgb);
        return std::string(rgb) + " opacity " + (r.opacity ? num(*r.opacity) : "none") + " for " + num(r.duration) + " s";
    }
    std::string operator()(const QuakeRecord& r) const {
        return num(r.amplitude) + " along " + num(r.directionDegrees) + "° every " + num(r.period) + " s for " +
               num(r.duration) + " s";
    }
    std::string operator()(const EventRecord& r) const {
        switch (r.form) {
            case EventParams::Form::amount: return num(r.amount);
            case EventParams::Form::amountSponsorsStagger: {
                std::string by;
                for (const ActorName& s : r.sponsors) by += (by.empty() ? "" : ", ") + names.of(s);
                return num(r.amount) + " by " + (by.empty() ? "nobody" : by) +
                       (r.stagger != 0 ? ", stagger " + num(r.stagger) : "");
            }
            case EventParams::Form::buff:
                return r.buffData ? json::fromValue(*r.buffData).dump() : std::string("no data");
        }
        return {};
    }
    std::string operator()(const DisplayRecord& r) const {
        return num(r.amount) + " ×" + num(r.count) + " every " + num(r.interval) + " s, returns " +
               (r.returned ? num(*r.returned) : "nothing");
    }
    std::string operator()(const CallRecord&) const { return {}; }
};

struct Keyed {
    std::string what, values;
    std::optional<double> t;
};

std::vector<Keyed> keyed(const Trace& t) {
    // The visitors below refer to this object, so it has to live through the loop; the strings
    // they return don't depend on it.
    const Names names(t);
    std::vector<Keyed> out;
    out.reserve(t.records.size());
    for (const Record& r : t.records) {
        std::string values;
        try {
            values = std::visit(Values{names}, r);
        } catch (const std::exception&) {
            // One fixed text stands for values that can't be written, so that a single record
            // doesn't make the whole diff fail; two matched records that both end here compare as
            // equal in values.
            values = "(data JSON can not hold)";
        }
        out.push_back({std::visit(What{names}, r), std::move(values), timeOf(r)});
    }
    return out;
}

bool sameTime(const std::optional<double>& a, const std::optional<double>& b) {
    // A missing time equals only another missing time.
    if (!a || !b) return a.has_value() == b.has_value();
    // Equal infinities need the last test, since their difference is NaN and fails the first; NaN
    // needs its own because it doesn't equal even itself.
    return std::fabs(*a - *b) <= kEps || (std::isnan(*a) && std::isnan(*b)) || *a == *b;
}

std::string shift(double d) {
    const std::string s = readable(d);
    // A negative number brings its own sign, so only a positive one gets a plus: 10.6 to 11 reads
    // "+0.4 s".
    return (d > 0 ? "+" : "") + s + " s";
}

std::string at(const std::optional<double>& t) { return t ? "at " + num(*t) : "at once"; }

// For each record of `kb`, the record of `ka` it goes with: the i-th record of a kind in one run
// goes with the i-th of that kind in the other.
std::vector<std::optional<std::size_t>> pairUp(const std::vector<Keyed>& ka, const std::vector<Keyed>& kb) {
    // The keys are views into the strings of `ka` and `kb`, which must stay alive until the
    // return; the result holds only indexes.
    std::map<std::string_view, std::vector<std::size_t>> inA;
    for (std::size_t i = 0; i < ka.size(); ++i) inA[ka[i].what].push_back(i);
    std::map<std::string_view, std::size_t> taken;
    std::vector<std::optional<std::size_t>> out(kb.size());
    for (std::size_t j = 0; j < kb.size(); ++j) {
        auto list = inA.find(kb[j].what);
        // How many records of this kind in `ka` are used up. If a kind stands at 2 and 5 in `ka`
        // and at 1, 4 and 7 in `kb`, then 1 goes with 2, 4 with 5, and 7 stays without a partner.
        std::size_t& n = taken[kb[j].what];
        if (list != inA.end() && n < list->second.size()) out[j] = list->second[n++];
    }
    return out;
}

}  // namespace

RunMatch matchRuns(const Trace& a, const Trace& b) {
    const std::vector<std::optional<std::size_t>> inA = pairUp(keyed(a), keyed(b));
    RunMatch out;
    // pairUp answers per record of `b`; the loop turns that round to records of `a`. An index of
    // `a` is handed out at most once, so no entry is overwritten.
    out.records.resize(a.records.size());
    for (std::size_t j = 0; j < inA.size(); ++j)
        if (inA[j]) out.records[*inA[j]] = j;
    const Names na(a), nb(b);
    std::map<std::string, std::string> byName;
    for (const auto& [id, named] : nb.named()) byName.emplace(named, id);
    for (const auto& [id, named] : na.named()) {
        // An effect without a namesake in `b` gets no entry in `actors` but still one in `owners`,
        // which is how ghostData tells that it is gone.
        if (auto it = byName.find(named); it != byName.end()) out.actors.emplace(id, it->second);
        out.owners.emplace(id, name(na.owner(id)));
    }
    return out;
}

std::vector<Change> diffRuns(const Trace& a, const Trace& b) {
    const std::vector<Keyed> ka = keyed(a), kb = keyed(b);
    const std::vector<std::optional<std::size_t>> inA = pairUp(ka, kb);
    std::vector<bool> matched(ka.size(), false);

    std::vector<Change> out;
    for (std::size_t j = 0; j < kb.size(); ++j) {
        const Keyed& y = kb[j];
        if (!inA[j]) {
            out.push_back({Change::Kind::added, y.what, std::nullopt, y.t, {}, y.values, std::nullopt, j});
            continue;
        }
        const std::size_t i = *inA[j];
        matched[i] = true;
        const Keyed& x = ka[i];
        // Values are tested first: a pair with other values becomes a single changed entry that
        // also carries both times, so its shift isn't listed again as moved.
        if (x.values != y.values)
            out.push_back({Change::Kind::changed, y.what, x.t, y.t, x.values, y.values, i, j});
        else if (!sameTime(x.t, y.t))
            out.push_back({Change::Kind::moved, y.what, x.t, y.t, {}, {}, i, j});
    }
    // What is left of the first run comes after the second run's records, in its own order.
    for (std::size_t i = 0; i < ka.size(); ++i)
        if (!matched[i]) out.push_back({Change::Kind::removed, ka[i].what, ka[i].t, std::nullopt, ka[i].values, {}, i, std::nullopt});
    // A different start also brings this entry; its before and after are the durations in either
    // case.
    if (!sameTime(a.duration, b.duration) || !sameTime(a.start, b.start))
        out.push_back({Change::Kind::duration, "duration", a.duration, b.duration, {}, {}, std::nullopt, std::nullopt});
    return out;
}

std::string diffTable(const std::vector<Change>& changes) {
    std::ostringstream out;
    for (const Change& c : changes) {
        switch (c.kind) {
            case Change::Kind::duration:
                // A duration or moved change must hold both before and after, as they are read
                // here without a test.
                out << "duration " << num(*c.before) << " → " << num(*c.after) << "  (" << shift(*c.after - *c.before)
                    << ")";
                break;
            case Change::Kind::moved:
                out << printable(c.what) << "  " << num(*c.before) << " → " << num(*c.after) << "  ("
                    << shift(*c.after - *c.before) << ")";
                break;
            case Change::Kind::changed:
                out << printable(c.what) << "  " << printable(c.valuesBefore) << " → " << printable(c.valuesAfter);
                if (!sameTime(c.before, c.after)) {
                    out << "  " << at(c.before) << " → " << num(c.after.value_or(0));
                    if (c.before && c.after) out << "  (" << shift(*c.after - *c.before) << ")";
                }
                break;
            case Change::Kind::added:
                out << "+ " << printable(c.what) << (c.valuesAfter.empty() ? "" : " " + printable(c.valuesAfter)) << " "
                    << at(c.after);
                break;
            case Change::Kind::removed:
                out << "- " << printable(c.what) << (c.valuesBefore.empty() ? "" : " " + printable(c.valuesBefore))
                    << " " << at(c.before);
                break;
        }
        out << "\n";
    }
    return out.str();
}

std::string diffJson(const std::vector<Change>& changes) {
    // Indexed by the value of Change::Kind, so the order has to follow that enum.
    static constexpr const char* kKinds[] = {"moved", "changed", "added", "removed", "duration"};
    TraceJson list = TraceJson::array();
    for (const Change& c : changes) {
        TraceJson j = {{"kind", kKinds[static_cast<int>(c.kind)]}, {"what", c.what}};
        j["before"] = c.before ? traceNumber(*c.before) : TraceJson(nullptr);
        j["after"] = c.after ? traceNumber(*c.after) : TraceJson(nullptr);
        // Left out when one side has no time, whereas `before` and `after` are written as null
        // then.
        if (c.before && c.after) j["shift"] = traceNumber(*c.after - *c.before);
        if (!c.valuesBefore.empty()) j["valuesBefore"] = c.valuesBefore;
        if (!c.valuesAfter.empty()) j["valuesAfter"] = c.valuesAfter;
        j["recordBefore"] = c.recordBefore ? TraceJson(*c.recordBefore) : TraceJson(nullptr);
        j["recordAfter"] = c.recordAfter ? TraceJson(*c.recordAfter) : TraceJson(nullptr);
        list.push_back(std::move(j));
    }
    const TraceJson doc = {{"same", changes.empty()}, {"changes", std::move(list)}};
    // Names and texts may hold bytes that aren't valid UTF-8; this handler writes a replacement
    // character for them where the default one would throw.
    return doc.dump(2, ' ', false, TraceJson::error_handler_t::replace);
}

}  // namespace battlefx::stage
