// Reading the traces of the skills that strike with many effects: a record names an effect by
// its file instead of its id, so that a whole timeline can be written down and compared without
// counting effects; and a small duel scene to edit per case.
#pragma once

#include "support/duel.hpp"
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace battlefx::testing::skills {

using Json = nlohmann::json;

/// The duel (support/duel.hpp) with a third foe, foe3 at (900, 5, 120) facing −x, and what these
/// skills read: the hero's "Skill1" lasts 1.25 with "hurt" at 0.5, its "Skill2" 1.5 with "cast" at
/// 0.5, its "Skill1B" 1.3 and its "Skill" 2; the first sponsor's element is 2.
inline Json duelScene() {
    return duel(R"({
      "units": {
        "hero": {"strings": {"ID": "30001", "Attack": "sound/hero_attack.wav", "Fight": "sound/hero_fight.wav"},
                 "animations": {"Skill1": {"duration": 1.25, "events": {"hurt": 0.5}},
                                "Skill2": {"duration": 1.5, "events": {"cast": 0.5}},
                                "Skill1B": {"duration": 1.3}, "Skill": {"duration": 2}}},
        "foe3": {"x": 900, "y": 5, "z": 120, "facing": -1,
                 "strings": {"Behit1": "sound/foe3_behit1.wav", "Behit2": "sound/foe3_behit2.wav"}}
      },
      "params": {"sp": [{"acel": 2}], "tg": [{"dm": 120, "ht": 1, "kz": 0}]}})");
}

/// Plays `name` on the duel scene after `edit`.
inline stage::Trace playDuel(std::string_view name, const std::function<void(Json&)>& edit = {},
                             stage::RandomChoice random = {stage::RandomChoice::Mode::low, 1}) {
    Json s = duelScene();
    if (edit) edit(s);
    return play(name, s.dump(), random);
}

/// The records with every effect named by its file (a text by its atlas): an effect's own record
/// loses its id, and an action on an effect names the effect's file as its actor.
inline std::vector<TraceJson> byFile(const std::vector<TraceJson>& rs) {
    std::map<std::string, std::string> files;
    std::vector<TraceJson> out;
    for (TraceJson r : rs) {
        for (const char* asset : {"file", "atlas"})
            if (r.contains("id") && r.contains(asset)) {
                files[r["id"].get<std::string>()] = r[asset].get<std::string>();
                r.erase("id");
            }
        if (r.contains("actor") && r["actor"].is_string()) {
            auto it = files.find(r["actor"].get<std::string>());
            if (it != files.end()) r["actor"] = it->second;
        }
        out.push_back(std::move(r));
    }
    return out;
}

/// What the choreography made itself (nested displays left out), effects by file, numbers
/// rounded, in time order (records of one time in call order).
inline std::vector<std::string> timeline(const stage::Trace& t) {
    std::vector<TraceJson> rs = byFile(own(t));
    std::stable_sort(rs.begin(), rs.end(), [](const TraceJson& a, const TraceJson& b) {
        const double ta = a.contains("t") ? a["t"].get<double>() : -1e300;
        const double tb = b.contains("t") ? b["t"].get<double>() : -1e300;
        return ta < tb - 1e-9;
    });
    return steps(rs);
}

/// The records of `t` whose brief form contains `part`, as `timeline` writes them.
inline std::vector<std::string> matching(const stage::Trace& t, std::string_view part) {
    std::vector<std::string> out;
    for (const std::string& s : timeline(t))
        if (s.find(part) != std::string::npos) out.push_back(s);
    return out;
}

/// The sorted multiset of lines, for comparing timelines whatever the call order within a time.
inline std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

/// Sums the amounts of the HP reports of one unit.
inline double reportedTotal(const stage::Trace& t, std::string_view type, std::string_view unit) {
    double sum = 0;
    for (const auto& e : events(t, type))
        if (e["actor"] == unit) sum += e["params"][0].get<double>();
    return sum;
}

}  // namespace battlefx::testing::skills
