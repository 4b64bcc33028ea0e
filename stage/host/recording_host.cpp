// The reference stage's answers and its recording of every call.
#include <battlefx/stage/recording_host.hpp>



#include <algorithm>
#include <cmath>
#include <numbers>

namespace battlefx::stage {

// Handles are positions in actors_ plus one: the scene takes handle 1 and the unit at index i
// takes handle i + 2, so these pushes must stay in this order and come before any effect. Each
// unit's entry points into scene.units, so the scene must outlive the host and that container must
// not be changed meanwhile.
RecordingHost::RecordingHost(const Scene& scene) : scene_(scene) {
    actors_.push_back({ActorKind::scene, "scene", {}});
    for (const Unit& u : scene.units)
        actors_.push_back({ActorKind::unit, u.name, {}, u.x, u.y, u.z, u.facing, &u});
    for (std::size_t i : scene.sponsors) sponsors_.push_back(unit(i));
    for (std::size_t i : scene.targets) targets_.push_back(unit(i));
}

// Moves the stored position without recording anything; later position queries answer with the new
// values. An index past the end of actors_ makes at() throw std::out_of_range.
void RecordingHost::placeUnit(std::size_t index, double x, double y, double z, double facing) {
    ActorInfo& u = actors_.at(index + 1);  // the scene comes first, then the units
    u.x = x, u.y = y, u.z = z, u.facing = facing;
}

// Turns a handle into its entry, or warns and returns null. With the scene and two units, handles
// 1 to 3 are valid, and 0 or 4 gives null. Use the pointer before newEffect adds another actor,
// since growing actors_ may move the entries.
const RecordingHost::ActorInfo* RecordingHost::info(Actor a) {
    if (a.handle == 0 || a.handle > actors_.size()) {
        warn("a call named an actor that does not exist");
        return nullptr;
    }
    return &actors_[a.handle - 1];
}

// Records keep names rather than handles, so they can be read after the host is gone. An unknown
// handle gives an empty name, which the trace writes as null.
ActorName RecordingHost::actorName(Actor a) {
    const ActorInfo* who = info(a);
    return who ? ActorName(who->name) : std::nullopt;
}

// Each message is kept once, in order of first appearance, so a choreography that repeats the same
// bad query in a loop adds a single warning.
void RecordingHost::warn(std::string message) {
    if (std::find(warnings_.begin(), warnings_.end(), message) == warnings_.end())
        warnings_.push_back(std::move(message));
}

double RecordingHost::getX(Actor a) {
    const ActorInfo* who = info(a);
    return who ? who->x : 0;
}
double RecordingHost::getY(Actor a) {
    const ActorInfo* who = info(a);
    return who ? who->y : 0;
}
double RecordingHost::getZ(Actor a) {
    const ActorInfo* who = info(a);
    return who ? who->z : 0;
}
// The distance is multiplied by the facing: at x = 100 with facing -1, d = 30 gives 70.
double RecordingHost::getFrontX(Actor a, double d) {
    const ActorInfo* who = info(a);
    return who ? who->x + who->facing * d : 0;
}

// Units bring their own animation set, while spine effects are looked up by file in the scene.
// Every path that returns null has already warned, so callers fall back to 0 without warning
// again.
const Animation* RecordingHost::animation(const ActorInfo& who, std::string_view name) {
    const Animations* set = nullptr;
    if (who.kind == ActorKind::unit) {
        set = &who.unit->animations();
    } else if (who.kind == ActorKind::spine) {
        auto it = scene_.effects.find(who.file);
        if (it != scene_.effects.end()) set = &it->second;
    } else {
        warn(who.name + " is a " + (who.kind == ActorKind::particle ? "particle effect" : "text") +
             " and has no animation data");
        return nullptr;
    }
    if (set) {
        auto it = set->find(name);
        if (it != set->end()) return &it->second;
    }
    // An effect's name is only a running number, so its file is added to show which data lacks the
    // animation.
    std::string where = who.kind == ActorKind::spine ? who.name + " (" + who.file + ")" : who.name;
    warn("no animation " + std::string(name) + " on " + where);
    return nullptr;
}

double RecordingHost::getAnimDuration(Actor a, std::string_view name) {
    const ActorInfo* who = info(a);
    if (!who) return 0;
    const Animation* anim = animation(*who, name);
    if (!anim) return 0;
    // A known animation may still lack a duration; that gets its own warning, distinct from a
    // missing animation.
    if (!anim->duration) {
        warn("no duration of animation " + std::string(name) + " on " + who->name);
        return 0;
    }
    return *anim->duration;
}

double RecordingHost::getAnimEventTime(Actor a, std::string_view name, std::string_view event) {
    const ActorInfo* who = info(a);
    if (!who) return 0;
    const Animation* anim = animation(*who, name);
    if (!anim) return 0;
    auto it = anim->events.find(event);
    if (it == anim->events.end()) {
        warn("no event " + std::string(event) + " in animation " + std::string(name) + " on " + who->name);
        return 0;
    }
    return it->second;
}

// The result views the string held by the scene's unit, so it must not be used after the scene is
// gone. A missing key warns and gives an empty view.
std::string_view RecordingHost::getEventString(Actor a, std::string_view key) {
    const ActorInfo* who = info(a);
    if (!who) return {};
    // Effects are created with a null unit, so they skip the lookup and end at the warning.
    if (who->unit) {
        auto it = who->unit->strings.find(key);
        if (it != who->unit->strings.end()) return it->second;
    }
    warn("no string " + std::string(key) + " on " + who->name);
    return {};
}

// Unlike getEventString, a missing key is not warned about; the caller sees it as nullopt. Only a
// bad handle warns, through info().
std::optional<double> RecordingHost::getProperty(Actor a, std::string_view key) {
    const ActorInfo* who = info(a);
    if (!who || !who->unit) return std::nullopt;
    auto it = who->unit->properties.find(key);
    if (it == who->unit->properties.end()) return std::nullopt;
    return it->second;
}

double RecordingHost::getDegrees(Actor a, Actor b) {
    const ActorInfo* from = info(a);
    const ActorInfo* to = info(b);
    if (!from || !to) return 0;
    // Height is y + z together. From (0, 0, 0) to (100, 60, 40) the rise is 100 over a run of 100,
    // which gives 45 degrees. Results lie between -180 and 180.
    return std::atan2((to->y + to->z) - (from->y + from->z), to->x - from->x) * 180.0 / std::numbers::pi;
}

void RecordingHost::clearHitNum(Actor u) {
    records_.push_back(CallRecord{CallRecord::Kind::clearHitNum, actorName(u)});
}
void RecordingHost::clearCommonAckNum(Actor u) {
    records_.push_back(CallRecord{CallRecord::Kind::clearCommonAckNum, actorName(u)});
}

// All four value slots are copied whatever the kind, and the texts become strings of the record's
// own.
void RecordingHost::addAction(Actor a, double time, const Action& act) {
    records_.push_back(ActionRecord{actorName(a), time, act.kind, act.easing, {act.v[0], act.v[1], act.v[2], act.v[3]},
                                    std::string(act.text), std::string(act.text2)});
}

// Particle, spine and text effects share one counter, so ids run fx1, fx2, fx3 in order of
// creation. The new handle equals the new size because handles are positions plus one.
Actor RecordingHost::newEffect(ActorKind kind, std::string_view file, double x, double y, double z) {
    actors_.push_back({kind, "fx" + std::to_string(++effectCount_), std::string(file), x, y, z, 1, nullptr});
    return Actor{actors_.size()};
}

// newEffect must run first, since the record takes its id from actors_.back(). An unknown owner is
// warned about and recorded as null, but the effect still exists.
Actor RecordingHost::particleEffect(std::string_view file, Actor owner, double time, double x, double y, double z) {
    const Actor fx = newEffect(ActorKind::particle, file, x, y, z);
    records_.push_back(EffectRecord{EffectRecord::Kind::particle, actors_.back().name, std::string(file),
                                    actorName(owner), time, x, y, z});
    return fx;
}

Actor RecordingHost::spineEffect(std::string_view file, Actor owner, double time, double x, double y, double z) {
    const Actor fx = newEffect(ActorKind::spine, file, x, y, z);
    records_.push_back(EffectRecord{EffectRecord::Kind::spine, actors_.back().name, std::string(file),
                                    actorName(owner), time, x, y, z});
    return fx;
}

Actor RecordingHost::floatTextEffect(std::string_view atlas, FloatText text, Actor owner, double time, double x,
                                     double y, double z) {
    const Actor fx = newEffect(ActorKind::text, atlas, x, y, z);
    records_.push_back(TextRecord{actors_.back().name, std::string(atlas), text.isNumber, text.number,
                                  std::string(text.text), actorName(owner), time, x, y, z});
    return fx;
}

void RecordingHost::mask(double time, double duration, std::uint32_t rgb, std::optional<double> opacity) {
    records_.push_back(MaskRecord{time, duration, rgb, opacity});
}

void RecordingHost::quake(double time, double duration, double directionDegrees, double amplitude, double period) {
    records_.push_back(QuakeRecord{time, duration, directionDegrees, amplitude, period});
}

// Saves the record's index, not its address, because records_ keeps growing while the display is
// open. The returned value stays empty until displayEnded fills it in.
void RecordingHost::displayStarted(std::string_view name, double start, ActorList sponsors, double amount,
                                   double count, double interval) {
    openDisplays_.push_back(records_.size());
    records_.push_back(DisplayRecord{start, std::string(name),
                                     sponsors.empty() ? std::nullopt : actorName(sponsors[0]), amount, count,
                                     interval, std::nullopt});
}

// Closes the innermost open display and notes its half-open range of records. If an outer one
// opens at 3 and an inner one at 5, ending them at sizes 8 and 10 lists (5, 8) and then (3, 10).
// An end without a start is ignored.
void RecordingHost::displayEnded(double returned) {
    if (openDisplays_.empty()) return;
    std::get<DisplayRecord>(records_[openDisplays_.back()]).returned = returned;
    displays_.emplace_back(openDisplays_.back(), records_.size());
    openDisplays_.pop_back();
}

void RecordingHost::onEvent(Actor u, double time, EventType type, const EventParams& p) {
    EventRecord e;
    e.actor = actorName(u);
    e.t = time;
    e.type = type;
    e.form = p.form;
    // Only the fields that belong to the form are copied; the others keep their defaults, so
    // readers must check the form first.
    switch (p.form) {
        case EventParams::Form::amount: e.amount = p.amount; break;
        case EventParams::Form::amountSponsorsStagger:
            e.amount = p.amount;
            for (Actor s : p.sponsors) e.sponsors.push_back(actorName(s));
            e.stagger = p.stagger;
            break;
        case EventParams::Form::buff:
            e.buffId = std::string(p.buffId);
            if (p.buffData) e.buffData = *p.buffData;
            break;
    }
    records_.push_back(std::move(e));
}

}  // namespace battlefx::stage
