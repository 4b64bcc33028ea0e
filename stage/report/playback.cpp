// Playback of a recorded run. The rules of the timeline, as the reference stage plays them:
//
// - An action on an effect scheduled before the effect exists takes effect when it is created.
// - moveTo takes over from where the actor stands when it starts (an earlier moveTo still
//   under way stops there); of two moveTo starting at one time the later scheduled governs.
//   moveBy actions all add, to each other and to a moveTo under way.
// - scaleTo, rotateTo, alpha and color go from the value the actor has when they start to
//   theirs; the later one takes over, like moveTo.
// - flip reverses the facing. spineAnim plays its animation for the play length, or for 0
//   for the animation's own length as the scene gives it; a later spineAnim replaces it.
// - An effect or a text shows from its creation until its first `remove`; a particle effect
//   that is never removed ends by itself, after kParticleShown.
// - HP starts at the unit's `hp` and follows DECREASE_HP and ADD_HP from their times; it does
//   not go below 0.
// - A mask or a quake is active from its time for its duration.
#include "stage/report/playback.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

namespace battlefx::stage {

namespace {

// Times that should be equal may differ in the last bit (10 + 0.5 + 0.1 against 10.6).
constexpr double kEps = 1e-9;

// An actor's name as playback looks it up: "" when the call named none.
std::string_view nameOf(const ActorName& n) { return n ? std::string_view(*n) : std::string_view(); }

using Vec = std::array<double, 3>;

// One scheduled change of a value over time.
struct Step {
    std::size_t record;
    double start, duration;
    Easing easing;
    Vec value;  // the target (moveTo, scaleTo, ...) or the delta (moveBy)
    bool by = false;

    double progress(double t) const {
        if (duration <= 0) return t + kEps >= start ? 1 : 0;
        if (t + kEps >= start + duration) return 1;  // 1.1 + 0.1 has ended at 1.2
        return ease(easing, std::clamp((t - start) / duration, 0.0, 1.0));
    }
};

bool earlier(const Step& a, const Step& b) {
    return a.start != b.start ? a.start < b.start : a.record < b.record;
}

// A value under "to" steps, each taking over from where the value stands when it starts,
// plus "by" steps (moves only) that all add.
Vec play(const std::vector<Step>& steps, Vec initial, double t) {
    Vec from = initial, to = initial;
    const Step* current = nullptr;
    std::vector<const Step*> bys;
    const auto base = [&](double at) {
        if (!current) return initial;
        const double p = current->progress(at);
        if (p >= 1) return to;  // a finished step stands exactly where it went
        Vec v;
        for (int k = 0; k < 3; ++k) v[k] = from[k] + (to[k] - from[k]) * p;
        return v;
    };
    const auto added = [&](double at) {
        Vec v{0, 0, 0};
        for (const Step* b : bys) {
            const double p = b->progress(at);
            for (int k = 0; k < 3; ++k) v[k] += b->value[k] * p;
        }
        return v;
    };
    for (const Step& s : steps) {  // sorted by start, then scheduling order
        if (s.start > t + kEps) break;
        if (s.by) {
            bys.push_back(&s);
            continue;
        }
        const Vec b = base(s.start), d = added(s.start);
        from = b;
        // Under no offset the target is the step's own value, to the last digit.
        for (int k = 0; k < 3; ++k) to[k] = d[k] == 0 ? s.value[k] : b[k] + (s.value[k] - (b[k] + d[k]));
        current = &s;
    }
    const Vec b = base(t), d = added(t);
    return {b[0] + d[0], b[1] + d[1], b[2] + d[2]};
}

}  // namespace

double ease(Easing e, double p) noexcept {
    switch (e) {
        case Easing::linear: return p;
        case Easing::pow2In: return p * p;
        case Easing::pow2Out: return 1 - (1 - p) * (1 - p);
        case Easing::sineIn: return 1 - std::cos(p * std::numbers::pi / 2);
        case Easing::sineOut: return std::sin(p * std::numbers::pi / 2);
    }
    return p;
}

struct Playback::Impl {
    struct Anim {
        std::size_t record;
        double start, length;
        std::string name;
    };
    struct Track {
        Vec position{0, 0, 0};
        double facing = 1;
        std::optional<double> hp;
        std::vector<Step> moves, scales, rotations, fades, tints;
        std::vector<double> flips;
        std::vector<Anim> anims;
        std::vector<std::pair<double, double>> hpChanges;  // time, change
        struct Bind {
            double t;
            std::string slot, file;  // an empty file unbinds
        };
        std::vector<Bind> binds;
    };
    std::vector<Track> tracks;
    std::map<std::string, std::size_t, std::less<>> byId;
    std::vector<double> effective;  // per record
    std::vector<double> animLength;  // per record (spineAnim)
    std::vector<std::vector<std::pair<std::string, double>>> animEvents;  // per record (spineAnim)
};

Playback::~Playback() = default;
Playback::Playback(Playback&&) noexcept = default;
Playback& Playback::operator=(Playback&&) noexcept = default;

Playback::Playback(const Trace& trace, const Scene& scene) : impl_(std::make_unique<Impl>()) {
    Impl& im = *impl_;
    for (const Unit& u : scene.units) {
        ActorTrack a;
        a.id = u.name;
        a.kind = ActorKind::unit;
        im.byId.emplace(u.name, tracks_.size());
        tracks_.push_back(std::move(a));
        Impl::Track t;
        t.position = {u.x, u.y, u.z};
        t.facing = u.facing;
        t.hp = u.hp;
        im.tracks.push_back(std::move(t));
    }
    const auto& rs = trace.records;
    im.effective.assign(rs.size(), trace.start);
    im.animLength.assign(rs.size(), 0);
    im.animEvents.assign(rs.size(), {});
    begin_ = trace.start;
    end_ = trace.start + std::max(trace.duration, 0.0);
    const auto reach = [&](double t) {
        if (!std::isfinite(t)) return;
        begin_ = std::min(begin_, t);
        end_ = std::max(end_, t);
    };
    const auto warn = [&](std::string w) {
        if (std::find(warnings_.begin(), warnings_.end(), w) == warnings_.end()) warnings_.push_back(std::move(w));
    };

    // Effects first, so that an action may name an effect created after it was scheduled.
    const auto addEffect = [&](std::size_t i, ActorTrack a, double t, Vec position) {
        a.record = i;
        a.created = t;
        im.effective[i] = a.created;
        reach(a.created);
        Impl::Track track;
        track.position = position;
        im.byId.emplace(a.id, tracks_.size());
        tracks_.push_back(std::move(a));
        im.tracks.push_back(std::move(track));
    };
    for (std::size_t i = 0; i < rs.size(); ++i) {
        if (const auto* e = std::get_if<EffectRecord>(&rs[i])) {
            ActorTrack a;
            a.id = e->id;
            a.kind = e->kind == EffectRecord::Kind::particle ? ActorKind::particle : ActorKind::spine;
            a.file = e->file;
            a.owner = nameOf(e->owner);
            addEffect(i, std::move(a), e->t, {e->x, e->y, e->z});
        } else if (const auto* x = std::get_if<TextRecord>(&rs[i])) {
            ActorTrack a;
            a.id = x->id;
            a.kind = ActorKind::text;
            a.file = x->atlas;
            a.owner = nameOf(x->owner);
            if (x->isNumber) {
                const TraceJson n = traceNumber(x->number);
                if (n.is_number_float()) {
                    char buf[32];
                    std::snprintf(buf, sizeof buf, "%.14g", x->number);
                    a.text = buf;
                } else {
                    a.text = n.dump();
                }
            } else {
                a.text = x->text;
            }
            addEffect(i, std::move(a), x->t, {x->x, x->y, x->z});
        }
    }

    for (std::size_t i = 0; i < rs.size(); ++i) {
        const Record& r = rs[i];
        if (const auto* m = std::get_if<MaskRecord>(&r)) {
            const double d = std::max(m->duration, 0.0);
            SceneSpan span{i, m->t, d};
            span.rgb = std::min<std::uint32_t>(m->rgb, 0xffffff);
            span.opacity = std::clamp(m->opacity.value_or(kMaskDefaultOpacity), 0.0, 1.0);
            masks_.push_back(span);
            im.effective[i] = m->t;
            reach(m->t);
            reach(m->t + d);
            continue;
        }
        if (const auto* q = std::get_if<QuakeRecord>(&r)) {
            const double d = std::max(q->duration, 0.0);
            SceneSpan span{i, q->t, d};
            span.a = q->directionDegrees;
            span.b = q->amplitude;
            span.c = q->period;
            quakes_.push_back(span);
            im.effective[i] = q->t;
            reach(q->t);
            reach(q->t + d);
            continue;
        }
        if (const auto* e = std::get_if<EventRecord>(&r)) {
            im.effective[i] = e->t;
            reach(e->t);
            auto it = im.byId.find(nameOf(e->actor));
            if (it == im.byId.end()) continue;
            const double amount = e->form == EventParams::Form::buff ? 0 : e->amount;
            if (e->type == EventType::DECREASE_HP) im.tracks[it->second].hpChanges.emplace_back(e->t, -amount);
            if (e->type == EventType::ADD_HP) im.tracks[it->second].hpChanges.emplace_back(e->t, amount);
            continue;
        }
        if (const auto* d = std::get_if<DisplayRecord>(&r)) {
            im.effective[i] = d->t;
            reach(d->t);
            continue;
        }
        const auto* ar = std::get_if<ActionRecord>(&r);
        if (!ar) continue;
        const double t = ar->t;
        auto it = im.byId.find(nameOf(ar->actor));
        im.effective[i] = t;
        reach(t);
        if (it == im.byId.end()) continue;  // the scene, or an actor the trace could not name
        ActorTrack& who = tracks_[it->second];
        Impl::Track& tr = im.tracks[it->second];
        const double at = who.kind == ActorKind::unit ? t : std::max(t, who.created);
        im.effective[i] = at;
        const Action act = ar->action();
        const auto step = [&](Vec value, bool by = false) {
            const double d = std::max(act.duration(), 0.0);
            reach(at + d);
            return Step{i, at, d, act.easing, value, by};
        };
        switch (act.kind) {
            case ActionKind::moveTo: tr.moves.push_back(step({act.x(), act.y(), act.z()})); break;
            case ActionKind::moveBy: tr.moves.push_back(step({act.x(), act.y(), act.z()}, true)); break;
            case ActionKind::scaleTo: tr.scales.push_back(step({act.sx(), act.sy(), 0})); break;
            case ActionKind::rotateTo: tr.rotations.push_back(step({act.degrees(), 0, 0})); break;
            case ActionKind::alpha: tr.fades.push_back(step({act.opacity(), 0, 0})); break;
            case ActionKind::color: {
                const std::uint32_t rgb = std::min<std::uint32_t>(act.rgb(), 0xffffff);
                tr.tints.push_back(step({double(rgb >> 16 & 0xff), double(rgb >> 8 & 0xff), double(rgb & 0xff)}));
                break;
            }
            case ActionKind::flip: tr.flips.push_back(at); break;
            case ActionKind::remove:
                if (who.kind != ActorKind::unit && (!who.removed || at < *who.removed)) {
                    who.removed = at;
                    who.removedBy = i;
                }
                break;
            case ActionKind::spineAnim: {
                const std::string name(act.animation());
                double length = std::max(act.playLength(), 0.0);
                const Animation* anim = nullptr;
                if (who.kind == ActorKind::unit) {
                    if (const Unit* u = scene.findUnit(who.id)) {
                        auto a = u->animations().find(name);
                        if (a != u->animations().end()) anim = &a->second;
                    }
                } else if (who.kind == ActorKind::spine) {
                    auto set = scene.effects.find(who.file);
                    if (set != scene.effects.end()) {
                        auto a = set->second.find(name);
                        if (a != set->second.end()) anim = &a->second;
                    }
                }
                if (anim) {
                    auto& events = im.animEvents[i];
                    events.assign(anim->events.begin(), anim->events.end());
                    std::stable_sort(events.begin(), events.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
                }
                if (length == 0 && act.playLength() == 0) {
                    if (anim && anim->duration) {
                        length = std::max(*anim->duration, 0.0);
                    } else {
                        const std::string where = who.kind == ActorKind::unit ? who.id : who.id + " (" + who.file + ")";
                        warn("no length of animation " + name + " on " + where + " in the scene: it plays as an instant");
                    }
                }
                im.animLength[i] = length;
                reach(at + length);
                tr.anims.push_back({i, at, length, name});
                break;
            }
            case ActionKind::bindParticles:
                tr.binds.push_back({at, std::string(act.slot()), std::string(act.file())});
                break;
            case ActionKind::unbindParticles: tr.binds.push_back({at, std::string(act.slot()), {}}); break;
            case ActionKind::sound: break;
        }
    }

    for (std::size_t k = 0; k < tracks_.size(); ++k) {
        ActorTrack& a = tracks_[k];
        if (a.kind == ActorKind::particle && !a.removed) a.endsByItself = true;
        if (a.removed) reach(*a.removed);
        if (a.endsByItself) reach(a.created + kParticleShown);
        Impl::Track& tr = im.tracks[k];
        for (auto* steps : {&tr.moves, &tr.scales, &tr.rotations, &tr.fades, &tr.tints})
            std::stable_sort(steps->begin(), steps->end(), earlier);
        std::stable_sort(tr.anims.begin(), tr.anims.end(),
                         [](const Impl::Anim& x, const Impl::Anim& y) { return x.start < y.start; });
        std::stable_sort(tr.binds.begin(), tr.binds.end(), [](auto& x, auto& y) { return x.t < y.t; });
    }
}

const ActorTrack* Playback::find(std::string_view id) const noexcept {
    auto it = impl_->byId.find(id);
    return it == impl_->byId.end() ? nullptr : &tracks_[it->second];
}

ActorState Playback::at(std::string_view id, double t) const {
    auto it = impl_->byId.find(id);
    return it == impl_->byId.end() ? ActorState{} : at(it->second, t);
}

ActorState Playback::at(std::size_t k, double t) const {
    ActorState s;
    if (k >= tracks_.size()) return s;
    const ActorTrack& a = tracks_[k];
    const Impl::Track& tr = impl_->tracks[k];
    if (a.kind == ActorKind::unit) {
        s.present = true;
    } else {
        const double until = a.removed ? *a.removed : a.endsByItself ? a.created + kParticleShown : INFINITY;
        s.present = t + kEps >= a.created && t + kEps < until;
    }
    const Vec p = play(tr.moves, tr.position, t);
    s.x = p[0], s.y = p[1], s.z = p[2];
    const Vec sc = play(tr.scales, {1, 1, 0}, t);
    s.sx = sc[0], s.sy = sc[1];
    s.rotation = play(tr.rotations, {0, 0, 0}, t)[0];
    s.opacity = std::clamp(play(tr.fades, {1, 0, 0}, t)[0], 0.0, 1.0);
    const Vec rgb = play(tr.tints, {255, 255, 255}, t);
    const auto c = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    s.tint = c(rgb[0]) << 16 | c(rgb[1]) << 8 | c(rgb[2]);
    s.facing = tr.facing;
    for (double f : tr.flips)
        if (f <= t + kEps) s.facing = -s.facing;
    for (auto it = tr.anims.rbegin(); it != tr.anims.rend(); ++it) {
        if (it->start > t + kEps) continue;
        if (t < it->start + it->length - kEps) s.animation = Playing{it->name, it->start, it->length, t - it->start};
        break;  // the latest started animation replaces earlier ones
    }
    if (tr.hp) {
        double hp = *tr.hp;
        for (const auto& [when, change] : tr.hpChanges)
            if (when <= t + kEps) hp = std::max(hp + change, 0.0);
        s.hp = hp;
    }
    std::map<std::string, std::string> slots;
    for (const auto& b : tr.binds) {
        if (b.t > t + kEps) break;
        if (b.file.empty()) slots.erase(b.slot);
        else slots[b.slot] = b.file;
    }
    for (auto& [slot, file] : slots) s.attachments.push_back(file);
    return s;
}

SceneState Playback::sceneAt(double t) const {
    SceneState s;
    for (std::size_t i = 0; i < masks_.size(); ++i)
        if (masks_[i].t <= t + kEps && t + kEps < masks_[i].t + masks_[i].duration) s.masks.push_back(i);
    for (std::size_t i = 0; i < quakes_.size(); ++i) {
        const SceneSpan& q = quakes_[i];
        if (!(q.t <= t + kEps && t + kEps < q.t + q.duration)) continue;
        s.quakes.push_back(i);
        const double age = t - q.t;
        const double fade = q.duration > 0 ? 1 - age / q.duration : 0;
        const double swing = q.b * fade * (q.c > 0 ? std::sin(2 * std::numbers::pi * age / q.c) : 0);
        s.shakeX += swing * std::cos(q.a * std::numbers::pi / 180);
        s.shakeY += swing * std::sin(q.a * std::numbers::pi / 180);
    }
    return s;
}

double Playback::animationLength(std::size_t record) const {
    return record < impl_->animLength.size() ? impl_->animLength[record] : 0;
}

const std::vector<std::pair<std::string, double>>& Playback::animationEvents(std::size_t record) const {
    static const std::vector<std::pair<std::string, double>> kNone;
    return record < impl_->animEvents.size() ? impl_->animEvents[record] : kNone;
}

double Playback::effectiveTime(std::size_t record) const {
    return record < impl_->effective.size() ? impl_->effective[record] : 0;
}

}  // namespace battlefx::stage
