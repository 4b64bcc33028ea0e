// Every registered choreography on many generated scenes: odd and missing fields, empty and long
// lists, fewer hit records than targets, buff data of every JSON kind. Each run must return a
// finite duration and write a trace that reads back as the documented format; under the
// sanitizers the same runs show any memory fault or undefined behaviour. The registry is read at
// run time, so every family is swept as soon as it is registered.
#include <battlefx/stage/recording_host.hpp>

#include <battlefx/registry.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::testing {
namespace {

using Json = nlohmann::json;

// ---- a small deterministic generator (the same scenes on every platform) -------------------------

class Dice {
public:
    // The seed is the whole starting state, so equal seeds give equal sequences.
    explicit Dice(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // Unsigned 64-bit arithmetic wraps in the same way everywhere, whereas the distributions
        // of the standard library may give different values from one implementation to another.
        // The state only moves by a fixed step; the mixing is done on a copy.
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // One draw is spent whatever the outcome. chance(35) holds for the draws 0 to 34, chance(0)
    // for none and chance(100) for all.
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    template <class T>
    const T& pick(std::initializer_list<T> list) {
        // The list must not be empty, since below(0) would divide by zero. The reference points
        // into the list's temporary array, which ends with the calling expression, so callers have
        // to copy the value within it.
        return *(list.begin() + below(list.size()));
    }

private:
    // Each draw advances this, so adding, removing or reordering a draw changes every later choice
    // in the same scene.
    std::uint64_t state_;
};

// Numbers a client could pass, plausible and odd: negative, zero, huge, fractional.
double oddNumber(Dice& d) {
    // The widest of the three lists: 1e300 and 9.5e15 appear here and are left out of the two
    // below, which feed fields with tighter limits.
    return d.pick({0.0, 1.0, -1.0, 2.0, 0.5, -0.25, 120.0, -120.0, 3.75, 1e-9, 1e15, -1e15, 9.5e15, 1e300, 7.0, 20.0});
}
// A damage as odd, within the whole numbers a scene allows for it (±10^15).
double oddDamage(Dice& d) {
    return d.pick({0.0, 1.0, -1.0, 2.0, 0.5, -0.25, 120.0, -120.0, 3.75, 1e-9, 1e15, -1e15, 999999999999999.0,
                   -999999999999999.0, 7.0, 20.0});
}
// A time, duration or coordinate: as odd, within the million that a scene allows.
double oddBounded(Dice& d) {
    return d.pick({0.0, 1.0, -1.0, 2.0, 0.5, -0.25, 120.0, -120.0, 3.75, 1e-9, 1e6, -1e6, 999999.5, -1e-300, 7.0, 20.0});
}
// A record field: mostly the meaningful values 0 and 1, else anything.
Json flagField(Dice& d) {
    // The integers stay JSON integers, while oddNumber gives floating-point values, so 0 and 1
    // reach the reader in both forms.
    if (d.chance(50)) return d.pick({0, 1});
    return oddNumber(d);
}
Json elementField(Dice& d) {
    // Mostly the whole numbers 1 to 5. The rest lie just outside that range, between two whole
    // numbers, or far away.
    if (d.chance(60)) return d.pick({1, 2, 3, 4, 5});
    return d.pick({0.0, 6.0, -1.0, 2.5, 1e15, 0.999});
}

// Buff data of every JSON kind; "ba" travels unchanged into ADD_BUFF events.
Json buffValue(Dice& d, int depth = 0) {
    // The depth limit ends the recursion. Down to depth 2 all eight kinds are possible; at depth 3
    // only cases 0 to 4 remain, and none of those calls buffValue again.
    switch (d.below(depth > 2 ? 5 : 8)) {
        case 0: return d.pick({1, 2, 0, -3});
        case 1: return oddNumber(d);
        case 2: return d.chance(50);
        case 3: return d.pick<std::string>({"", "x", "turns", "a much longer text than an inline string holds", "\"q\\\n"});
        case 4: return Json::object();
        case 5: {
            Json a = Json::array();
            // The length, 0 to 3, is drawn once before the elements, so the draws made by nested
            // values cannot change it.
            for (std::size_t i = d.below(4); i > 0; --i) a.push_back(buffValue(d, depth + 1));
            return a;
        }
        case 6: return Json{{"turns", d.pick({1, 2, 3})}, {"amount", oddNumber(d)}};
        default: {
            Json o = Json::object();
            // Keys count down from the drawn length, for example k3, k2, k1, so they are distinct
            // and the object has exactly that many members.
            for (std::size_t i = d.below(4); i > 0; --i) o["k" + std::to_string(i)] = buffValue(d, depth + 1);
            return o;
        }
    }
}

// The checker looks these up as plain text keys, so an id that is no number, such as the last one,
// is treated like the others.
constexpr std::string_view kBuffIds[] = {"920000", "920010", "920090", "920100", "920102", "920112",
                                         "920122", "920123", "1", "nope"};

// A `ba` that is not an object is refused by the scene format; buff data that is not a table
// still reaches the choreographies under a buff id.
Json baField(Dice& d) {
    switch (d.below(8)) {
        case 0: return nullptr;  // read as absent
        // The JSON library turns a braced list of pairs that start with a string into an object,
        // so this is a table with one id whose data is a bare number, not an array. The two cases
        // below rely on the same rule.
        case 1: return {{"920010", d.pick({5, 0})}};
        case 2: return {{"920010", "920010"}};
        case 3: return {{"920010", Json::array({1, 2})}};
        case 4: return Json::object();
        default: {
            // Each id is present with a chance of 35 percent, and one in ten of those holds null.
            // The checker treats such an id as not held, so an ADD_BUFF event for it would fail.
            Json o = Json::object();
            for (std::string_view id : kBuffIds)
                if (d.chance(35)) o[std::string(id)] = d.chance(10) ? Json(nullptr) : buffValue(d);
            return o;
        }
    }
}

// Every field can be missing on its own, so a reader meets records with any part absent, down to
// an empty object.
Json hitRecord(Dice& d) {
    Json r = Json::object();
    // Wrapping both branches in Json keeps the whole numbers as integers. Without it the
    // conditional would turn them into floating point to give both branches one type.
    if (d.chance(80)) r["dm"] = d.chance(40) ? Json(d.pick({120, 80, -50, 0})) : Json(oddDamage(d));
    if (d.chance(80)) r["ht"] = flagField(d);
    if (d.chance(60)) r["kz"] = flagField(d);
    if (d.chance(60)) r["ct"] = flagField(d);
    if (d.chance(60)) r["ba"] = baField(d);
    return r;
}

Json sponsorRecord(Dice& d) {
    Json r = Json::object();
    if (d.chance(75)) r["acel"] = elementField(d);
    if (d.chance(50)) r["ak"] = d.chance(50) ? Json(d.pick({19, 20, 21})) : Json(oddNumber(d));
    return r;
}

constexpr std::string_view kAnimations[] = {"Attack", "Attack1", "Skill", "Skill1", "Skill1B", "Skill1E", "Skill2",
                                            "Skill2B", "Skill3", "Skill3B", "Skill4", "Common", "Hurt", "Skillbefore"};
constexpr std::string_view kEvents[] = {"hurt", "cast", "fly", "hit"};

// Absence is varied at each level: the animation itself, its duration, its event table and each
// single event. An animation may therefore have events but no duration, or be an empty object.
Json animations(Dice& d) {
    Json all = Json::object();
    for (std::string_view name : kAnimations) {
        if (!d.chance(45)) continue;
        Json a = Json::object();
        // Durations and event times come from oddBounded, because a scene refuses times beyond a
        // million.
        if (d.chance(85)) a["duration"] = d.chance(60) ? Json(d.pick({1.2, 1.0, 0.4, 1.3})) : Json(oddBounded(d));
        if (d.chance(70)) {
            Json ev = Json::object();
            for (std::string_view e : kEvents)
                if (d.chance(50)) ev[std::string(e)] = d.chance(60) ? Json(d.pick({0.5, 0.4, 0.7})) : Json(oddBounded(d));
            a["events"] = ev;
        }
        all[std::string(name)] = a;
    }
    return all;
}

// Every part of a unit is optional, so an empty object is a possible unit.
Json unit(Dice& d) {
    Json u = Json::object();
    for (const char* axis : {"x", "y", "z"})
        if (d.chance(75)) u[axis] = d.chance(50) ? Json(d.pick({200, 700, 0, 150})) : Json(oddBounded(d));
    // Repeating 1.0 and -1.0 weights the pick: four of the seven entries are a plain facing, the
    // other three are zero, a fraction and a larger negative.
    if (d.chance(70)) u["facing"] = d.pick({1.0, -1.0, 1.0, -1.0, 0.0, 0.5, -3.0});
    if (d.chance(85)) {
        Json s = Json::object();
        // The IDs are text, and several are forms on which number parsers disagree: spaces around
        // the digits, a leading plus, an exponent, hexadecimal, nan and inf, or nothing at all.
        if (d.chance(80))
            s["ID"] = d.pick<std::string>({"21070", "30001", "10000", "21013", "31000", "20021", " 21070 ", "21070.0",
                                           "abc", "", "1e5", "-0", "0x10", "nan", "inf", "+21070"});
        // About one path in seven is present but empty, which is a different case from a missing
        // key.
        for (const char* key : {"Attack", "Fight", "Behit1", "Behit2"})
            if (d.chance(70)) s[key] = d.chance(85) ? std::string("sound/") + key + ".wav" : std::string();
        u["strings"] = s;
    }
    if (d.chance(60)) u["properties"] = {{"gd", d.chance(60) ? Json(d.pick({0, 1, 2})) : Json(oddNumber(d))}};
    if (d.chance(80)) u["animations"] = animations(d);
    return u;
}

// The names include digits only, spaces and a letter beyond ASCII. "fx" is the prefix of the
// effect ids, but those carry a number, as in fx1, so the checker can still tell the unit from an
// effect.
constexpr std::string_view kUnitNames[] = {"hero", "foe", "foe2", "9", "unit with spaces", "\xc3\xbcnit", "fx"};

Json effects(Dice& d) {
    Json e = Json::object();
    for (const char* file : {"guang.json", "EFF_Human_1.json", "EFF_Fairy_2.json", "EFF_Demon_1.json", "EFF_Elf_1.json"})
        if (d.chance(50)) e[file] = {{"animations", animations(d)}};
    return e;
}

// A list of unit names: empty, one, several, long, with repeats.
Json unitList(Dice& d, const std::vector<std::string>& names) {
    // The repeated 1 makes a single unit the commonest length, three times in eight. The other
    // lengths come up once in eight each.
    std::size_t n = d.pick<std::size_t>({0, 1, 1, 1, 2, 3, 5, 12});
    Json list = Json::array();
    // Names are drawn with replacement, so a unit may appear more than once. With seven names at
    // most, a list of twelve must repeat some. The names must not be empty, which generateScene
    // ensures.
    for (std::size_t i = 0; i < n; ++i) list.push_back(names[d.below(names.size())]);
    return list;
}

// The positional list of displays and buff visuals, in its odd forms too (a count and an
// interval at the ends of what a scene allows).
Json positionalList(Dice& d) {
    // The amount is drawn before the form is chosen, so it uses up its draws even when the list
    // turns out empty.
    const double amount = d.chance(50) ? d.pick({120.0, 80.0, 25.0}) : oddNumber(d);
    switch (d.below(8)) {
        case 0: return Json::array();
        case 1: return {amount};
        case 2: return {amount, 0, 0};
        // Many numbers in quick succession, against the few with a very long interval two cases
        // below. Between them lie a count of zero, with and without an interval, and a list with
        // no count at all.
        case 3: return {amount, 50, 0.01};
        case 4: return {amount, 0, 0.2};
        case 5: return {amount, 4, 60};
        case 6: return {amount, 1, 0};
        default: return {amount, d.pick({1, 2, 3, 5}), d.pick({0.0, 0.15, 0.3})};
    }
}

// The scene depends on the seed alone. The order of the statements is part of that: moving a block
// shifts the draws of everything after it.
Json generateScene(std::uint64_t seed) {
    Dice d(seed);
    Json s = Json::object();
    if (d.chance(70)) s["start"] = d.pick({0.0, 10.0, 0.125, -5.0, 1e6});
    std::vector<std::string> names;
    Json units = Json::object();
    for (std::string_view name : kUnitNames) {
        // The first name is taken without a draw, so a scene has at least one unit and unitList
        // has something to pick from. Each of the others is kept with a chance of 55 percent.
        if (!names.empty() && !d.chance(55)) continue;
        names.emplace_back(name);
        units[std::string(name)] = unit(d);
    }
    s["units"] = units;
    if (d.chance(60)) s["effects"] = effects(d);
    // Both lists name only units that exist in this scene. In one scene out of twenty the key is
    // missing, which differs from an empty list.
    if (d.chance(95)) s["sponsors"] = unitList(d, names);
    if (d.chance(95)) s["targets"] = unitList(d, names);
    // The key is tested first because operator[] on a mutable object would add a null member and
    // so change the scene.
    const std::size_t targets = s.contains("targets") ? s["targets"].size() : 0;
    // Out of ten, one scene has no params, one has null, two have the positional list and six have
    // the table of sp and tg.
    switch (d.below(10)) {
        case 0: break;  // no params at all
        case 1: s["params"] = nullptr; break;
        case 2:
        case 3: s["params"] = positionalList(d); break;
        default: {
            Json p = Json::object();
            if (d.chance(85)) {
                Json sp = Json::array();
                for (std::size_t i = d.pick<std::size_t>({0, 1, 1, 2}); i > 0; --i) sp.push_back(sponsorRecord(d));
                p["sp"] = sp;
            }
            if (d.chance(90)) {
                // as many records as targets, fewer, or more
                std::size_t n = targets;
                // Adding one makes the full number of targets possible and avoids below(0) when
                // there are none. With 5 targets, n is 0 to 5 here; the branch below gives 7.
                if (d.chance(35)) n = d.below(targets + 1);
                else if (d.chance(10)) n = targets + 2;
                Json tg = Json::array();
                for (std::size_t i = 0; i < n; ++i) tg.push_back(hitRecord(d));
                p["tg"] = tg;
            }
            s["params"] = p;
        }
    }
    return s;
}

// ---- the documented trace format -------------------------------------------------------------------

bool isFiniteNumber(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }
// The set is the full list of accepted names, so a trace with a new easing fails until it is added
// here.
bool isEasing(const Json& j) {
    static const std::set<std::string> names = {"linear", "pow2In", "pow2Out", "sineIn", "sineOut"};
    return j.is_string() && names.count(j.get<std::string>()) > 0;
}
// Looks through arrays and object values at any depth. It lets the buff comparison tell data that
// cannot be compared from data that changed.
bool hasNull(const Json& j) {
    if (j.is_null()) return true;
    if (j.is_structured())
        for (const auto& e : j)
            if (hasNull(e)) return true;
    return false;
}

// Checks one trace document against the documented format and against the scene it ran on.
class TraceChecker {
public:
    // The scene is held by reference and must outlive the checker. Unit names are gathered once,
    // so that each actor in the trace can be looked up.
    TraceChecker(const Json& scene, std::string_view name) : scene_(scene), name_(name) {
        if (scene.contains("units"))
            for (auto& [unitName, u] : scene["units"].items()) units_.insert(unitName);
    }

    void check(const Json& doc) {
        // A fatal assertion inside a helper ends only that helper, so the checks after this call
        // still run.
        expectKeys(doc, {"name", "start", "duration", "records", "warnings"}, "trace");
        EXPECT_EQ(doc["name"], name_);
        EXPECT_TRUE(isFiniteNumber(doc["start"])) << doc["start"];
        EXPECT_TRUE(isFiniteNumber(doc["duration"])) << doc["duration"];
        ASSERT_TRUE(doc["warnings"].is_array());
        for (const auto& w : doc["warnings"]) {
            ASSERT_TRUE(w.is_string());
            // Other warnings are allowed. One with this phrase fails the trace.
            EXPECT_EQ(w.get<std::string>().find("does not exist"), std::string::npos) << w;
        }
        ASSERT_TRUE(doc["records"].is_array());
        // The records must be read in trace order, because each effect made adds an id that later
        // records may refer to.
        for (const auto& r : doc["records"]) {
            record(r);
            // Stops at the first record with a failure and prints it, since later records may
            // refer to an effect that this one failed to register.
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "in record " << r.dump();
                return;
            }
        }
    }

private:
    // The comparison is exact in both directions: a missing field fails and so does an extra one.
    // The order of the fields does not matter.
    void expectKeys(const Json& r, std::initializer_list<std::string_view> keys, std::string_view what) {
        ASSERT_TRUE(r.is_object()) << what;
        std::set<std::string> want(keys.begin(), keys.end()), have;
        for (auto& [k, v] : r.items()) have.insert(k);
        EXPECT_EQ(have, want) << what << " has the wrong field set";
    }
    // An actor written in a record: a unit of the scene, an effect made earlier, or "scene".
    void actor(const Json& a) {
        ASSERT_TRUE(a.is_string()) << "actor " << a;
        const std::string s = a.get<std::string>();
        // An effect counts only once its own record has been read, so a record that refers to a
        // later effect fails.
        EXPECT_TRUE(units_.count(s) || effects_.count(s) || s == "scene") << "unknown actor " << s;
    }
    void numbers(const Json& r, std::initializer_list<const char*> keys) {
        for (const char* k : keys) EXPECT_TRUE(isFiniteNumber(r[k])) << k << " is " << r[k];
    }
    void newEffect(const Json& id) {
        ASSERT_TRUE(id.is_string());
        // The count of ids so far gives the next one: with none known the id must be fx1, after
        // two it must be fx3. A gap or a repeat therefore fails.
        EXPECT_EQ(id.get<std::string>(), "fx" + std::to_string(effects_.size() + 1)) << "effect ids in creation order";
        effects_.insert(id.get<std::string>());
    }

    void args(const std::string& action, const Json& a) {
        ASSERT_TRUE(a.is_array());
        const auto shape = [&](std::string_view form) {  // n number, e easing, s string
            // The length is settled first, so the loop below cannot read past the end of the
            // arguments.
            ASSERT_EQ(a.size(), form.size()) << action << " args " << a;
            for (std::size_t i = 0; i < form.size(); ++i) {
                const bool ok = form[i] == 'n' ? isFiniteNumber(a[i]) : form[i] == 'e' ? isEasing(a[i]) : a[i].is_string();
                EXPECT_TRUE(ok) << action << " args " << a;
            }
        };
        // The form has one letter for each argument: "nnnne" is four numbers and an easing, and an
        // empty form means no arguments at all.
        std::string_view form;
        if (action == "moveTo" || action == "moveBy") form = "nnnne";
        else if (action == "scaleTo" || action == "color") form = "nnne";
        else if (action == "rotateTo" || action == "alpha") form = "nne";
        else if (action == "spineAnim") form = "sn";
        else if (action == "sound" || action == "unbindParticles") form = "s";
        else if (action == "remove" || action == "flip") form = "";
        else if (action == "bindParticles") form = "ss";
        else {
            // An action that is not listed fails, so a new one needs its form added above.
            ADD_FAILURE() << "unknown action " << action;
            return;
        }
        shape(form);
        if (action == "color") {
            // Being an integer is tested before the range, because reading a fraction as an
            // integer would cut it off and let 1.5 pass as 1.
            EXPECT_TRUE(a[0].is_number_integer() && a[0].get<std::int64_t>() >= 0 && a[0].get<std::int64_t>() <= 0xffffff)
                << a;
        }
    }

    void eventParams(const std::string& type, const Json& actorName, const Json& p) {
        ASSERT_TRUE(p.is_array());
        if (type == "DECREASE_HP" || type == "ADD_HP") {
            // The short form carries the amount alone. The long form adds a list of actors, which
            // may be empty, and one more number.
            ASSERT_TRUE(p.size() == 1 || p.size() == 3) << p;
            EXPECT_TRUE(isFiniteNumber(p[0])) << p;
            if (p.size() == 3) {
                ASSERT_TRUE(p[1].is_array()) << p;
                for (const auto& s : p[1]) actor(s);
                EXPECT_TRUE(isFiniteNumber(p[2])) << p;
            }
        } else if (type == "ADD_BUFF") {
            // The buff id and its data. These assertions are fatal because both are read by index
            // and type in the call below.
            ASSERT_EQ(p.size(), 2u) << p;
            ASSERT_TRUE(p[0].is_string()) << p;
            buffArrivedUnchanged(actorName.get<std::string>(), p[0].get<std::string>(), p[1]);
        } else {
            ADD_FAILURE() << "unknown event type " << type;
        }
    }

    // The buff data of an ADD_BUFF event is what a hit record of that unit holds under the id.
    // (A null inside the data has no counterpart in a table, so such data is not compared.)
    void buffArrivedUnchanged(const std::string& unitName, const std::string& id, const Json& data) {
        const Json params = scene_.value("params", Json());
        // Params may be missing, null or a positional list. None of these has hit records, so they
        // count as an empty list, and an ADD_BUFF event in such a scene fails as not held.
        const Json tg = params.is_object() ? params.value("tg", Json::array()) : Json::array();
        const Json targets = scene_.value("targets", Json::array());
        bool held = false, same = false, incomparable = false;
        // Record i belongs to target i. The loop ends with the shorter list, so targets without a
        // record and records without a target are passed over.
        for (std::size_t i = 0; i < targets.size() && i < tg.size(); ++i) {
            const Json ba = tg[i].value("ba", Json());
            if (targets[i] != unitName || !ba.is_object() || !ba.contains(id) || ba[id].is_null()) continue;
            held = true;
            // A unit may be targeted several times with different data, so one equal record is
            // enough. If its records hold 5 and 0 under the id, an event with 0 passes through the
            // second. The library compares integers and floating-point numbers by value, so 1
            // equals 1.0.
            same = same || ba[id] == data;
            incomparable = incomparable || hasNull(ba[id]);
        }
        EXPECT_TRUE(held) << "ADD_BUFF " << id << " on " << unitName << " that no hit record holds";
        EXPECT_TRUE(same || incomparable) << "ADD_BUFF " << id << " on " << unitName << " carries " << data;
    }

    void record(const Json& r) {
        // Fatal, since everything below branches on the text of op.
        ASSERT_TRUE(r.is_object() && r.contains("op") && r["op"].is_string()) << r;
        const std::string op = r["op"];
        if (op == "action") {
            expectKeys(r, {"op", "actor", "t", "action", "args"}, op);
            actor(r["actor"]);
            numbers(r, {"t"});
            ASSERT_TRUE(r["action"].is_string());
            args(r["action"], r["args"]);
        } else if (op == "particle" || op == "spine") {
            expectKeys(r, {"op", "id", "file", "owner", "t", "x", "y", "z"}, op);
            // The owner is looked up before the new id is registered, so an effect that names
            // itself as owner fails.
            actor(r["owner"]);
            newEffect(r["id"]);
            EXPECT_TRUE(r["file"].is_string());
            numbers(r, {"t", "x", "y", "z"});
        } else if (op == "text") {
            expectKeys(r, {"op", "id", "atlas", "text", "owner", "t", "x", "y", "z"}, op);
            actor(r["owner"]);
            // Texts draw their ids from the same sequence as particles and spines, so a text made
            // after fx1 must be fx2.
            newEffect(r["id"]);
            EXPECT_TRUE(r["atlas"].is_string());
            EXPECT_TRUE(isFiniteNumber(r["text"]) || r["text"].is_string()) << r["text"];
            numbers(r, {"t", "x", "y", "z"});
        } else if (op == "mask") {
            expectKeys(r, {"op", "t", "duration", "rgb", "opacity"}, op);
            numbers(r, {"t", "duration"});
            EXPECT_TRUE(r["rgb"].is_number_integer() && r["rgb"].get<std::int64_t>() >= 0 &&
                        r["rgb"].get<std::int64_t>() <= 0xffffff) << r["rgb"];
            // Null is accepted here as an opacity that was not given; the other fields of a mask
            // must hold a value.
            EXPECT_TRUE(r["opacity"].is_null() || isFiniteNumber(r["opacity"])) << r["opacity"];
        } else if (op == "quake") {
            expectKeys(r, {"op", "t", "duration", "a", "b", "c"}, op);
            numbers(r, {"t", "duration", "a", "b", "c"});
        } else if (op == "event") {
            expectKeys(r, {"op", "actor", "t", "type", "params"}, op);
            actor(r["actor"]);
            numbers(r, {"t"});
            ASSERT_TRUE(r["type"].is_string());
            eventParams(r["type"], r["actor"], r["params"]);
        } else if (op == "display") {
            expectKeys(r, {"op", "t", "name", "on", "params", "returned"}, op);
            numbers(r, {"t", "returned"});
            ASSERT_TRUE(r["name"].is_string());
            const Choreography* shown = root().find(r["name"].get<std::string>());
            // A pointer is needed for the kind on the next line, so a name that the registry does
            // not know ends this record's check.
            ASSERT_TRUE(shown != nullptr) << "display of an unregistered name " << r["name"];
            EXPECT_EQ(shown->kind, Kind::display) << r["name"];
            actor(r["on"]);
            ASSERT_TRUE(r["params"].is_array() && r["params"].size() == 3) << r["params"];
            for (const auto& v : r["params"]) EXPECT_TRUE(isFiniteNumber(v)) << r["params"];
        } else if (op == "call") {
            // The one kind of record without a time, so it has no number to check.
            expectKeys(r, {"op", "name", "actor"}, op);
            EXPECT_TRUE(r["name"] == "clearHitNum" || r["name"] == "clearCommonAckNum") << r["name"];
            actor(r["actor"]);
        } else {
            ADD_FAILURE() << "unknown op " << op;
        }
    }

    const Json& scene_;
    std::string name_;
    // The units stay fixed while the effects grow with each record, so a checker serves a single
    // trace. Used for a second one, it would expect the ids to go on from the first.
    std::set<std::string> units_, effects_;
};

// ---- the sweep -------------------------------------------------------------------------------------

constexpr std::uint64_t kScenes = 150;

// The JSON is kept beside the parsed scene because the checker compares the trace with it and a
// failure prints it for replay.
struct GeneratedScene {
    Json json;
    stage::Scene scene;
};

const std::vector<GeneratedScene>& generatedScenes() {
    // Built on the first call and shared by all tests in the process, so the cost of generating
    // and parsing is paid once rather than per choreography.
    static const std::vector<GeneratedScene> all = [] {
        std::vector<GeneratedScene> out;
        out.reserve(kScenes);
        for (std::uint64_t seed = 1; seed <= kScenes; ++seed) {
            Json j = generateScene(seed * 7919);
            // The scene goes through its text form, so the parser is exercised too. This must come
            // before the next line, which moves the JSON away.
            stage::Scene s = stage::parseScene(j.dump(), "scene " + std::to_string(seed));
            out.push_back({std::move(j), std::move(s)});
        }
        // scripts/trace_snapshot.sh asks for the scenes as files, to run the command on them.
        if (const char* dir = std::getenv("BATTLEFX_SWEEP_SCENES_DIR"))
            for (std::size_t i = 0; i < out.size(); ++i)
                std::ofstream(std::string(dir) + "/sweep_" + std::to_string(i + 1) + ".json") << out[i].json.dump();
        return out;
    }();
    return all;
}

// The names are copied into strings because they serve as test parameters and as the last part of
// the test names.
std::vector<std::string> registeredNames() {
    std::vector<std::string> names;
    for (const Choreography* c : root().entries()) names.emplace_back(c->name);
    return names;
}

class Sweep : public ::testing::TestWithParam<std::string> {};

TEST_P(Sweep, EveryGeneratedSceneGivesAFiniteDurationAndAWellFormedTrace) {
    const Choreography* c = root().find(GetParam());
    // Fatal, because the pointer is dereferenced in each run below.
    ASSERT_NE(c, nullptr);
    const auto& scenes = generatedScenes();
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const auto& g = scenes[i];
        // The random mode rotates with the scene: index 0 takes the low choice, 1 the high one and
        // 2 a generator seeded with 2, then it starts over. Over the list each choreography meets
        // all three.
        const stage::RandomChoice random[] = {
            {stage::RandomChoice::Mode::low, 1}, {stage::RandomChoice::Mode::high, 1}, {stage::RandomChoice::Mode::seeded, i}};
        const stage::Trace trace = stage::run(*c, g.scene, std::nullopt, random[i % 3]);
        EXPECT_TRUE(std::isfinite(trace.duration)) << trace.duration;
        // The trace is written out and parsed again, so the check covers the text that a reader
        // would get and not only the values in memory.
        TraceChecker(g.json, c->name).check(Json::parse(stage::traceJson(trace)));
        if (HasFailure()) {  // one scene's report is enough
            ADD_FAILURE() << "on scene " << g.json.dump();
            return;
        }
    }
}

// Both runs share one process and one parsed scene, so state that a choreography leaves behind, or
// a change it makes to the scene, would show as a difference in the text.
TEST_P(Sweep, SameSceneTwiceGivesTheSameTrace) {
    const Choreography* c = root().find(GetParam());
    ASSERT_NE(c, nullptr);
    const auto& scenes = generatedScenes();
    // A fixed random choice for both runs, so that chance cannot explain a difference.
    const stage::RandomChoice low{stage::RandomChoice::Mode::low, 1};
    // Every fourth scene, index 0, 4 and so on to 148, which makes 38 scenes with two runs each.
    for (std::size_t i = 0; i < scenes.size(); i += 4) {
        const std::string first = stage::traceJson(stage::run(*c, scenes[i].scene, std::nullopt, low));
        const std::string second = stage::traceJson(stage::run(*c, scenes[i].scene, std::nullopt, low));
        ASSERT_EQ(first, second) << "scene " << scenes[i].json.dump();
    }
}

// GoogleTest calls the generator while it is being initialised in main, after the static objects
// of the program. The name function requires registered names to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Registry, Sweep, ::testing::ValuesIn(registeredNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

// The generated scenes cover what the sweep claims to cover.
TEST(SweepScenes, CoverTheOddShapes) {
    // Each flag is raised by at least one scene and not lowered again. A change to the dice, the
    // percentages or the number of scenes can lose a shape without any sweep failing, and this
    // test is what reports it.
    bool emptySponsors = false, longTargets = false, fewerRecords = false, positional = false, noParams = false,
         nullBa = false, nonTableBuff = false;
    for (const auto& g : generatedScenes()) {
        const Json& j = g.json;
        emptySponsors |= !j.contains("sponsors") || j["sponsors"].empty();
        // Only the longest choice in unitList reaches twelve.
        longTargets |= j.contains("targets") && j["targets"].size() >= 12;
        // Counted on the parsed scene, so it shows that the parser keeps the shortfall. An empty
        // record list is left out, since it may just mean that tg was missing.
        fewerRecords |= g.scene.tg.size() < g.scene.targets.size() && !g.scene.tg.empty();
        positional |= g.scene.list.has_value();
        noParams |= !j.contains("params");
        if (j.contains("params") && j["params"].is_object() && j["params"].contains("tg"))
            for (const auto& r : j["params"]["tg"]) {
                nullBa |= r.contains("ba") && r["ba"].is_null();
                // A null ba contains no key, so the test stops there before anything is looked up
                // in it.
                nonTableBuff |= r.contains("ba") && r["ba"].contains("920010") && !r["ba"]["920010"].is_object();
            }
    }
    EXPECT_TRUE(emptySponsors);
    EXPECT_TRUE(longTargets);
    EXPECT_TRUE(fewerRecords);
    EXPECT_TRUE(positional);
    EXPECT_TRUE(noParams);
    EXPECT_TRUE(nullBa);
    EXPECT_TRUE(nonTableBuff);
}

}  // namespace
}  // namespace battlefx::testing
