// The value text against JSON libraries on the same documents: a few thousand battle records with
// buff data and positions and a settings table ("records"), and a float-heavy replay ("floats").
// At the end of the run a table gives, per corpus, the ratios that the value text is held to.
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
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <thread>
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

// ---- the corpora ----------------------------------------------------------------------------------

// Battle records: ids and names as strings, buff tables, positions and rates with six decimals
// (which print with 15 to 17 significant digits), integers and booleans.
Json makeRecords() {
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

// A replay sampled frame by frame, nearly all numbers: about half of them full-precision doubles
// (positions, rates, times: 15 to 17 significant digits, some so small or large that they print
// with an exponent), a quarter short decimals (two places) and a quarter integers, a few past
// 2^53. Short keys, few strings.
Json makeFloats() {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto pick = [&](std::uint64_t n) { return rng() % n; };
    Json frames = Json::array();
    for (int i = 0; i < 1700; ++i) {
        Json units = Json::array();
        for (int u = 0; u < 4; ++u) {
            units.push_back({
                {"id", 21000 + pick(200)},
                {"x", unit(rng) * 1280.0 - 640.0},
                {"y", unit(rng) * 200.0},
                {"z", -unit(rng)},
                {"vx", static_cast<double>(pick(4001)) / 100.0 - 20.0},
                {"vy", static_cast<double>(pick(801)) / 4.0},
                {"hp", pick(200000)},
                {"rate", unit(rng)},
            });
        }
        frames.push_back({
            {"t", i / 30.0},
            {"eps", unit(rng) * 1e-7},
            {"seed", static_cast<double>(rng())},
            {"hit", pick(4) != 0},
            {"units", std::move(units)},
        });
    }
    return {{"frames", std::move(frames)}, {"fps", 30}, {"name", "replay of battle 21108"}};
}

struct Corpus {
    explicit Corpus(Json j) : json(std::move(j)) {}
    Json json;
    Value value = battlefx::json::toValue(json);
    std::string text = *battlefx::serialize(value);
    std::string jsonText = json.dump();
    simdjson::padded_string padded{jsonText};
};

constexpr const char* kCorpusNames[] = {"records", "floats"};

const Corpus& corpus(int which) {
    static const Corpus records(makeRecords());
    static const Corpus floats(makeFloats());
    return which == 0 ? records : floats;
}

// ---- the value text -------------------------------------------------------------------------------

void ValueTextWrite(benchmark::State& state, int which) {
    const Corpus& c = corpus(which);
    for (auto _ : state) {
        auto text = battlefx::serialize(c.value);
        benchmark::DoNotOptimize(text);
    }
    report(state, c.text.size(), footprint([&] { return battlefx::serialize(c.value); }));
}

// The same text written into one buffer that the caller keeps from one call to the next.
void ValueTextWriteInto(benchmark::State& state, int which) {
    const Corpus& c = corpus(which);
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

// What a document holds, measured on a thread of its own: a thread keeps the pieces of the
// documents it let go of for the next one it reads, which the heap counts as in use, so a
// measure on the benchmark's thread would see the pieces of the documents read before.
Footprint firstRead(int which) {
    static Footprint first[2];
    static bool measured[2];
    if (!measured[which]) {
        const Corpus& c = corpus(which);
        std::thread([&] { first[which] = footprint([&] { return battlefx::deserialize(std::string_view(c.text)); }); })
            .join();
        measured[which] = true;
    }
    return first[which];
}

void ValueTextRead(benchmark::State& state, int which) {
    const Corpus& c = corpus(which);
    const Footprint first = firstRead(which);
    for (auto _ : state) {
        Value v = battlefx::deserialize(std::string_view(c.text));
        benchmark::DoNotOptimize(v);
    }
    report(state, c.text.size(), first);
}

// One table of `state.range(0)` names, each given once, as a save keyed by unit names has it: the
// time per name should not grow with the table (the complexity fit below says whether it does).
void ValueTextReadWide(benchmark::State& state) {
    const auto names = static_cast<int>(state.range(0));
    std::string text = "{\n";
    for (int i = 0; i < names; ++i) text += "[\"unit" + std::to_string(i) + "\"]=" + std::to_string(i % 7) + ",\n";
    text += "}\n";
    for (auto _ : state) {
        Value v = battlefx::deserialize(std::string_view(text));
        benchmark::DoNotOptimize(v);
    }
    state.SetComplexityN(names);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

// ---- the same document as JSON --------------------------------------------------------------------

void NlohmannDump(benchmark::State& state, int which) {
    const Corpus& c = corpus(which);
    for (auto _ : state) {
        std::string text = c.json.dump();
        benchmark::DoNotOptimize(text);
    }
    report(state, c.jsonText.size(), footprint([&] { return c.json.dump(); }));
}

void NlohmannParse(benchmark::State& state, int which) {
    const Corpus& c = corpus(which);
    for (auto _ : state) {
        Json j = Json::parse(c.jsonText);
        benchmark::DoNotOptimize(j);
    }
    report(state, c.jsonText.size(), footprint([&] { return Json::parse(c.jsonText); }));
}

void SimdjsonParse(benchmark::State& state, int which) {
    const Corpus& c = corpus(which);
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

// simdjson's writer: the parsed document (kept by one parser, parsed outside the loop) as text,
// made in a builder kept from one call to the next and copied into a fresh string, as
// `serialize` does with its thread's buffer. (simdjson::to_string grows a new builder on every
// call, and its large frees move malloc's mmap threshold, which changes the rivals' times.)
void SimdjsonDump(benchmark::State& state, int which) {
    const Corpus& c = corpus(which);
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    if (parser.parse(c.padded).get(doc)) {
        state.SkipWithError("simdjson parse failed");
        return;
    }
    simdjson::internal::string_builder<> builder;
    auto write = [&] {
        builder.clear();
        builder.append(doc);
        return std::string(builder.str());
    };
    for (auto _ : state) {
        std::string text = write();
        benchmark::DoNotOptimize(text);
    }
    report(state, c.jsonText.size(), footprint(write));
}

// ---- the ratios -----------------------------------------------------------------------------------

// The console output, and beside it the fastest CPU time of each benchmark (over its repetitions,
// or the min aggregate when only aggregates are reported) and its bytes_per_doc, for the table
// of ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
    struct Seen {
        double cpu = 0;
        double bytes = 0;
        bool any = false;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool single = r.run_type == Run::RT_Iteration;
            if (!single && r.aggregate_name != "min") continue;
            Seen& s = seen_[r.run_name.function_name];
            const double cpu = r.GetAdjustedCPUTime();
            if (!s.any || cpu < s.cpu) s.cpu = cpu;
            if (auto it = r.counters.find("bytes_per_doc"); it != r.counters.end()) s.bytes = it->second;
            s.any = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    const Seen* find(const std::string& name) const {
        auto it = seen_.find(name);
        return it == seen_.end() ? nullptr : &it->second;
    }

 private:
    std::map<std::string, Seen> seen_;
};

void printRatios(const RatioReporter& r) {
    auto cell = [&](const char* a, const char* b, const char* corpusName, bool bytes) {
        const auto* x = r.find(std::string(a) + "/" + corpusName);
        const auto* y = r.find(std::string(b) + "/" + corpusName);
        if (!x || !y) return std::string("-");
        const double num = bytes ? x->bytes : x->cpu, den = bytes ? y->bytes : y->cpu;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", den > 0 ? num / den : 0.0);
        return std::string(buf);
    };
    std::printf("\nratios on the fastest CPU time of each (pinned to one core, they compare like with like);\n"
                "simdjson chose its %s kernel:\n",
                simdjson::get_active_implementation()->name().c_str());
    std::printf("%-8s %16s %16s %16s %16s %16s %16s\n", "corpus", "read / simdjson", "nlohmann parse", "nlohmann dump",
                "simdjson dump", "dump / write", "doc bytes");
    std::printf("%-8s %16s %16s %16s %16s %16s %16s\n", "", "(goal <= 1.0)", "/ read", "/ write (>= 4.0)", "/ write",
                "into", "/ nlohmann (<=0.5)");
    for (const char* name : kCorpusNames) {
        std::printf("%-8s %16s %16s %16s %16s %16s %16s\n", name, cell("ValueTextRead", "SimdjsonParse", name, false).c_str(),
                    cell("NlohmannParse", "ValueTextRead", name, false).c_str(),
                    cell("NlohmannDump", "ValueTextWrite", name, false).c_str(),
                    cell("SimdjsonDump", "ValueTextWrite", name, false).c_str(),
                    cell("NlohmannDump", "ValueTextWriteInto", name, false).c_str(),
                    cell("ValueTextRead", "NlohmannParse", name, true).c_str());
    }
}

// The machine these run on is shared, so the fastest repetition is reported beside the mean and
// the median: it is the one least disturbed by other work.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void add(const char* name, void (*fn)(benchmark::State&, int), int which) {
    benchmark::RegisterBenchmark((std::string(name) + "/" + kCorpusNames[which]).c_str(), fn, which)
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", fastest);
}

}  // namespace

// Each comparison runs beside its rival, on one corpus and then the other: writing (into a fresh
// string, into a kept one, nlohmann's dump, simdjson's), then reading (the value text, nlohmann,
// simdjson).
//
// Unless the command line says otherwise, each benchmark runs 10 repetitions of 0.1 s, in a
// random order among the repetitions of all the others: a machine whose speed drifts over
// seconds then slows rivals alike, rather than whichever ran while it was slow, and the fastest
// repetitions that the ratios take are comparable.
int main(int argc, char** argv) {
    // Large blocks from the heap, which keeps what is freed: otherwise malloc moves its mmap and
    // trim thresholds as large blocks come and go, and a rival's time (nlohmann's dump above all)
    // depends on which benchmarks ran before it. Every rival now meets a warm heap, as in a client
    // that runs for a while.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=10";
    static char minTime[] = "--benchmark_min_time=0.1";
    args.insert(args.begin() + 1, {interleave, repetitions, minTime});  // later flags override these
    argc = static_cast<int>(args.size());
    argv = args.data();
    for (int which = 0; which < 2; ++which) {
        add("ValueTextWrite", ValueTextWrite, which);
        add("ValueTextWriteInto", ValueTextWriteInto, which);
        add("NlohmannDump", NlohmannDump, which);
        add("SimdjsonDump", SimdjsonDump, which);
    }
    for (int which = 0; which < 2; ++which) {
        add("ValueTextRead", ValueTextRead, which);
        add("NlohmannParse", NlohmannParse, which);
        add("SimdjsonParse", SimdjsonParse, which);
    }
    benchmark::RegisterBenchmark("ValueTextReadWide", ValueTextReadWide)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMicrosecond)
        ->Complexity(benchmark::oN);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
