// Reading a skeleton file. Only what the stage answers from is read: the key times of every
// timeline and the event keys; a field read of the wrong type is refused with its path.
#include "stage/input/skeleton.hpp"

#include "stage/input/input_file.hpp"
#include "stage/input/json_fields.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace battlefx::stage {

namespace {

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

// What the checks read of a value of the file: its kind, and below it only what they read in
// turn. The file is read once, from the parser's events, into these; the checks then walk them
// in the order in which they would walk the whole document: names sorted, the groups in the
// order of kGroups, keys by index.
enum class Kind : unsigned char { null, object, array, other };

// The first fault found in a list of keys, and where.
struct Fault {
    std::string path;
    std::string reason;
};

struct Node {
    Kind kind = Kind::null;
    std::map<std::string, Node, std::less<>> children;  // an object whose entries are read, by name
    // A list of keys, summed up as it is read: the latest time, the events (of the `events`
    // list) and the first key refused.
    double latest = 0;
    std::vector<SkeletonEvent> events;
    std::optional<Fault> fault;
};

// What an open container of the file is to the checks.
enum class Role : unsigned char {
    skip,        // nothing in it is read
    root,        // the file: its `animations`
    animations,  // every animation, by name
    animation,   // its groups (kGroups)
    nested,      // named objects above key lists
    list,        // a list of keys
    key,         // a key: its `time`, and an event's `name`
};

class Collector : public JsonEvents {
public:
    explicit Collector(Node& root) : root_(root) {}

    void key(const std::string& k) override {
        Open& o = open_.back();
        o.key = k;
    }
    void startObject() override { start(Kind::object); }
    void startArray() override { start(Kind::array); }
    void endObject() override { end(); }
    void endArray() override { end(); }
    void null() override { scalar(Kind::null, 0, nullptr); }
    void boolean(bool) override { scalar(Kind::other, 0, nullptr); }
    void number(double d) override { scalar(Kind::other, d, nullptr, true); }
    void string(const std::string& s) override { scalar(Kind::other, 0, &s); }

private:
    // The state of a key being read: its last `time` and `name`.
    struct KeyState {
        enum class Time : unsigned char { absent, number, wrong } time = Time::absent;
        double t = 0;
        bool named = false;
        std::string name;
    };
    struct Open {
        Role role;
        Node* node;          // the node of this container (none for skip and key)
        int depth = 0;       // nested: the levels of named objects left above the key lists
        bool events = false; // nested, list, key: under the `events` group
        std::size_t index = 0;  // list: the keys begun
        std::string key;        // object: the key being read
        std::string path;       // the container's path, as the checks write it (not for skip)
        KeyState state;         // key
    };

    // Where a value that begins goes, and what it is to the checks: its node, or none.
    struct Place {
        Role role = Role::skip;
        Node* node = nullptr;
        int depth = 0;
        bool events = false;
        std::string path;
    };

    Place place() {
        Place p;
        if (open_.empty()) {
            p.role = Role::root;
            p.node = &root_;
            return p;
        }
        Open& o = open_.back();
        auto named = [&](Role role, int depth, bool events) {
            Node& n = o.node->children[o.key];
            n = Node{};  // a key given twice: the last value is the one read
            p.role = role;
            p.node = &n;
            p.depth = depth;
            p.events = events;
            p.path = FieldReader::child(o.path, o.key);
        };
        switch (o.role) {
            case Role::skip:
            case Role::key: break;
            case Role::root:
                if (o.key == "animations") named(Role::animations, 0, false);
                break;
            case Role::animations: named(Role::animation, 0, false); break;
            case Role::animation:
                for (const Group& g : kGroups)
                    if (o.key == g.key) named(g.depth == 0 ? Role::list : Role::nested, g.depth, g.key == "events");
                break;
            case Role::nested: named(o.depth == 1 ? Role::list : Role::nested, o.depth - 1, o.events); break;
            case Role::list:
                p.role = Role::key;
                p.events = o.events;
                p.path = FieldReader::item(o.path, o.index++);
                break;
        }
        return p;
    }

    void start(Kind kind) {
        Place p = place();
        Open o;
        o.role = Role::skip;
        o.node = p.node;
        if (p.node) {
            p.node->kind = kind;
            // Only an object of named objects and a list of keys are read further.
            const bool read = p.role == Role::list ? kind == Kind::array : kind == Kind::object;
            if (read) {
                o.role = p.role;
                o.depth = p.depth;
                o.events = p.events;
                o.path = std::move(p.path);
            }
        } else if (p.role == Role::key) {
            if (kind == Kind::object) {
                o.role = Role::key;
                o.events = p.events;
                o.path = std::move(p.path);
            } else {
                refuseKey(std::move(p.path), "expected an object");
            }
        } else if (!open_.empty() && open_.back().role == Role::key) {
            take(Kind::other, 0, nullptr, false);  // a `time` or `name` that is a list or an object
        }
        open_.push_back(std::move(o));
    }

    void end() {
        Open o = std::move(open_.back());
        open_.pop_back();
        if (o.role == Role::key) keyEnds(o);
    }

    void scalar(Kind kind, double d, const std::string* s, bool isNumber = false) {
        if (!open_.empty() && open_.back().role == Role::key) {
            take(kind, d, s, isNumber);
            return;
        }
        Place p = place();
        if (p.node) p.node->kind = kind;
        else if (p.role == Role::key) refuseKey(std::move(p.path), "expected an object");
    }

    // A value under a key's object.
    void take(Kind kind, double d, const std::string* s, bool isNumber) {
        Open& o = open_.back();
        KeyState& k = o.state;
        if (o.key == "time") {
            k.time = kind == Kind::null ? KeyState::Time::absent : isNumber ? KeyState::Time::number : KeyState::Time::wrong;
            k.t = d;
        } else if (o.events && o.key == "name") {
            k.named = s != nullptr;
            if (s) k.name = *s;
            else k.name.clear();
        }
    }

    // The checks of one key, in the order the whole document's reader makes them.
    void keyEnds(const Open& o) {
        Node& list = *open_.back().node;
        if (list.fault) return;
        const KeyState& k = o.state;
        double t = 0;
        if (k.time == KeyState::Time::wrong) return refuse(list, FieldReader::child(o.path, "time"), "expected a number");
        if (k.time == KeyState::Time::number) {
            t = k.t;
            if (!(t >= 0 && t <= kSkeletonMaxTime))
                return refuse(list, FieldReader::child(o.path, "time"), "expected a time from 0 to 1000000 seconds");
        }
        list.latest = std::max(list.latest, t);
        if (o.events) {
            if (!k.named) return refuse(list, FieldReader::child(o.path, "name"), "expected the event's name");
            list.events.push_back({k.name, t});
        }
    }

    void refuseKey(std::string path, std::string reason) {
        Node& list = *open_.back().node;
        if (!list.fault) list.fault = Fault{std::move(path), std::move(reason)};
    }
    static void refuse(Node& list, std::string path, std::string reason) {
        list.fault = Fault{std::move(path), std::move(reason)};
    }

    Node& root_;
    std::vector<Open> open_;
};

class Reader : public FieldReader {
public:
    Reader(std::string_view file, std::vector<std::string>* warnings) : FieldReader(file, nullptr, warnings) {}

    Skeleton read(std::string_view text) const {
        Node root;
        Collector collector(root);
        try {
            DuplicateKeys duplicates;
            readJsonEvents(text, kMaxSkeletonDepth, collector, warnings() ? &duplicates : nullptr);
            if (warnings()) addDuplicateWarnings(file(), duplicates, *warnings());
        } catch (const JsonInputError& e) {
            fail(e.path(), e.reason());
        }
        return skeleton(root);
    }

private:
    Skeleton skeleton(const Node& root) const {
        is(root, Kind::object, "", "expected an object");
        Skeleton out;
        auto anims = root.children.find("animations");
        if (anims == root.children.end() || anims->second.kind == Kind::null) return out;
        is(anims->second, Kind::object, "animations", "expected an object");
        for (const auto& [name, a] : anims->second.children) out.animations[name] = animation(a, child("animations", name));
        return out;
    }

    void is(const Node& n, Kind kind, const std::string& path, std::string_view reason) const {
        if (n.kind != kind) fail(path, reason);
    }

    SkeletonAnimation animation(const Node& a, const std::string& path) const {
        is(a, Kind::object, path, "expected an object");
        SkeletonAnimation out;
        for (const Group& g : kGroups) {
            auto it = a.children.find(g.key);
            if (it == a.children.end() || it->second.kind == Kind::null) continue;
            out.length = std::max(out.length, nested(it->second, g.depth, child(path, g.key), out.events));
        }
        std::stable_sort(out.events.begin(), out.events.end(),
                         [](const SkeletonEvent& x, const SkeletonEvent& y) { return x.time < y.time; });
        return out;
    }

    // The latest key time under `n`, `depth` levels of named objects above its key lists.
    double nested(const Node& n, int depth, const std::string& path, std::vector<SkeletonEvent>& events) const {
        if (depth == 0) return keys(n, path, events);
        is(n, Kind::object, path, "expected an object");
        double latest = 0;
        for (const auto& [name, inner] : n.children) latest = std::max(latest, nested(inner, depth - 1, child(path, name), events));
        return latest;
    }

    double keys(const Node& list, const std::string& path, std::vector<SkeletonEvent>& events) const {
        is(list, Kind::array, path, "expected a list of keys");
        if (list.fault) fail(list.fault->path, list.fault->reason);
        events.insert(events.end(), list.events.begin(), list.events.end());
        return list.latest;
    }
};

}  // namespace

Skeleton parseSkeleton(std::string_view text, std::string_view file, std::vector<std::string>* warnings) {
    return Reader(file, warnings).read(text);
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
