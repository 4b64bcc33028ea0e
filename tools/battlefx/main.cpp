// battlefx: run any choreography on a described scene and read its timeline.
#include "commands.hpp"

#include <iostream>

int main(int argc, char** argv) {
    using namespace battlefx::tool;
    CLI::App app{"battlefx: run a battle choreography on the reference stage and print its timeline"};
    app.require_subcommand(1);
    const Command commands[] = {addListCommand(app),  addPlayCommand(app),  addValueCommand(app),
                                addViewCommand(app),  addCheckCommand(app), addBattleCommand(app)};
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kUsageError;
    }
    try {
        for (const Command& c : commands)
            if (c.app->parsed()) return c.run();
    } catch (const std::exception& e) {
        std::cerr << "battlefx: " << e.what() << "\n";
        return 1;
    }
    return kUsageError;
}
