// battlefx view: the page of a run, one HTML file that needs nothing from the network.
#include "commands.hpp"
#include "output_file.hpp"
#include "run_options.hpp"

#include "stage/report/report.hpp"

#include <iostream>
#include <memory>

namespace battlefx::tool {

namespace {

struct ViewOptions {
    RunOptions run;
    std::string output;  // empty: NAME.html
};

int view(const ViewOptions& o) {
    const Choreography* c = findChoreography(o.run.name);
    if (!c) return kUsageError;
    const auto scene = loadRunScene(o.run.scene);
    if (!scene) return kUsageError;
    const std::string file = o.output.empty() ? o.run.name + ".html" : o.output;
    if (refuseInputAsOutput(file, "page", inputFiles(o.run.scene, *scene))) return kUsageError;
    const stage::Trace trace = stage::run(*c, *scene, o.run.start, randomChoice(o.run));
    const stage::Report report = stage::report(trace, *scene);
    std::string page;
    try {
        page = stage::reportPage(trace, report);
    } catch (const stage::PageTooLarge& e) {
        std::cerr << "battlefx: " << file << ": " << e.what() << "\n";
        return kUsageError;
    }
    if (!writeOutputFile(file, page, "page")) return kUsageError;
    const auto& findings = report.findings;
    std::cout << "wrote " << file << " (" << trace.records.size() << " records, " << findings.size()
              << (findings.size() == 1 ? " timing check" : " timing checks") << ")\n";
    return 0;
}

}  // namespace

Command addViewCommand(CLI::App& parent) {
    auto o = std::make_shared<ViewOptions>();
    CLI::App* app = parent.add_subcommand(
        "view", "Write a run's page: its timeline, a stage that plays it back, and its timing checks");
    addRunOptions(*app, o->run, true);
    app->add_option("-o,--output", o->output, "The HTML file to write (default NAME.html)");
    return {app, [o] { return view(*o); }};
}

}  // namespace battlefx::tool
