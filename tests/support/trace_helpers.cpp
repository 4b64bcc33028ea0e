/*
 * Plays registered choreographies on the reference stage and turns the typed records of the trace
 * into JSON, which the other helpers filter, shorten to one line or read back into typed form. The
 * helpers build on one another: actions and events narrow what records returns, and steps rounds
 * each record before brief writes it. A name or record that does not fit adds a test failure and
 * does not stop the test.
 */
#include "support/trace_helpers.hpp"

#include "stage/input/trace_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace battlefx::testing {

stage::Scene scene(std::string_view json) { return stage::parseScene(json, "<test scene>"); }

stage::Trace play(std::string_view name, const stage::Scene& s, stage::RandomChoice random) {
    const Choreography* c = root().find(name);
    if (!c) {
        ADD_FAILURE() << "no choreography named " << name;
        return {};
    }
    return stage::run(*c, s, std::nullopt, random);
}

stage::Trace play(std::string_view name, std::string_view sceneJson, stage::RandomChoice random) {
    return play(name, scene(sceneJson), random);
}

namespace {
// Records name their unit under different keys, so all three are tried. An empty actor matches
// every record, and a key that is absent or holds something other than a string is passed over.
bool concerns(const TraceJson& r, std::string_view actor) {
    if (actor.empty()) return true;
    for (const char* key : {"actor", "owner", "on"}) {
        auto it = r.find(key);
        if (it != r.end() && it->is_string() && it->get<std::string>() == actor) return true;
    }
    return false;
}
}  // namespace

std::vector<TraceJson> all(const std::vector<stage::Record>& records) {
    std::vector<TraceJson> out;
    out.reserve(records.size());
    for (const stage::Record& r : records) out.push_back(stage::recordJson(r));
    return out;
}
std::vector<TraceJson> all(const stage::Trace& t) { return all(t.records); }

std::vector<TraceJson> records(const stage::Trace& t, std::string_view op, std::string_view actor) {
    std::vector<TraceJson> out;
    for (const stage::Record& record : t.records) {
        // The op is tested on the typed record, so that only the matching ones are converted to
        // JSON.
        if (stage::opName(record) != op) continue;
        TraceJson r = stage::recordJson(record);
        if (concerns(r, actor)) out.push_back(std::move(r));
    }
    return out;
}

std::vector<TraceJson> actions(const stage::Trace& t, std::string_view action, std::string_view actor) {
    std::vector<TraceJson> out;
    for (const auto& r : records(t, "action", actor))
        if (r["action"] == action) out.push_back(r);
    return out;
}

std::vector<TraceJson> events(const stage::Trace& t, std::string_view type) {
    std::vector<TraceJson> out;
    for (const auto& r : records(t, "event"))
        if (r["type"] == type) out.push_back(r);
    return out;
}

std::string brief(const TraceJson& r) {
    const std::string op = r["op"];
    std::string s = op;
    // Appends one field after a space. A string goes in bare and other values as JSON, so args
    // shows as ["Attack",0]; an absent field adds nothing, not even the space.
    const auto add = [&](const char* key) {
        auto it = r.find(key);
        if (it != r.end()) s += " " + (it->is_string() ? it->get<std::string>() : it->dump());
    };
    if (op == "action") {
        add("actor"), add("t"), add("action"), add("args");
    } else if (op == "particle" || op == "spine") {
        add("id"), add("file"), add("owner"), add("t"), add("x"), add("y"), add("z");
    } else if (op == "text") {
        add("id"), add("atlas"), add("text"), add("owner"), add("t"), add("x"), add("y"), add("z");
    } else if (op == "mask") {
        add("t"), add("duration"), add("rgb"), add("opacity");
    } else if (op == "quake") {
        add("t"), add("duration"), add("a"), add("b"), add("c");
    } else if (op == "event") {
        add("actor"), add("t"), add("type"), add("params");
    } else if (op == "display") {
        add("t"), add("name"), add("on"), add("params"), add("returned");
    } else {
        // Ops without a layout of their own show just their name and actor, where they have them.
        add("name"), add("actor");
    }
    return s;
}

std::string brief(const stage::Record& r) { return brief(stage::recordJson(r)); }

std::vector<std::string> briefs(const std::vector<stage::Record>& rs) {
    std::vector<std::string> out;
    for (const auto& r : rs) out.push_back(brief(r));
    return out;
}

std::vector<std::string> briefs(const std::vector<TraceJson>& rs) {
    std::vector<std::string> out;
    for (const auto& r : rs) out.push_back(brief(r));
    return out;
}

// Wraps the record in a minimal trace document so that the stage's own parser does the reading.
// The inner braces around r make the one-element records array.
stage::ActionRecord typed(const TraceJson& r) {
    const TraceJson doc = {{"name", "record"}, {"start", 0}, {"duration", 0}, {"records", {r}}};
    const stage::Trace t = stage::parseTrace(doc.dump(), "record");
    const auto* a = std::get_if<stage::ActionRecord>(&t.records.at(0));
    if (!a) {
        ADD_FAILURE() << "not an action: " << r.dump();
        return {};
    }
    return *a;
}

// The checks are EXPECTs, so a move of another kind or easing marks the test as failed and its
// values are still returned.
std::vector<double> linearMove(const TraceJson& r) {
    const stage::ActionRecord rec = typed(r);
    const Action a = rec.action();
    EXPECT_TRUE(a.kind == ActionKind::moveTo || a.kind == ActionKind::moveBy) << r.dump();
    EXPECT_EQ(a.easing, Easing::linear) << r.dump();
    return {a.x(), a.y(), a.z(), a.duration()};
}

TraceJson firstArg(const TraceJson& r) {
    const auto it = r.find("args");
    return it != r.end() && !it->empty() ? (*it)[0] : TraceJson();
}

// Walks the trace with one flag, set by a display record, which is itself kept. While it is set,
// texts, their actions, hit sparks and the reflect sound are dropped. For display, text n1, action
// on n1, action on hero, the result is the display and the hero's action.
std::vector<TraceJson> own(const stage::Trace& t) {
    std::vector<TraceJson> out;
    std::set<std::string> texts;
    bool inDisplay = false;
    for (const TraceJson& r : stage::recordsJson(t.records)) {
        const std::string op = r["op"];
        if (inDisplay) {
            if (op == "text") {
                // The ids are remembered because later actions name the text as their actor.
                texts.insert(r["id"].get<std::string>());
                continue;
            }
            if (op == "particle" && r["file"] == "HitSpark_1.pe") continue;
            if (op == "action" && (texts.count(r["actor"].get<std::string>()) || firstArg(r) == "sound/Reflect.wav"))
                continue;
            // The first record that fits none of the cases ends the display and falls through to
            // be kept; if it is a display itself, it opens the next one.
            inDisplay = false;
        }
        if (op == "display") inDisplay = true;
        out.push_back(r);
    }
    return out;
}

// Works through arrays and objects recursively; integers, strings and other values come back
// unchanged. A float that is whole after rounding becomes an integer, so 11.999999999999998 prints
// as 12 and not 12.0.
TraceJson rounded(TraceJson j) {
    if (j.is_number_float()) {
        const double v = std::round(j.get<double>() * 1e6) / 1e6;
        return v == std::floor(v) ? TraceJson(static_cast<long long>(v)) : TraceJson(v);
    }
    if (j.is_structured())
        for (auto& e : j) e = rounded(e);
    return j;
}

std::vector<std::string> steps(const std::vector<TraceJson>& rs) {
    std::vector<std::string> out;
    for (const auto& r : rs) out.push_back(brief(rounded(r)));
    return out;
}

}  // namespace battlefx::testing
