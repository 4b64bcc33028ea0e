// Names the user may have misspelt: the nearest of the known ones, and subcommands that do not
// exist, caught before the parser takes them for stray arguments.
#include "commands.hpp"

#include <algorithm>
#include <iostream>

namespace battlefx::tool {

namespace {

std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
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

std::vector<std::string_view> closestNames(std::string_view name, const std::vector<std::string_view>& known,
                                           std::size_t count, std::size_t maxDistance) {
    std::vector<std::pair<std::size_t, std::string_view>> scored;
    for (std::string_view k : known)
        if (const std::size_t d = editDistance(name, k); d <= maxDistance) scored.emplace_back(d, k);
    std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < scored.size() && i < count; ++i) out.push_back(scored[i].second);
    return out;
}

bool refuseUnknownCommand(CLI::App& app, int argc, const char* const* argv) {
    CLI::App* at = &app;
    std::string path = "battlefx";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") return false;
        // The levels that hold subcommands take flags only (--help), never an option's value.
        if (arg.empty() || arg.front() == '-') continue;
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

}  // namespace battlefx::tool
