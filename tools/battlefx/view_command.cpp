// battlefx view: the page of a run, one HTML file that needs nothing from the network.
#include "commands.hpp"
#include "output_file.hpp"
#include "run_options.hpp"
#include "watch_server.hpp"

#include "stage/report/report.hpp"

#include <iostream>
#include <memory>

namespace battlefx::tool {

namespace {

struct ViewOptions {
    RunOptions run;
    std::string output;  // empty: NAME.html (with --watch: no file)
    bool watch = false;
    WatchOptions served;
};

std::string summaryOf(const stage::Trace& trace, const stage::Report& report) {
    const auto& findings = report.findings;
    return std::to_string(trace.records.size()) + " records, " + std::to_string(findings.size()) +
           (findings.size() == 1 ? " timing check" : " timing checks");
}

// The page of one run, made again on every save of the scene or its skeleton files.
int watchView(const ViewOptions& o, const Choreography& c) {
    WatchOptions served = o.served;
    served.watched = o.run.scene.empty() ? std::string("the demo scene") : o.run.scene;
    served.output = o.output;
    return serveWatched(served, [&]() -> WatchRun {
        WatchRun made;
        made.files = {o.run.scene};
        const auto scene = loadRunScene(o.run.scene);
        if (!scene) return made;
        made.files = inputFiles(o.run.scene, *scene);
        if (!o.output.empty() && refuseInputAsOutput(o.output, "page", made.files)) return made;
        const stage::Trace trace = stage::run(c, *scene, o.run.start, randomChoice(o.run));
        const stage::Report report = stage::report(trace, *scene);
        made.page = stage::reportPage(trace, report);
        made.summary = summaryOf(trace, report);
        return made;
    });
}

int view(const ViewOptions& o) {
    const Choreography* c = findChoreography(o.run.name);
    if (!c) return kUsageError;
    if (o.watch) return watchView(o, *c);
    const auto scene = loadRunScene(o.run.scene);
    if (!scene) return kUsageError;
    const std::string file = o.output.empty() ? o.run.name + ".html" : o.output;
    if (refuseInputAsOutput(file, "page", inputFiles(o.run.scene, *scene))) return kUsageError;
    const stage::Trace trace = stage::run(*c, *scene, o.run.start, randomChoice(o.run));
    const stage::Report report = stage::report(trace, *scene);
    if (!writeOutputFile(file, stage::reportPage(trace, report), "page")) return kUsageError;
    std::cout << "wrote " << file << " (" << summaryOf(trace, report) << ")\n";
    return 0;
}

}  // namespace

Command addViewCommand(CLI::App& parent) {
    auto o = std::make_shared<ViewOptions>();
    CLI::App* app = parent.add_subcommand(
        "view", "Write a run's page: its timeline, a stage that plays it back, and its timing checks");
    addRunOptions(*app, o->run, true);
    app->add_option("-o,--output", o->output, "The HTML file to write (default NAME.html; with --watch, none)");
    addWatchOptions(*app, o->watch, o->served);
    return {app, [o] { return view(*o); }};
}

}  // namespace battlefx::tool
