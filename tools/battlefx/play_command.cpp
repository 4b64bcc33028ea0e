// battlefx list, battlefx play.
#include "commands.hpp"
#include "output_file.hpp"
#include "run_options.hpp"

#include "stage/host/recording_host.hpp"
#include "stage/report/report.hpp"

#include <battlefx/registry.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace battlefx::tool {

namespace {

struct PlayOptions {
    RunOptions run;
    bool json = false;
    std::string svg;
};

int play(const PlayOptions& o) {
    const Choreography* c = findChoreography(o.run.name);
    if (!c) return kUsageError;
    const std::optional<stage::Scene> scene = loadRunScene(o.run.scene);
    if (!scene) return kUsageError;
    if (!o.svg.empty() && refuseInputAsOutput(o.svg, "picture", inputFiles(o.run.scene, *scene))) return kUsageError;
    const std::string_view sceneName = o.run.scene.empty() ? std::string_view("the demo scene") : o.run.scene;
    if (scene->sponsors.empty())
        std::cerr << "battlefx: " << sceneName << ": no sponsors; " << c->name << " plays with none\n";
    if (scene->targets.empty() && (c->kind == Kind::attack || c->kind == Kind::skill))
        std::cerr << "battlefx: " << sceneName << ": no targets; " << c->name << " plays with none\n";
    const stage::Trace trace = stage::run(*c, *scene, o.run.start, randomChoice(o.run));
    if (!o.svg.empty() && !writeOutputFile(o.svg, stage::reportSvg(trace), "picture")) return kUsageError;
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
    addRunOptions(*app, o->run, true);
    app->add_flag("--json", o->json, "Write the trace as JSON");
    app->add_option("--svg", o->svg, "Also draw the timeline as an SVG picture into this file");
    return {app, [o] { return play(*o); }};
}

}  // namespace battlefx::tool
