// The host test double: what the recorder stores is what the choreography called, and the replay
// issues exactly those calls again, for every registered choreography. The benchmarks' floor of
// a choreography is that replay, so a call the replay lost or changed would flatter the floor.
#include "support/host_double.hpp"

#include <battlefx/stage/scene.hpp>

#include <battlefx/registry.hpp>
#include <gtest/gtest.h>

namespace battlefx::testing {
namespace {

// The demo scene's lists and records; displays and buff visuals get (the first target's dm, 1, 0).
struct DemoCall {
    stage::Scene scene = stage::demoScene();
    std::vector<Actor> sponsors{Actor{2}}, targets{Actor{3}, Actor{4}};
    Params attack, display;
    DemoCall() {
        attack.sp = scene.sp;
        attack.tg = scene.tg;
        display = Params::forDisplay(attack.hitRecord(0).damage(), 1, 0);
        display.buff = {attack.hitRecord(0).damage()};
    }
    std::vector<Call> record(const Choreography& c, CallRecorder& recorder) const {
        const Context ctx(recorder, recorder, &recorder);
        const bool positional = c.kind == Kind::display || c.kind == Kind::buff;
        c(ctx, sponsors, targets, positional ? display : attack, 10);
        return recorder.take();
    }
};

TEST(HostDouble, TheReplayIssuesExactlyTheRecordedCalls) {
    const DemoCall demo;
    std::size_t nonEmpty = 0;
    for (const Choreography* c : root().entries()) {
        CallRecorder first;
        // Recorded into a vector that grows: stored texts move, so views must be settled.
        const std::vector<Call> calls = demo.record(*c, first);
        nonEmpty += !calls.empty();
        CallRecorder second;
        replay(calls, second, second, second, [](auto&&) {});
        const std::vector<Call> again = second.take();
        ASSERT_EQ(again.size(), calls.size()) << c->name;
        for (std::size_t i = 0; i < calls.size(); ++i)
            EXPECT_TRUE(sameCall(calls[i], again[i])) << c->name << ": call " << i << " of " << calls.size();
    }
    EXPECT_EQ(nonEmpty, root().entries().size() - 1) << "every entry but ac_2 calls the host";
}

TEST(HostDouble, TheRecorderKeepsTextsPastTheChoreographysBuffers) {
    // A number text is composed in the choreography's own buffer; the recorder keeps its copy.
    const DemoCall demo;
    CallRecorder recorder;
    const std::vector<Call> calls = demo.record(*root().find("hurt5"), recorder);
    bool sawText = false;
    for (const Call& c : calls)
        if (c.op == Op::floatTextEffect) {
            EXPECT_EQ(c.floatText.text, "k120");
            EXPECT_EQ(c.text[0], "Num/Number1_1.atlas");
            sawText = true;
        }
    EXPECT_TRUE(sawText);
    EXPECT_TRUE(recorder.calls.empty()) << "take() starts the recorder over";
}

}  // namespace
}  // namespace battlefx::testing
