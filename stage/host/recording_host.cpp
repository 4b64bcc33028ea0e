// The reference stage's answers and its recording of every call.
#include "stage/host/recording_host.hpp"

#include "stage/host/memory_reserve.hpp"

#include <battlefx/json.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace battlefx::stage {

TraceJson traceNumber(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0)
        return static_cast<std::int64_t>(v);
    return v;
}

RecordingHost::RecordingHost(const Scene& scene) : scene_(scene) {
    actors_.push_back({ActorKind::scene, "scene", {}});
    for (const Unit& u : scene.units)
        actors_.push_back({ActorKind::unit, u.name, {}, u.x, u.y, u.z, u.facing, &u});
    for (std::size_t i : scene.sponsors) sponsors_.push_back(unit(i));
    for (std::size_t i : scene.targets) targets_.push_back(unit(i));
}

const RecordingHost::ActorInfo* RecordingHost::info(Actor a) {
    if (a.handle == 0 || a.handle > actors_.size()) {
        warn("a call named an actor that does not exist");
        return nullptr;
    }
    return &actors_[a.handle - 1];
}

TraceJson RecordingHost::actorName(Actor a) {
    const ActorInfo* who = info(a);
    return who ? TraceJson(who->name) : TraceJson(nullptr);
}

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
double RecordingHost::getFrontX(Actor a, double d) {
    const ActorInfo* who = info(a);
    return who ? who->x + who->facing * d : 0;
}

const Animation* RecordingHost::animation(const ActorInfo& who, std::string_view name) {
    const Animations* set = nullptr;
    if (who.kind == ActorKind::unit) {
        set = &who.unit->animations;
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
    std::string where = who.kind == ActorKind::spine ? who.name + " (" + who.file + ")" : who.name;
    warn("no animation " + std::string(name) + " on " + where);
    return nullptr;
}

double RecordingHost::getAnimDuration(Actor a, std::string_view name) {
    const ActorInfo* who = info(a);
    if (!who) return 0;
    const Animation* anim = animation(*who, name);
    if (!anim) return 0;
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

std::string_view RecordingHost::getEventString(Actor a, std::string_view key) {
    const ActorInfo* who = info(a);
    if (!who) return {};
    if (who->unit) {
        auto it = who->unit->strings.find(key);
        if (it != who->unit->strings.end()) return it->second;
    }
    warn("no string " + std::string(key) + " on " + who->name);
    return {};
}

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
    return std::atan2((to->y + to->z) - (from->y + from->z), to->x - from->x) * 180.0 / std::numbers::pi;
}

void RecordingHost::clearHitNum(Actor u) {
    MemoryReserve::check();
    records_.push_back({{"op", "call"}, {"name", "clearHitNum"}, {"actor", actorName(u)}});
}
void RecordingHost::clearCommonAckNum(Actor u) {
    MemoryReserve::check();
    records_.push_back({{"op", "call"}, {"name", "clearCommonAckNum"}, {"actor", actorName(u)}});
}

void RecordingHost::addAction(Actor a, double time, const Action& act) {
    MemoryReserve::check();
    const auto& v = act.v;
    const std::string_view ease = easingName(act.easing);
    TraceJson args = TraceJson::array();
    switch (act.kind) {
        case ActionKind::moveTo:
        case ActionKind::moveBy:
            args = {traceNumber(v[0]), traceNumber(v[1]), traceNumber(v[2]), traceNumber(v[3]), ease};
            break;
        case ActionKind::scaleTo: args = {traceNumber(v[0]), traceNumber(v[1]), traceNumber(v[2]), ease}; break;
        case ActionKind::rotateTo:
        case ActionKind::alpha: args = {traceNumber(v[0]), traceNumber(v[1]), ease}; break;
        case ActionKind::color: args = {traceNumber(v[0]), traceNumber(v[1]), traceNumber(v[2]), ease}; break;
        case ActionKind::spineAnim: args = {act.text, traceNumber(v[0])}; break;
        case ActionKind::sound: args = {act.text}; break;
        case ActionKind::remove:
        case ActionKind::flip: break;
        case ActionKind::bindParticles: args = {act.text, act.text2}; break;
        case ActionKind::unbindParticles: args = {act.text}; break;
    }
    records_.push_back({{"op", "action"},
                        {"actor", actorName(a)},
                        {"t", traceNumber(time)},
                        {"action", actionName(act.kind)},
                        {"args", std::move(args)}});
}

Actor RecordingHost::newEffect(ActorKind kind, std::string_view file, double x, double y, double z) {
    actors_.push_back({kind, "fx" + std::to_string(++effectCount_), std::string(file), x, y, z, 1, nullptr});
    return Actor{actors_.size()};
}

Actor RecordingHost::particleEffect(std::string_view file, Actor owner, double time, double x, double y, double z) {
    MemoryReserve::check();
    const Actor fx = newEffect(ActorKind::particle, file, x, y, z);
    records_.push_back({{"op", "particle"}, {"id", actors_.back().name}, {"file", file}, {"owner", actorName(owner)},
                        {"t", traceNumber(time)}, {"x", traceNumber(x)}, {"y", traceNumber(y)}, {"z", traceNumber(z)}});
    return fx;
}

Actor RecordingHost::spineEffect(std::string_view file, Actor owner, double time, double x, double y, double z) {
    MemoryReserve::check();
    const Actor fx = newEffect(ActorKind::spine, file, x, y, z);
    records_.push_back({{"op", "spine"}, {"id", actors_.back().name}, {"file", file}, {"owner", actorName(owner)},
                        {"t", traceNumber(time)}, {"x", traceNumber(x)}, {"y", traceNumber(y)}, {"z", traceNumber(z)}});
    return fx;
}

Actor RecordingHost::floatTextEffect(std::string_view atlas, FloatText text, Actor owner, double time, double x,
                                     double y, double z) {
    MemoryReserve::check();
    const Actor fx = newEffect(ActorKind::text, atlas, x, y, z);
    records_.push_back({{"op", "text"}, {"id", actors_.back().name}, {"atlas", atlas},
                        {"text", text.isNumber ? traceNumber(text.number) : TraceJson(text.text)},
                        {"owner", actorName(owner)}, {"t", traceNumber(time)}, {"x", traceNumber(x)},
                        {"y", traceNumber(y)}, {"z", traceNumber(z)}});
    return fx;
}

void RecordingHost::mask(double time, double duration, std::uint32_t rgb, std::optional<double> opacity) {
    MemoryReserve::check();
    records_.push_back({{"op", "mask"}, {"t", traceNumber(time)}, {"duration", traceNumber(duration)}, {"rgb", rgb},
                        {"opacity", opacity ? traceNumber(*opacity) : TraceJson(nullptr)}});
}

void RecordingHost::quake(double time, double duration, double a, double b, double c) {
    MemoryReserve::check();
    records_.push_back({{"op", "quake"}, {"t", traceNumber(time)}, {"duration", traceNumber(duration)},
                        {"a", traceNumber(a)}, {"b", traceNumber(b)}, {"c", traceNumber(c)}});
}

void RecordingHost::displayStarted(std::string_view name, double start, ActorList sponsors, double amount,
                                   double count, double interval) {
    MemoryReserve::check();
    openDisplays_.push_back(records_.size());
    records_.push_back({{"op", "display"}, {"t", traceNumber(start)}, {"name", name},
                        {"on", sponsors.empty() ? TraceJson(nullptr) : actorName(sponsors[0])},
                        {"params", {traceNumber(amount), traceNumber(count), traceNumber(interval)}},
                        {"returned", nullptr}});
}

void RecordingHost::displayEnded(double returned) {
    if (openDisplays_.empty()) return;
    records_[openDisplays_.back()]["returned"] = traceNumber(returned);
    displays_.emplace_back(openDisplays_.back(), records_.size());
    openDisplays_.pop_back();
}

void RecordingHost::onEvent(Actor u, double time, EventType type, const EventParams& p) {
    MemoryReserve::check();
    TraceJson params = TraceJson::array();
    switch (p.form) {
        case EventParams::Form::amount: params = {traceNumber(p.amount)}; break;
        case EventParams::Form::amountSponsorsStagger: {
            TraceJson names = TraceJson::array();
            for (Actor s : p.sponsors) names.push_back(actorName(s));
            params = {traceNumber(p.amount), std::move(names), traceNumber(p.stagger)};
            break;
        }
        case EventParams::Form::buff: {
            TraceJson data = p.buffData ? TraceJson(json::fromValue(*p.buffData)) : TraceJson(nullptr);
            params = {p.buffId, std::move(data)};
            break;
        }
    }
    records_.push_back({{"op", "event"}, {"actor", actorName(u)}, {"t", traceNumber(time)},
                        {"type", eventTypeName(type)}, {"params", std::move(params)}});
}

}  // namespace battlefx::stage
