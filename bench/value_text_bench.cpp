// The value text against JSON libraries on the same document: a few thousand battle records with
// buff data and positions, and a settings table.
//
// Each benchmark reports time per document, MB/s of its own text, and two counters measured on
// one document outside the timed loop: bytes_per_doc (heap bytes held by the parsed document, or
// by the written text) and allocs_per_doc (calls of operator new to make it).
#include <battlefx/json.hpp>
#include <battlefx/value.hpp>
#include <battlefx/value_text.hpp>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

// ---- allocation accounting ------------------------------------------------------------------------

namespace {
std::atomic<std::uint64_t> gNews{0};
}

// The replaced operators pair malloc with free themselves; GCC can not see that across inlining.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using battlefx::Value;
using battlefx::json::Json;

// Heap bytes in use, whoever asked for them (simdjson allocates without operator new).
std::int64_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<std::int64_t>(m.uordblks + m.hblkhd);
}

struct Footprint {
    std::int64_t bytes;
    std::uint64_t allocs;
};

// What making `make()`'s result costs in heap, measured while the result is still alive.
template <class F>
Footprint footprint(F&& make) {
    const std::int64_t before = heapInUse();
    const std::uint64_t news = gNews.load();
    auto result = make();
    Footprint f{heapInUse() - before, gNews.load() - news};
    benchmark::DoNotOptimize(result);
    return f;
}

void report(benchmark::State& state, std::size_t bytesPerDoc, Footprint f) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerDoc));
    state.counters["bytes_per_doc"] = static_cast<double>(f.bytes);
    state.counters["allocs_per_doc"] = static_cast<double>(f.allocs);
    state.counters["text_bytes"] = static_cast<double>(bytesPerDoc);
}

// ---- the corpus -----------------------------------------------------------------------------------

Json makeCorpus() {
    std::mt19937_64 rng(7);
    auto pick = [&](std::uint64_t n) { return rng() % n; };
    auto real = [&](double scale) { return static_cast<double>(pick(1000000)) / 1000000.0 * scale; };
    const char* skills[] = {"skill_20010", "skill_20011", "attack_11004", "skill_30012", "skill_21020"};
    const char* anims[] = {"Skill1", "Skill2", "Hurt", "Idle", "Attack", "Skillbefore"};

    Json records = Json::array();
    for (int i = 0; i < 3700; ++i) {
        Json buffs = Json::object();
        for (std::uint64_t b = pick(4); b > 0; --b) {
            buffs[std::to_string(920000 + pick(200))] = {
                {"n", pick(5) + 1},
                {"v", {pick(3000), real(1.0), -static_cast<double>(pick(100))}},
                {"src", skills[pick(5)]},
                {"on", pick(2) == 0},
            };
        }
        Json anim = Json::array();
        for (std::uint64_t a = 1 + pick(3); a > 0; --a) anim.push_back(anims[pick(6)]);
        records.push_back({
            {"ID", std::to_string(21000 + pick(200))},
            {"name", "Hero of the " + std::to_string(pick(90)) + "th legion"},
            {"side", pick(2)},
            {"pos", {{"x", real(1280.0) - 640.0}, {"y", std::round(real(200.0))}, {"z", -real(1.0)}}},
            {"hp", pick(200000)},
            {"dm", real(50000.0)},
            {"ht", pick(4) != 0},
            {"gd", pick(3)},
            {"ba", buffs},
            {"anims", anim},
        });
    }
    Json settings = {
        {"volume", {{"music", 0.8}, {"sound", 1.0}, {"voice", 0.65}}},
        {"speed", 2},
        {"language", "zh_CN"},
        {"auto", true},
        {"skip", {"intro", "tutorial_1", "tutorial_2"}},
        {"hud", {{"damage", true}, {"heal", true}, {"labels", false}, {"scale", 1.25}}},
    };
    return {{"records", std::move(records)}, {"settings", std::move(settings)}};
}

struct Corpus {
    Json json = makeCorpus();
    Value value = battlefx::json::toValue(json);
    std::string text = *battlefx::serialize(value);
    std::string jsonText = json.dump();
    simdjson::padded_string padded{jsonText};
};

const Corpus& corpus() {
    static const Corpus c;
    return c;
}

// ---- the value text -------------------------------------------------------------------------------

void ValueTextWrite(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        auto text = battlefx::serialize(c.value);
        benchmark::DoNotOptimize(text);
    }
    report(state, c.text.size(), footprint([&] { return battlefx::serialize(c.value); }));
}

// The same text written into one buffer that the caller keeps from one call to the next.
void ValueTextWriteInto(benchmark::State& state) {
    const Corpus& c = corpus();
    std::string text;
    for (auto _ : state) {
        battlefx::serializeInto(text, c.value);
        benchmark::DoNotOptimize(text);
    }
    report(state, c.text.size(), footprint([&] {
               std::string fresh;
               battlefx::serializeInto(fresh, c.value);
               return fresh;
           }));
}

void ValueTextRead(benchmark::State& state) {
    const Corpus& c = corpus();
    // What a document holds, measured on its first read: later reads on this thread take their
    // memory from the pieces that the one before let go of, which the heap counts as in use.
    static const Footprint first = footprint([&] { return battlefx::deserialize(std::string_view(c.text)); });
    for (auto _ : state) {
        Value v = battlefx::deserialize(std::string_view(c.text));
        benchmark::DoNotOptimize(v);
    }
    report(state, c.text.size(), first);
}

// ---- the same document as JSON --------------------------------------------------------------------

void NlohmannDump(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        std::string text = c.json.dump();
        benchmark::DoNotOptimize(text);
    }
    report(state, c.jsonText.size(), footprint([&] { return c.json.dump(); }));
}

void NlohmannParse(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        Json j = Json::parse(c.jsonText);
        benchmark::DoNotOptimize(j);
    }
    report(state, c.jsonText.size(), footprint([&] { return Json::parse(c.jsonText); }));
}

void SimdjsonParse(benchmark::State& state) {
    const Corpus& c = corpus();
    simdjson::dom::parser parser;  // reused, as simdjson is meant to be used
    for (auto _ : state) {
        simdjson::dom::element doc;
        if (parser.parse(c.padded).get(doc)) state.SkipWithError("simdjson parse failed");
        benchmark::DoNotOptimize(doc);
    }
    report(state, c.jsonText.size(), footprint([&] {
               auto p = std::make_unique<simdjson::dom::parser>();
               simdjson::dom::element doc;
               if (p->parse(c.padded).get(doc) != simdjson::SUCCESS) std::abort();
               return p;
           }));
}

// The machine these run on is shared, so the fastest repetition is reported beside the mean and
// the median: it is the one least disturbed by other work.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(ValueTextWrite)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(ValueTextWriteInto)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(NlohmannDump)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(ValueTextRead)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(NlohmannParse)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);
BENCHMARK(SimdjsonParse)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
