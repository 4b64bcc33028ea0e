// battlefx help, battlefx scene: the command's own help by name, the references it carries, and
// the demo scene as a file to start from.
#include "commands.hpp"

#include "stage/input/scene.hpp"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace battlefx::tool {

/// docs/scene-and-script.md, built into the command.
std::string_view sceneReference() noexcept;

namespace {

struct Topic {
    std::string_view name, summary;
    std::string_view (*text)() noexcept;
};

constexpr Topic kTopics[] = {
    {"scene", "the scene and battle script format, every field", sceneReference},
};

int help(CLI::App& root, const std::vector<std::string>& words) {
    if (words.size() == 1)
        for (const Topic& t : kTopics)
            if (words[0] == t.name) {
                std::cout << t.text();
                return 0;
            }
    CLI::App* at = &root;
    std::string path = "battlefx";
    for (const std::string& w : words) {
        std::vector<std::string_view> names;
        CLI::App* next = nullptr;
        for (CLI::App* s : at->get_subcommands([](CLI::App*) { return true; })) {
            names.push_back(s->get_name());
            if (s->check_name(w)) next = s;
        }
        if (at == &root)
            for (const Topic& t : kTopics) names.push_back(t.name);
        if (!next) {
            std::cerr << path << ": no command or topic '" << w << "'";
            const auto near = closestNames(w, names, 3, std::max<std::size_t>(2, w.size() / 3));
            const auto& shown = near.empty() ? names : near;
            for (std::size_t k = 0; k < shown.size(); ++k)
                std::cerr << (k ? ", " : near.empty() ? "; there are: " : "; closest: ") << shown[k];
            std::cerr << "\n";
            return kUsageError;
        }
        path += " " + next->get_name();
        at = next;
    }
    // App::help would show the help of the command being run (this one): the formatter shows `at`.
    std::cout << at->get_formatter()->make_help(at, path, CLI::AppFormatMode::Normal);
    if (at == &root) {
        std::cout << "Topics (battlefx help TOPIC):\n";
        for (const Topic& t : kTopics) std::cout << "  " << t.name << "  " << t.summary << "\n";
    }
    return 0;
}

}  // namespace

Command addHelpCommand(CLI::App& parent) {
    auto words = std::make_shared<std::vector<std::string>>();
    CLI::App* app = parent.add_subcommand("help", "Print the help of a command (battlefx help play), or a reference "
                                                  "(battlefx help scene: the scene format)");
    app->add_option("command", *words, "A command, a command and its subcommand, or a topic");
    return {app, [words, &parent] { return help(parent, *words); }};
}

Command addSceneCommand(CLI::App& parent) {
    auto demo = std::make_shared<bool>(false);
    CLI::App* app = parent.add_subcommand("scene", "Print the built-in demo scene as a file to start from "
                                                   "(battlefx scene --demo > my-scene.json)");
    app->add_flag("--demo", *demo, "The demo scene that play, view and check use without a scene file")->required();
    return {app, [] {
                std::cout << stage::demoSceneText();
                if (!stage::demoSceneText().ends_with('\n')) std::cout << "\n";
                return 0;
            }};
}

}  // namespace battlefx::tool
