// battlefx check: the timing checks of one choreography, or a table of them for every one.
#include "commands.hpp"
#include "run_options.hpp"

#include "stage/report/report.hpp"

#include <battlefx/registry.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

namespace battlefx::tool {

namespace {

// Runs choreographies on a scene and reports the timing checks that fire, for one by name or for
// every registered one. Each run goes through findingsOf, which plays the choreography and takes
// the findings from its report; the two modes differ in how they print them. The exit code carries
// the result too: 0 when nothing fires, 1 when something does, and kUsageError when the input
// can't be used. A finding points into its trace by index, so printing its record needs the trace
// of that same run.
struct CheckOptions {
    RunOptions run;
    bool all = false;
    bool json = false;
    bool failing = false;
};

// One choreography's findings as data: each with its check, message and record (its index in
// the trace and the record as the trace format writes it, or null).
nlohmann::ordered_json findingsJson(std::string_view name, const std::vector<stage::Finding>& findings,
                                    const stage::Trace& trace) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& f : findings) {
        // A finding may have no record, or an index past the end; both give null for index and
        // record. With 5 records, index 4 is written and index 5 is not.
        const bool hasRecord = f.record && *f.record < trace.records.size();
        list.push_back({{"check", f.check},
                        {"message", f.message},
                        {"index", hasRecord ? nlohmann::ordered_json(*f.record) : nullptr},
                        {"record", hasRecord ? nlohmann::ordered_json(stage::recordJson(trace.records[*f.record])) : nullptr}});
    }
    return {{"name", name}, {"findings", std::move(list)}};
}

// Plays the choreography anew on each call. Callers that print records pass keep to receive the
// trace, and the table passes nothing because it needs only counts.
std::vector<stage::Finding> findingsOf(const Choreography& c, const stage::Scene& scene, const RunOptions& o,
                                       stage::Trace* keep = nullptr) {
    stage::Trace trace = stage::run(c, scene, o.start, randomChoice(o));
    auto findings = stage::report(trace, scene).findings;
    // Moved only after the report has read the trace.
    if (keep) *keep = std::move(trace);
    return findings;
}

int checkOne(const CheckOptions& o) {
    const Choreography* c = findChoreography(o.run.name);
    if (!c) return kUsageError;
    const auto scene = loadRunScene(o.run.scene);
    if (!scene) return kUsageError;
    stage::Trace trace;
    const auto findings = findingsOf(*c, *scene, o.run, &trace);
    if (o.json) {
        std::cout << findingsJson(c->name, findings, trace).dump(2) << "\n";
        return findings.empty() ? 0 : 1;
    }
    for (const auto& f : findings) {
        std::cout << f.check << ": " << f.message << "\n";
        // The record goes on an indented line below its message, and is left out when the finding
        // has none in range.
        if (f.record && *f.record < trace.records.size()) std::cout << "    " << stage::recordJson(trace.records[*f.record]).dump() << "\n";
    }
    std::cout << c->name << ": " << (findings.empty() ? "no timing check fires" : std::to_string(findings.size()) +
                                                                                       (findings.size() == 1 ? " finding" : " findings"))
              << "\n";
    return findings.empty() ? 0 : 1;
}

int checkAll(const CheckOptions& o) {
    // With --all the one positional given is the scene.
    if (!o.run.name.empty() && !o.run.scene.empty()) {
        std::cerr << "battlefx: check --all takes no choreography name, only a scene file\n";
        return kUsageError;
    }
    // The parser fills the name first, so in "check --all scene.json" the scene path arrives in
    // run.name.
    const std::string scenePath = o.run.name.empty() ? o.run.scene : o.run.name;
    const auto scene = loadRunScene(scenePath);
    if (!scene) return kUsageError;
    const auto kinds = stage::checkKinds();
    if (o.json) {
        nlohmann::ordered_json checks = nlohmann::ordered_json::array(), runs = nlohmann::ordered_json::array();
        for (const auto& k : kinds) checks.push_back({{"id", k.id}, {"title", k.title}});
        bool fired = false;
        for (const Choreography* c : root().entries()) {
            stage::Trace trace;
            const auto findings = findingsOf(*c, *scene, o.run, &trace);
            // Updated before the --failing filter, so the exit code covers every choreography,
            // listed or not.
            fired = fired || !findings.empty();
            if (!o.failing || !findings.empty()) runs.push_back(findingsJson(c->name, findings, trace));
        }
        std::cout << nlohmann::ordered_json{{"checks", std::move(checks)}, {"choreographies", std::move(runs)}}.dump(2)
                  << "\n";
        return fired ? 1 : 0;
    }
    // Starts at 4 so that the "all" label of the last row always fits; the padding below is an
    // unsigned subtraction that would wrap if a label were longer than the column.
    std::size_t nameWidth = 4;
    for (const Choreography* c : root().entries()) nameWidth = std::max(nameWidth, c->name.size());
    // Right-aligns s in w columns: "12" in 5 gets three spaces in front. Text that is already as
    // wide is returned whole, which also keeps the subtraction from wrapping.
    const auto cell = [](std::string s, std::size_t w) {
        return s.size() < w ? std::string(w - s.size(), ' ') + s : s;
    };
    std::cout << std::string(nameWidth, ' ');
    for (const auto& k : kinds) std::cout << "  " << k.id;
    std::cout << "  total\n";
    // Runs parallel to kinds: sums[i] is the column total for kinds[i].
    std::vector<std::size_t> sums(kinds.size(), 0);
    std::size_t fired = 0, names = 0;
    for (const Choreography* c : root().entries()) {
        const auto findings = findingsOf(*c, *scene, o.run);
        // Counts choreographies, not findings: one with three findings adds 1 here.
        fired += findings.empty() ? 0 : 1;
        ++names;
        std::string row(c->name);
        row.append(nameWidth - row.size(), ' ');
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const auto n = static_cast<std::size_t>(
                std::count_if(findings.begin(), findings.end(), [&](const auto& f) { return f.check == kinds[i].id; }));
            sums[i] += n;
            // Each column is as wide as its check's id, matching the header, and a zero shows as a
            // dash.
            row += "  " + cell(n ? std::to_string(n) : "-", kinds[i].id.size());
        }
        // --failing leaves out the rows without findings; the totals still count every row.
        if (o.failing && findings.empty()) continue;
        // 5 is the width of the header word "total".
        row += "  " + cell(std::to_string(findings.size()), 5);
        std::cout << row << "\n";
    }
    std::string total("all");
    total.append(nameWidth - total.size(), ' ');
    std::size_t grand = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        total += "  " + cell(std::to_string(sums[i]), kinds[i].id.size());
        grand += sums[i];
    }
    std::cout << total << "  " << cell(std::to_string(grand), 5) << "\n";
    // Both numbers include rows that --failing left out, so the proportion is the same with or
    // without that flag.
    std::cout << fired << " of " << names << " choreographies fire a timing check\n";
    for (const auto& k : kinds) std::cout << "  " << k.id << ": " << k.title << "\n";
    return fired ? 1 : 0;
}

}  // namespace

Command addCheckCommand(CLI::App& parent) {
    auto o = std::make_shared<CheckOptions>();
    CLI::App* app = parent.add_subcommand(
        "check", "List a run's timings that cannot be meant; with --all, a table for every choreography");
    addRunOptions(*app, o->run, false);
    auto* all = app->add_flag("--all", o->all, "Check every registered choreography on the scene and print a table of counts");
    app->add_flag("--json", o->json, "Write the findings as JSON: each with its check, message and record");
    // needs makes the parser reject --failing without --all, so checkOne has no case for it.
    app->add_flag("--failing", o->failing, "With --all, only the choreographies that fire a check")->needs(all);
    // The callback shares ownership of the options but holds app as a plain pointer. The parent
    // owns the subcommand and must outlive the returned Command.
    return {app, [o, app] {
                // Whether a name is required depends on --all, so this is decided after parsing.
                // The help text goes to std::cerr with the message.
                if (!o->all && o->run.name.empty()) {
                    std::cerr << "battlefx: check needs a choreography name, or --all\n" << app->help();
                    return kUsageError;
                }
                return o->all ? checkAll(*o) : checkOne(*o);
            }};
}

}  // namespace battlefx::tool
