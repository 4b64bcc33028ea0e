// battlefx value write, battlefx value read: between JSON and the value text.
#include "commands.hpp"

#include "stage/input/input_file.hpp"
#include "stage/input/json_fields.hpp"
#include "stage/input/json_input.hpp"

#include <battlefx/json.hpp>
#include <battlefx/value_text.hpp>

#include <nlohmann/json.hpp>

#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::tool {

namespace {

// One object serves both subcommands, as each takes just a file.
struct ValueOptions {
    std::string file;  // empty: standard input
};

// A name for messages; whether to read standard input is decided by the empty path, not by this
// text.
std::string inputName(const ValueOptions& o) { return o.file.empty() ? "<stdin>" : o.file; }

// The whole input as bytes, or none after saying why on stderr.
std::optional<std::string> readInput(const ValueOptions& o) {
    // Only InputFileError is turned into a message here; anything else thrown passes on to the
    // caller.
    try {
        return o.file.empty() ? stage::readStandardInput(inputName(o)) : stage::readInputFile(o.file, "file to convert");
    } catch (const stage::InputFileError& e) {
        using Kind = stage::InputFileError::Kind;
        std::string why;
        switch (e.kind()) {
            case Kind::directory: why = "it is a directory"; break;
            case Kind::notRegular: why = "it is a device, a pipe or a socket, not a regular file"; break;
            case Kind::tooLarge: why = "it is larger than 256 MiB, the most an input may hold"; break;
            case Kind::cannotOpen:
            // An errnum of zero means there is no system reason to quote, so a general phrase
            // stands in.
            case Kind::cannotRead: why = e.errnum() ? std::strerror(e.errnum()) : "a read error"; break;
        }
        std::cerr << "battlefx: " << inputName(o) << ": can not read: " << why << "\n";
        return std::nullopt;
    }
}

// Writes each piece of a long text to standard output as it comes.
void toStandardOutput(std::string_view piece) { std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size())); }

// Streams the text: each piece goes to standard output as it is made, so the whole result is never
// gathered here. The closing line feed is written only after success.
int write(const ValueOptions& o) {
    const auto input = readInput(o);
    if (!input) return kUsageError;
    try {
        stage::DuplicateKeys duplicates;
        // The warnings go out first, once the whole input has been read and before its text.
        bool warned = false;
        // Runs at most once, although it is called for each piece and once more after the last.
        // The flag is set first, and the duplicates are read at the first call, so they must be
        // complete by then.
        const auto warn = [&] {
            if (warned) return;
            warned = true;
            std::vector<std::string> warnings;
            stage::addDuplicateWarnings(inputName(o), duplicates, warnings);
            for (const std::string& w : warnings) std::cerr << "battlefx: " << w << "\n";
        };
        const bool written = stage::writeJsonValueText(*input, kMaxValueTextNesting, [&](std::string_view piece) {
            warn();
            toStandardOutput(piece);
        }, &duplicates);
        // Needed for an input that produced no piece, such as a lone null: its warnings would
        // otherwise be lost.
        warn();
        // False stands for a null as the whole input. Nulls inside arrays and objects are dropped
        // instead and do not end up here.
        if (!written) {
            std::cerr << "battlefx: " << inputName(o) << ": null has no value text\n";
            return kUsageError;
        }
        std::cout << "\n";
    } catch (const stage::JsonInputError& e) {
        std::cerr << "battlefx: " << inputName(o) << ": ";
        // An error with no components has no place inside the document to point at, so only the
        // reason follows the file's name.
        if (!e.components().empty()) std::cerr << e.path() << ": ";
        std::cerr << e.reason() << "\n";
        return kUsageError;
    }
    return 0;
}

// Turns the text into a Value first and writes JSON only from that, so a text that can not be read
// puts nothing on standard output.
int read(const ValueOptions& o) {
    auto input = readInput(o);
    if (!input) return kUsageError;
    const Value v = deserialize(std::string_view(*input));
    // Nil marks failure, since no value text stands for it. The text is then gone through again to
    // find the line and column, and the message ends without a place if no fault is found.
    if (v.isNil()) {
        std::cerr << "battlefx: " << inputName(o) << ": not a value text";
        if (const auto fault = explainValueText(*input))
            std::cerr << ": line " << fault->line << ", column " << fault->column << ": " << fault->reason;
        std::cerr << "\n";
        return kUsageError;
    }
    // The text may be as large as 256 MiB and v now holds the data, so its memory is given back
    // before the JSON is made. Nothing below may use the input again.
    input.reset();
    try {
        // Raises, before anything is written, what the JSON document's making and writing would.
        json::dumpValue(v, 2, toStandardOutput);
    } catch (const ValueTextError& e) {
        std::cerr << "battlefx: " << inputName(o) << ": " << e.what() << "\n";
        return kUsageError;
    } catch (const json::Json::type_error&) {  // the only one dump raises: a string that is not UTF-8
        // JSON text has to be UTF-8, while a value text may hold any bytes in its strings, so a
        // text that reads well can still fail here.
        std::cerr << "battlefx: " << inputName(o) << ": can not write as JSON: a string or key is not UTF-8 text\n";
        return kUsageError;
    }
    std::cout << "\n";
    return 0;
}

}  // namespace

Command addValueCommand(CLI::App& parent) {
    CLI::App* app = parent.add_subcommand("value", "Convert between JSON and the value text");
    // Exactly one of write and read must be given. This also lets both bind the same options
    // object, as only one of them fills it in a run.
    app->require_subcommand(1);
    app->footer(R"(The value text is what the library's serialize writes and deserialize reads: numbers,
booleans, strings and tables. A table is "{", a line feed, one "[key]=value," line per
entry, then "}"; keys are numbers, booleans, strings or tables.
  Numbers keep 14 significant digits (longer integers are rounded); infinities are
  1e+999 and -1e+999.
  Strings are in double quotes, any bytes allowed; the escapes are \", \\, a backslash
  before a line feed, \r, and a backslash with up to three decimal digits (\000 is a zero
  byte). A backslash, CR and LF (a CRLF conversion) reads as the line feed.
  Tables nest at most 200 levels deep.
  The text is read as data and never evaluated; `value read` says where and why a text is
  not a value.
JSON to value text drops nulls (in arrays too: [1,null,3] comes back as {"1":1,"3":3})
and the order of object keys (they come back sorted).)");
    auto options = std::make_shared<ValueOptions>();

    CLI::App* writeApp = app->add_subcommand("write", "Read JSON and print its value text");
    writeApp->add_option("file", options->file, "JSON file (standard input when left out)");
    CLI::App* readApp = app->add_subcommand("read", "Read a value text and print it as JSON");
    readApp->add_option("file", options->file, "Value text file (standard input when left out)");

    // The subcommand pointers belong to the parser, so the callback may run only while that still
    // exists. Which of the two was parsed is known only then, hence the choice inside.
    return {app, [options, writeApp, readApp] {
                if (writeApp->parsed()) return write(*options);
                if (readApp->parsed()) return read(*options);
                return kUsageError;
            }};
}

}  // namespace battlefx::tool
