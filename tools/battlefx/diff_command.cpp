// battlefx diff: what moved between two runs, record by record, the way a designer reads it.
//
//   battlefx diff NAME A.json B.json          one choreography on two scenes
//   battlefx diff NAME1 NAME2 [SCENE]         two choreographies on one scene
//   battlefx diff A.trace.json B.trace.json   two saved `play --json` traces
#include "commands.hpp"
#include "run_options.hpp"

#include "stage/input/trace_file.hpp"
#include "stage/report/diff.hpp"

#include <iostream>
#include <memory>

namespace battlefx::tool {

namespace {

struct DiffOptions {
    std::vector<std::string> operands;
    bool json = false;
    RunOptions run;  // --start, --random and --seed
};

// One side of the comparison: a run made now, or a saved trace.
struct Side {
    stage::Trace trace;
    std::string label;
};

std::optional<Side> runOn(const Choreography& c, const std::string& scenePath, const RunOptions& o) {
    const auto scene = loadRunScene(scenePath);
    if (!scene) return std::nullopt;
    return Side{stage::run(c, *scene, o.start, randomChoice(o)),
                std::string(c.name) + " on " + (scenePath.empty() ? std::string("the demo scene") : scenePath)};
}

std::optional<Side> saved(const std::string& path) {
    try {
        stage::Trace t = stage::loadTrace(path);
        return Side{std::move(t), path};
    } catch (const stage::SceneError& e) {
        std::cerr << "battlefx: " << e.what() << "\n";
        return std::nullopt;
    }
}

int diff(const DiffOptions& o) {
    const auto& args = o.operands;
    if (args.size() < 2 || args.size() > 3) {
        std::cerr << "battlefx: diff takes NAME A.json B.json, NAME1 NAME2 [SCENE] or A.trace.json B.trace.json\n";
        return kUsageError;
    }
    std::optional<Side> a, b;
    if (const Choreography* first = root().find(args[0])) {
        if (const Choreography* second = root().find(args[1])) {
            const std::string scene = args.size() == 3 ? args[2] : std::string();
            a = runOn(*first, scene, o.run);
            if (a) b = runOn(*second, scene, o.run);
        } else {
            if (args.size() != 3) {
                std::cerr << "battlefx: diff " << args[0] << " needs two scenes to compare, or a second choreography: "
                          << "diff " << args[0] << " A.json B.json\n";
                return kUsageError;
            }
            a = runOn(*first, args[1], o.run);
            if (a) b = runOn(*first, args[2], o.run);
        }
    } else {
        if (args.size() != 2) {
            // Three operands start with a choreography's name: say which names come near.
            findChoreography(args[0]);
            return kUsageError;
        }
        a = saved(args[0]);
        if (a) b = saved(args[1]);
    }
    if (!a || !b) return kUsageError;

    const std::vector<stage::Change> changes = stage::diffRuns(a->trace, b->trace);
    if (o.json) {
        std::cout << stage::diffJson(changes) << "\n";
    } else {
        std::cout << stage::printable(a->label) << " → " << stage::printable(b->label) << "\n";
        if (changes.empty()) std::cout << "no differences\n";
        else std::cout << stage::diffTable(changes);
    }
    return changes.empty() ? 0 : 1;
}

}  // namespace

Command addDiffCommand(CLI::App& parent) {
    auto o = std::make_shared<DiffOptions>();
    CLI::App* app = parent.add_subcommand(
        "diff", "Compare two runs record by record: one choreography on two scenes, two choreographies on one "
                "scene, or two saved traces; exit 1 when they differ");
    app->add_option("runs", o->operands, "NAME A.json B.json | NAME1 NAME2 [SCENE] | A.trace.json B.trace.json")
        ->required()
        ->expected(2, 3);
    app->add_flag("--json", o->json, "Write the changes as JSON");
    app->add_option("--start", o->run.start, "Start time of both runs, overriding the scenes'");
    addRandomOptions(*app, o->run);
    return {app, [o] { return diff(*o); }};
}

}  // namespace battlefx::tool
