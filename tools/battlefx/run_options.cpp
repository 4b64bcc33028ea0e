/*
 * Puts the options of a run on a CLI11 parser and turns what was parsed into the choreography,
 * scene and random source that a run needs. The parser writes into the caller's RunOptions, and
 * the seed's validator also fills in a field there, so that object must outlive the parsing. Only
 * after it may the options be read by the lookup, loading and random helpers. A failed lookup or
 * load says why on stderr and returns an empty result, which leaves the exit code to the command.
 */
#include "run_options.hpp"

#include <battlefx/registry.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace battlefx::tool {

namespace {

// The largest start time --start takes: times stay within a million seconds, as in scenes.
constexpr double kMaxStart = 1e6;

}  // namespace

void addRandomOptions(CLI::App& app, RunOptions& o) {
    // The handle is kept so that --seed can exclude this option: a fixed end of the range and a
    // seed can not be asked for together.
    auto* rnd = app.add_option("--random", o.random, "Random draws: always the low or the high end of the range")
                    ->check(CLI::IsMember({"low", "high"}));
    // Decimal digits only: the parser's own conversion would wrap -1 round and read 010 as octal.
    app.add_option("--seed", o.seedText, "Seed of the uniform random generator, 0 to 18446744073709551615 (default 1)")
        ->excludes(rnd)
        ->check(CLI::Validator(
            [&o](std::string& text) -> std::string {
                // Three things can refuse the text: no digit in front, a value past 64 bits
                // (18446744073709551616 is one too many), or characters left over, as in 12x. The
                // test for empty comes before front() is read.
                std::uint64_t v = 0;
                const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
                if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())) || r.ec != std::errc() ||
                    r.ptr != text.data() + text.size())
                    return "expected a whole number from 0 to 18446744073709551615";
                // The check itself stores the number, since the option is bound to seedText.
                // Without --seed the field stays unset and randomChoice falls back to 1.
                o.seed = v;
                return "";
            },
            "N"));
}

void addRunOptions(CLI::App& app, RunOptions& o, bool nameRequired) {
    auto* name = app.add_option("name", o.name, "Choreography name, as `battlefx list` shows it");
    if (nameRequired) name->required();
    app.add_option("scene", o.scene, "Scene file (JSON); without one, the built-in demo scene")
        ->check(CLI::ExistingFile);
    app.add_option("--start", o.start, "Start time, overriding the scene's (from -1000000 to 1000000)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // strtod stops at the first character it can not use, so the end pointer tells an
                // empty text (nothing read) and "5s" (something left) from a number. It also reads
                // "nan" and "inf", which isfinite turns away. Both limits are themselves allowed.
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                return std::isfinite(v) && std::fabs(v) <= kMaxStart && end != text.c_str() && *end == '\0'
                           ? ""
                           : "expected a finite number of seconds from -1000000 to 1000000";
            },
            "SECONDS"));
    addRandomOptions(app, o);
}

const Choreography* findChoreography(const std::string& name) {
    if (const Choreography* c = root().find(name)) return c;
    std::vector<std::string_view> names;
    for (const Choreography* c : root().entries()) names.push_back(c->name);
    std::cerr << "battlefx: unknown choreography '" << name << "'";
    // The largest size_t lifts the bound that the option validators set, so even a name far from
    // all others gets suggestions.
    const auto near = closestNames(name, names, 3, static_cast<std::size_t>(-1));
    for (std::size_t i = 0; i < near.size(); ++i) std::cerr << (i ? ", " : "; closest: ") << near[i];
    std::cerr << "\n";
    return nullptr;
}

std::optional<stage::Scene> loadRunScene(const std::string& path) {
    std::vector<std::string> ignored, warnings;
    // Called on both ways out, and before the error is printed. For the demo scene both lists stay
    // empty and nothing is said.
    const auto nameIgnored = [&] { sayInputNotes(path, ignored, warnings); };
    try {
        stage::Scene scene = path.empty() ? stage::demoScene() : stage::loadScene(path, &ignored, &warnings);
        nameIgnored();
        return scene;
    } catch (const stage::SceneError& e) {
        nameIgnored();
        std::cerr << "battlefx: " << e.what() << "\n";
        return std::nullopt;
    }
}

void sayInputNotes(const std::string& file, const std::vector<std::string>& ignored,
                   const std::vector<std::string>& warnings) {
    // The file's name is put in front of ignored fields only; a warning is printed as it stands
    // and has to name its file itself.
    for (const auto& field : ignored) std::cerr << "battlefx: " << file << ": " << field << ": unknown field, ignored\n";
    for (const auto& w : warnings) std::cerr << "battlefx: " << w << "\n";
}

stage::RandomChoice randomChoice(const RunOptions& o) {
    // With neither word given, the mode stays at the type's default. The seed is filled in either
    // way.
    stage::RandomChoice random;
    if (o.random == "low") random.mode = stage::RandomChoice::Mode::low;
    if (o.random == "high") random.mode = stage::RandomChoice::Mode::high;
    random.seed = o.seed.value_or(1);
    return random;
}

}  // namespace battlefx::tool
