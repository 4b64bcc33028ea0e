// battlefx list, battlefx play.
#include "commands.hpp"

#include "stage/memory_reserve.hpp"
#include "stage/recording_host.hpp"
#include "stage/timeline_svg.hpp"

#include <battlefx/registry.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

namespace battlefx::tool {

namespace {

// The registered names nearest to `name`, nearest first.
std::vector<std::string_view> closestChoreographies(std::string_view name, std::size_t count) {
    std::vector<std::string_view> names;
    for (const Choreography* c : root().entries()) names.push_back(c->name);
    return closestNames(name, names, count, static_cast<std::size_t>(-1));
}

// The largest start time a scene or --start gives (times stay within a million seconds).
constexpr double kMaxStart = 1e6;

struct PlayOptions {
    std::string name;
    std::string scene;
    std::optional<double> start;
    bool json = false;
    std::string random;
    std::optional<std::uint64_t> seed;  // from seedText
    std::string seedText;
    std::string svg;
};

int play(const PlayOptions& o) {
    const Choreography* c = root().find(o.name);
    if (!c) {
        std::cerr << "battlefx: unknown choreography '" << o.name << "'";
        const auto near = closestChoreographies(o.name, 3);
        for (std::size_t i = 0; i < near.size(); ++i) std::cerr << (i ? ", " : "; closest: ") << near[i];
        std::cerr << "\n";
        return kUsageError;
    }
    stage::Scene scene;
    std::vector<std::string> ignored;
    // Unknown fields are named first, also when a later error refuses the scene: a misspelt
    // field is often why a later one is missing.
    const auto nameIgnored = [&] {
        for (const auto& path : ignored)
            std::cerr << "battlefx: " << o.scene << ": " << path << ": unknown field, ignored\n";
    };
    try {
        scene = o.scene.empty() ? stage::demoScene() : stage::loadScene(o.scene, &ignored);
    } catch (const stage::SceneError& e) {
        nameIgnored();
        std::cerr << "battlefx: " << e.what() << "\n";
        return kUsageError;
    }
    nameIgnored();
    const std::string_view sceneName = o.scene.empty() ? std::string_view("the demo scene") : o.scene;
    if (scene.sponsors.empty())
        std::cerr << "battlefx: " << sceneName << ": no sponsors; " << c->name << " plays with none\n";
    if (scene.targets.empty() && (c->kind == Kind::attack || c->kind == Kind::skill))
        std::cerr << "battlefx: " << sceneName << ": no targets; " << c->name << " plays with none\n";
    stage::RandomChoice random;
    if (o.random == "low") random.mode = stage::RandomChoice::Mode::low;
    if (o.random == "high") random.mode = stage::RandomChoice::Mode::high;
    random.seed = o.seed.value_or(1);
    // Held until the trace is written: running out of memory while writing it unwinds too.
    const stage::MemoryReserve reserve;
    const stage::Trace trace = stage::run(*c, scene, o.start, random);
    if (!o.svg.empty()) {
        std::ofstream out(o.svg, std::ios::binary);
        out << stage::traceSvg(trace);
        if (!out.flush()) {
            std::cerr << "battlefx: " << o.svg << ": cannot write the picture\n";
            return 1;
        }
    }
    std::cout << (o.json ? stage::traceJson(trace) + "\n" : stage::traceTable(trace));
    return 0;
}

}  // namespace

Command addListCommand(CLI::App& parent) {
    auto json = std::make_shared<bool>(false);
    CLI::App* app = parent.add_subcommand("list", "List every registered choreography with its kind and family");
    app->add_flag("--json", *json, "Write the list as JSON: an array of {name, kind, family}");
    return {app, [json] {
                if (*json) {
                    nlohmann::ordered_json list = nlohmann::ordered_json::array();
                    for (const Choreography* c : root().entries()) {
                        const std::string_view family = familyName(c->name);
                        nlohmann::ordered_json familyJson = family.empty() ? nullptr : nlohmann::ordered_json(family);
                        list.push_back({{"name", c->name}, {"kind", kindName(c->kind)}, {"family", familyJson}});
                    }
                    std::cout << list.dump(2) << "\n";
                    return 0;
                }
                for (const Choreography* c : root().entries())
                    std::cout << c->name << "\t" << kindName(c->kind) << "\t" << familyName(c->name) << "\n";
                return 0;
            }};
}

Command addPlayCommand(CLI::App& parent) {
    auto o = std::make_shared<PlayOptions>();
    CLI::App* app = parent.add_subcommand("play", "Run a choreography on a scene and print its trace and duration");
    app->add_option("name", o->name, "Choreography name, as `battlefx list` shows it")->required();
    app->add_option("scene", o->scene, "Scene file (JSON); without one, the built-in demo scene")
        ->check(CLI::ExistingFile);
    app->add_option("--start", o->start, "Start time, overriding the scene's (from -1000000 to 1000000)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                return std::isfinite(v) && std::fabs(v) <= kMaxStart && end != text.c_str() && *end == '\0'
                           ? ""
                           : "expected a finite number of seconds from -1000000 to 1000000";
            },
            "SECONDS"));
    app->add_flag("--json", o->json, "Write the trace as JSON");
    auto* rnd = app->add_option("--random", o->random, "Random draws: always the low or the high end of the range")
                    ->check(CLI::IsMember({"low", "high"}));
    // Decimal digits only: the parser's own conversion would wrap -1 round and read 010 as octal.
    app->add_option("--seed", o->seedText, "Seed of the uniform random generator, 0 to 18446744073709551615 (default 1)")
        ->excludes(rnd)
        ->check(CLI::Validator(
            [o](std::string& text) -> std::string {
                std::uint64_t v = 0;
                const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
                if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())) || r.ec != std::errc() ||
                    r.ptr != text.data() + text.size())
                    return "expected a whole number from 0 to 18446744073709551615";
                o->seed = v;
                return "";
            },
            "N"));
    app->add_option("--svg", o->svg, "Also draw the timeline as an SVG picture into this file");
    return {app, [o] { return play(*o); }};
}

}  // namespace battlefx::tool
