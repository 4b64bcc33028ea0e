// battlefx help, battlefx scene, battlefx completion: the command's own help by name, the references
// it carries, the demo scene as a file to start from, and a completion script from its table.
#include "commands.hpp"

#include <battlefx/stage/scene.hpp>

#include <battlefx/registry.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace battlefx::tool {

/// docs/scene-and-script.md, built into the command.
std::string_view sceneReference() noexcept;

namespace {

// `text` is a function rather than the text itself, so the table can be constexpr and the
// reference is fetched only when it is printed.
struct Topic {
    std::string_view name, summary;
    std::string_view (*text)() noexcept;
};

// One entry here serves the lookup in `help`, its suggestions, the topic list under the general
// help and the completion script.
constexpr Topic kTopics[] = {
    {"scene", "the scene and battle script format, every field", sceneReference},
};

// Walks the words down the command tree from the root and prints the help of the command it ends
// on; with no words, that is the root.
int help(CLI::App& root, const std::vector<std::string>& words) {
    // Topics are tried before commands, and only for a single word: `help scene` prints the
    // reference even though a command is called scene too.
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
        // Topics are suggested at the first level alone, since a later word can only name a
        // subcommand.
        if (at == &root)
            for (const Topic& t : kTopics) names.push_back(t.name);
        if (!next) {
            std::cerr << path << ": no command or topic '" << w << "'";
            // For "plya" the limit is max(2, 4 / 3) = 2, just enough to reach "play". When nothing
            // is that near, the full list of names is printed instead.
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
    // The formatter knows only the CLI11 tree, so the topics have to be added by hand.
    if (at == &root) {
        std::cout << "Topics (battlefx help TOPIC):\n";
        for (const Topic& t : kTopics) std::cout << "  " << t.name << "  " << t.summary << "\n";
    }
    return 0;
}

}  // namespace

Command addHelpCommand(CLI::App& parent) {
    // Shared between the option, which CLI11 fills during the parse, and the callback, which reads
    // it afterwards; a local vector would be gone by then. `parent` is held by reference and must
    // outlive the returned Command.
    auto words = std::make_shared<std::vector<std::string>>();
    CLI::App* app = parent.add_subcommand("help", "Print the help of a command (battlefx help play), or a reference "
                                                  "(battlefx help scene: the scene format)");
    app->add_option("command", *words, "A command, a command and its subcommand, or a topic");
    return {app, [words, &parent] { return help(parent, *words); }};
}

namespace {

// The words after `battlefx` that select a command: each command's path and its options.
void collectCommands(const CLI::App& app, const std::string& path, std::vector<std::pair<std::string, std::string>>& out) {
    // An empty filter on a const App lists every subcommand, parsed or not. A command is added
    // before its own subcommands, so "a" comes ahead of "a b".
    for (const CLI::App* sub : app.get_subcommands({})) {
        const std::string at = path.empty() ? sub->get_name() : path + " " + sub->get_name();
        std::string words;
        for (const CLI::App* s : sub->get_subcommands({})) words += s->get_name() + " ";
        for (const CLI::Option* o : sub->get_options())
            if (!o->get_positional()) {
                for (const std::string& l : o->get_lnames()) words += "--" + l + " ";
                for (const std::string& n : o->get_snames()) words += "-" + n + " ";
            }
        // Drops the space left by the last word; the check matters because pop_back on an empty
        // string is undefined.
        if (!words.empty()) words.pop_back();
        out.emplace_back(at, words);
        collectCommands(*sub, at, out);
    }
}

// A bash completion script made from the command table: the commands, each one's options, the
// registered names where a command takes a choreography, the topics of `help`, and files.
std::string bashCompletion(const CLI::App& root) {
    // `top`, `names` and `topics` each keep a trailing space, so that they can be joined below
    // without a separator.
    std::vector<std::pair<std::string, std::string>> commands;
    collectCommands(root, "", commands);
    std::string top;
    for (const CLI::App* sub : root.get_subcommands({})) top += sub->get_name() + " ";
    std::string names;
    // Qualified because the parameter `root` hides the function of that name.
    for (const Choreography* c : battlefx::root().entries()) names += std::string(c->name) + " ";
    std::string topics;
    // A topic that shares its name with a command is left out, as `top` already offers that word
    // after `help`.
    for (const Topic& t : kTopics)
        if (root.get_subcommands([&](const CLI::App* s) { return s->get_name() == t.name; }).empty())
            topics += std::string(t.name) + " ";
    // The script replays the words before the cursor, skipping options, and extends `path` while
    // path and word together match a known command. For `battlefx play ac_0 --j` it reaches
    // "play", finds no case for "play ac_0" and stops, so the words of play are offered.
    std::string out = "# bash completion for battlefx, written by `battlefx completion bash`.\n"
                      "_battlefx() {\n"
                      "    local cur=${COMP_WORDS[COMP_CWORD]} path=\"\" word i\n"
                      "    for ((i = 1; i < COMP_CWORD; ++i)); do\n"
                      "        word=${COMP_WORDS[i]}\n"
                      "        [[ $word == -* ]] && continue\n"
                      "        case \"${path:+$path }$word\" in\n";
    std::string cases;
    for (const auto& [path, words] : commands) cases += "            \"" + path + "\") path=\"" + path + "\" ;;\n";
    out += cases +
           "            *) break ;;\n"
           "        esac\n"
           "    done\n"
           "    local words\n"
           "    case \"$path\" in\n"
           "        \"\") words=\"" + top + "--help --version\" ;;\n";
    for (const auto& [path, words] : commands) {
        std::string extra;
        // These commands take a choreography's name as an operand. The list is fixed when the
        // script is written, so names registered later need a new script.
        if (path == "play" || path == "view" || path == "check" || path == "diff") extra = names;
        if (path == "help") extra = top + topics;
        out += "        \"" + path + "\") words=\"" + extra + words + "\" ;;\n";
    }
    // An option, or a word before any command is chosen, is completed from the words alone; after
    // a command, file names are offered too, since operands may be files.
    out += "    esac\n"
           "    if [[ $cur == -* || -z $path ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\") $(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _battlefx battlefx\n";
    return out;
}

}  // namespace

// `parent` is read when the command runs, not here, so commands added after this one still reach
// the script.
Command addCompletionCommand(CLI::App& parent) {
    auto shell = std::make_shared<std::string>();
    CLI::App* app = parent.add_subcommand("completion", "Print a shell completion script "
                                                        "(battlefx completion bash > /etc/bash_completion.d/battlefx)");
    app->add_option("shell", *shell, "The shell")->required()->check(CLI::IsMember({"bash"}));
    // The run holds the option's string, which the parser fills in after this returns.
    return {app, [&parent, shell] {
                // `shell` is not looked at: the IsMember check has already turned away everything
                // but bash during the parse.
                std::cout << bashCompletion(parent);
                return 0;
            }};
}

Command addSceneCommand(CLI::App& parent) {
    auto demo = std::make_shared<bool>(false);
    CLI::App* app = parent.add_subcommand("scene", "Print the built-in demo scene as a file to start from "
                                                   "(battlefx scene --demo > my-scene.json)");
    // Because the flag is required, a bare `battlefx scene` fails in the parser, and the run need
    // not test `demo`.
    app->add_flag("--demo", *demo, "The demo scene that play, view and check use without a scene file")->required();
    return {app, [demo] {
                std::cout << stage::demoSceneText();
                // Adds a line feed only when the text lacks one, so the redirected file ends with
                // a complete line.
                if (!stage::demoSceneText().ends_with('\n')) std::cout << "\n";
                return 0;
            }};
}

}  // namespace battlefx::tool
