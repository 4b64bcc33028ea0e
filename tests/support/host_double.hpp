// The host test double: a host that does nothing with what it receives, a recorder of every call
// a choreography makes, and the replay of the recorded calls. The benchmarks measure a call on
// the do-nothing host against the replay of its own calls (the floor); the tests check the
// recorder and the replay against each other. A change to `Host` touches the reference stage
// (stage/recording_host.*) and this file.
#pragma once

#include <battlefx/context.hpp>
#include <battlefx/host.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace battlefx::testing {

// ---- the do-nothing host -------------------------------------------------------------------------

// Answers every query with a fixed plausible value and drops everything scheduled. Only the
// effect factories keep a counter, so that effects get distinct handles.
class NullHost : public Host, public EventSink, public RandomSource {
public:
    double getX(Actor) override { return 200; }
    double getY(Actor) override { return 0; }
    double getZ(Actor) override { return 150; }
    double getFrontX(Actor, double d) override { return 200 + d; }
    double getAnimDuration(Actor, std::string_view) override { return 1; }
    double getAnimEventTime(Actor, std::string_view, std::string_view) override { return 0.5; }
    std::string_view getEventString(Actor, std::string_view) override { return "sound/unit_behit1.wav"; }
    std::optional<double> getProperty(Actor, std::string_view) override { return std::nullopt; }
    double getDegrees(Actor, Actor) override { return 0; }
    void clearHitNum(Actor) override {}
    void clearCommonAckNum(Actor) override {}
    void addAction(Actor, double, const Action&) override {}
    Actor particleEffect(std::string_view, Actor, double, double, double, double) override { return next(); }
    Actor spineEffect(std::string_view, Actor, double, double, double, double) override { return next(); }
    Actor floatTextEffect(std::string_view, FloatText, Actor, double, double, double, double) override {
        return next();
    }
    void mask(double, double, std::uint32_t, std::optional<double>) override {}
    void quake(double, double, double, double, double) override {}
    Actor scene() override { return Actor{1}; }

    void onEvent(Actor, double, EventType, const EventParams&) override {}
    int uniform(int low, int) override { return low; }

private:
    Actor next() noexcept {
        if (++handle_ == 0) handle_ = 1000;
        return Actor{handle_};
    }
    std::uintptr_t handle_ = 1000;
};

// ---- recording and replaying the calls -----------------------------------------------------------

enum class Op : std::uint8_t {
    getX, getY, getZ, getFrontX, getAnimDuration, getAnimEventTime, getEventString, getProperty,
    getDegrees, clearHitNum, clearCommonAckNum, addAction, particleEffect, spineEffect, floatTextEffect,
    mask, quake, scene, displayStarted, displayEnded, onEvent, uniform,
};

// One call as it was made. Texts are kept in `text` (the views a choreography passes may point
// into its own stack); lists of actors in `actors`.
struct Call {
    Op op = Op::getX;
    Actor a{}, b{};
    double d[6] = {};
    Action act{};
    FloatText floatText{};
    std::optional<double> opt{};
    std::uint32_t rgb = 0;
    EventType event = EventType::DECREASE_HP;
    EventParams params{};
    int low = 0, high = 0;
    std::string text[3];
    std::vector<Actor> actors;
};

// Forwards every call to a NullHost and stores it, for the floor and for tests that look at the
// calls themselves rather than at a trace.
class CallRecorder final : public Host, public EventSink, public RandomSource {
public:
    std::vector<Call> calls;

    /// The calls so far, their views pointed at their own stored texts; the recorder starts over.
    std::vector<Call> take();

    double getX(Actor a) override { return add(Op::getX, a), inner_.getX(a); }
    double getY(Actor a) override { return add(Op::getY, a), inner_.getY(a); }
    double getZ(Actor a) override { return add(Op::getZ, a), inner_.getZ(a); }
    double getFrontX(Actor a, double d) override {
        Call& c = add(Op::getFrontX, a);
        c.d[0] = d;
        return inner_.getFrontX(a, d);
    }
    double getAnimDuration(Actor a, std::string_view n) override {
        add(Op::getAnimDuration, a).text[0] = n;
        return inner_.getAnimDuration(a, n);
    }
    double getAnimEventTime(Actor a, std::string_view n, std::string_view e) override {
        Call& c = add(Op::getAnimEventTime, a);
        c.text[0] = n, c.text[1] = e;
        return inner_.getAnimEventTime(a, n, e);
    }
    std::string_view getEventString(Actor a, std::string_view k) override {
        add(Op::getEventString, a).text[0] = k;
        return inner_.getEventString(a, k);
    }
    std::optional<double> getProperty(Actor a, std::string_view k) override {
        add(Op::getProperty, a).text[0] = k;
        return inner_.getProperty(a, k);
    }
    double getDegrees(Actor a, Actor b) override {
        add(Op::getDegrees, a).b = b;
        return inner_.getDegrees(a, b);
    }
    void clearHitNum(Actor a) override { add(Op::clearHitNum, a); }
    void clearCommonAckNum(Actor a) override { add(Op::clearCommonAckNum, a); }
    void addAction(Actor a, double t, const Action& act) override {
        Call& c = add(Op::addAction, a);
        c.d[0] = t;
        c.act = act;
        c.text[0] = act.text, c.text[1] = act.text2;
    }
    Actor particleEffect(std::string_view f, Actor o, double t, double x, double y, double z) override {
        effect(Op::particleEffect, f, o, t, x, y, z);
        return inner_.particleEffect(f, o, t, x, y, z);
    }
    Actor spineEffect(std::string_view f, Actor o, double t, double x, double y, double z) override {
        effect(Op::spineEffect, f, o, t, x, y, z);
        return inner_.spineEffect(f, o, t, x, y, z);
    }
    Actor floatTextEffect(std::string_view f, FloatText text, Actor o, double t, double x, double y,
                          double z) override {
        Call& c = effect(Op::floatTextEffect, f, o, t, x, y, z);
        c.floatText = text;
        c.text[1] = text.text;
        return inner_.floatTextEffect(f, text, o, t, x, y, z);
    }
    void mask(double t, double d, std::uint32_t rgb, std::optional<double> opacity) override {
        Call& c = add(Op::mask);
        c.d[0] = t, c.d[1] = d, c.rgb = rgb, c.opt = opacity;
    }
    void quake(double t, double d, double a, double b, double cc) override {
        Call& c = add(Op::quake);
        c.d[0] = t, c.d[1] = d, c.d[2] = a, c.d[3] = b, c.d[4] = cc;
    }
    Actor scene() override { return add(Op::scene), inner_.scene(); }
    void displayStarted(std::string_view name, double start, ActorList sp, double amount, double count,
                        double interval) override {
        Call& c = add(Op::displayStarted);
        c.text[0] = name;
        c.d[0] = start, c.d[1] = amount, c.d[2] = count, c.d[3] = interval;
        c.actors.assign(sp.begin(), sp.end());
    }
    void displayEnded(double returned) override { add(Op::displayEnded).d[0] = returned; }
    void onEvent(Actor u, double t, EventType type, const EventParams& p) override {
        Call& c = add(Op::onEvent, u);
        c.d[0] = t, c.event = type, c.params = p;
        c.text[0] = p.buffId;
        c.actors.assign(p.sponsors.begin(), p.sponsors.end());
    }
    int uniform(int low, int high) override {
        Call& c = add(Op::uniform);
        c.low = low, c.high = high;
        return inner_.uniform(low, high);
    }

private:
    Call& add(Op op, Actor a = {}) {
        Call& c = calls.emplace_back();
        c.op = op;
        c.a = a;
        return c;
    }
    Call& effect(Op op, std::string_view f, Actor o, double t, double x, double y, double z) {
        Call& c = add(op, o);
        c.text[0] = f;
        c.d[0] = t, c.d[1] = x, c.d[2] = y, c.d[3] = z;
        return c;
    }
    NullHost inner_;
};

// Points the views of the recorded calls at their own stored texts.
inline void settle(std::vector<Call>& calls) {
    for (Call& c : calls) {
        c.act.text = c.text[0];
        c.act.text2 = c.text[1];
        c.floatText.text = c.text[1];
        c.params.buffId = c.text[0];
        c.params.sponsors = c.actors;
    }
}

// Issues the recorded calls one by one, as the choreography made them, into `host`, `sink` and
// `random`. Each answer goes to `keep` (a benchmark keeps it from being optimised away).
template <class Keep>
void replay(const std::vector<Call>& calls, Host& host, EventSink& sink, RandomSource& random, Keep&& keep) {
    for (const Call& c : calls) {
        switch (c.op) {
            case Op::getX: keep(host.getX(c.a)); break;
            case Op::getY: keep(host.getY(c.a)); break;
            case Op::getZ: keep(host.getZ(c.a)); break;
            case Op::getFrontX: keep(host.getFrontX(c.a, c.d[0])); break;
            case Op::getAnimDuration: keep(host.getAnimDuration(c.a, c.text[0])); break;
            case Op::getAnimEventTime:
                keep(host.getAnimEventTime(c.a, c.text[0], c.text[1]));
                break;
            case Op::getEventString: keep(host.getEventString(c.a, c.text[0])); break;
            case Op::getProperty: keep(host.getProperty(c.a, c.text[0])); break;
            case Op::getDegrees: keep(host.getDegrees(c.a, c.b)); break;
            case Op::clearHitNum: host.clearHitNum(c.a); break;
            case Op::clearCommonAckNum: host.clearCommonAckNum(c.a); break;
            case Op::addAction: host.addAction(c.a, c.d[0], c.act); break;
            case Op::particleEffect:
                keep(host.particleEffect(c.text[0], c.a, c.d[0], c.d[1], c.d[2], c.d[3]));
                break;
            case Op::spineEffect:
                keep(host.spineEffect(c.text[0], c.a, c.d[0], c.d[1], c.d[2], c.d[3]));
                break;
            case Op::floatTextEffect:
                keep(
                    host.floatTextEffect(c.text[0], c.floatText, c.a, c.d[0], c.d[1], c.d[2], c.d[3]));
                break;
            case Op::mask: host.mask(c.d[0], c.d[1], c.rgb, c.opt); break;
            case Op::quake: host.quake(c.d[0], c.d[1], c.d[2], c.d[3], c.d[4]); break;
            case Op::scene: keep(host.scene()); break;
            case Op::displayStarted:
                host.displayStarted(c.text[0], c.d[0], c.actors, c.d[1], c.d[2], c.d[3]);
                break;
            case Op::displayEnded: host.displayEnded(c.d[0]); break;
            case Op::onEvent: sink.onEvent(c.a, c.d[0], c.event, c.params); break;
            case Op::uniform: keep(random.uniform(c.low, c.high)); break;
        }
    }
}

inline std::vector<Call> CallRecorder::take() {
    std::vector<Call> out = std::move(calls);
    calls.clear();
    settle(out);
    return out;
}

/// Whether two recorded calls are the same call with the same arguments.
inline bool sameCall(const Call& x, const Call& y) {
    const auto sameAction = [](const Action& a, const Action& b) {
        return a.kind == b.kind && a.easing == b.easing && a.v[0] == b.v[0] && a.v[1] == b.v[1] &&
               a.v[2] == b.v[2] && a.v[3] == b.v[3] && a.text == b.text && a.text2 == b.text2;
    };
    const auto sameParams = [](const EventParams& a, const EventParams& b) {
        return a.form == b.form && a.amount == b.amount && a.stagger == b.stagger && a.buffId == b.buffId &&
               a.buffData == b.buffData;
    };
    bool same = x.op == y.op && x.a == y.a && x.b == y.b && sameAction(x.act, y.act) && x.opt == y.opt &&
                x.rgb == y.rgb && x.event == y.event && sameParams(x.params, y.params) && x.low == y.low &&
                x.high == y.high && x.actors == y.actors && x.floatText.isNumber == y.floatText.isNumber &&
                x.floatText.number == y.floatText.number && x.floatText.text == y.floatText.text;
    for (int i = 0; i < 6; ++i) same = same && x.d[i] == y.d[i];
    for (int i = 0; i < 3; ++i) same = same && x.text[i] == y.text[i];
    return same;
}

}  // namespace battlefx::testing
