// battlefx view: the page of a run, one HTML file that needs nothing from the network; with
// --watch, served and made again on every save; with --against, beside the changes from another
// scene's run.
#include "commands.hpp"
#include "output_file.hpp"
#include "run_options.hpp"
#include "watch_page.hpp"
#include "watch_server.hpp"

#include "stage/report/diff.hpp"
#include "stage/report/ghost.hpp"
#include "stage/report/report.hpp"

#include <algorithm>
#include <iostream>
#include <memory>

namespace battlefx::tool {

namespace {

// Holds the settings for one page or for a whole watch; makePage only reads them, so each new page
// starts from the same options.
struct ViewOptions {
    RunOptions run;
    std::string output;   // empty: NAME.html (with --watch: no file)
    std::string against;  // empty: no changes panel
    bool watch = false;
    WatchOptions served;
};

// The page of the options, and the files it read (those it got to when it could not be made).
WatchRun makePage(const ViewOptions& o, const Choreography& c, const std::string& output) {
    // The page is set only in the last step. Every early return leaves it empty, which is how
    // view() sees the failure, but still hands back the files gathered so far.
    WatchRun made;
    // A first list from the paths alone, for the case that a scene does not load: its file is then
    // still named among those read.
    made.files = {o.run.scene};
    if (!o.against.empty()) made.files.push_back(o.against);
    const auto scene = loadRunScene(o.run.scene);
    if (!scene) return made;
    // Replaces the first list now that the scene can name its skeleton files. The other scene's
    // path has to be added again below for that reason.
    made.files = inputFiles(o.run.scene, *scene);
    std::optional<stage::Scene> before;
    if (!o.against.empty()) {
        made.files.push_back(o.against);
        before = loadRunScene(o.against);
        if (!before) return made;
        // Both scenes often use the same skeletons, so a file already listed is not added twice.
        for (const auto& f : inputFiles(o.against, *before))
            if (std::find(made.files.begin(), made.files.end(), f) == made.files.end()) made.files.push_back(f);
    }
    // Placed after the list is complete, so that the output is compared with both scenes and all
    // their skeleton files, and before the run. An empty output means no file to protect.
    if (!output.empty() && refuseInputAsOutput(output, "page", made.files)) return made;
    const stage::Trace trace = stage::run(c, *scene, o.run.start, randomChoice(o.run));
    const stage::Report report = stage::report(trace, *scene);
    const auto& findings = report.findings;
    // Reads like "40 records, 1 timing check": only a count of one takes the singular.
    made.summary = std::to_string(trace.records.size()) + " records, " + std::to_string(findings.size()) +
                   (findings.size() == 1 ? " timing check" : " timing checks");
    std::string page;
    try {
        stage::PageInfo info;
        info.hits = stage::sceneHits(c, *scene, trace.records.size());
        info.source = stage::PageSource{"scene", o.run.scene, randomChoice(o.run)};
        page = stage::reportPage(trace, report, info);
    } catch (const stage::PageTooLarge& e) {
        std::cerr << "battlefx: " << (output.empty() ? o.run.name + "'s page" : output) << ": " << e.what() << "\n";
        return made;
    }
    if (before) {
        // Uses the same choreography, start option and random choice as the main run, so the
        // differences come from the scenes. Without --start each scene keeps its own start time.
        const stage::Trace first = stage::run(c, *before, o.run.start, randomChoice(o.run));
        const std::vector<stage::Change> changes = stage::diffRuns(first, trace);
        const stage::Report earlier = stage::report(first, *before);
        // Written without indentation, and bytes that are not UTF-8 are replaced; the default
        // handler would throw on them, and no catch here covers this call.
        const std::string ghost =
            stage::ghostData(first, earlier, trace).dump(-1, ' ', false, stage::TraceJson::error_handler_t::replace);
        // The changes run from the --against scene to the main one; swapping the arguments of
        // diffRuns would reverse their meaning.
        page = pageWithChanges(page, stage::diffJson(changes), o.against, ghost);
        // The earlier run's marks count towards what a browser opens as well.
        if (page.size() > stage::kPageMaxBytes) {
            // The exception is built only for its wording, so this message matches the one from
            // the catch above. It is not thrown.
            std::cerr << "battlefx: " << (output.empty() ? o.run.name + "'s page" : output) << ": "
                      << stage::PageTooLarge(page.size(), stage::kPageMaxBytes).what() << "\n";
            return made;
        }
        made.summary += ", " + std::to_string(changes.size()) + (changes.size() == 1 ? " change" : " changes") +
                        " from " + o.against;
    }
    made.page = std::move(page);
    return made;
}

// Without --watch it makes one page and writes it; with --watch the server is given a function
// that makes it.
int view(const ViewOptions& o) {
    const Choreography* c = findChoreography(o.run.name);
    if (!c) return kUsageError;
    if (o.watch) {
        WatchOptions served = o.served;
        served.watched = o.run.scene.empty() ? std::string("the demo scene") : o.run.scene;
        served.output = o.output;
        // Each call loads the scenes again, so saved changes are picked up. The function refers to
        // the locals here, which is sound because they last until serveWatched returns.
        return serveWatched(served, [&] { return makePage(o, *c, o.output); });
    }
    // The default name is settled before the page is made, so that it too is checked against the
    // inputs.
    const std::string file = o.output.empty() ? o.run.name + ".html" : o.output;
    const WatchRun made = makePage(o, *c, file);
    // The reason has already been printed where the page failed, so only the exit code is left to
    // give.
    if (!made.page) return kUsageError;
    if (!writeOutputFile(file, *made.page, "page")) return kUsageError;
    std::cout << "wrote " << file << " (" << made.summary << ")\n";
    return 0;
}

}  // namespace

Command addViewCommand(CLI::App& parent) {
    auto o = std::make_shared<ViewOptions>();
    CLI::App* app = parent.add_subcommand(
        "view", "Write a run's page: its timeline, a stage that plays it back, and its timing checks");
    addRunOptions(*app, o->run, true);
    app->add_option("-o,--output", o->output, "The HTML file to write (default NAME.html; with --watch, none)");
    app->add_option("--against", o->against,
                    "Another scene (JSON): the page lists what changed from the run on it to this one")
        ->check(CLI::ExistingFile);
    addWatchOptions(*app, o->watch, o->served);
    // The callback shares ownership of the options, which keeps them alive after this function for
    // both the parser and view().
    return {app, [o] { return view(*o); }};
}

}  // namespace battlefx::tool
