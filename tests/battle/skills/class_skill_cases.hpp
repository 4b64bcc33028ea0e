// What the class skill tests of both race pairs share: hit records, playing a member on a
// family's scene, the sorted timelines they compare, and the checks every template member passes.
#pragma once

#include "support/duel.hpp"
#include "support/records.hpp"
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::testing::class_skills {

using Json = nlohmann::json;

/// A landed blow of 120, with further fields.
/// A missed blow of 120, with further fields.

/// Plays a member on `scene` with these hit records (and these targets: the foe, then foe2 as far
/// as there are records); `edit` changes the scene further.
inline stage::Trace castOn(std::string_view scene, std::string_view name, std::vector<Json> hits,
                           const std::function<void(Json&)>& edit = {}) {
    Json s = duel(scene);
    Json targets = Json::array();
    for (std::size_t i = 0; i < hits.size(); ++i) targets.push_back(i == 0 ? "foe" : "foe2");
    s["targets"] = targets;
    s["params"]["tg"] = hits;
    if (edit) edit(s);
    return play(name, s.dump());
}

/// The member's own records (displays without their numbers), rounded, in a fixed order: the
/// comparison is about what is scheduled, not in which order the calls came.
inline std::vector<std::string> timeline(const stage::Trace& t) {
    auto s = steps(own(t));
    std::sort(s.begin(), s.end());
    return s;
}
inline std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}
/// The brief form of some records, rounded, in call order.
inline std::vector<std::string> only(const std::vector<TraceJson>& rs) { return steps(rs); }

/// What concerns the foe, without the effects it owns: its actions, events, displays, labels.
inline std::vector<std::string> onTheFoe(const stage::Trace& t) {
    std::vector<TraceJson> rs;
    for (const auto& r : own(t))
        if (r["op"] != "spine" && r["op"] != "particle" &&
            (r.value("actor", "") == "foe" || r.value("owner", "") == "foe" || r.value("on", "") == "foe"))
            rs.push_back(r);
    return sorted(steps(rs));
}

/// A template member's expected records.
struct Member {
    const char* name;
    std::vector<std::string> hit;   // the member's own records on a hit
    std::vector<std::string> miss;  // what concerns the foe on a miss
    double duration;
};
inline void PrintTo(const Member& m, std::ostream* os) { *os << m.name; }

/// A member played on a family's scene with these hit records.
using Cast = std::function<stage::Trace(std::string_view name, std::vector<Json> hits)>;

/// On a hit: the member's own records and its duration, with no warning about missing data.
inline void expectOnAHit(const Member& m, const Cast& cast, const Json& buffs) {
    const auto t = cast(m.name, {landed({{"ct", 0}, {"ba", buffs}})});
    EXPECT_EQ(timeline(t), sorted(m.hit));
    EXPECT_DOUBLE_EQ(t.duration, m.duration);
    EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
}

/// On a miss: what reaches the foe and the duration; the sponsor's steps are those of a hit.
inline void expectOnAMiss(const Member& m, const Cast& cast, const Json& buffs) {
    const auto t = cast(m.name, {missed({{"ba", buffs}})});
    EXPECT_EQ(onTheFoe(t), sorted(m.miss));
    EXPECT_DOUBLE_EQ(t.duration, m.duration);
    const auto hit = cast(m.name, {landed({{"ct", 0}, {"ba", buffs}})});
    EXPECT_EQ(only(records(t, "action", "hero")), only(records(hit, "action", "hero")));
}

/// An `ht` of 2, of 0.5 or none at all is a miss: no HP loss, no hit reaction, only hurt3.
inline void expectOnlyAnHtOfExactlyOneLands(std::span<const Member> members, const Cast& cast) {
    for (const Member& m : members)
        for (const Json& hit : {missed({{"ht", 2}}), missed({{"ht", 0.5}}), Json{{"dm", 120}}}) {
            const auto t = cast(m.name, {hit});
            EXPECT_TRUE(events(t, "DECREASE_HP").empty()) << m.name << " " << hit.dump();
            EXPECT_TRUE(actions(t, "spineAnim", "foe").empty()) << m.name << " " << hit.dump();
            for (const auto& d : records(t, "display")) EXPECT_EQ(d["name"], "hurt3") << m.name;
        }
}

/// A member played with these hit records, and a change to the scene.
using CastEdited = std::function<stage::Trace(std::string_view name, std::vector<Json> hits,
                                              const std::function<void(Json&)>& edit)>;

/// Without sponsors every member does nothing and returns 0; without targets so do the members
/// that strike only the first target.
inline void expectNothingWithoutSponsorsOrItsTarget(std::span<const char* const> firstTarget,
                                                    std::span<const char* const> everyTarget, const CastEdited& cast) {
    const auto noSponsors = [](Json& s) { s["sponsors"] = Json::array(); };
    for (auto names : {firstTarget, everyTarget})
        for (const char* name : names) {
            const auto t = cast(name, {landed()}, noSponsors);
            EXPECT_EQ(t.duration, 0) << name;
            EXPECT_TRUE(t.records.empty()) << name;
        }
    for (const char* name : firstTarget) {
        const auto t = cast(name, {}, {});
        EXPECT_EQ(t.duration, 0) << name;
        EXPECT_TRUE(t.records.empty()) << name;
    }
}

}  // namespace battlefx::testing::class_skills
