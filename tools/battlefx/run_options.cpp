#include "run_options.hpp"

#include <battlefx/registry.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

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

}  // namespace

void addRunOptions(CLI::App& app, RunOptions& o, bool nameRequired) {
    auto* name = app.add_option("name", o.name, "Choreography name, as `battlefx list` shows it");
    if (nameRequired) name->required();
    app.add_option("scene", o.scene, "Scene file (JSON); without one, the built-in demo scene")
        ->check(CLI::ExistingFile);
    app.add_option("--start", o.start, "Start time, overriding the scene's")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                return std::isfinite(v) && end && *end == '\0' ? "" : "expected a finite number of seconds";
            },
            "SECONDS"));
    auto* rnd = app.add_option("--random", o.random, "Random draws: always the low or the high end of the range")
                    ->check(CLI::IsMember({"low", "high"}));
    app.add_option("--seed", o.seed, "Seed of the uniform random generator (default 1)")->excludes(rnd);
}

const Choreography* findChoreography(const std::string& name) {
    if (const Choreography* c = root().find(name)) return c;
    std::vector<std::pair<std::size_t, std::string_view>> scored;
    for (const Choreography* c : root().entries()) scored.emplace_back(editDistance(name, c->name), c->name);
    std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::cerr << "battlefx: unknown choreography '" << name << "'";
    for (std::size_t i = 0; i < scored.size() && i < 3; ++i) std::cerr << (i ? ", " : "; closest: ") << scored[i].second;
    std::cerr << "\n";
    return nullptr;
}

std::optional<stage::Scene> loadRunScene(const std::string& path) {
    std::vector<std::string> ignored;
    try {
        stage::Scene scene = path.empty() ? stage::demoScene() : stage::loadScene(path, &ignored);
        for (const auto& field : ignored) std::cerr << "battlefx: " << path << ": " << field << ": unknown field, ignored\n";
        return scene;
    } catch (const stage::SceneError& e) {
        std::cerr << "battlefx: " << e.what() << "\n";
        return std::nullopt;
    }
}

stage::RandomChoice randomChoice(const RunOptions& o) {
    stage::RandomChoice random;
    if (o.random == "low") random.mode = stage::RandomChoice::Mode::low;
    if (o.random == "high") random.mode = stage::RandomChoice::Mode::high;
    random.seed = o.seed.value_or(1);
    return random;
}

}  // namespace battlefx::tool
