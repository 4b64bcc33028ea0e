// battlefx list, battlefx play.
#include "commands.hpp"

#include "stage/recording_host.hpp"
#include "stage/timeline_svg.hpp"

#include <battlefx/registry.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

namespace battlefx::tool {

namespace {

std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// The registered names nearest to `name`, nearest first.
std::vector<std::string_view> closestNames(std::string_view name, std::size_t count) {
    std::vector<std::pair<std::size_t, std::string_view>> scored;
    for (const Choreography* c : root().entries()) scored.emplace_back(editDistance(name, c->name), c->name);
    std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < scored.size() && i < count; ++i) out.push_back(scored[i].second);
    return out;
}

struct PlayOptions {
    std::string name;
    std::string scene;
    std::optional<double> start;
    bool json = false;
    std::string random;
    std::optional<std::uint64_t> seed;
    std::string svg;
};

int play(const PlayOptions& o) {
    const Choreography* c = root().find(o.name);
    if (!c) {
        std::cerr << "battlefx: unknown choreography '" << o.name << "'";
        const auto near = closestNames(o.name, 3);
        for (std::size_t i = 0; i < near.size(); ++i) std::cerr << (i ? ", " : "; closest: ") << near[i];
        std::cerr << "\n";
        return kUsageError;
    }
    stage::Scene scene;
    std::vector<std::string> ignored;
    try {
        scene = o.scene.empty() ? stage::demoScene() : stage::loadScene(o.scene, &ignored);
    } catch (const stage::SceneError& e) {
        std::cerr << "battlefx: " << e.what() << "\n";
        return kUsageError;
    }
    for (const auto& path : ignored) std::cerr << "battlefx: " << o.scene << ": " << path << ": unknown field, ignored\n";
    stage::RandomChoice random;
    if (o.random == "low") random.mode = stage::RandomChoice::Mode::low;
    if (o.random == "high") random.mode = stage::RandomChoice::Mode::high;
    random.seed = o.seed.value_or(1);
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
    app->add_option("--start", o->start, "Start time, overriding the scene's")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                return std::isfinite(v) && end && *end == '\0' ? "" : "expected a finite number of seconds";
            },
            "SECONDS"));
    app->add_flag("--json", o->json, "Write the trace as JSON");
    auto* rnd = app->add_option("--random", o->random, "Random draws: always the low or the high end of the range")
                    ->check(CLI::IsMember({"low", "high"}));
    app->add_option("--seed", o->seed, "Seed of the uniform random generator (default 1)")->excludes(rnd);
    app->add_option("--svg", o->svg, "Also draw the timeline as an SVG picture into this file");
    return {app, [o] { return play(*o); }};
}

}  // namespace battlefx::tool
