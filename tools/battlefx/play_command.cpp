// battlefx list, battlefx play.
#include "commands.hpp"
#include "output_file.hpp"
#include "run_options.hpp"

#include <battlefx/stage/recording_host.hpp>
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

#include <fnmatch.h>

namespace battlefx::tool {

namespace {

// CLI11 writes into these fields while it parses, through the references given to it in
// addPlayCommand, so the struct must stay at one address until play() has read it.
struct PlayOptions {
    RunOptions run;
    bool json = false;
    // Empty means that no picture is drawn.
    std::string svg;
    std::vector<std::string> actors;  // --actor: only these actors' records in the table
    std::vector<std::string> only;    // --only: only these kinds of record in the table
};

// These spellings are compared with stage::opName in kept(). A name that differed from it would
// pass the check of --only and then match no record.
constexpr std::string_view kOps[] = {"action", "particle", "spine", "text", "mask", "quake", "event", "display", "call"};
// --only accepts just the kinds listed here. Their names come from actionName both here and in
// kept(), so the two can not drift apart.
constexpr ActionKind kActionKinds[] = {
    ActionKind::moveTo, ActionKind::moveBy, ActionKind::scaleTo,       ActionKind::rotateTo,
    ActionKind::alpha,  ActionKind::color,  ActionKind::spineAnim,     ActionKind::sound,
    ActionKind::remove, ActionKind::flip,   ActionKind::bindParticles, ActionKind::unbindParticles};

// What --only takes: the record ops, and the action kinds for one kind of action.
std::vector<std::string_view> recordKinds() {
    // The views own no characters, and the validator of --only holds on to them, so the names
    // behind them must live as long as the parser.
    std::vector<std::string_view> kinds(std::begin(kOps), std::end(kOps));
    for (ActionKind k : kActionKinds) kinds.push_back(actionName(k));
    return kinds;
}

// The two filters are joined by "and", while within one filter a single match is enough: --actor
// fx1 --only text,quake keeps the records about fx1 that are either text or quake.
bool kept(const stage::Record& r, const PlayOptions& o) {
    if (!o.actors.empty()) {
        // There are two ways to have no subject: a null pointer, or a name that is not set. Both
        // are tested before **who reads the name, and both drop the record as soon as any --actor
        // is given.
        const stage::ActorName* who = stage::subjectOf(r);
        if (!who || !*who || std::find(o.actors.begin(), o.actors.end(), **who) == o.actors.end()) return false;
    }
    if (o.only.empty()) return true;
    const std::string_view op = stage::opName(r);
    const auto* action = std::get_if<stage::ActionRecord>(&r);
    // An action record can match in two ways: "action" keeps it whatever its kind, and the name of
    // its kind keeps it too. For other records the pointer is null and is tested before kind is
    // read.
    return std::any_of(o.only.begin(), o.only.end(), [&](const std::string& k) {
        return k == op || (action && k == actionName(action->kind));
    });
}

// The run with only the records the filters keep; without filters, the run as it is.
stage::Trace filtered(stage::Trace trace, const PlayOptions& o) {
    if (o.actors.empty() && o.only.empty()) return trace;
    // The trace came in by value, so erasing here leaves the caller's run whole. The records that
    // stay keep their order.
    std::erase_if(trace.records, [&](const stage::Record& r) { return !kept(r, o); });
    return trace;
}

// An --actor that names nobody of the run says who there is, rather than print an empty table.
bool refuseUnknownActors(const stage::Trace& trace, const PlayOptions& o) {
    // Collected from the whole run, before --only applies, in the order of first appearance. An
    // actor whose records --only would drop is therefore still known.
    std::vector<std::string> names;
    for (const stage::Record& r : trace.records)
        if (const stage::ActorName* who = stage::subjectOf(r); who && *who &&
                                                               std::find(names.begin(), names.end(), **who) == names.end())
            names.push_back(**who);
    // The first unknown name ends the check, and later ones are not reported. Without --actor the
    // loop has nothing to do and the run is accepted.
    for (const std::string& a : o.actors) {
        if (std::find(names.begin(), names.end(), a) != names.end()) continue;
        std::cerr << "battlefx: no record of " << stage::printable(trace.name) << " is about '" << a << "'; the actors are:";
        for (std::size_t i = 0; i < names.size(); ++i) std::cerr << (i ? ", " : " ") << names[i];
        std::cerr << "\n";
        return true;
    }
    return false;
}

// Does what can refuse the run cheaply first: the name, then the scene, then the picture's path.
// The run itself can then feed both the picture and one of the two text forms.
int play(const PlayOptions& o) {
    const Choreography* c = findChoreography(o.run.name);
    if (!c) return kUsageError;
    const std::optional<stage::Scene> scene = loadRunScene(o.run.scene);
    if (!scene) return kUsageError;
    // Asked before the run, and before anything is written, because the picture would otherwise
    // replace the scene or skeleton file that it was drawn from.
    if (!o.svg.empty() && refuseInputAsOutput(o.svg, "picture", inputFiles(o.run.scene, *scene))) return kUsageError;
    const std::string_view sceneName = o.run.scene.empty() ? std::string_view("the demo scene") : o.run.scene;
    // Missing sponsors or targets are only noted on stderr and the run goes on. Missing targets
    // are worth a note for attacks and skills alone, so a buff played without them stays quiet.
    if (scene->sponsors.empty())
        std::cerr << "battlefx: " << sceneName << ": no sponsors; " << c->name << " plays with none\n";
    if (scene->targets.empty() && (c->kind == Kind::attack || c->kind == Kind::skill))
        std::cerr << "battlefx: " << sceneName << ": no targets; " << c->name << " plays with none\n";
    const stage::Trace trace = stage::run(*c, *scene, o.run.start, randomChoice(o.run));
    // The picture takes the whole trace: --actor and --only narrow the table, not the drawing.
    if (!o.svg.empty() && !writeOutputFile(o.svg, stage::reportSvg(trace), "picture")) return kUsageError;
    // Returns before the filters are looked at. The parser already refuses --actor and --only
    // together with --json, so none is dropped silently.
    if (o.json) {
        std::cout << stage::traceJson(trace) << "\n";
        return 0;
    }
    // Comes before the table, so that standard output stays empty when an actor is unknown.
    if (refuseUnknownActors(trace, o)) return kUsageError;
    std::cout << stage::traceTable(filtered(trace, o));
    return 0;
}

// An empty string here means that the filter is off, which matches() relies on.
struct ListOptions {
    bool json = false;
    bool longForm = false;
    std::string kind, family, pattern;
};

// A validator that takes one of `known` (kept by the validator), suggesting the nearest otherwise.
CLI::Validator oneOf(std::vector<std::string_view> known, std::string what) {
    // CLI11 takes an empty string from the function as "accepted" and any other as the error to
    // show. The vector is moved into the validator, but its views still point at names held
    // elsewhere, which must outlive the parser.
    return CLI::Validator(
        [known = std::move(known), what](std::string& v) -> std::string {
            if (std::find(known.begin(), known.end(), v) != known.end()) return "";
            std::string why = "no " + what + " '" + v + "'";
            // Asks for three names at most. The bound grows with the length of the word: it is 2
            // up to 8 characters and a third of the length from there, so 4 for 12 characters.
            const auto near = closestNames(v, known, 3, std::max<std::size_t>(2, v.size() / 3));
            // The separator also opens the phrase: two names give "; did you mean a, b?".
            for (std::size_t i = 0; i < near.size(); ++i) why += (i ? ", " : "; did you mean ") + std::string(near[i]);
            if (!near.empty()) return why + "?";
            // Nothing is close enough to suggest, so the whole set is listed instead.
            why += "; the " + what + "s are:";
            for (std::size_t i = 0; i < known.size(); ++i) why += (i ? ", " : " ") + std::string(known[i]);
            return why;
        },
        what == "kind" ? "KIND" : "FAMILY");
}

// What an entry is, from its kind, family and name alone: "buff 920010's tick", "pet damage
// skill 31027", "number display".
std::string summaryOf(const Choreography& c) {
    const std::string_view name = c.name;
    if (c.kind == Kind::buff) {
        // The number is what lies between the first and the last underscore: in buff_920010_update
        // they are at 4 and 11, so six characters from 5 give 920010, and "update" becomes "tick".
        // This counts on a buff's name having both underscores. A last part that is none of the
        // three known words is shown as it is.
        const auto first = name.find('_'), last = name.rfind('_');
        const std::string_view id = name.substr(first + 1, last - first - 1), part = name.substr(last + 1);
        const std::string_view what = part == "add" ? "landing" : part == "update" ? "tick" : part == "remove" ? "end" : part;
        return "buff " + std::string(id) + "'s " + std::string(what);
    }
    if (c.kind == Kind::display) return "display (called with amount, count, interval)";
    const std::string family(familyName(name));
    // The number is shown only when the name has an underscore and its first digit starts a run
    // that reaches the end: a_12 counts, a_1b does not. The test for npos must stay in front,
    // since substr throws on a position past the end.
    const auto digits = name.find_first_of("0123456789");
    const bool numbered = digits != std::string_view::npos && name.find('_') != std::string_view::npos &&
                          name.substr(digits).find_first_not_of("0123456789") == std::string_view::npos;
    // Families that start with "generic" are shown without the number, even when the name ends in
    // one.
    return numbered && family.rfind("generic", 0) != 0 ? family + " " + std::string(name.substr(digits)) : family;
}

// Each filter that is set has to hold. Kind and family are compared whole, and only the pattern
// can match a part.
bool matches(const Choreography& c, const ListOptions& o) {
    if (!o.kind.empty() && kindName(c.kind) != o.kind) return false;
    if (!o.family.empty() && familyName(c.name) != o.family) return false;
    if (o.pattern.empty()) return true;
    const std::string name(c.name);
    // One of * ? [ turns the pattern into a glob, which has to cover the whole name: buff_9200*
    // matches from the start, while a plain 920010 is found anywhere. fnmatch wants a terminated
    // string, hence the copy of the name.
    if (o.pattern.find_first_of("*?[") != std::string::npos) return ::fnmatch(o.pattern.c_str(), name.c_str(), 0) == 0;
    return name.find(o.pattern) != std::string::npos;
}

// Nothing that matches is not an error: the JSON form then prints an empty array, the text form
// prints nothing, and both return 0.
int list(const ListOptions& o) {
    if (o.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Choreography* c : root().entries()) {
            if (!matches(*c, o)) continue;
            const std::string_view family = familyName(c->name);
            // An entry without a family gets null rather than an empty string, so the key is there
            // for every entry.
            nlohmann::ordered_json familyJson = family.empty() ? nullptr : nlohmann::ordered_json(family);
            // The ordered type keeps the keys in the order given here, with the summary after
            // them.
            list.push_back({{"name", c->name}, {"kind", kindName(c->kind)}, {"family", familyJson}});
            if (o.longForm) list.back()["summary"] = summaryOf(*c);
        }
        std::cout << list.dump(2) << "\n";
        return 0;
    }
    for (const Choreography* c : root().entries()) {
        if (!matches(*c, o)) continue;
        // The tab before the family is written even when the family is empty, so the summary of
        // --long stays in the fourth column.
        std::cout << c->name << "\t" << kindName(c->kind) << "\t" << familyName(c->name);
        if (o.longForm) std::cout << "\t" << summaryOf(*c);
        std::cout << "\n";
    }
    return 0;
}

}  // namespace

Command addListCommand(CLI::App& parent) {
    // Shared because the options are used after this function has returned: the parser writes into
    // them, and the returned callback holds the pointer that keeps them alive until list() runs.
    auto o = std::make_shared<ListOptions>();
    CLI::App* app = parent.add_subcommand("list", "List every registered choreography with its kind and family");
    app->add_flag("--json", o->json, "Write the list as JSON: an array of {name, kind, family} (and summary with --long)");
    app->add_flag("--long", o->longForm, "Add a one-line summary of each entry: what it is, which buff or unit it is for");
    // The accepted values are gathered from the registry, so a kind or family that no entry has is
    // refused with a message instead of giving an empty list. Entries must be registered before
    // this runs.
    std::vector<std::string_view> kinds, families;
    for (const Choreography* c : root().entries()) {
        if (std::find(kinds.begin(), kinds.end(), kindName(c->kind)) == kinds.end()) kinds.push_back(kindName(c->kind));
        const std::string_view f = familyName(c->name);
        if (!f.empty() && std::find(families.begin(), families.end(), f) == families.end()) families.push_back(f);
    }
    app->add_option("--kind", o->kind, "Only the entries of this kind")->check(oneOf(kinds, "kind"));
    app->add_option("--family", o->family, "Only the entries of this family (\"hero attack\", \"pet support skill\", ...)")
        ->check(oneOf(families, "family"));
    app->add_option("pattern", o->pattern,
                    "Only the names that match: a glob (buff_9200*) or, without * ? [, a part of the name (920010)");
    return {app, [o] { return list(*o); }};
}

Command addPlayCommand(CLI::App& parent) {
    auto o = std::make_shared<PlayOptions>();
    CLI::App* app = parent.add_subcommand("play", "Run a choreography on a scene and print its trace and duration");
    addRunOptions(*app, o->run, true);
    app->add_flag("--json", o->json, "Write the trace as JSON");
    app->add_option("--svg", o->svg, "Also draw the timeline as an SVG picture into this file");
    app->add_option("--actor", o->actors, "Show only the records about this actor (a unit, an effect "
                                                        "such as fx1, or scene); may be given again")
                      ->type_name("NAME")
                      ->excludes("--json");
    // One list serves both the help text and the check, so the two name the same kinds. The
    // validator holds the pointer, which keeps the list alive after this function.
    auto kinds = std::make_shared<std::vector<std::string_view>>(recordKinds());
    std::string list;
    for (std::string_view k : *kinds) list += (list.empty() ? "" : ", ") + std::string(k);
    // The delimiter splits the argument before the check, so "text,quake" is checked as two words
    // and stored as two entries.
    app->add_option("--only", o->only, "Show only these kinds of record, comma-separated: " + list)
        ->type_name("KIND,...")
        ->delimiter(',')
        ->excludes("--json")
        ->check(CLI::Validator(
            [kinds](std::string& k) -> std::string {
                if (std::find(kinds->begin(), kinds->end(), k) != kinds->end()) return "";
                std::string why = "no kind of record '" + k + "'";
                const auto near = closestNames(k, *kinds, 3, std::max<std::size_t>(2, k.size() / 3));
                for (std::size_t i = 0; i < near.size(); ++i) why += (i ? ", " : "; did you mean ") + std::string(near[i]);
                return why + (near.empty() ? "" : "?");
            },
            "KIND"));

    return {app, [o] { return play(*o); }};
}

}  // namespace battlefx::tool
