// Reading a scene file. Every field is checked for its type; an error names the file, the
// field's path and the reason.
#include <battlefx/stage/scene.hpp>
#include "stage/input/skeleton.hpp"

#include "stage/input/input_file.hpp"
#include "stage/input/json_fields.hpp"

#include <battlefx/json.hpp>
#include <battlefx/value_text.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <unordered_map>

namespace battlefx::stage {

namespace {

using Json = nlohmann::ordered_json;  // keeps units in the order the file gives them

// The bounds of what a scene holds, so that no scene makes a run that does not end or a
// picture that does not fit in memory.
constexpr double kMaxDisplayCount = 1000;   // repetitions of a display
constexpr double kMaxDisplayInterval = 60;  // seconds between them
// A `ba` value sits under the root, params, tg and its record; it holds the value text's levels.
constexpr std::size_t kBuffDataDepth = 4;
constexpr std::size_t kMaxSceneDepth = kBuffDataDepth + kMaxValueTextNesting;

// "scene", or "fx" and digits: the names the trace gives the stage and the effects.
bool isStageName(std::string_view name) {
    if (name == "scene") return true;
    if (name.size() < 3 || name.substr(0, 2) != "fx") return false;
    for (const char c : name.substr(2))
        if (c < '0' || c > '9') return false;
    return true;
}

class Reader : public FieldReader {
public:
    Reader(std::string_view file, std::vector<std::string>* ignored, std::vector<std::string>* warnings)
        : FieldReader(file, ignored, warnings) {}

    Animations animations(const Json& j, const std::string& path) const {
        Animations out;
        for (auto& [name, a] : object(j, path).items()) {
            const std::string p = child(path, name);
            object(a, p);
            known(a, {"duration", "events"}, p);
            Animation anim;
            anim.duration = optBounded(a, "duration", p);
            if (auto ev = a.find("events"); ev != a.end() && !ev->is_null()) {
                const std::string ep = child(p, "events");
                for (auto& [evName, t] : object(*ev, ep).items()) anim.events[evName] = bounded(t, child(ep, evName));
            }
            out[name] = std::move(anim);
        }
        return out;
    }

    // A `skeleton` field: the animations of the file it names, with the entries given inline
    // over the file's.
    // Without entries of its own, the holder shares the file's data with every other that names it.
    void skeleton(const Json& holder, std::shared_ptr<const Animations>& animations, const std::string& path) const {
        auto k = holder.find("skeleton");
        if (k == holder.end() || k->is_null()) return;
        const std::string kp = child(path, "skeleton");
        std::shared_ptr<const Animations> fromFile = sceneSkeleton(file(), kp, string(*k, kp), &skeletons_, warnings());
        if (animations->empty()) {
            animations = std::move(fromFile);
            return;
        }
        Animations all = *fromFile;
        for (const auto& [name, a] : *animations) all.insert_or_assign(name, a);
        animations = std::make_shared<const Animations>(std::move(all));
    }

    Unit unit(const std::string& name, const Json& j, const std::string& path) const {
        // The trace names effects fx1, fx2, ... and the stage "scene": a unit of such a name
        // would be taken for them.
        if (isStageName(name))
            fail(path, "a unit cannot be named \"scene\" or fx and a number: the trace names the stage and its effects so");
        object(j, path);
        known(j, {"x", "y", "z", "facing", "hp", "strings", "properties", "animations", "skeleton"}, path);
        Unit u;
        u.name = name;
        u.x = optBounded(j, "x", path).value_or(0);
        u.y = optBounded(j, "y", path).value_or(0);
        u.z = optBounded(j, "z", path).value_or(0);
        u.facing = optNumber(j, "facing", path).value_or(1);
        u.hp = optBounded(j, "hp", path, kMaxHitPoints).value_or(1000);
        if (auto s = j.find("strings"); s != j.end() && !s->is_null()) {
            const std::string sp = child(path, "strings");
            for (auto& [k, v] : object(*s, sp).items()) u.strings[k] = string(v, child(sp, k));
        }
        if (auto s = j.find("properties"); s != j.end() && !s->is_null()) {
            const std::string pp = child(path, "properties");
            for (auto& [k, v] : object(*s, pp).items()) u.properties[k] = number(v, child(pp, k));
        }
        if (auto a = j.find("animations"); a != j.end() && !a->is_null())
            u.sharedAnimations = std::make_shared<const Animations>(animations(*a, child(path, "animations")));
        skeleton(j, u.sharedAnimations, path);
        return u;
    }

    using UnitIndex = std::unordered_map<std::string_view, std::size_t>;

    std::vector<std::size_t> unitList(const UnitIndex& units, const Json& root, std::string_view key) const {
        std::vector<std::size_t> out;
        auto it = root.find(key);
        if (it == root.end() || it->is_null()) return out;
        const std::string path(key);
        array(*it, path);
        out.reserve(it->size());
        for (std::size_t i = 0; i < it->size(); ++i) {
            const std::string name = string((*it)[i], item(path, i));
            const auto u = units.find(name);
            if (u == units.end()) fail(item(path, i), "no unit named '" + name + "'");
            out.push_back(u->second);
        }
        return out;
    }

    void params(Scene& scene, const Json& j) const {
        const std::string path = "params";
        if (j.is_array()) {
            std::vector<double> list;
            for (std::size_t i = 0; i < j.size(); ++i) {
                const double v = number(j[i], item(path, i));
                // A display's [amount, count, interval].
                if (i == 1 && !(v >= 0 && v <= kMaxDisplayCount && v == std::floor(v)))
                    fail(item(path, i), "expected a whole number from 0 to 1000 (a display's count)");
                if (i == 2 && !(v >= 0 && v <= kMaxDisplayInterval))
                    fail(item(path, i), "expected a number from 0 to 60 (a display's interval in seconds)");
                list.push_back(v);
            }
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
                // Damage is bounded as hit points are, so that HP sums stay whole and finite.
                HitRecord h{optBounded(r, "dm", rp, kMaxHitPoints), optNumber(r, "ht", rp), optNumber(r, "kz", rp),
                            optNumber(r, "ct", rp), nullptr};
                if (auto ba = r.find("ba"); ba != r.end() && !ba->is_null()) {
                    object(*ba, child(rp, "ba"));
                    scene.buffData.push_back(json::toValue(nlohmann::json(*ba)));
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
        s.start = optBounded(root, "start", "").value_or(0);
        UnitIndex index;
        if (auto u = root.find("units"); u != root.end() && !u->is_null()) {
            s.units.reserve(object(*u, "units").size());
            for (auto& [name, j] : u->items()) s.units.push_back(unit(name, j, child("units", name)));
            // Names are the keys of one object, so each is there once.
            for (std::size_t i = 0; i < s.units.size(); ++i) index.emplace(s.units[i].name, i);
        }
        if (auto e = root.find("effects"); e != root.end() && !e->is_null()) {
            for (auto& [file, j] : object(*e, "effects").items()) {
                const std::string p = child("effects", file);
                object(j, p);
                known(j, {"animations", "skeleton"}, p);
                auto a = j.find("animations");
                auto shared = std::make_shared<const Animations>(
                    (a == j.end() || a->is_null()) ? Animations{} : animations(*a, child(p, "animations")));
                skeleton(j, shared, p);
                s.effects[file] = *shared;
            }
        }
        s.sponsors = unitList(index, root, "sponsors");
        s.targets = unitList(index, root, "targets");
        if (auto p = root.find("params"); p != root.end() && !p->is_null()) params(s, *p);
        for (const auto& [file, animations] : skeletons_) s.files.push_back(file);
        return s;
    }

private:
    mutable SkeletonCache skeletons_;  // the skeleton files read so far
};

}  // namespace

const Unit* Scene::findUnit(std::string_view name) const noexcept {
    for (const Unit& u : units)
        if (u.name == name) return &u;
    return nullptr;
}

Scene parseScene(std::string_view text, std::string_view file, std::vector<std::string>* ignored,
                 std::vector<std::string>* warnings) {
    Reader reader(file, ignored, warnings);
    const Json root = reader.document<Json>(text, kMaxSceneDepth, {"params", "", "", "ba"});
    try {
        return reader.scene(root);
    } catch (const SceneError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;  // no fault of the scene's
    } catch (const std::exception& e) {
        reader.fail("", e.what());
    }
}

Scene loadScene(const std::string& path, std::vector<std::string>* ignored, std::vector<std::string>* warnings) {
    return parseScene(readInputFile(path, "scene file"), path, ignored, warnings);
}

}  // namespace battlefx::stage
