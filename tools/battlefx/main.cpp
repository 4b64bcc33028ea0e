// battlefx: run any choreography on a described scene and read its timeline.
#include "commands.hpp"
#include "output_file.hpp"

#include <battlefx/version.hpp>

#include <iostream>
#include <new>
#include <streambuf>
#include <string>

namespace {

// Standard error with the control characters of what it shows written as \x1b, so that a name
// from an input cannot move the cursor, retitle or recolour the terminal; line feeds stay.
class EscapingBuffer final : public std::streambuf {
public:
    explicit EscapingBuffer(std::streambuf* to) : to_(to) {}

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\n') || b == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
            return to_->sputn(escaped, 4) == 4 ? c : traits_type::eof();
        }
        return to_->sputc(static_cast<char>(c));
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i)
            if (overflow(static_cast<unsigned char>(s[i])) == traits_type::eof()) return i;
        return n;
    }
    int sync() override { return to_->pubsync(); }

private:
    std::streambuf* to_;
};

int run(int argc, char** argv) {
    using namespace battlefx::tool;
    CLI::App app{"battlefx: run a battle choreography on the reference stage and print its timeline", "battlefx"};
    app.set_version_flag("--version", std::string(battlefx::libraryVersion().text), "Print the version and exit");
    app.require_subcommand(1);
    const Command commands[] = {addListCommand(app),  addPlayCommand(app),  addValueCommand(app),
                                addViewCommand(app),  addCheckCommand(app), addBattleCommand(app),
                                addDiffCommand(app),  addSceneCommand(app), addHelpCommand(app),
                                addCompletionCommand(app)};
    if (refuseUnknownCommand(app, argc, argv) || refuseUnknownOption(app, argc, argv)) return kUsageError;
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
        return kUsageError;
    } catch (const std::exception& e) {
        std::cerr << "battlefx: " << e.what() << "\n";
        return kUsageError;
    }
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    // Out of memory while the commands are set up or parsed ends with the same message as a run.
    EscapingBuffer escaping(std::cerr.rdbuf());
    std::streambuf* const plain = std::cerr.rdbuf(&escaping);
    // Exit 1 means a check or a comparison found something; every failure is 2.
    int code = battlefx::tool::kUsageError;
    try {
        code = run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "battlefx: out of memory\n";
    }
    // Output that did not reach its file (a full disk, a closed pipe) is never a silent success.
    if (!battlefx::tool::standardOutputWritten()) code = battlefx::tool::kUsageError;
    std::cerr.rdbuf(plain);
    return code;
}
