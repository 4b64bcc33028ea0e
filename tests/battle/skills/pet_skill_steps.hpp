// Reading and writing the steps of a pet skill's trace, for the pet skill tests.
//
// A timeline is the skill's own records (the displays' inner records dropped), each effect and
// text named by its file or atlas rather than its creation number, sorted: what happens when and
// where, whatever order it was asked in. The writers below give the same lines from a table's
// cells.
#pragma once

#include <battlefx/stage/scene.hpp>
#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace battlefx::testing::pets {

using Lines = std::vector<std::string>;

inline Lines timeline(const stage::Trace& t) {
    std::map<std::string, std::string> files;
    for (const auto& r : all(t))
        if (r.contains("file")) files[r["id"].get<std::string>()] = r["file"].get<std::string>();
        else if (r.contains("atlas")) files[r["id"].get<std::string>()] = r["atlas"].get<std::string>();
    std::vector<TraceJson> rs = own(t);
    for (auto& r : rs)
        for (const char* key : {"id", "actor", "owner"})
            if (r.contains(key) && r[key].is_string() && files.count(r[key].get<std::string>()))
                r[key] = files[r[key].get<std::string>()];
    Lines out = steps(rs);
    std::sort(out.begin(), out.end());
    return out;
}
inline Lines sorted(Lines l) {
    std::sort(l.begin(), l.end());
    return l;
}
inline Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The same steps on foe2 instead of the foe.
inline Lines onFoe2(Lines l) {
    for (auto& s : l) {
        const auto at = s.find(" foe ");
        if (at != std::string::npos) s.replace(at, 5, " foe2 ");
    }
    return l;
}

inline std::string num(double v) { return rounded(TraceJson(v)).dump(); }
inline std::string act(const std::string& actor, double t, const std::string& rest) {
    return "action " + actor + " " + num(t) + " " + rest;
}
inline std::string sound(double t, const std::string& file, const std::string& on = "hero") {
    return act(on, t, R"(sound [")" + file + R"("])");
}
inline std::string anim(const std::string& actor, double t, const std::string& name, double length) {
    return act(actor, t, R"(spineAnim [")" + name + R"(",)" + num(length) + "]");
}
inline std::string effect(const char* kind, const std::string& file, const std::string& owner, double t, double x,
                          double y, double z) {
    return std::string(kind) + " " + file + " " + file + " " + owner + " " + num(t) + " " + num(x) + " " + num(y) +
           " " + num(z);
}
inline std::string spine(const std::string& file, const std::string& owner, double t, double x, double y, double z) {
    return effect("spine", file, owner, t, x, y, z);
}
inline std::string particle(const std::string& file, const std::string& owner, double t, double x, double y, double z) {
    return effect("particle", file, owner, t, x, y, z);
}
inline std::string removal(const std::string& file, double t) { return act(file, t, "remove []"); }
// A skeletal main effect: created, its "Skill" and its removal.
inline Lines skeletal(const std::string& file, const std::string& owner, double t, double x, double y, double z,
               double skillAt, double removeAt) {
    return {spine(file, owner, t, x, y, z), anim(file, skillAt, "Skill", 0), removal(file, removeAt)};
}
// "guang.json" created, played and removed, at its anchor.
inline Lines flashAt(double createAt, double guangAt, double removeAt, double x, double y, double z) {
    return {spine("guang.json", "hero", createAt, x, y, z), anim("guang.json", guangAt, "guang", 0),
            removal("guang.json", removeAt)};
}
inline std::string hurt(double t, double length) { return anim("foe", t, "Hurt", length); }
inline std::string voice(double t) { return sound(t, "sound/foe_behit1.wav", "foe"); }
inline std::string loss(double t) { return "event foe " + num(t) + " DECREASE_HP [120]"; }
inline std::string buff(double t, const char* id, int data) {
    return "event foe " + num(t) + R"( ADD_BUFF [")" + id + "\"," + std::to_string(data) + "]";
}
inline std::string tint(double t, int rgb) {
    return act("foe", t, "color [" + std::to_string(rgb) + R"(,1,0.2,"linear"])");
}
inline std::string display(double t, const char* name, double amount, double count, double interval) {
    return "display " + num(t) + " " + name + " foe [" + num(amount) + "," + num(count) + "," + num(interval) + "] " +
           num(count * interval);
}
inline std::string moveTo(double t, double x, double y, double z) {
    return act("hero", t, "moveTo [" + num(x) + "," + num(y) + "," + num(z) + R"(,0,"linear"])");
}
inline std::string dimming(double duration) { return "mask 10 " + num(duration) + " 0 0.4"; }

/// The non-hit label "w" over a unit at (x, 100, z), fading and rising from t, removed at t + 1.
inline Lines label(double t, const std::string& on = "foe", double x = 700, double z = 139.9) {
    const std::string atlas = "Num/Cha.atlas";
    return {"text " + atlas + " " + atlas + " w " + on + " " + num(t) + " " + num(x) + " 100 " + num(z),
            act(atlas, t, R"(alpha [0,1,"linear"])"), act(atlas, t, R"(moveBy [0,100,0,1,"linear"])"),
            act(atlas, t + 1, "remove []")};
}

/// Plays the member on the built-in demo scene: it finds every datum it reads there (no warning)
/// and schedules nothing before its start.
inline void playsOnTheDemoScene(std::string_view name) {
    const stage::Trace t = play(name, stage::demoScene());
    EXPECT_TRUE(t.warnings.empty()) << name << ": " << (t.warnings.empty() ? "" : t.warnings.front());
    EXPECT_GT(t.duration, 0) << name;
    for (const auto& r : all(t))
        if (r.contains("t")) {
            EXPECT_GE(r["t"].get<double>(), t.start) << name << ": " << brief(r);
        }
}

}  // namespace battlefx::testing::pets
