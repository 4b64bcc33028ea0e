// What a client's Host may rely on: an exception thrown by any of its calls passes through the
// choreography to the caller, and what the choreography scheduled before it stays scheduled.
#include "battle/idioms.hpp"
#include <battlefx/stage/recording_host.hpp>
#include <battlefx/stage/scene.hpp>

#include <battlefx/registry.hpp>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace battlefx {
namespace {

struct HostFailure : std::runtime_error {
    HostFailure() : std::runtime_error("the engine failed") {}
};

// Forwards every call to the reference stage and throws, instead of forwarding, at the
// `failAt`-th call (from 1; 0 never).
class FailingHost final : public Host {
    template <class F>
    auto call(F&& f) -> decltype(f()) {
        if (++calls_ == failAt_) throw HostFailure();
        return f();
    }

 public:
    FailingHost(stage::RecordingHost& inner, int failAt) : inner_(inner), failAt_(failAt) {}
    int calls() const noexcept { return calls_; }

    double getX(Actor a) override { return call([&] { return inner_.getX(a); }); }
    double getY(Actor a) override { return call([&] { return inner_.getY(a); }); }
    double getZ(Actor a) override { return call([&] { return inner_.getZ(a); }); }
    double getFrontX(Actor a, double d) override { return call([&] { return inner_.getFrontX(a, d); }); }
    double getAnimDuration(Actor a, std::string_view n) override {
        return call([&] { return inner_.getAnimDuration(a, n); });
    }
    double getAnimEventTime(Actor a, std::string_view n, std::string_view e) override {
        return call([&] { return inner_.getAnimEventTime(a, n, e); });
    }
    std::string_view getEventString(Actor a, std::string_view k) override {
        return call([&] { return inner_.getEventString(a, k); });
    }
    std::optional<double> getProperty(Actor a, std::string_view k) override {
        return call([&] { return inner_.getProperty(a, k); });
    }
    double getDegrees(Actor a, Actor b) override { return call([&] { return inner_.getDegrees(a, b); }); }
    void clearHitNum(Actor u) override { call([&] { inner_.clearHitNum(u); }); }
    void clearCommonAckNum(Actor u) override { call([&] { inner_.clearCommonAckNum(u); }); }
    void addAction(Actor a, double t, const Action& act) override { call([&] { inner_.addAction(a, t, act); }); }
    Actor particleEffect(std::string_view f, Actor o, double t, double x, double y, double z) override {
        return call([&] { return inner_.particleEffect(f, o, t, x, y, z); });
    }
    Actor spineEffect(std::string_view f, Actor o, double t, double x, double y, double z) override {
        return call([&] { return inner_.spineEffect(f, o, t, x, y, z); });
    }
    Actor floatTextEffect(std::string_view atlas, FloatText text, Actor o, double t, double x, double y,
                          double z) override {
        return call([&] { return inner_.floatTextEffect(atlas, text, o, t, x, y, z); });
    }
    void mask(double t, double d, std::uint32_t rgb, std::optional<double> opacity) override {
        call([&] { inner_.mask(t, d, rgb, opacity); });
    }
    void quake(double t, double d, double a, double b, double c) override {
        call([&] { inner_.quake(t, d, a, b, c); });
    }
    Actor scene() override { return call([&] { return inner_.scene(); }); }
    void displayStarted(std::string_view name, double start, ActorList sp, double amount, double count,
                        double interval) override {
        call([&] { inner_.displayStarted(name, start, sp, amount, count, interval); });
    }
    void displayEnded(double returned) override { call([&] { inner_.displayEnded(returned); }); }

 private:
    stage::RecordingHost& inner_;
    int failAt_;
    int calls_ = 0;
};

struct Outcome {
    bool threw = false;
    int calls = 0;
    std::vector<stage::TraceJson> records;
};

Outcome runFailingAt(const Choreography& c, const stage::Scene& scene, int failAt) {
    stage::RecordingHost inner(scene);
    FailingHost host(inner, failAt);
    SeededRandom random(1);
    const Context ctx(host, random, &inner);
    Params pa;
    pa.sp = scene.sp;
    pa.tg = scene.tg;
    pa.display = {pa.hitRecord(0).damage(), 2, 0.25, nullptr};
    pa.buff = {pa.hitRecord(0).damage()};
    Outcome out;
    try {
        c(ctx, inner.sponsors(), inner.targets(), pa, 10);
    } catch (const HostFailure&) {
        out.threw = true;
    }
    out.calls = host.calls();
    for (const stage::Record& r : inner.records()) out.records.push_back(stage::recordJson(r));
    return out;
}

// A display that the failure cut short never returned: its record is compared without the result.
stage::TraceJson withoutResult(stage::TraceJson r) {
    r.erase("returned");
    return r;
}

// Every registered choreography, failing at each of its host calls in turn: the failure reaches
// the caller (nothing swallows it, nothing ends the program), the choreography makes no further
// host call, and the records made before it are those of the run that did not fail.
TEST(HostContract, AHostExceptionPassesThroughAndKeepsWhatWasScheduled) {
    const stage::Scene scene = stage::parseScene(stage::demoSceneText(), "demo");
    for (const Choreography* c : root().entries()) {
        SCOPED_TRACE(std::string(c->name));
        const Outcome whole = runFailingAt(*c, scene, 0);
        ASSERT_FALSE(whole.threw);
        for (int k = 1; k <= whole.calls; ++k) {
            const Outcome cut = runFailingAt(*c, scene, k);
            ASSERT_TRUE(cut.threw) << "failing at call " << k;
            EXPECT_EQ(cut.calls, k) << "a host call after the failure at call " << k;
            ASSERT_LE(cut.records.size(), whole.records.size());
            for (std::size_t i = 0; i < cut.records.size(); ++i)
                ASSERT_EQ(withoutResult(cut.records[i]), withoutResult(whole.records[i]))
                    << "failing at call " << k << ", record " << i;
        }
    }
}

// The idioms that ask the host a question pass its exception on as well.
TEST(HostContract, IdiomsPassHostExceptionsOn) {
    const stage::Scene scene = stage::parseScene(stage::demoSceneText(), "demo");
    stage::RecordingHost inner(scene);
    FailingHost host(inner, 1);
    EXPECT_THROW(battle::VoiceName(host, inner.unit(0), "sound/Pet_1_"), HostFailure);
}

}  // namespace
}  // namespace battlefx
