// Fuzzes the scene reader and a few choreographies on what it reads: a scene text is either
// refused with stage::SceneError or read, never a fault; a scene that was read plays on the
// reference stage without a fault and its trace writes as JSON. The scene's bounds (a display
// repeats at most 1000 times) keep every run short.
#include <battlefx/stage/recording_host.hpp>

#include <battlefx/registry.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    battlefx::stage::Scene scene;
    try {
        scene = battlefx::stage::parseScene(text, "fuzz");
    } catch (const battlefx::stage::SceneError&) {
        return 0;  // any other exception escapes and is reported as a crash
    }

    // Three registered choreographies picked by the input, so that the fuzzer can steer to all.
    const auto entries = battlefx::root().entries();
    if (entries.empty()) return 0;
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char b : text.substr(0, 64)) h = (h ^ static_cast<std::uint8_t>(b)) * 1099511628211ull;
    for (int k = 0; k < 3; ++k) {
        const battlefx::Choreography& c = *entries[(h >> (k * 16)) % entries.size()];
        const battlefx::stage::RandomChoice random{k == 0 ? battlefx::stage::RandomChoice::Mode::seeded
                                                          : battlefx::stage::RandomChoice::Mode::low,
                                                   h};
        const battlefx::stage::Trace trace = battlefx::stage::run(c, scene, std::nullopt, random);
        (void)battlefx::stage::traceJson(trace);
    }
    return 0;
}
