/*
 * Checks rules of the registered choreographies by playing them on variants of the demo scene and
 * comparing the traces. A check gathers its violations as texts and returns them; expectKept then
 * turns them into test failures. Many checks have no fixed expected trace: they play a baseline
 * scene, change one field, and state what may differ. The name functions at the end divide the
 * registry's entries by kind and by whether an exemption applies.
 */
#include "support/registry_suites.hpp"

#include "battle/families.hpp"
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <utility>

namespace battlefx::testing {

using Json = nlohmann::json;

namespace {

Json demo() { return Json::parse(stage::demoSceneText()); }

// The random choice is fixed, so that two traces of one choreography can be compared as text and a
// difference put down to the scene.
stage::Trace playOn(const Choreography& c, const Json& scene) {
    return stage::run(c, testing::scene(scene.dump()), std::nullopt, {stage::RandomChoice::Mode::low, 1});
}
std::string traceOf(const Choreography& c, const Json& scene) { return stage::traceJson(playOn(c, scene)); }

// Sets (or, with null, removes) fields of a record.
Json with(Json record, const Json& fields) {
    // Null erases the key, so a case with ht null plays a record that has no ht at all, not one
    // that stores a null.
    for (auto& [k, v] : fields.items()) {
        if (v.is_null())
            record.erase(k);
        else
            record[k] = v;
    }
    return record;
}

// The demo scene with both targets' records changed by `first` and `second`, and the first
// sponsor's element `acel` (null: none).
Json duel(const Json& first, const Json& second = Json::object(), const Json& acel = 3) {
    Json s = demo();
    auto& tg = s["params"]["tg"];
    // Both records are first pinned to a plain landed hit, and only then changed by the caller's
    // fields; in the other order the pinning would undo the case under test.
    tg[0] = with(tg[0], {{"ht", 1}, {"kz", 0}, {"ct", 0}});
    tg[1] = with(tg[1], {{"ht", 1}, {"kz", 0}, {"ct", 0}});
    tg[0] = with(tg[0], first);
    tg[1] = with(tg[1], second);
    s["params"]["sp"][0] = with(s["params"]["sp"][0], {{"acel", acel}});
    return s;
}

bool isDamageDisplay(const TraceJson& r) {
    const std::string name = r["name"];
    // One digit at most: hurt7 counts as a damage display, hurt12 does not.
    return name == "hurt" || (name.size() == 5 && name.rfind("hurt", 0) == 0 && name[4] >= '0' && name[4] <= '9');
}
std::vector<TraceJson> damageDisplays(const stage::Trace& t) {
    std::vector<TraceJson> out;
    for (const auto& r : records(t, "display"))
        if (isDamageDisplay(r)) out.push_back(r);
    return out;
}
// "on name" of each damage display, in call order.
std::vector<std::string> displayNames(const std::vector<TraceJson>& ds) {
    std::vector<std::string> out;
    for (const auto& d : ds) out.push_back(d["on"].get<std::string>() + " " + d["name"].get<std::string>());
    return out;
}

}  // namespace

namespace {
Violations nothingRecorded(const Choreography& c, const Json& scene, const std::string& what) {
    const auto t = playOn(c, scene);
    Violations v;
    // The comparison is exact, and a NaN duration is reported too, since NaN differs from 0.
    if (t.duration != 0) v.push_back(what + ": returns " + std::to_string(t.duration) + ", not 0");
    if (!t.records.empty()) v.push_back(what + ": records " + brief(t.records[0]) + " and more");
    return v;
}
}  // namespace

Violations emptySponsors(const Choreography& c) {
    Json records = demo();
    records["sponsors"] = Json::array();
    Json list = records;
    // The demo's params are an object of records; this scene gives a bare list instead, for
    // choreographies that read their numbers by position.
    list["params"] = {10, 3, 0.5};
    Violations v = nothingRecorded(c, records, "no sponsor, the demo records");
    for (auto& s : nothingRecorded(c, list, "no sponsor, the list [10, 3, 0.5]")) v.push_back(s);
    return v;
}

Violations emptyTargets(const Choreography& c) {
    Json kept = demo();
    // The hit records stay while the targets go, which exposes a choreography that loops over
    // records instead of targets.
    kept["targets"] = Json::array();
    Json none = kept;
    none["params"]["tg"] = Json::array();
    Violations v = nothingRecorded(c, kept, "no target but two hit records");
    for (auto& s : nothingRecorded(c, none, "no target and no hit record")) v.push_back(s);
    return v;
}

// The foes still stand in the scene without being targets, so a record on either of them is a
// violation. Unlike in emptyTargets, the sponsor must still act and the duration be positive.
Violations emptyTargetsLeaveTheSponsorsPart(const Choreography& c) {
    Json kept = demo();
    kept["targets"] = Json::array();
    Json none = kept;
    none["params"]["tg"] = Json::array();
    const stage::Trace withRecords = playOn(c, kept);
    Violations v;
    for (const char* unit : {"foe", "foe2"})
        for (const char* op : {"action", "event", "display", "spine", "particle", "text"})
            for (const auto& r : records(withRecords, op, unit)) v.push_back("records " + brief(r));
    if (stage::traceJson(withRecords) != traceOf(c, none)) v.push_back("the hit records change what it plays");
    // Written as a negation so that NaN is reported as well.
    if (!(withRecords.duration > 0)) v.push_back("returns " + std::to_string(withRecords.duration));
    return v;
}

Violations missingRecords(const Choreography& c) {
    Violations v;
    // A short list and the same list filled up with empty objects must give identical traces.
    const auto same = [&](const std::string& what, const Json& missing, const Json& empty) {
        if (traceOf(c, missing) != traceOf(c, empty)) v.push_back(what + " does not read as an empty record");
    };
    Json s = demo();
    const Json first = s["params"]["tg"][0];
    s["params"]["tg"] = Json::array();
    Json e = s;
    e["params"]["tg"] = {Json::object(), Json::object()};
    same("two targets without hit records", s, e);
    s["params"]["tg"] = {first};
    // The first record is kept in both scenes, so only the second target's missing record is under
    // test.
    e["params"]["tg"] = {first, Json::object()};
    same("a second target without a hit record", s, e);
    s = demo();
    s["params"]["sp"] = Json::array();
    e = demo();
    e["params"]["sp"] = {Json::object()};
    same("a sponsor without a sponsor record", s, e);
    return v;
}

// ht 2 serves as the reference for a blow that does not land. The other values must give its exact
// trace, while ht 0 may play differently as long as it shows no HP loss and no Hurt animation.
Violations onlyHtOneLands(const Choreography& c) {
    Violations v;
    const auto at = [&](const Json& ht) { return duel({{"ht", ht}}, {{"ht", ht}}); };
    const stage::Trace two = playOn(c, at(2));
    const std::string twoText = stage::traceJson(two);
    // These catch a loose test for 1: 0.5 and 1.0000001 fail under rounding, -1 and 1e15 under a
    // test for non-zero, null when a missing field counts as landed.
    for (const Json& ht : {Json(0.5), Json(-1), Json(nullptr), Json(1.0000001), Json(1e15)})
        if (traceOf(c, at(ht)) != twoText) v.push_back("ht " + ht.dump() + " is not the branch of ht 2");
    for (const auto& [label, t] : {std::pair<std::string, stage::Trace>{"ht 0", playOn(c, at(0))}, {"ht 2", two}}) {
        if (!events(t, "DECREASE_HP").empty()) v.push_back(label + " reports an HP loss");
        for (const char* target : {"foe", "foe2"})
            for (const auto& r : actions(t, "spineAnim", target))
                if (firstArg(r).get<std::string>().rfind("Hurt", 0) == 0) v.push_back(label + ": " + brief(r));
    }
    // Without this, a choreography that ignores ht would pass the comparisons with ht 2.
    if (traceOf(c, at(1)) == twoText) v.push_back("ht 1 gives the same trace as ht 2");
    return v;
}

namespace {

// The element-keyed display: kz 1 of the target gives hurt5..hurt9, any other kz hurt0..hurt4,
// for acel 1..5 of the first sponsor; any other acel no display, the HP loss unchanged.
std::optional<std::string> elementDisplay(const Json& kz, const Json& acel) {
    // The number test comes first because reading a double from null would throw. 2.5 differs from
    // its floor and so gives no display.
    if (!acel.is_number() || acel.get<double>() != std::floor(acel.get<double>()) || acel.get<double>() < 1 ||
        acel.get<double>() > 5)
        return std::nullopt;
    const int a = acel.get<int>();
    // With acel 3, kz 1 gives 4 + 3, hurt7, and any other kz gives 3 - 1, hurt2.
    return "hurt" + std::to_string(kz == 1 ? 4 + a : a - 1);
}

}  // namespace

Violations elementKeyed(const Choreography& c) {
    // The baseline has kz 0 and acel 3, hence the hurt2 expected of each number below.
    const stage::Trace base = playOn(c, duel({}));
    const auto shown = damageDisplays(base);
    if (shown.empty()) return {};  // no number on this scene: nothing to choose
    Violations v;
    for (const auto& d : shown)
        if (d["name"] != "hurt2") v.push_back("a hit of acel 3 without advantage shows " + brief(d) + ", not hurt2");
    const auto loss = steps(events(base, "DECREASE_HP"));
    struct Case {
        Json kz, acel;
    };
    // acel 0 and 6 lie just outside the range, 2.5 inside it but not whole, and null removes the
    // field. kz 2, 0.5 and null must all act like kz 0.
    std::vector<Case> cases = {{1, 0}, {1, 6}, {1, nullptr}, {0, 2.5}, {2, 3}, {nullptr, 3}, {0.5, 1}};
    for (int a = 1; a <= 5; ++a) cases.push_back({1, a}), cases.push_back({0, a});
    for (const Case& k : cases) {
        // Only the first target's kz changes, while acel belongs to the sponsor and so affects the
        // numbers on both targets.
        const stage::Trace t = playOn(c, duel({{"kz", k.kz}}, {}, k.acel));
        // What the baseline showed, each display re-chosen for this case.
        std::vector<std::string> want;
        for (TraceJson d : shown) {
            const auto chosen = elementDisplay(d["on"] == "foe" ? k.kz : Json(0), k.acel);
            // With an acel that selects no display, the baseline's entry is dropped, so the case
            // expects fewer displays.
            if (!chosen) continue;
            d["name"] = *chosen;
            // The whole record is compared, time and arguments included, so nothing but the name
            // may change. Rounding keeps tiny floating-point differences from counting.
            want.push_back(brief(rounded(d)));
        }
        std::vector<std::string> got;
        for (const auto& d : damageDisplays(t)) got.push_back(brief(rounded(d)));
        const std::string what = "kz " + k.kz.dump() + " acel " + k.acel.dump();
        if (got != want)
            v.push_back(what + ": shows " + ::testing::PrintToString(got) + ", not " + ::testing::PrintToString(want));
        if (steps(events(t, "DECREASE_HP")) != loss) v.push_back(what + ": the HP loss reports change");
    }
    return v;
}

// The caller says which of kz and ct chooses the style; the other one must then have no effect.
// Expectations come from a baseline in which both are 0 and both blows land.
Violations twoStyle(const Choreography& c, StyleFlag styleFlag) {
    const std::string flag = styleFlag == StyleFlag::kz ? "kz" : "ct";
    const std::string other = styleFlag == StyleFlag::kz ? "ct" : "kz";
    const stage::Trace base = playOn(c, duel({}));
    const auto shown = damageDisplays(base);
    if (shown.empty()) return {};  // no number on this scene: nothing to choose
    Violations v;
    for (const auto& d : shown)
        if (d["name"] != "hurt") v.push_back("a hit without " + flag + " shows " + brief(d) + ", not hurt");
    const std::string baseText = stage::traceJson(base);
    // The flag's other values and the other flag change nothing.
    for (const Json& value : {Json(2), Json(nullptr), Json(0.5)})
        if (traceOf(c, duel({{flag, value}})) != baseText)
            v.push_back(flag + " " + value.dump() + " changes the trace");
    // Set on both targets, so a reaction of either one shows.
    if (traceOf(c, duel({{other, 1}}, {{other, 1}})) != baseText) v.push_back(other + " 1 changes the trace");
    // With the flag the first target's hit shows hurt1, the second's stays.
    std::vector<std::string> want;
    // Only an exact "foe hurt" is renamed; "foe2 hurt" belongs to the second target, whose flag
    // stays 0.
    for (const auto& d : displayNames(shown)) want.push_back(d == "foe hurt" ? "foe hurt1" : d);
    const auto flagged = displayNames(damageDisplays(playOn(c, duel({{flag, 1}}))));
    if (flagged != want) v.push_back(flag + " 1 shows " + ::testing::PrintToString(flagged));
    // Not hit, with the flag or without: hurt3 only, on the first target; the second keeps its own.
    bool shownOnFoe = false;
    for (const auto& d : shown) shownOnFoe |= d["on"] == "foe";
    // The second case sets the flag on a miss: hurt3 must win over hurt1. The last two read a
    // missing ht and ht 2 as misses.
    for (const Json& missed : {Json{{"ht", 0}}, Json{{"ht", 0}, {flag, 1}}, Json{{"ht", nullptr}}, Json{{"ht", 2}}}) {
        const auto names = displayNames(damageDisplays(playOn(c, duel(missed))));
        std::size_t misses = 0;
        std::vector<std::string> onSecond, wantOnSecond;
        for (const auto& d : names) {
            // The space after foe matters: without it the names on foe2 would match too.
            if (d.rfind("foe ", 0) == 0) {
                if (d != "foe hurt3") v.push_back(missed.dump() + " shows " + d);
                ++misses;
            } else {
                onSecond.push_back(d);
            }
        }
        for (const auto& d : displayNames(shown))
            if (d.rfind("foe ", 0) != 0) wantOnSecond.push_back(d);
        // A miss must show a number only if the landed hit showed one on this target.
        if (shownOnFoe && misses == 0) v.push_back(missed.dump() + " shows no hurt3");
        if (onSecond != wantOnSecond) v.push_back(missed.dump() + " changes the second target's numbers");
    }
    return v;
}

void expectKept(const std::string& name, const Violations& violations) {
    // ADD_FAILURE does not stop the test, so one run reports every violation.
    for (const auto& s : violations) ADD_FAILURE() << name << ": " << s;
}

// The first matching entry wins, whether it names the member itself or its family. The result
// points into the caller's list, which must outlive it; null means no exemption.
const Exempt* exemptionOf(const Exceptions& exceptions, std::string_view name) {
    const auto family = battle::familyOf(name);
    for (const Exempt& e : exceptions)
        if (e.member == name || (family && e.member == battle::familyName(*family))) return &e;
    return nullptr;
}

// Names come in registry order. A kind given twice would list its names twice.
std::vector<std::string> namesOf(std::initializer_list<Kind> kinds) {
    std::vector<std::string> out;
    for (const Choreography* c : root().entries())
        for (Kind k : kinds)
            if (c->kind == k) out.emplace_back(c->name);
    return out;
}

// For the same arguments, listedIn and coveredBy split the names of namesOf between them, so each
// name is in exactly one of the two.
std::vector<std::string> listedIn(const Exceptions& exceptions, std::initializer_list<Kind> kinds) {
    std::vector<std::string> out;
    for (const std::string& name : namesOf(kinds))
        if (exemptionOf(exceptions, name)) out.push_back(name);
    return out;
}

std::vector<std::string> coveredBy(const Exceptions& exceptions, std::initializer_list<Kind> kinds) {
    std::vector<std::string> out;
    for (const std::string& name : namesOf(kinds))
        if (!exemptionOf(exceptions, name)) out.push_back(name);
    return out;
}

// GoogleTest puts this text into the test's name, so it must be unique and made of letters, digits
// and underscores.
std::string memberName(const ::testing::TestParamInfo<std::string>& p) { return p.param; }

}  // namespace battlefx::testing
