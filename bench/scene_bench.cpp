// Reading a scene: a large one (n units, every one a target with a hit record) in time linear in
// its size. SceneRead/n reports bytes per second; read 100,000 units against 1,000 to see that
// the time per byte stays put.
#include <battlefx/stage/scene.hpp>

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string sceneText(std::size_t n) {
    std::string text = R"({"units": {)";
    for (std::size_t i = 0; i < n; ++i)
        text += (i ? ",\"u" : "\"u") + std::to_string(i) + R"(": {"x": 1, "strings": {"ID": "21070"}})";
    text += R"(}, "sponsors": ["u0"], "targets": [)";
    for (std::size_t i = 0; i < n; ++i) text += (i ? ",\"u" : "\"u") + std::to_string(i) + "\"";
    text += R"(], "params": {"sp": [{"acel": 2}], "tg": [)";
    for (std::size_t i = 0; i < n; ++i) text += i ? R"(,{"dm": 5, "ht": 1})" : R"({"dm": 5, "ht": 1})";
    return text + "]}}";
}

void SceneRead(benchmark::State& state) {
    const std::string text = sceneText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        battlefx::stage::Scene scene = battlefx::stage::parseScene(text, "bench.json");
        benchmark::DoNotOptimize(scene.targets.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(SceneRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
