// Reading battle scripts: the units, effect assets and start time as a scene gives them, and the
// actions in order, each field checked as a scene's are.
#include "stage/script/battle.hpp"

#include "stage/input/input_file.hpp"
#include "stage/input/json_fields.hpp"

#include <battlefx/value_text.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace battlefx::stage {

namespace {

using Json = nlohmann::ordered_json;  // keeps the units in the order the file gives them

// A `ba` value sits under the root, actions, its action, params, tg and its record; it holds the
// value text's levels. Nothing else in a script nests as deep.
constexpr std::size_t kBuffDataDepth = 6;
constexpr std::size_t kMaxScriptDepth = kBuffDataDepth + kMaxValueTextNesting;

class ScriptReader : public FieldReader {
public:
    ScriptReader(std::string_view file, std::vector<std::string>* ignored, const ChoreographyLookup& lookup,
                 std::vector<std::string>* warnings)
        : FieldReader(file, ignored, warnings), lookup_(lookup) {}

    BattleScript script(const Json& root) const {
        object(root, "");
        // The units, effects and start are a scene's, read by the scene reader.
        Json sceneDoc = Json::object();
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (it.key() == "start" || it.key() == "units" || it.key() == "effects") sceneDoc[it.key()] = it.value();
            else if (it.key() != "actions") note(it.key());
        }
        BattleScript out;
        out.scene = parseScene(sceneDoc.dump(), file(), ignored(), warnings());
        auto actions = root.find("actions");
        if (actions == root.end() || !actions->is_array()) fail("actions", "expected a list of actions");
        for (std::size_t i = 0; i < actions->size(); ++i)
            out.actions.push_back(action((*actions)[i], item("actions", i), out.scene));
        return out;
    }

private:
    std::size_t unit(const Json& obj, const std::string& path, const Scene& scene) const {
        auto on = obj.find("on");
        if (on == obj.end()) fail(child(path, "on"), "expected the name of the unit that carries the buff");
        const std::string name = text(*on, child(path, "on"), "a unit's name");
        const Unit* u = scene.findUnit(name);
        if (!u) fail(child(path, "on"), "no unit named '" + name + "'");
        return static_cast<std::size_t>(u - scene.units.data());
    }

    BattleAction action(const Json& a, const std::string& path, const Scene& scene) const {
        object(a, path);
        const bool call = a.contains("name"), tick = a.contains("tick"), end = a.contains("end");
        if (int(call) + int(tick) + int(end) != 1)
            fail(path, "expected exactly one of name (a choreography), tick or end (a buff)");
        BattleAction out;
        if (call) {
            out.kind = BattleAction::Kind::call;
            out.name = text(a["name"], child(path, "name"), "a choreography's name");
            if (!lookup_(out.name)) fail(child(path, "name"), "no choreography named '" + out.name + "'");
            records(a, path, scene, out);
            return out;
        }
        out.kind = tick ? BattleAction::Kind::tick : BattleAction::Kind::end;
        const char* key = tick ? "tick" : "end";
        out.name = text(a[key], child(path, key), "a buff id as text");
        out.sponsors = {unit(a, path, scene)};
        if (tick) {
            auto amount = a.find("amount");
            const std::string ap = child(path, "amount");
            if (amount == a.end()) fail(ap, "expected a number");
            out.amount = bounded(*amount, ap, kMaxHitPoints);
        }
        for (auto it = a.begin(); it != a.end(); ++it)
            if (it.key() != key && it.key() != "on" && !(tick && it.key() == "amount")) note(child(path, it.key()));
        return out;
    }

    // An action's sponsors, targets and records, read by the scene reader as a scene of the
    // script's units would give them, so that they are checked exactly as a scene's are.
    void records(const Json& a, const std::string& path, const Scene& scene, BattleAction& out) const {
        Json doc = Json::object();
        Json& units = doc["units"] = Json::object();
        for (const Unit& u : scene.units) units[u.name] = Json::object();
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (it.key() == "sponsors" || it.key() == "targets" || it.key() == "params") doc[it.key()] = it.value();
            else if (it.key() != "name") note(child(path, it.key()));
        }
        std::vector<std::string> unknown;
        Scene s;
        const std::string prefix = std::string(file()) + ": ";
        try {
            s = parseScene(doc.dump(), file(), &unknown);
        } catch (const SceneError& e) {
            std::string msg = e.what();
            if (msg.rfind(prefix, 0) == 0) msg.insert(prefix.size(), path + ".");
            throw SceneError(msg);
        }
        for (const auto& u : unknown) note(path + "." + u);
        out.sponsors = std::move(s.sponsors);
        out.targets = std::move(s.targets);
        out.sp = std::move(s.sp);
        out.tg = std::move(s.tg);
        out.list = std::move(s.list);
        out.buffData = std::move(s.buffData);  // a deque keeps its elements where they are
    }

    const ChoreographyLookup& lookup_;
};

}  // namespace

BattleScript parseBattle(std::string_view text, std::string_view file, std::vector<std::string>* ignored,
                         const ChoreographyLookup& lookup, std::vector<std::string>* warnings) {
    ScriptReader reader(file, ignored, lookup, warnings);
    return reader.script(reader.document<Json>(text, kMaxScriptDepth, {"actions", "", "params", "", "", "ba"}));
}

BattleScript loadBattle(const std::string& path, std::vector<std::string>* ignored, const ChoreographyLookup& lookup,
                        std::vector<std::string>* warnings) {
    return parseBattle(readInputFile(path, "battle script"), path, ignored, lookup, warnings);
}

}  // namespace battlefx::stage
