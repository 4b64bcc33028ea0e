// Reading a large skeleton file: about 10 MB of skeleton JSON in the form the Spine editor
// exports (many animations, each with bone, slot, deform and event timelines), parsed into the
// animation lengths and events the stage answers from. Reports MB/s of the file's text.
#include "stage/input/skeleton.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A skeleton of `animations` animations; each has 12 bones with rotate, translate and scale
// timelines, 4 slots with attachment and colour timelines, a deform timeline and events,
// `keys` keys per timeline.
std::string largeSkeleton(int animations, int keys) {
    std::string out = R"({"skeleton": {"hash": "bench", "spine": "3.8.99", "width": 300, "height": 400},
"bones": [{"name": "root"}], "slots": [], "animations": {)";
    char buf[128];
    const auto keyList = [&](std::string& s, const char* extra) {
        s += '[';
        for (int k = 0; k < keys; ++k) {
            std::snprintf(buf, sizeof buf, R"(%s{"time": %.4f, %s, "curve": [0.25, 0, 0.75, 1]})", k ? ", " : "",
                          k * 0.0333, extra);
            s += buf;
        }
        s += ']';
    };
    for (int a = 0; a < animations; ++a) {
        std::snprintf(buf, sizeof buf, R"(%s"Anim%d": {"bones": {)", a ? ",\n" : "", a);
        out += buf;
        for (int b = 0; b < 12; ++b) {
            std::snprintf(buf, sizeof buf, R"(%s"bone%d": {"rotate": )", b ? ", " : "", b);
            out += buf;
            keyList(out, R"("angle": 12.5)");
            out += R"(, "translate": )";
            keyList(out, R"("x": 3.25, "y": -1.5)");
            out += R"(, "scale": )";
            keyList(out, R"("x": 1.05, "y": 0.95)");
            out += '}';
        }
        out += R"(}, "slots": {)";
        for (int s = 0; s < 4; ++s) {
            std::snprintf(buf, sizeof buf, R"(%s"slot%d": {"attachment": )", s ? ", " : "", s);
            out += buf;
            keyList(out, R"("name": "image")");
            out += R"(, "color": )";
            keyList(out, R"("color": "ffffffff")");
            out += '}';
        }
        out += R"(}, "deform": {"default": {"slot0": {"mesh": )";
        keyList(out, R"("offset": 2, "vertices": [0.5, 1.5, 2.5, 3.5])");
        out += R"(}}}, "events": [{"time": 0.2, "name": "cast"}, {"time": 0.5, "name": "hurt"}]})";
    }
    out += "}}";
    return out;
}

void BM_ParseSkeleton10MB(benchmark::State& state) {
    const std::string text = largeSkeleton(110, 30);
    for (auto _ : state) {
        battlefx::stage::Skeleton s = battlefx::stage::parseSkeleton(text, "bench.json");
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseSkeleton10MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
