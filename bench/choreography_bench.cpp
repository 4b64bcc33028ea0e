// What a choreography call costs the game's script thread, for every registered choreography.
//
//   choreography/NAME  the call on a host that does nothing with what it receives (fixed plausible
//                      answers to queries, distinct handles from the effect factories). Counters:
//                      ns_per_call, floor_ns, ratio (the call against its floor), allocs_per_call,
//                      host_calls.
//   floor/NAME         the floor: the same host, sink and random calls, recorded once as small
//                      structs and issued again one by one into the same do-nothing host. No
//                      choreography can make its calls for less.
//   stage/NAME         the call on the reference stage (a fresh stage::RecordingHost on the demo
//                      scene per call, host construction included), for comparison.
//
// Heap allocations are counted by this binary's global operator new. On the do-nothing host a
// call should allocate nothing and stay within 1.5 times its floor. With --fail_on_allocation
// the run exits with 1 when a choreography allocated on the do-nothing host (CI runs it so).
#include "stage/recording_host.hpp"

#include <battlefx/registry.hpp>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---- counting allocations ------------------------------------------------------------------------

namespace {
std::uint64_t gAllocations = 0;  // the benchmarks run on one thread

void* allocate(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* allocateAligned(std::size_t n, std::align_val_t al) {
    ++gAllocations;
    const auto a = static_cast<std::size_t>(al);
    const std::size_t rounded = n == 0 ? a : (n + a - 1) / a * a;  // aligned_alloc wants a multiple
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace battlefx::bench {
namespace {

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

// ---- recording the calls for the floor -----------------------------------------------------------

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

// Forwards every call to a NullHost and stores it.
class CallRecorder final : public Host, public EventSink, public RandomSource {
public:
    std::vector<Call> calls;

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
void settle(std::vector<Call>& calls) {
    for (Call& c : calls) {
        c.act.text = c.text[0];
        c.act.text2 = c.text[1];
        c.floatText.text = c.text[1];
        c.params.buffId = c.text[0];
        c.params.sponsors = c.actors;
    }
}

// Issues the recorded calls one by one, as the choreography made them.
void replay(const std::vector<Call>& calls, Host& host, EventSink& sink, RandomSource& random) {
    for (const Call& c : calls) {
        switch (c.op) {
            case Op::getX: benchmark::DoNotOptimize(host.getX(c.a)); break;
            case Op::getY: benchmark::DoNotOptimize(host.getY(c.a)); break;
            case Op::getZ: benchmark::DoNotOptimize(host.getZ(c.a)); break;
            case Op::getFrontX: benchmark::DoNotOptimize(host.getFrontX(c.a, c.d[0])); break;
            case Op::getAnimDuration: benchmark::DoNotOptimize(host.getAnimDuration(c.a, c.text[0])); break;
            case Op::getAnimEventTime:
                benchmark::DoNotOptimize(host.getAnimEventTime(c.a, c.text[0], c.text[1]));
                break;
            case Op::getEventString: benchmark::DoNotOptimize(host.getEventString(c.a, c.text[0])); break;
            case Op::getProperty: benchmark::DoNotOptimize(host.getProperty(c.a, c.text[0])); break;
            case Op::getDegrees: benchmark::DoNotOptimize(host.getDegrees(c.a, c.b)); break;
            case Op::clearHitNum: host.clearHitNum(c.a); break;
            case Op::clearCommonAckNum: host.clearCommonAckNum(c.a); break;
            case Op::addAction: host.addAction(c.a, c.d[0], c.act); break;
            case Op::particleEffect:
                benchmark::DoNotOptimize(host.particleEffect(c.text[0], c.a, c.d[0], c.d[1], c.d[2], c.d[3]));
                break;
            case Op::spineEffect:
                benchmark::DoNotOptimize(host.spineEffect(c.text[0], c.a, c.d[0], c.d[1], c.d[2], c.d[3]));
                break;
            case Op::floatTextEffect:
                benchmark::DoNotOptimize(
                    host.floatTextEffect(c.text[0], c.floatText, c.a, c.d[0], c.d[1], c.d[2], c.d[3]));
                break;
            case Op::mask: host.mask(c.d[0], c.d[1], c.rgb, c.opt); break;
            case Op::quake: host.quake(c.d[0], c.d[1], c.d[2], c.d[3], c.d[4]); break;
            case Op::scene: benchmark::DoNotOptimize(host.scene()); break;
            case Op::displayStarted:
                host.displayStarted(c.text[0], c.d[0], c.actors, c.d[1], c.d[2], c.d[3]);
                break;
            case Op::displayEnded: host.displayEnded(c.d[0]); break;
            case Op::onEvent: sink.onEvent(c.a, c.d[0], c.event, c.params); break;
            case Op::uniform: benchmark::DoNotOptimize(random.uniform(c.low, c.high)); break;
        }
    }
}

// ---- what each call is given ---------------------------------------------------------------------

// The demo scene's lists and records, as the reference stage passes them: displays and buff
// visuals show the first target's `dm` once.
struct Arguments {
    stage::Scene scene = stage::demoScene();
    std::vector<Actor> sponsors, targets;
    Params attack, display;

    Arguments() {
        const stage::RecordingHost names(scene);
        sponsors.assign(names.sponsors().begin(), names.sponsors().end());
        targets.assign(names.targets().begin(), names.targets().end());
        attack.sp = scene.sp;
        attack.tg = scene.tg;
        display = attack;
        const double dm = attack.hitRecord(0).damage();
        display.display = {dm, 1, 0, nullptr};
        display.buff = {dm};
    }
    const Params& params(const Choreography& c) const {
        return c.kind == Kind::display || c.kind == Kind::buff ? display : attack;
    }
};

const Arguments& arguments() {
    static const Arguments args;
    return args;
}

// The host behind an opaque pointer, so that the floor's calls stay virtual as the library's are.
template <class T>
T& opaque(T& t) {
    T* p = &t;
    benchmark::DoNotOptimize(p);
    return *p;
}

// Allocations per call on the do-nothing host, by choreography, from its latest (the reported)
// run; the first short runs may include one-time set-up.
std::map<std::string, double>& allocationsPerCall() {
    static std::map<std::string, double> all;
    return all;
}

std::vector<Call> recordCalls(const Choreography& c) {
    const Arguments& args = arguments();
    CallRecorder recorder;
    const Context ctx(recorder, recorder, &recorder);
    c(ctx, args.sponsors, args.targets, args.params(c), 10);
    std::vector<Call> calls = std::move(recorder.calls);
    settle(calls);
    return calls;
}

void onNullHost(benchmark::State& state, const Choreography* c) {
    const Arguments& args = arguments();
    const Params& pa = args.params(*c);
    NullHost host;
    const Context ctx(opaque<Host>(host), opaque<RandomSource>(host), &opaque<EventSink>(host));

    const std::uint64_t before = gAllocations;
    const auto callStart = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(c->fn(ctx, args.sponsors, args.targets, pa, 10));
    const auto callEnd = std::chrono::steady_clock::now();
    const std::uint64_t allocations = gAllocations - before;
    allocationsPerCall()[std::string(c->name)] =
        static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));

    // The floor of the same call, timed here too so that the ratio sits in this row.
    const std::vector<Call> calls = recordCalls(*c);
    NullHost floorHost;
    Host& h = opaque<Host>(floorHost);
    EventSink& sink = opaque<EventSink>(floorHost);
    RandomSource& random = opaque<RandomSource>(floorHost);
    const auto rounds = static_cast<std::uint64_t>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < rounds; ++i) {
        replay(calls, h, sink, random);
        benchmark::ClobberMemory();
    }
    const double floorNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(rounds);

    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["floor_ns"] = floorNs;
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["host_calls"] = static_cast<double>(calls.size());
    // A choreography that makes no calls has no floor to compare with: its ratio shows as 0.
    const double callNs =
        std::chrono::duration<double, std::nano>(callEnd - callStart).count() / static_cast<double>(rounds);
    state.counters["ratio"] = calls.empty() || floorNs <= 0 ? 0 : callNs / floorNs;
}

void floor(benchmark::State& state, const Choreography* c) {
    const std::vector<Call> calls = recordCalls(*c);
    NullHost host;
    Host& h = opaque<Host>(host);
    EventSink& sink = opaque<EventSink>(host);
    RandomSource& random = opaque<RandomSource>(host);
    const std::uint64_t before = gAllocations;
    for (auto _ : state) {
        replay(calls, h, sink, random);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_call"] = static_cast<double>(gAllocations - before) /
                                        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["host_calls"] = static_cast<double>(calls.size());
}

void onStage(benchmark::State& state, const Choreography* c) {
    const Arguments& args = arguments();
    const Params& pa = args.params(*c);
    const std::uint64_t before = gAllocations;
    for (auto _ : state) {
        stage::RecordingHost host(args.scene);
        SeededRandom random(1);
        const Context ctx(host, random, &host);
        benchmark::DoNotOptimize(c->fn(ctx, host.sponsors(), host.targets(), pa, 10));
        benchmark::DoNotOptimize(host.records().data());
    }
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_call"] = static_cast<double>(gAllocations - before) /
                                        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

}  // namespace
}  // namespace battlefx::bench

int main(int argc, char** argv) {
    using namespace battlefx;
    bool failOnAllocation = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--fail_on_allocation") failOnAllocation = true;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    for (const Choreography* c : root().entries()) {
        const std::string name(c->name);
        benchmark::RegisterBenchmark(("choreography/" + name).c_str(), bench::onNullHost, c);
        benchmark::RegisterBenchmark(("floor/" + name).c_str(), bench::floor, c);
        benchmark::RegisterBenchmark(("stage/" + name).c_str(), bench::onStage, c);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int allocating = 0;
    for (const auto& [name, perCall] : bench::allocationsPerCall()) {
        if (perCall < 0.5) continue;
        if (allocating++ == 0) std::fprintf(stderr, "choreographies that allocate on the do-nothing host:\n");
        std::fprintf(stderr, "  %s: %.2f allocations per call\n", name.c_str(), perCall);
    }
    return failOnAllocation && allocating > 0 ? 1 : 0;
}
