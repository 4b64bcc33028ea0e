// What a choreography call costs the game's script thread, for every registered choreography.
//
//   choreography/NAME  the call on a host that does nothing with what it receives (fixed plausible
//                      answers to queries, distinct handles from the effect factories). Counters:
//                      ns_per_call, floor_ns, allocs_per_call, host_calls.
//   floor/NAME         the floor: the same host, sink and random calls, recorded once as small
//                      structs and issued again one by one into the same do-nothing host. No
//                      choreography can make its calls for less.
//   stage/NAME         the call on the reference stage (a fresh stage::RecordingHost on the demo
//                      scene per call, host construction included), for comparison.
//
// Heap allocations are counted by this binary's global operator new. On the do-nothing host a
// call allocates nothing, and the slowest choreography takes under 2 µs per call: a choreography
// runs once per battle action, a frame lasts 16,700 µs. After the run the time of each
// choreography on the do-nothing host is printed, slowest first. With --fail_on_allocation the run
// exits with 1 when a choreography allocated on the do-nothing host (CI runs it so).
#include <battlefx/stage/recording_host.hpp>
#include "support/host_double.hpp"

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

// The do-nothing host, the call recorder and the replay are the tests' host double.
using testing::Call;
using testing::CallRecorder;
using testing::NullHost;

// The replay of the floor, each answer kept from being optimised away. Taken as a constant, as a
// returned value would be: the answer is only read, never written back.
void replay(const std::vector<Call>& calls, Host& host, EventSink& sink, RandomSource& random) {
    testing::replay(calls, host, sink, random, [](const auto& answer) { benchmark::DoNotOptimize(answer); });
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

// Nanoseconds per call on the do-nothing host, by choreography, from its latest run.
std::map<std::string, double>& nsPerCall() {
    static std::map<std::string, double> all;
    return all;
}

std::vector<Call> recordCalls(const Choreography& c) {
    const Arguments& args = arguments();
    CallRecorder recorder;
    const Context ctx(recorder, recorder, &recorder);
    c(ctx, args.sponsors, args.targets, args.params(c), 10);
    return recorder.take();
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

    // The floor of the same call, timed here too so that it sits in this row.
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
    nsPerCall()[std::string(c->name)] =
        std::chrono::duration<double, std::nano>(callEnd - callStart).count() / static_cast<double>(rounds);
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
    std::vector<std::pair<double, std::string>> times;
    for (const auto& [name, ns] : bench::nsPerCall()) times.emplace_back(ns, name);
    std::sort(times.rbegin(), times.rend());
    if (!times.empty()) {
        std::fprintf(stderr, "ns per call on the do-nothing host, slowest first (budget 2000):\n");
        for (const auto& [ns, name] : times) std::fprintf(stderr, "  %-16s %8.1f\n", name.c_str(), ns);
    }
    int allocating = 0;
    for (const auto& [name, perCall] : bench::allocationsPerCall()) {
        if (perCall < 0.5) continue;
        if (allocating++ == 0) std::fprintf(stderr, "choreographies that allocate on the do-nothing host:\n");
        std::fprintf(stderr, "  %s: %.2f allocations per call\n", name.c_str(), perCall);
    }
    return failOnAllocation && allocating > 0 ? 1 : 0;
}
