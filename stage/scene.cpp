// Reading a scene file. Every field is checked for its type; an error names the file, the
// field's path and the reason.
#include "stage/scene.hpp"
#include "stage/skeleton.hpp"

#include <battlefx/json.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace battlefx::stage {

namespace {

using Json = nlohmann::ordered_json;  // keeps units in the order the file gives them

// Turns a parsed JSON tree into a Scene, starting at `scene` and going down to units, effects and
// parameters. The checking methods take a value together with its path, so a wrong type ends in
// `fail` with the place named. Callers test optional fields for absence or null before they pass
// them on, since the checkers reject null. Unknown keys do not stop the reading: they go to the
// caller's `ignored` list, if there is one. The methods are const and share one skeleton cache for
// the whole scene.
class Reader {
public:
    Reader(std::string_view file, std::vector<std::string>* ignored) : file_(file), ignored_(ignored) {}

    // Throws, so callers can use a value right after its check. With path "units.A.hp" the message
    // is "file: units.A.hp: reason"; an empty path, used for the root, leaves out the middle part.
    [[noreturn]] void fail(const std::string& path, std::string_view reason) const {
        std::string msg(file_);
        msg += ": ";
        if (!path.empty()) msg += path + ": ";
        msg += reason;
        throw SceneError(msg);
    }

    // The root has an empty path, so its keys get no leading dot: "units" from the root, then
    // "units.A" below it.
    static std::string child(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }
    static std::string item(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

    double number(const Json& j, const std::string& path) const {
        if (!j.is_number()) fail(path, "expected a number");
        const double v = j.get<double>();
        if (!std::isfinite(v)) fail(path, "expected a finite number");
        return v;
    }
    // An explicit null counts as absent, so the caller's default applies; a value of another type
    // is an error and never falls back to the default.
    std::optional<double> optNumber(const Json& obj, std::string_view key, const std::string& path) const {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return std::nullopt;
        return number(*it, child(path, key));
    }
    // Hands its argument back so that the check can wrap the expression being looped over or
    // indexed. Null fails here.
    const Json& object(const Json& j, const std::string& path) const {
        if (!j.is_object()) fail(path, "expected an object");
        return j;
    }
    const Json& array(const Json& j, const std::string& path) const {
        if (!j.is_array()) fail(path, "expected a list");
        return j;
    }
    std::string string(const Json& j, const std::string& path) const {
        if (!j.is_string()) fail(path, "expected a string");
        return j.get<std::string>();
    }
    // Notes every key of `obj` that is not among `known`.
    void known(const Json& obj, std::initializer_list<std::string_view> keys, const std::string& path) const {
        if (!ignored_) return;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool found = false;
            for (auto k : keys) found = found || it.key() == k;
            if (!found) ignored_->push_back(child(path, it.key()));
        }
    }

    Animations animations(const Json& j, const std::string& path) const {
        Animations out;
        for (auto& [name, a] : object(j, path).items()) {
            const std::string p = child(path, name);
            object(a, p);
            // Reports unread keys with their full path, such as "units.A.animations.idle.speed",
            // and goes on reading.
            known(a, {"duration", "events"}, p);
            Animation anim;
            anim.duration = optNumber(a, "duration", p);
            if (auto ev = a.find("events"); ev != a.end() && !ev->is_null()) {
                const std::string ep = child(p, "events");
                for (auto& [evName, t] : object(*ev, ep).items()) anim.events[evName] = number(t, child(ep, evName));
            }
            out[name] = std::move(anim);
        }
        return out;
    }

    // A `skeleton` field: the animations of the file it names, with the entries given inline
    // over the file's.
    void skeleton(const Json& holder, Animations& animations, const std::string& path) const {
        auto k = holder.find("skeleton");
        if (k == holder.end() || k->is_null()) return;
        const std::string kp = child(path, "skeleton");
        // Goes through the cache, which is handed to the reader of skeleton files along with the
        // scene's file name and the field's path.
        Animations all = sceneSkeleton(file_, kp, string(*k, kp), &skeletons_);
        // An inline entry replaces the whole animation of that name; the events of the two are not
        // merged. If the file has idle 2 s and attack 1 s and the scene gives attack 0.5 s, the
        // result is idle 2 s and attack 0.5 s.
        for (auto& [name, a] : animations) all.insert_or_assign(name, std::move(a));
        animations = std::move(all);
    }

    Unit unit(const std::string& name, const Json& j, const std::string& path) const {
        object(j, path);
        known(j, {"x", "y", "z", "facing", "hp", "strings", "properties", "animations", "skeleton"}, path);
        Unit u;
        u.name = name;
        u.x = optNumber(j, "x", path).value_or(0);
        u.y = optNumber(j, "y", path).value_or(0);
        u.z = optNumber(j, "z", path).value_or(0);
        u.facing = optNumber(j, "facing", path).value_or(1);
        u.hp = optNumber(j, "hp", path).value_or(1000);
        if (auto s = j.find("strings"); s != j.end() && !s->is_null()) {
            const std::string sp = child(path, "strings");
            for (auto& [k, v] : object(*s, sp).items()) u.strings[k] = string(v, child(sp, k));
        }
        if (auto s = j.find("properties"); s != j.end() && !s->is_null()) {
            const std::string pp = child(path, "properties");
            for (auto& [k, v] : object(*s, pp).items()) u.properties[k] = number(v, child(pp, k));
        }
        if (auto a = j.find("animations"); a != j.end() && !a->is_null())
            u.animations = animations(*a, child(path, "animations"));
        // Must follow the inline animations, which it lays over those of the file; run earlier,
        // its result would be overwritten by the assignment above.
        skeleton(j, u.animations, path);
        return u;
    }

    std::vector<std::size_t> unitList(const Scene& scene, const Json& root, std::string_view key) const {
        std::vector<std::size_t> out;
        auto it = root.find(key);
        if (it == root.end() || it->is_null()) return out;
        const std::string path(key);
        array(*it, path);
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string name = string((*it)[i], item(path, i));
            const Unit* u = scene.findUnit(name);
            if (!u) fail(item(path, i), "no unit named '" + name + "'");
            // `findUnit` returns a pointer into `scene.units`, so subtracting the start of the
            // vector gives the unit's index. A name listed twice yields its index twice, in the
            // order of the list.
            out.push_back(static_cast<std::size_t>(u - scene.units.data()));
        }
        return out;
    }

    void params(Scene& scene, const Json& j) const {
        const std::string path = "params";
        // The two forms exclude each other: a plain list fills `scene.list` and leaves `sp` and
        // `tg` untouched, while an object fills those two and not the list.
        if (j.is_array()) {
            std::vector<double> list;
            for (std::size_t i = 0; i < j.size(); ++i) list.push_back(number(j[i], item(path, i)));
            scene.list = std::move(list);
            return;
        }
        if (!j.is_object()) fail(path, "expected an object with sp and tg, or a list of numbers");
        known(j, {"sp", "tg"}, path);
        if (auto sp = j.find("sp"); sp != j.end() && !sp->is_null()) {
            const std::string p = child(path, "sp");
            array(*sp, p);
            for (std::size_t i = 0; i < sp->size(); ++i) {
                const std::string rp = item(p, i);
                const Json& r = object((*sp)[i], rp);
                known(r, {"acel", "ak"}, rp);
                // An empty object still adds a record with both fields unset, so later records
                // keep their positions.
                scene.sp.push_back({optNumber(r, "acel", rp), optNumber(r, "ak", rp)});
            }
        }
        if (auto tg = j.find("tg"); tg != j.end() && !tg->is_null()) {
            const std::string p = child(path, "tg");
            array(*tg, p);
            for (std::size_t i = 0; i < tg->size(); ++i) {
                const std::string rp = item(p, i);
                const Json& r = object((*tg)[i], rp);
                known(r, {"dm", "ht", "kz", "ct", "ba"}, rp);
                HitRecord h{optNumber(r, "dm", rp), optNumber(r, "ht", rp), optNumber(r, "kz", rp),
                            optNumber(r, "ct", rp), nullptr};
                if (auto ba = r.find("ba"); ba != r.end() && !ba->is_null()) {
                    // The conversion to plain nlohmann::json gives up the file's key order, as
                    // that type sorts its keys.
                    scene.buffData.push_back(json::toValue(nlohmann::json(*ba)));
                    // The record points into `scene.buffData`, so that container has to keep its
                    // elements in place while later records add more.
                    h.ba = &scene.buffData.back();
                }
                scene.tg.push_back(h);
            }
        }
    }

    Scene scene(const Json& root) const {
        object(root, "");
        known(root, {"start", "units", "effects", "sponsors", "targets", "params"}, "");
        Scene s;
        s.start = optNumber(root, "start", "").value_or(0);
        if (auto u = root.find("units"); u != root.end() && !u->is_null())
            for (auto& [name, j] : object(*u, "units").items()) s.units.push_back(unit(name, j, child("units", name)));
        if (auto e = root.find("effects"); e != root.end() && !e->is_null()) {
            for (auto& [file, j] : object(*e, "effects").items()) {
                const std::string p = child("effects", file);
                object(j, p);
                known(j, {"animations", "skeleton"}, p);
                auto a = j.find("animations");
                // Creates the entry even when no animations are given, so the effect is known to
                // the scene and `skeleton` has a map to fill.
                s.effects[file] = (a == j.end() || a->is_null()) ? Animations{} : animations(*a, child(p, "animations"));
                skeleton(j, s.effects[file], p);
            }
        }
        // Sponsors and targets are looked up by name, so the units have to be complete by now. The
        // stored indices also depend on the order of `units` staying as it is.
        s.sponsors = unitList(s, root, "sponsors");
        s.targets = unitList(s, root, "targets");
        if (auto p = root.find("params"); p != root.end() && !p->is_null()) params(s, *p);
        return s;
    }

private:
    std::string_view file_;
    std::vector<std::string>* ignored_;
    mutable SkeletonCache skeletons_;  // the skeleton files read so far
};

}  // namespace

// Compares names exactly and returns null when none matches. The pointer goes stale once `units`
// grows or is moved from.
const Unit* Scene::findUnit(std::string_view name) const noexcept {
    for (const Unit& u : units)
        if (u.name == name) return &u;
    return nullptr;
}

// Works in two stages, JSON syntax first and then the scene's fields, and turns failures of both
// into a SceneError that starts with `file`. `fail` does not return, so the second stage runs with
// a parsed root.
Scene parseScene(std::string_view text, std::string_view file, std::vector<std::string>* ignored) {
    Reader reader(file, ignored);
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // A syntax error, or a number too large for a double ("number overflow parsing '1e400'").
        std::string what = e.what();
        // Cuts the library's tag: "[json.exception.out_of_range.406] number overflow parsing
        // '1e400'" keeps the part from "number" on.
        if (auto at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
        reader.fail("", (dynamic_cast<const Json::parse_error*>(&e) ? "not valid JSON: " : "") + what);
    }
    try {
        return reader.scene(root);
    } catch (const SceneError&) {
        // Already carries the file name and path; sent through `fail` as well, it would name the
        // file twice.
        throw;
    } catch (const std::exception& e) {
        reader.fail("", e.what());
    }
}

Scene loadScene(const std::string& path, std::vector<std::string>* ignored) {
    std::error_code ec;
    // Asked first because opening a directory as a stream can succeed on some platforms. With `ec`
    // a missing path does not throw here and is left to the open check below.
    if (std::filesystem::is_directory(path, ec)) throw SceneError(path + ": is a directory, not a scene file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneError(path + ": cannot open the file");
    std::ostringstream text;
    // An empty file sets the fail bit on `text` and not on `in`, so it passes on as empty text and
    // parseScene reports it as not valid JSON.
    text << in.rdbuf();
    if (in.bad()) throw SceneError(path + ": cannot read the file");
    return parseScene(text.str(), path, ignored);
}

}  // namespace battlefx::stage
