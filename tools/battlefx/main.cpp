// battlefx: run any choreography on a described scene and read its timeline.
#include "commands.hpp"
#include "output_file.hpp"

#include <battlefx/version.hpp>

#include <iostream>
#include <new>
#include <string>

namespace {

int run(int argc, char** argv) {
    using namespace battlefx::tool;
    CLI::App app{"battlefx: run a battle choreography on the reference stage and print its timeline"};
    app.set_version_flag("--version", std::string(battlefx::libraryVersion().text), "Print the version and exit");
    app.require_subcommand(1);
    const Command commands[] = {addListCommand(app),  addPlayCommand(app),  addValueCommand(app),
                                addViewCommand(app),  addCheckCommand(app), addBattleCommand(app)};
    if (refuseUnknownCommand(app, argc, argv)) return kUsageError;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kUsageError;
    }
    try {
        for (const Command& c : commands)
            if (c.app->parsed()) return c.run();
    } catch (const std::bad_alloc&) {
        std::cerr << "battlefx: out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "battlefx: " << e.what() << "\n";
        return 1;
    }
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    // Out of memory while the commands are set up or parsed ends with the same message as a run.
    int code = 1;
    try {
        code = run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "battlefx: out of memory\n";
    }
    // Output that did not reach its file (a full disk, a closed pipe) is never a silent success.
    return battlefx::tool::standardOutputWritten() ? code : battlefx::tool::kUsageError;
}
