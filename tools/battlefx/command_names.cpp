// Names the user may have misspelt: the nearest of the known ones, and subcommands that do not
// exist, caught before the parser takes them for stray arguments.
#include "commands.hpp"

#include <algorithm>
#include <iostream>

namespace battlefx::tool {

namespace {

// Levenshtein distance kept in a single row: after pass i, row[j] is the number of edits that turn
// the first i characters of `a` into the first j of `b`. A swap of neighbours has no rule of its
// own, so "plya" against "play" costs 2.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // `diag` carries the previous pass's value for column j - 1, which row[j - 1] has already
        // lost to this pass by the time column j needs it.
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

// The result holds views taken from `known`, so the strings behind `known` must outlive it. It is
// empty when nothing lies within `maxDistance`, and callers then choose another message.
std::vector<std::string_view> closestNames(std::string_view name, const std::vector<std::string_view>& known,
                                           std::size_t count, std::size_t maxDistance) {
    std::vector<std::pair<std::size_t, std::string_view>> scored;
    for (std::string_view k : known)
        if (const std::size_t d = editDistance(name, k); d <= maxDistance) scored.emplace_back(d, k);
    // Stable, so names at the same distance keep their order in `known` and the message comes out
    // the same each time.
    std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < scored.size() && i < count; ++i) out.push_back(scored[i].second);
    return out;
}

// Follows the words of argv down the command tree before CLI11 parses anything. False means only
// that no unknown command was found here; other mistakes are left to the parser.
bool refuseUnknownCommand(CLI::App& app, int argc, const char* const* argv) {
    CLI::App* at = &app;
    std::string path = "battlefx";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") return false;
        // The levels that hold subcommands take flags only (--help), never an option's value.
        if (arg.empty() || arg.front() == '-') continue;
        // The filter that accepts everything is needed: without an argument, CLI11 returns just
        // the subcommands already parsed, and none are at this point.
        const auto subs = at->get_subcommands([](CLI::App*) { return true; });
        if (subs.empty()) return false;  // a command of its own: the rest are its arguments
        std::vector<std::string_view> names;
        CLI::App* next = nullptr;
        for (CLI::App* s : subs) {
            names.push_back(s->get_name());
            if (s->check_name(std::string(arg))) next = s;
        }
        if (!next) {
            std::cerr << path << ": unknown command '" << arg << "'";
            // The tolerance grows with the word: 2 edits up to 8 characters, 3 from 9, 4 from 12.
            const auto near = closestNames(arg, names, 3, std::max<std::size_t>(2, arg.size() / 3));
            const auto& shown = near.empty() ? names : near;
            for (std::size_t k = 0; k < shown.size(); ++k)
                std::cerr << (k ? ", " : near.empty() ? "; the commands are: " : "; closest: ") << shown[k];
            std::cerr << "\n";
            return true;
        }
        path += " " + next->get_name();
        at = next;
    }
    return false;
}

namespace {

// A negative number ("-1", "-0.5", "-2e3") is a value, never an option.
bool looksNumeric(std::string_view arg) {
    // A lone "-" is not a number, while "-.5" is one; "-inf" does not pass and is looked up as an
    // option.
    if (arg.size() < 2 || arg[0] != '-') return false;
    const char c = arg[1];
    return (c >= '0' && c <= '9') || c == '.';
}

// The option of `at` (or of the commands above it) that `name` ("--json", "-o") names.
const CLI::Option* findOption(const CLI::App* at, const std::string& name) {
    for (; at; at = at->get_parent())
        if (const CLI::Option* o = at->get_option_no_throw(name); o && !o->get_positional()) return o;
    return nullptr;
}

}  // namespace

// Keeps `at` on the command reached so far, so each option is judged by the command it follows and
// by that command's parents.
bool refuseUnknownOption(CLI::App& app, int argc, const char* const* argv) {
    CLI::App* at = &app;
    std::string path = "battlefx";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") return false;
        if (arg.size() < 2 || arg.front() != '-' || looksNumeric(arg)) {
            for (CLI::App* sub : at->get_subcommands([&](CLI::App* s) { return s->check_name(std::string(arg)); })) {
                path += " " + sub->get_name();
                at = sub;
                break;
            }
            continue;
        }
        // Cuts "--start=5" down to "--start"; without an '=' find gives npos and the whole word
        // stays.
        const std::string name(arg.substr(0, arg.find('=')));
        const bool single = name.size() > 2 && name[1] != '-';  // -abc: flags given together
        if (single) {
            for (std::size_t k = 1; k < name.size(); ++k) {
                const CLI::Option* o = findOption(at, std::string{'-', name[k]});
                if (!o) break;  // the rest may be the value of a short option: CLI11 says
                if (o->get_items_expected_max() > 0) break;
            }
            continue;
        }
        if (const CLI::Option* o = findOption(at, name)) {
            // Steps over the value so that it is not judged as an option or a subcommand itself.
            // In "--start=5" the name is shorter than the word, so the value is already inside it
            // and nothing more is skipped.
            if (o->get_items_expected_max() > 0 && name.size() == arg.size()) ++i;  // its value
            continue;
        }
        std::vector<std::string> longNames;
        for (const CLI::App* a = at; a; a = a->get_parent())
            for (const CLI::Option* o : a->get_options())
                if (!o->get_positional())
                    for (const std::string& l : o->get_lnames()) longNames.push_back("--" + l);
        // Views into `longNames`, taken only once that vector is complete: growing it later could
        // move the strings and leave the views dangling.
        const std::vector<std::string_view> known(longNames.begin(), longNames.end());
        std::cerr << path << ": unknown option " << name;
        // The leading dashes count towards the length: "--jsn" has 5 characters, so 2 edits are
        // allowed, and "--json" is found at distance 1.
        const auto near = closestNames(name, known, 3, std::max<std::size_t>(2, name.size() / 3));
        for (std::size_t k = 0; k < near.size(); ++k)
            std::cerr << (k ? " or " : "; did you mean ") << near[k];
        std::cerr << (near.empty() ? "; see " + path + " --help\n" : "?\n");
        return true;
    }
    return false;
}

}  // namespace battlefx::tool
