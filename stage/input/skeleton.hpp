// Animation data read from a skeleton file as the Spine editor exports it for its runtimes:
// each animation's length (the latest key time across all its timelines) and its events.
#pragma once

#include <battlefx/stage/scene.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::stage {

/// An event key of an animation: the event's name and its time in seconds.
struct SkeletonEvent {
    std::string name;
    double time = 0;
};

/// What the stage reads of one animation.
struct SkeletonAnimation {
    double length = 0;                  ///< the latest key time of any of its timelines; 0 without keys
    std::vector<SkeletonEvent> events;  ///< sorted by time; keys of one time in file order
};

struct Skeleton {
    std::map<std::string, SkeletonAnimation, std::less<>> animations;
};

/// The latest key time a skeleton file may give, in seconds (the scene's bound on times).
inline constexpr double kSkeletonMaxTime = 1e6;

/// Parses skeleton JSON text; `file` names it in error messages. The timelines read are those
/// under `bones`, `slots`, `ik`, `transform`, `path`, `physics`, `deform`, `attachments`,
/// `drawOrder` (or the older `draworder`) and `events`; each key's `time` defaults to 0.
/// Every other field is left unread. A wrong field throws SceneError
/// ("hero.json: animations.Attack.slots.weapon.attachment[1].time: expected a number").
/// Keys given twice are added to `warnings` when given, as parseScene does.
Skeleton parseSkeleton(std::string_view text, std::string_view file, std::vector<std::string>* warnings = nullptr);
/// Reads and parses a skeleton file.
Skeleton loadSkeleton(const std::string& path);

/// The skeleton's animations as the stage's animation data: the duration is the length, and
/// an event name keyed more than once in one animation takes its earliest time.
Animations animationsOf(const Skeleton& skeleton);

/// Skeleton files already read while reading one scene, by path: units that share a skeleton
/// read it once.
using SkeletonCache = std::map<std::string, std::shared_ptr<const Animations>, std::less<>>;

/// The animation data of the skeleton file that the field `field` of the scene file
/// `sceneFile` names by `relative`, a path taken from the scene file's folder. An absolute
/// path, or one that leads out of that folder (with "..", or through a symbolic link once the
/// links are resolved), is refused; so is a file that cannot be read.
/// The error names the scene file and the field, then the skeleton file, its field and the
/// reason ("s.json: units.hero.skeleton: skel/hero.json: animations: expected an object").
/// Files already read are taken from `cache`, one copy for every field that names them.
std::shared_ptr<const Animations> sceneSkeleton(std::string_view sceneFile, const std::string& field, std::string_view relative,
                         SkeletonCache* cache = nullptr, std::vector<std::string>* warnings = nullptr);

}  // namespace battlefx::stage
