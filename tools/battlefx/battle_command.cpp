// battlefx battle: a scripted battle played as the client plays one, printed, as one trace, or
// as one page.
#include "commands.hpp"
#include "output_file.hpp"
#include "run_options.hpp"
#include "watch_server.hpp"

#include "stage/script/battle.hpp"
#include "stage/report/report.hpp"

#include <iostream>
#include <memory>

namespace battlefx::tool {

namespace {

// Registers the battle subcommand and carries a script from loading to a printed result, an HTML
// page or a watched page. A plain run loads the script, plays it, prints it and then builds the
// page if an output is named. With watching on, the same stages sit in a callback given to
// serveWatched, which returns the page and its list of input files instead of writing them. Both
// paths check the output against the input files before playing, so a refused target costs no run.
// One BattleOptions, filled by the parser, feeds all of it.
struct BattleOptions;
stage::PageInfo pageInfo(const BattleOptions& o, const stage::BattleRun& run, const stage::BattleScript& script);

struct BattleOptions {
    std::string script;  // empty: the built-in demo battle
    std::string output;  // empty: no page
    bool json = false;
    RunOptions run;  // only its random source
    bool watch = false;
    WatchOptions served;
};

// What the battle's page shows beside its trace: the actions' bands, the misses and its source.
stage::PageInfo pageInfo(const BattleOptions& o, const stage::BattleRun& run, const stage::BattleScript& script) {
    stage::PageInfo info;
    info.actions = stage::pageActions(run, script.scene);
    info.hits = stage::pageHits(run, script);
    // Takes the random choice from the same options as the run itself, so the page states the
    // source the battle was played with. The script path stays empty for the demo battle.
    info.source = stage::PageSource{"script", o.script, randomChoice(o.run)};
    return info;
}

// The battle's page, made again on every save of the script or its skeleton files.
int watchBattle(const BattleOptions& o) {
    // The options arrive const, so the watched name and the output are filled in on a copy.
    WatchOptions served = o.served;
    served.watched = o.script.empty() ? std::string("the demo battle") : o.script;
    served.output = o.output;
    // The callback holds o by reference and must not be called after this function returns.
    return serveWatched(served, [&]() -> WatchRun {
        WatchRun made;
        // Set before loading, so that a pass that fails to load still returns the script's path.
        // Once the scene is known, the full list replaces it.
        made.files = {o.script};
        stage::BattleScript script;
        // Fresh for each pass, so notes from an earlier save are not repeated.
        std::vector<std::string> ignored, warnings;
        try {
            script = o.script.empty() ? stage::demoBattle()
                                      : stage::loadBattle(o.script, &ignored, stage::registered, &warnings);
        } catch (const stage::SceneError& e) {
            sayInputNotes(o.script, ignored, warnings);
            std::cerr << "battlefx: " << e.what() << "\n";
            return made;
        }
        sayInputNotes(o.script, ignored, warnings);
        made.files = inputFiles(o.script, script.scene);
        // Checked on every pass, because an edited script can bring in other input files.
        if (!o.output.empty() && refuseInputAsOutput(o.output, "page", made.files)) return made;
        stage::BattleRun run;
        try {
            run = stage::runBattle(script, randomChoice(o.run));
        } catch (const stage::BattleLimitError& e) {
            std::cerr << "battlefx: " << (o.script.empty() ? std::string("the demo battle") : o.script) << ": "
                      << e.what() << "\n";
            return made;
        }
        const stage::Report report = stage::report(run.trace, script.scene);
        try {
            made.page = stage::reportPage(run.trace, report, pageInfo(o, run, script));
        } catch (const stage::PageTooLarge& e) {
            std::cerr << "battlefx: " << (o.output.empty() ? std::string("the battle's page") : o.output) << ": "
                      << e.what() << "\n";
            return made;
        }
        const auto& findings = report.findings;
        // The summary reads "1 timing check" for one finding and "timing checks" for 0 or 2.
        made.summary = std::to_string(run.steps.size()) + " steps, " + std::to_string(run.trace.records.size()) +
                       " records, " + std::to_string(findings.size()) +
                       (findings.size() == 1 ? " timing check" : " timing checks");
        return made;
    });
}

// Returns 0 or kUsageError. Timing checks are counted in the closing message but don't change the
// exit code, unlike in the check command.
int battle(const BattleOptions& o) {
    if (o.watch) return watchBattle(o);
    stage::BattleScript script;
    std::vector<std::string> ignored, warnings;
    try {
        script = o.script.empty() ? stage::demoBattle()
                                  : stage::loadBattle(o.script, &ignored, stage::registered, &warnings);
    } catch (const stage::SceneError& e) {
        std::cerr << "battlefx: " << e.what() << "\n";
        return kUsageError;
    }
    sayInputNotes(o.script, ignored, warnings);
    if (!o.output.empty() && refuseInputAsOutput(o.output, "page", inputFiles(o.script, script.scene))) return kUsageError;
    stage::BattleRun run;
    try {
        run = stage::runBattle(script, randomChoice(o.run));
    } catch (const stage::BattleLimitError& e) {
        std::cerr << "battlefx: " << (o.script.empty() ? std::string("the demo battle") : o.script) << ": " << e.what()
                  << "\n";
        return kUsageError;
    }
    // The JSON text gets its newline here, while the table is printed as it comes.
    std::cout << (o.json ? stage::battleJson(run, script.scene) + "\n" : stage::battleTable(run, script.scene));
    // The report and page are needed only for a file, so a run without one ends here.
    if (o.output.empty()) return 0;

    const stage::Report report = stage::report(run.trace, script.scene);
    std::string page;
    try {
        page = stage::reportPage(run.trace, report, pageInfo(o, run, script));
    } catch (const stage::PageTooLarge& e) {
        std::cerr << "battlefx: " << o.output << ": " << e.what() << "\n";
        return kUsageError;
    }
    if (!writeOutputFile(o.output, page, "page")) return kUsageError;
    // With --json the closing message goes to std::cerr, which keeps standard output a single JSON
    // document.
    const auto& findings = report.findings;
    (o.json ? std::cerr : std::cout) << "wrote " << o.output << " (" << run.steps.size() << " steps, "
                                     << run.trace.records.size() << " records, " << findings.size()
                                     << (findings.size() == 1 ? " timing check" : " timing checks") << ")\n";
    return 0;
}

}  // namespace

Command addBattleCommand(CLI::App& parent) {
    // The parser writes into these fields after this function has returned. The shared pointer
    // copied into the returned callback keeps them alive until then.
    auto o = std::make_shared<BattleOptions>();
    CLI::App* app = parent.add_subcommand(
        "battle", "Play a scripted battle as the client would and print its actions, events, buffs and final HP");
    app->add_option("script", o->script, "Battle script (JSON); without one, the built-in demo battle")
        ->check(CLI::ExistingFile);
    app->add_option("-o,--output", o->output, "Also write the whole battle's page (HTML) into this file");
    auto* json = app->add_flag("--json", o->json, "Write the battle as one trace document (JSON)");
    addWatchOptions(*app, o->watch, o->served);
    // excludes looks the flag up by name, so addWatchOptions has to come first.
    json->excludes("--watch");
    addRandomOptions(*app, o->run);
    return {app, [o] { return battle(*o); }};
}

}  // namespace battlefx::tool
