// battlefx::stage — the reference stage's scene: units, effect assets, the acting and struck
// units and the parameter record, read from a JSON scene file or text (docs/scene-and-script.md
// gives its fields) or built in code.
#pragma once

#include <battlefx/context.hpp>
#include <battlefx/value.hpp>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace battlefx::stage {

/// A skeletal animation's data: its length and its named events.
struct Animation {
    std::optional<double> duration{};
    std::map<std::string, double, std::less<>> events{};
};

using Animations = std::map<std::string, Animation, std::less<>>;

struct Unit {
    std::string name;
    double x = 0, y = 0, z = 0;
    double facing = 1;
    double hp = 1000;  ///< hit points, for playback and a scripted battle; no choreography reads it
    std::map<std::string, std::string, std::less<>> strings{};
    std::map<std::string, double, std::less<>> properties{};
    /// Its animation data: the entries given inline over those of its skeleton file. Units that
    /// name one skeleton file and give no entries of their own share one copy of the file's.
    std::shared_ptr<const Animations> sharedAnimations = std::make_shared<const Animations>();
    const Animations& animations() const noexcept { return *sharedAnimations; }
    /// Gives the unit these animations, in place of those it had (a scene built in code).
    void setAnimations(Animations a) { sharedAnimations = std::make_shared<const Animations>(std::move(a)); }
};

/// A scene: what the stage answers from and what the choreography is called with.
struct Scene {
    double start = 0;
    std::vector<Unit> units;                             // in file order
    std::map<std::string, Animations, std::less<>> effects;  // skeletal effect assets by file name
    std::vector<std::size_t> sponsors, targets;          // indexes into `units`

    /// The parameter record for attacks and skills.
    std::vector<SponsorRecord> sp;
    std::vector<HitRecord> tg;
    /// The positional list for displays ([amount, count, interval]) and buffs ([amount]),
    /// when the scene gives one.
    std::optional<std::vector<double>> list;

    Scene() = default;
    Scene(Scene&&) = default;
    Scene& operator=(Scene&&) = default;
    // Hit records point into `buffData`; a copy would point into the original.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Owns the buff data that the hit records point to.
    std::deque<Value> buffData;
    /// The skeleton files the scene was read from, as it names them from its folder.
    std::vector<std::string> files;

    const Unit* findUnit(std::string_view name) const noexcept;
};

/// A scene that cannot be read. The message names the file, the field's path and the reason,
/// for example "scene.json: units.hero.x: expected a number".
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Parse scene text; `file` names it in error messages. Fields this format does not know are
/// ignored; each one is added to `ignored` (as its path) when given, also those seen before an
/// error refuses the scene. Refused besides a wrong type: numbers out of range; times,
/// durations and coordinates beyond ±10^6; hit points beyond ±10^15; a display's count that is not a whole number from 0
/// to 1000, an interval outside 0..60; a `ba` that is not an object or is nested deeper than the
/// value text's 200 levels (checked while the text is read); a zero byte.
/// Keys given twice (the last one is used) are added to `warnings` when given, as messages that
/// name the file and the path ("s.json: units.hero.x: duplicate key, the last one is used"),
/// those of the skeleton files read too.
Scene parseScene(std::string_view text, std::string_view file, std::vector<std::string>* ignored = nullptr,
                 std::vector<std::string>* warnings = nullptr);
/// Read and parse a scene file.
Scene loadScene(const std::string& path, std::vector<std::string>* ignored = nullptr,
                std::vector<std::string>* warnings = nullptr);

/// The built-in demo scene: a hero and two foes facing each other, with animation data for
/// what the choreographies use.
std::string_view demoSceneText() noexcept;
Scene demoScene();

}  // namespace battlefx::stage
