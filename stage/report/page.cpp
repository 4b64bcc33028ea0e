// The page of a run. Everything that depends on the timeline's rules (which record is a bar and
// how long, when an effect shows, where an actor stands) is worked out here, from playback;
// the page's script (page.js, inlined into page.html with page.css at build time) only lays it
// out and draws it.
#include "stage/report/page.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <utility>

namespace battlefx::stage {

std::string_view pageTemplate() noexcept;  // page.html with its style and script, embedded by cmake/embed.cmake

namespace {

// Labels on the page are short: six significant digits.
std::string shortNumber(double v) { return readable(v, 6); }

std::string_view nameOf(const ActorName& n) { return n ? std::string_view(*n) : std::string_view(); }

std::string hex(std::uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xffffffu);
    return buf;
}

// A number for the embedded frames: three decimals are more than a screen can show.
TraceJson rounded(double v) {
    if (!std::isfinite(v)) return nullptr;
    const double r = std::round(v * 1000) / 1000;
    return traceNumber(r == 0 ? 0.0 : r);
}

// "sound/hero_attack.wav" reads as "hero_attack".
std::string soundName(std::string s) {
    if (auto slash = s.find_last_of('/'); slash != std::string::npos) s.erase(0, slash + 1);
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".wav") == 0) s.resize(s.size() - 4);
    return s;
}

std::string point3(double x, double y, double z) {
    return "(" + shortNumber(x) + ", " + shortNumber(y) + (z != 0 ? ", " + shortNumber(z) : std::string()) + ")";
}

// The colour a text is drawn in, told by its font atlas: "...NumberS_E.atlas" in the colour of
// element E (1 water, 2 fire, 3 wood, 4 sun, 5 moon) whichever style S, "...Number0.atlas" (the
// plain number) white, "...Number1.atlas" (the critical one) orange, "...Number2.atlas" (the
// heal) green, "...Cha.atlas" (the non-hit label) grey; any other atlas dark grey.
std::string textColour(std::string_view atlas) {
    constexpr std::string_view kOther = "#333333";
    const auto endsWith = [](std::string_view s, std::string_view end) {
        return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
    };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (endsWith(atlas, "Cha.atlas")) return "#7b8794";
    if (!endsWith(atlas, ".atlas")) return std::string(kOther);
    const std::string_view stem = atlas.substr(0, atlas.size() - 6);
    const std::size_t n = stem.size();
    if (n >= 9 && stem.substr(n - 9, 6) == "Number" && digit(stem[n - 3]) && stem[n - 2] == '_' && digit(stem[n - 1])) {
        constexpr std::string_view kElement[] = {"#2f7fd8", "#e0442b", "#33a447", "#e6a700", "#8e5bd0"};
        const int element = stem[n - 1] - '0';
        return std::string(element >= 1 && element <= 5 ? kElement[element - 1] : kOther);
    }
    if (n >= 7 && stem.substr(n - 7, 6) == "Number" && digit(stem[n - 1])) {
        constexpr std::string_view kStyle[] = {"#f4f4f4", "#ff7a1a", "#25b35a"};
        const int style = stem[n - 1] - '0';
        return std::string(style <= 2 ? kStyle[style] : kOther);
    }
    return std::string(kOther);
}

// One field of the embedded frames as its change points: [frame, value, frame, value, ...] in
// frame order, each value holding from its frame until the next change point.
class ChangePoints {
public:
    void add(std::size_t frame, TraceJson value) {
        if (!points_.empty() && value == last_) return;
        points_.push_back(frame);
        points_.push_back(value);
        last_ = std::move(value);
    }
    TraceJson take() { return std::move(points_); }

private:
    TraceJson points_ = TraceJson::array();
    TraceJson last_;
};

struct Mark {
    std::size_t lane;
    double t, len;
    std::string cls, label, colour;
    std::size_t record;
    TraceJson events = nullptr;  // an animation's: [[name, time], ...] within its bar
    std::string what{};          // how the hover's sentence names it, when not by its label
    const PageHit* miss = nullptr;  // what a call shows on a target it missed
};

TraceJson htJson(const PageHit& h) { return h.ht ? traceNumber(*h.ht) : TraceJson(nullptr); }

std::string randomText(const RandomChoice& r) {
    switch (r.mode) {
        case RandomChoice::Mode::low: return "random low";
        case RandomChoice::Mode::high: return "random high";
        case RandomChoice::Mode::seeded: break;
    }
    return "seed " + std::to_string(r.seed);
}

// Which records a call shows on a target it missed. Each unit's hits are kept in the order of
// their first records, with the furthest end so far, so that a lookup walks back only over the
// hits that can still hold the record (a battle's calls hold records one after the other).
class Misses {
public:
    // A hit whose call reports the target's HP loss all the same is not a miss, whatever its
    // `ht`: some choreographies (the generic attack) let every blow land.
    Misses(const std::vector<PageHit>& hits, const Trace& trace) {
        for (const PageHit& h : hits)
            if (!losesHp(h, trace)) byUnit_[h.target].push_back({&h, 0});
        for (auto& [unit, list] : byUnit_) {
            std::stable_sort(list.begin(), list.end(),
                             [](const Entry& a, const Entry& b) { return a.hit->firstRecord < b.hit->firstRecord; });
            std::size_t reach = 0;
            for (Entry& e : list) e.reach = reach = std::max(reach, e.hit->endRecord);
        }
    }
    // The hit that missed `unit` in the call that made `record`, when every hit on it there missed.
    const PageHit* of(std::string_view unit, std::size_t record) const {
        const auto it = byUnit_.find(unit);
        if (it == byUnit_.end()) return nullptr;
        const auto& list = it->second;
        auto at = std::upper_bound(list.begin(), list.end(), record,
                                   [](std::size_t r, const Entry& e) { return r < e.hit->firstRecord; });
        const PageHit* miss = nullptr;
        while (at != list.begin()) {
            --at;
            if (at->reach <= record) break;
            if (record >= at->hit->endRecord) continue;
            if (at->hit->ht == 1.0) return nullptr;
            miss = at->hit;
        }
        return miss;
    }

private:
    static bool losesHp(const PageHit& h, const Trace& trace) {
        if (h.ht == 1.0) return false;
        const std::size_t end = std::min(h.endRecord, trace.records.size());
        for (std::size_t i = h.firstRecord; i < end; ++i)
            if (const auto* e = std::get_if<EventRecord>(&trace.records[i]);
                e && e->type == EventType::DECREASE_HP && nameOf(e->actor) == h.target)
                return true;
        return false;
    }

    struct Entry {
        const PageHit* hit;
        std::size_t reach;  // the furthest end of the hits up to this one
    };
    std::map<std::string, std::vector<Entry>, std::less<>> byUnit_;
};

}  // namespace

void addCallHits(std::vector<PageHit>& hits, const std::vector<Unit>& units, const std::vector<std::size_t>& targets,
                 const std::vector<HitRecord>& tg, std::size_t firstRecord, std::size_t endRecord) {
    for (std::size_t k = 0; k < targets.size(); ++k) {
        if (targets[k] >= units.size()) continue;
        hits.push_back({units[targets[k]].name, k < tg.size() ? tg[k].ht : std::nullopt, firstRecord, endRecord});
    }
}

std::vector<PageHit> sceneHits(const Choreography& c, const Scene& scene, std::size_t records) {
    std::vector<PageHit> hits;
    if (readsHits(c)) addCallHits(hits, scene.units, scene.targets, scene.tg, 0, records);
    return hits;
}

TraceJson pageData(const Trace& trace, const Playback& pb, const std::vector<Finding>& findings,
                   const std::vector<PageAction>& steps) {
    PageInfo info;
    info.actions = steps;
    return pageData(trace, pb, findings, info);
}

TraceJson pageData(const Trace& trace, const Playback& pb, const std::vector<Finding>& findings,
                   const PageInfo& info) {
    const auto& rs = trace.records;
    const auto& steps = info.actions;
    const Misses misses(info.hits, trace);

    // Lanes: the stage, the units, then effects and texts in creation order.
    TraceJson lanes = TraceJson::array();
    std::map<std::string, std::size_t, std::less<>> laneOf;
    const auto addLane = [&](const std::string& id, std::string label, const char* kind,
                             const std::string* owner = nullptr) {
        laneOf.emplace(id, lanes.size());
        lanes.push_back({{"id", id}, {"label", std::move(label)}, {"kind", kind}});
        if (owner) lanes.back()["owner"] = *owner;
    };
    addLane("scene", "stage", "stage");
    for (const ActorTrack& a : pb.actors()) {
        switch (a.kind) {
            case ActorKind::unit: addLane(a.id, a.id, "unit"); break;
            case ActorKind::particle: addLane(a.id, a.id + " " + a.file + " · " + a.owner, "particle", &a.owner); break;
            case ActorKind::spine: addLane(a.id, a.id + " " + a.file + " · " + a.owner, "spine", &a.owner); break;
            case ActorKind::text:
                addLane(a.id, a.id + " “" + a.text + "” " + a.file + " · " + a.owner, "text", &a.owner);
                break;
        }
    }
    const auto laneFor = [&](const std::string& id) {
        auto it = laneOf.find(id);
        if (it != laneOf.end()) return it->second;
        addLane(id, id.empty() ? "(no actor)" : id, "unit");  // an actor the scene does not know
        return lanes.size() - 1;
    };

    std::vector<Mark> marks;
    double viewEnd = pb.end();
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const Record& r = rs[i];
        const double t = pb.effectiveTime(i);
        if (const auto* ar = std::get_if<ActionRecord>(&r)) {
            const Action act = ar->action();
            const std::string a(actionName(act.kind));
            const std::size_t lane = laneFor(std::string(nameOf(ar->actor)));
            Mark m{lane, t, 0, a, a, "", i};
            switch (act.kind) {
                case ActionKind::moveTo:
                case ActionKind::moveBy:
                    m.cls = "move";
                    m.len = std::max(act.duration(), 0.0);
                    m.label = std::string(act.kind == ActionKind::moveTo ? (m.len > 0 ? "move to " : "jump to ")
                                                                          : "move by ") +
                              point3(act.x(), act.y(), act.z());
                    break;
                case ActionKind::scaleTo:
                    m.cls = "look";
                    m.len = std::max(act.duration(), 0.0);
                    m.label = "scale " + shortNumber(act.sx()) + "×" + shortNumber(act.sy());
                    break;
                case ActionKind::rotateTo:
                    m.cls = "look";
                    m.len = std::max(act.duration(), 0.0);
                    m.label = "rotate " + shortNumber(act.degrees()) + "°";
                    break;
                case ActionKind::alpha:
                    m.cls = "fade";
                    m.len = std::max(act.duration(), 0.0);
                    m.label = "fade to " + shortNumber(act.opacity());
                    break;
                case ActionKind::color: {
                    m.cls = "tint";
                    m.len = std::max(act.duration(), 0.0);
                    const std::uint32_t rgb = std::min<std::uint32_t>(act.rgb(), 0xffffff);
                    m.colour = hex(rgb);
                    m.label = rgb == 0xffffff ? "tint off" : "tint " + hex(rgb);
                    break;
                }
                case ActionKind::spineAnim:
                    m.cls = "anim";
                    m.len = pb.animationLength(i);
                    m.label = std::string(act.animation()) + (m.len > 0 ? " " + shortNumber(m.len) + " s" : " (no length)");
                    // Its events where they fall, those before its end (a shorter play cuts the rest).
                    m.events = TraceJson::array();
                    for (const auto& [name, at] : pb.animationEvents(i))
                        if (at >= 0 && at <= m.len) m.events.push_back({name, traceNumber(t + at)});
                    break;
                case ActionKind::sound:
                    m.cls = "sound";
                    m.label = "♪ " + soundName(std::string(act.sound()));
                    m.what = "sound " + std::string(act.sound());
                    break;
                case ActionKind::remove:
                    m.cls = "remove";
                    m.label = "✕ remove";
                    break;
                case ActionKind::flip:
                    m.cls = "flip";
                    m.label = "⇄ flip";
                    break;
                case ActionKind::bindParticles: {
                    m.cls = "bind";
                    double until = viewEnd;
                    for (std::size_t k = i + 1; k < rs.size(); ++k) {
                        const auto* later = std::get_if<ActionRecord>(&rs[k]);
                        if (later && later->kind == ActionKind::unbindParticles &&
                            nameOf(later->actor) == nameOf(ar->actor) && later->action().slot() == act.slot() &&
                            pb.effectiveTime(k) >= t) {
                            until = pb.effectiveTime(k);
                            break;
                        }
                    }
                    m.len = std::max(until - t, 0.0);
                    m.label = "bind " + std::string(act.file());
                    break;
                }
                case ActionKind::unbindParticles:
                    m.cls = "bind";
                    m.label = "unbind " + std::string(act.slot());
                    break;
            }
            marks.push_back(std::move(m));
        } else if (std::holds_alternative<EffectRecord>(r) || std::holds_alternative<TextRecord>(r)) {
            const auto* effect = std::get_if<EffectRecord>(&r);
            const ActorTrack* who = pb.find(effect ? effect->id : std::get<TextRecord>(r).id);
            if (!who) continue;
            const double until = who->removed ? *who->removed
                                 : who->endsByItself ? who->created + kParticleShown
                                                     : viewEnd;
            std::string label = !effect ? "“" + who->text + "”" : who->file;
            if (who->endsByItself) label += " (ends by itself)";
            if (effect && effect->kind == EffectRecord::Kind::spine && !who->removed) label += " (never removed)";
            marks.push_back({laneFor(who->id), who->created, std::max(until - who->created, 0.0), "life",
                             std::move(label), "", i});
            if (!effect) marks.back().miss = misses.of(who->owner, i);
        } else if (const auto* mask = std::get_if<MaskRecord>(&r)) {
            const double d = std::max(mask->duration, 0.0);
            const std::uint32_t rgb = std::min<std::uint32_t>(mask->rgb, 0xffffff);
            const double opacity = mask->opacity.value_or(kMaskDefaultOpacity);
            marks.push_back({0, t, d, "mask",
                             "mask " + hex(rgb) + " " + shortNumber(opacity) + (mask->opacity ? "" : " (none passed)"),
                             hex(rgb), i});
        } else if (const auto* quake = std::get_if<QuakeRecord>(&r)) {
            marks.push_back({0, t, std::max(quake->duration, 0.0), "quake", "quake " + shortNumber(quake->amplitude), "", i});
        } else if (const auto* e = std::get_if<EventRecord>(&r)) {
            std::string label(eventTypeName(e->type));
            const bool hasAmount = e->form != EventParams::Form::buff;
            // The buff form's first parameter is the buff's id, a text, which reads as itself.
            const std::string amount = hasAmount ? shortNumber(e->amount) : TraceJson(e->buffId).dump();
            if (e->type == EventType::DECREASE_HP) label = "−" + amount + " HP";
            if (e->type == EventType::ADD_HP) label = "+" + amount + " HP";
            if (e->type == EventType::ADD_BUFF) label = "+ buff " + (hasAmount ? amount : e->buffId);
            marks.push_back({laneFor(std::string(nameOf(e->actor))), t, 0, "event", std::move(label), "", i});
            if (e->type == EventType::DECREASE_HP || e->type == EventType::ADD_HP)
                marks.back().miss = misses.of(nameOf(e->actor), i);
        } else if (const auto* d = std::get_if<DisplayRecord>(&r)) {
            std::string label = d->name + " " + shortNumber(d->amount);
            if (d->count != 1) label += " ×" + shortNumber(d->count) + " every " + shortNumber(d->interval) + " s";
            marks.push_back({laneFor(std::string(nameOf(d->on))), t, 0, "display", std::move(label), "", i});
            marks.back().miss = misses.of(nameOf(d->on), i);
        } else if (const auto* c = std::get_if<CallRecord>(&r)) {
            // Done at once: at the start of the call that made it.
            double at = trace.start;
            for (const auto& [first, start] : trace.callStarts)
                if (first <= i) at = start;
            marks.push_back({laneFor(std::string(nameOf(c->actor))), at, 0, "call",
                             std::string(callName(c->kind)) + " (at once)", "", i});
        }
    }

    TraceJson markJson = TraceJson::array();
    for (const Mark& m : marks) {
        markJson.push_back({{"lane", m.lane}, {"t", traceNumber(m.t)}, {"len", traceNumber(m.len)}, {"cls", m.cls},
                            {"label", m.label}, {"colour", m.colour.empty() ? TraceJson(nullptr) : TraceJson(m.colour)},
                            {"record", m.record}});
        if (!m.events.is_null()) markJson.back()["events"] = m.events;
        // The hover's sentence: "sound sound/Shua.wav on hero at 0.3 s".
        const std::string who = lanes[m.lane]["kind"] == "stage" ? std::string("the stage")
                                                                 : lanes[m.lane]["id"].get<std::string>();
        std::string say = (m.what.empty() ? m.label : m.what) + " on " + who;
        say += m.len > 0 ? " from " + shortNumber(m.t) + " to " + shortNumber(m.t + m.len) + " s"
                         : " at " + shortNumber(m.t) + " s";
        if (m.miss) {
            markJson.back()["ht"] = htJson(*m.miss);
            say += ", a miss (" + (m.miss->ht ? "ht " + shortNumber(*m.miss->ht) : std::string("no ht")) + ")";
        }
        markJson.back()["say"] = std::move(say);
    }

    TraceJson warnings = TraceJson::array();
    for (const Finding& f : findings)
        warnings.push_back({{"check", f.check}, {"message", f.message},
                            {"record", f.record ? TraceJson(*f.record) : TraceJson(nullptr)}});
    // An amount a player reads as a number: one with a fraction shows digits a game never means.
    for (std::size_t i = 0; i < rs.size(); ++i) {
        double amount = 0;
        std::string what;
        if (const auto* e = std::get_if<EventRecord>(&rs[i])) {
            if ((e->type != EventType::DECREASE_HP && e->type != EventType::ADD_HP) || e->form == EventParams::Form::buff)
                continue;
            amount = e->amount;
            what = std::string(eventTypeName(e->type)) + " on " + std::string(nameOf(e->actor));
        } else if (const auto* d = std::get_if<DisplayRecord>(&rs[i])) {
            amount = d->amount;
            what = d->name + " on " + std::string(nameOf(d->on));
        } else {
            continue;
        }
        if (!std::isfinite(amount) || amount == std::floor(amount)) continue;
        warnings.push_back({{"check", "fraction"},
                            {"message", "a number with a fraction: " + readable(amount, 14) + " (" + what + ")"},
                            {"record", i}});
    }
    TraceJson actions = TraceJson::array();
    for (const PageAction& a : steps)
        actions.push_back({{"name", a.name}, {"who", a.who}, {"t", traceNumber(a.start)},
                           {"len", traceNumber(std::max(a.duration, 0.0))}});

    // Frames: playback sampled from `begin` to `end`, at least kPageFps a second. Each actor is
    // sampled over its life only (a unit over the whole run) and each of its fields is kept as
    // its change points, so the page grows with what changes on the stage, not with how long
    // the run is times how many actors it has.
    const double span = std::max(pb.end() - pb.begin(), 0.0);
    double fps = kPageFps;
    if (span * fps + 1 > kPageMaxFrames) fps = (kPageMaxFrames - 1) / span;
    const auto count = static_cast<std::size_t>(std::floor(span * fps + 1e-9)) + 2;  // one past the end
    const auto timeOf = [&](std::size_t f) { return pb.begin() + static_cast<double>(f) / fps; };
    // The frame that shows time t, or the one before it (a life is widened by a frame either side
    // and then cut to what playback says is present).
    const auto frameBefore = [&](double t) {
        const double f = std::floor((t - pb.begin()) * fps + 1e-9) - 1;
        return f <= 0 ? std::size_t{0} : std::min(static_cast<std::size_t>(f), count - 1);
    };
    const auto frameAfter = [&](double t) {
        const double f = std::ceil((t - pb.begin()) * fps - 1e-9) + 1;
        return f <= 0 ? std::size_t{0} : std::min(static_cast<std::size_t>(f), count - 1);
    };
    TraceJson actors = TraceJson::array();
    for (std::size_t k = 0; k < pb.actors().size(); ++k) {
        const ActorTrack& a = pb.actors()[k];
        std::size_t from = 0, to = count - 1;
        if (a.kind != ActorKind::unit) {
            from = frameBefore(a.created);
            if (a.removed) to = frameAfter(*a.removed);
            else if (a.endsByItself) to = frameAfter(a.created + kParticleShown);
        }
        ChangePoints x, y, z, sx, sy, rot, op, tint, facing, anim, animT, animLen, hp;
        std::optional<std::size_t> first;
        std::size_t last = 0;
        std::optional<double> hp0;
        for (std::size_t f = from; f <= to; ++f) {
            const ActorState s = pb.at(k, timeOf(f));
            if (!s.present) {  // removed and shown again cannot happen; an absent frame reads as null
                if (first)
                    for (auto* v : {&x, &y, &z, &sx, &sy, &rot, &op, &tint, &facing, &anim, &animT, &animLen, &hp})
                        v->add(f, nullptr);
                continue;
            }
            if (!first) first = f, hp0 = s.hp;
            last = f;
            x.add(f, rounded(s.x));
            y.add(f, rounded(s.y));
            z.add(f, rounded(s.z));
            sx.add(f, rounded(s.sx));
            sy.add(f, rounded(s.sy));
            rot.add(f, rounded(s.rotation));
            op.add(f, rounded(s.opacity));
            tint.add(f, s.tint);
            facing.add(f, traceNumber(s.facing));
            anim.add(f, s.animation ? TraceJson(s.animation->name) : TraceJson(nullptr));
            animT.add(f, s.animation ? rounded(s.animation->elapsed) : TraceJson(nullptr));
            animLen.add(f, s.animation ? rounded(s.animation->length) : TraceJson(nullptr));
            hp.add(f, s.hp ? rounded(*s.hp) : TraceJson(nullptr));
        }
        if (!first) continue;  // never on the stage within the run
        const char* kind = a.kind == ActorKind::unit       ? "unit"
                           : a.kind == ActorKind::particle ? "particle"
                           : a.kind == ActorKind::spine    ? "spine"
                                                           : "text";
        TraceJson actor = {{"id", a.id}, {"kind", kind}, {"file", a.file}, {"owner", a.owner}, {"text", a.text},
                           {"first", *first}, {"last", last}};
        if (a.kind == ActorKind::unit) actor["hp0"] = rounded(hp0.value_or(0));
        if (a.kind == ActorKind::text) {
            actor["colour"] = textColour(a.file);
            if (const PageHit* miss = misses.of(a.owner, a.record)) actor["ht"] = htJson(*miss);
        }
        const std::pair<const char*, ChangePoints*> fields[] = {
            {"x", &x},   {"y", &y},           {"z", &z},         {"sx", &sx},          {"sy", &sy},
            {"rot", &rot}, {"op", &op},       {"tint", &tint},   {"facing", &facing},  {"anim", &anim},
            {"animT", &animT}, {"animLen", &animLen}, {"hp", &hp}};
        for (const auto& [name, field] : fields) actor[name] = field->take();
        actors.push_back(std::move(actor));
    }
    TraceJson masks = TraceJson::array();
    for (const SceneSpan& m : pb.masks()) masks.push_back({{"rgb", hex(m.rgb)}, {"opacity", rounded(m.opacity)}});
    ChangePoints maskOn, shakeX, shakeY;
    for (std::size_t f = 0; f < count; ++f) {
        const SceneState s = pb.sceneAt(timeOf(f));
        maskOn.add(f, s.masks);
        shakeX.add(f, rounded(s.shakeX));
        shakeY.add(f, rounded(s.shakeY));
    }

    TraceJson source = nullptr;
    if (info.source)
        source = {{"input", info.source->input}, {"file", info.source->file},
                  {"random", randomText(info.source->random)}, {"start", traceNumber(trace.start)},
                  {"records", rs.size()}};

    return {{"name", trace.name},
            {"source", std::move(source)},
            {"start", traceNumber(trace.start)},
            {"duration", traceNumber(trace.duration)},
            {"begin", traceNumber(pb.begin())},
            {"end", traceNumber(pb.end())},
            {"records", recordsJson(rs)},
            {"lanes", std::move(lanes)},
            {"marks", std::move(markJson)},
            {"warnings", std::move(warnings)},
            {"actions", std::move(actions)},
            {"frames",
             {{"fps", traceNumber(fps)},
              {"t0", traceNumber(pb.begin())},
              {"count", count},
              {"actors", std::move(actors)},
              {"masks", std::move(masks)},
              {"maskOn", maskOn.take()},
              {"shakeX", shakeX.take()},
              {"shakeY", shakeY.take()}}}};
}

// The data goes into a <script type="application/json"> element, whose text the HTML parser reads
// for "</script", "<!--" and "<script" (after "<!--<script" it no longer ends the element at the
// next "</script>" and swallows the page's own script). "<", ">" and "&" occur in JSON only inside
// strings, where they are written \u003c, \u003e and \u0026, which JSON reads back the same: no
// string of a record, a name or a label can then change how the page is parsed. U+2028 and U+2029
// are written \u2028 and \u2029 as well, which keeps the text valid as script source too.
std::string scriptSafeJson(std::string_view json) {
    std::string safe;
    safe.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') safe += "\\u003c";
        else if (c == '>') safe += "\\u003e";
        else if (c == '&') safe += "\\u0026";
        else if (c == '\xe2' && i + 2 < json.size() && json[i + 1] == '\x80' && (json[i + 2] == '\xa8' || json[i + 2] == '\xa9')) {
            safe += json[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            safe += c;
        }
    }
    return safe;
}

namespace {

// Text for the page's HTML: the title.
std::string htmlText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace

namespace {

std::string megabytes(std::size_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::ceil(static_cast<double>(bytes) / (1 << 20)));
    return buf;
}

}  // namespace

PageTooLarge::PageTooLarge(std::size_t bytes, std::size_t limit)
    : std::runtime_error("the page would be " + megabytes(bytes) + " MB, past the " + megabytes(limit) +
                         " MB a browser opens; show fewer actions or a shorter run"),
      bytes_(bytes) {}

std::string pageHtml(const TraceJson& data, std::size_t limit) {
    const std::string title = htmlText(data.value("name", std::string("battlefx")));
    const std::string json = scriptSafeJson(data.dump(-1, ' ', false, TraceJson::error_handler_t::replace));
    // Each place of the template is filled once, in order, and what goes in is never searched
    // again: a name holding "@@DATA@@" stays in the title.
    const std::pair<std::string_view, const std::string*> places[] = {{"@@TITLE@@", &title}, {"@@DATA@@", &json}};
    std::string_view rest = pageTemplate();
    std::size_t bytes = rest.size();
    for (std::string_view left = rest; const auto& [key, value] : places)
        if (const auto at = left.find(key); at != std::string_view::npos) {
            bytes += value->size() - key.size();
            left.remove_prefix(at + key.size());
        }
    if (bytes > limit) throw PageTooLarge(bytes, limit);
    std::string page;
    page.reserve(rest.size() + title.size() + json.size());
    for (const auto& [key, value] : places) {
        const auto at = rest.find(key);
        if (at == std::string_view::npos) continue;
        page.append(rest.substr(0, at)).append(*value);
        rest.remove_prefix(at + key.size());
    }
    page.append(rest);
    return page;
}

}  // namespace battlefx::stage
