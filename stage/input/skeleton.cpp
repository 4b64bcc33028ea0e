// Reading a skeleton file. Only what the stage answers from is read: the key times of every
// timeline and the event keys; a field read of the wrong type is refused with its path.
#include "stage/input/skeleton.hpp"

#include "stage/input/input_file.hpp"
#include "stage/input/json_fields.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace battlefx::stage {

namespace {

using Json = nlohmann::json;

// How deep a skeleton file may nest. The deepest that the editor writes is a key's list in an
// attachment timeline, about a dozen levels down.
constexpr std::size_t kMaxSkeletonDepth = 64;

// Where an animation keeps its key lists, and how many levels of named objects lie between
// the group and a list: bones → bone → timeline → keys is 2, ik → constraint → keys is 1,
// attachments → skin → slot → attachment → timeline → keys is 4, drawOrder → keys is 0.
struct Group {
    std::string_view key;
    int depth;
};
constexpr Group kGroups[] = {
    {"bones", 2},  {"slots", 2},  {"ik", 1},           {"transform", 1}, {"path", 2},      {"physics", 2},
    {"deform", 3}, {"attachments", 4}, {"drawOrder", 0}, {"draworder", 0}, {"events", 0},
};

class Reader : public FieldReader {
public:
    Reader(std::string_view file, std::vector<std::string>* warnings) : FieldReader(file, nullptr, warnings) {}

    Skeleton skeleton(const Json& root) const {
        object(root, "");
        Skeleton out;
        auto anims = root.find("animations");
        if (anims == root.end() || anims->is_null()) return out;
        object(*anims, "animations");
        for (auto& [name, a] : anims->items()) out.animations[name] = animation(a, child("animations", name));
        return out;
    }

private:
    SkeletonAnimation animation(const Json& a, const std::string& path) const {
        object(a, path);
        SkeletonAnimation out;
        for (const Group& g : kGroups) {
            auto it = a.find(g.key);
            if (it == a.end() || it->is_null()) continue;
            const bool events = g.key == "events";
            out.length = std::max(out.length, nested(*it, g.depth, child(path, g.key), events ? &out.events : nullptr));
        }
        std::stable_sort(out.events.begin(), out.events.end(),
                         [](const SkeletonEvent& x, const SkeletonEvent& y) { return x.time < y.time; });
        return out;
    }

    // The latest key time under `j`, `depth` levels of named objects above its key lists.
    double nested(const Json& j, int depth, const std::string& path, std::vector<SkeletonEvent>* events) const {
        if (depth == 0) return keys(j, path, events);
        object(j, path);
        double latest = 0;
        for (auto& [name, inner] : j.items()) latest = std::max(latest, nested(inner, depth - 1, child(path, name), events));
        return latest;
    }

    double keys(const Json& list, const std::string& path, std::vector<SkeletonEvent>* events) const {
        array(list, path, "expected a list of keys");
        double latest = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& key = list[i];
            const std::string kp = item(path, i);
            object(key, kp);
            double t = 0;
            if (auto it = key.find("time"); it != key.end() && !it->is_null()) {
                if (!it->is_number()) fail(child(kp, "time"), "expected a number");
                t = it->get<double>();
                if (!(t >= 0 && t <= kSkeletonMaxTime)) fail(child(kp, "time"), "expected a time from 0 to 1000000 seconds");
            }
            latest = std::max(latest, t);
            if (events) {
                auto name = key.find("name");
                if (name == key.end() || !name->is_string()) fail(child(kp, "name"), "expected the event's name");
                events->push_back({name->get<std::string>(), t});
            }
        }
        return latest;
    }
};

}  // namespace

Skeleton parseSkeleton(std::string_view text, std::string_view file, std::vector<std::string>* warnings) {
    Reader reader(file, warnings);
    return reader.skeleton(reader.document<Json>(text, kMaxSkeletonDepth));
}

Skeleton loadSkeleton(const std::string& path) { return parseSkeleton(readInputFile(path, "skeleton file"), path); }

Animations animationsOf(const Skeleton& skeleton) {
    Animations out;
    for (const auto& [name, a] : skeleton.animations) {
        Animation anim;
        anim.duration = a.length;
        for (const SkeletonEvent& e : a.events) anim.events.emplace(e.name, e.time);  // sorted: the earliest stays
        out.emplace(name, std::move(anim));
    }
    return out;
}

std::shared_ptr<const Animations> sceneSkeleton(std::string_view sceneFile, const std::string& field, std::string_view relative,
                         SkeletonCache* cache, std::vector<std::string>* warnings) {
    const auto fail = [&](std::string_view reason) -> void {
        throw SceneError(std::string(sceneFile) + ": " + field + ": " + std::string(reason));
    };
    namespace fs = std::filesystem;
    const fs::path given{std::string(relative)};
    if (relative.empty()) fail("expected a skeleton file's path");
    if (given.has_root_name() || given.has_root_directory())
        fail("expected a path relative to the scene file's folder, not an absolute one");
    const fs::path normal = given.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") fail("the path leads out of the scene file's folder");
    const fs::path folder = fs::path(std::string(sceneFile)).parent_path();
    const std::string file = (folder / normal).string();
    if (cache)
        if (auto it = cache->find(file); it != cache->end()) return it->second;
    // A link in the folder may lead out of it: what is read is the file the links lead to, and
    // it must lie in the folder that the scene file's own path leads to.
    std::error_code ec;
    const fs::path base = fs::canonical(folder.empty() ? fs::path(".") : folder, ec);
    fs::path real = ec ? fs::path() : fs::weakly_canonical(base / normal, ec);
    if (ec) real = file;  // not to be resolved: opening it says why
    else if (const fs::path inside = real.lexically_relative(base); inside.empty() || *inside.begin() == "..")
        fail("the path leads out of the scene file's folder through a symbolic link");
    try {
        auto a = std::make_shared<const Animations>(
            animationsOf(parseSkeleton(readInputFile(real.string(), "skeleton file", file), file, warnings)));
        if (cache) cache->emplace(file, a);
        return a;
    } catch (const SceneError& e) {
        fail(e.what());
    }
    return {};
}

}  // namespace battlefx::stage
