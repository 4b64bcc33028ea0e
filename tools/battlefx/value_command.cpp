// battlefx value write, battlefx value read: between JSON and the value text.
#include "commands.hpp"

#include <battlefx/json.hpp>
#include <battlefx/value_text.hpp>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace battlefx::tool {

namespace {

struct ValueOptions {
    std::string file;  // empty: standard input
};

std::string inputName(const ValueOptions& o) { return o.file.empty() ? "<stdin>" : o.file; }

// The whole input as bytes, or none after saying why on stderr.
std::optional<std::string> readInput(const ValueOptions& o) {
    if (o.file.empty()) {
        std::ostringstream all;
        all << std::cin.rdbuf();
        return std::move(all).str();
    }
    std::ifstream in(o.file, std::ios::binary);
    if (!in) {
        std::cerr << "battlefx: " << o.file << ": can not read: " << std::strerror(errno) << "\n";
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::cerr << "battlefx: " << o.file << ": can not read: " << std::strerror(errno) << "\n";
        return std::nullopt;
    }
    return bytes;
}

int write(const ValueOptions& o) {
    const auto input = readInput(o);
    if (!input) return kUsageError;
    json::Json doc;
    try {
        doc = json::Json::parse(*input);
    } catch (const json::Json::parse_error& e) {
        std::cerr << "battlefx: " << inputName(o) << ": invalid JSON: " << e.what() << "\n";
        return kUsageError;
    }
    try {
        const auto text = serialize(json::toValue(doc));
        if (!text) {
            std::cerr << "battlefx: " << inputName(o) << ": null has no value text\n";
            return 1;
        }
        std::cout << *text << "\n";
    } catch (const ValueTextError& e) {
        std::cerr << "battlefx: " << inputName(o) << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

int read(const ValueOptions& o) {
    const auto input = readInput(o);
    if (!input) return kUsageError;
    const Value v = deserialize(std::string_view(*input));
    if (v.isNil()) {
        std::cerr << "battlefx: " << inputName(o) << ": not a value text\n";
        return 1;
    }
    try {
        std::cout << json::fromValue(v).dump(2) << "\n";
    } catch (const ValueTextError& e) {
        std::cerr << "battlefx: " << inputName(o) << ": " << e.what() << "\n";
        return 1;
    } catch (const json::Json::type_error& e) {  // a string that is not UTF-8
        std::cerr << "battlefx: " << inputName(o) << ": can not write as JSON: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

Command addValueCommand(CLI::App& parent) {
    CLI::App* app = parent.add_subcommand("value", "Convert between JSON and the value text");
    app->require_subcommand(1);
    auto options = std::make_shared<ValueOptions>();

    CLI::App* writeApp = app->add_subcommand("write", "Read JSON and print its value text");
    writeApp->add_option("file", options->file, "JSON file (standard input when left out)");
    CLI::App* readApp = app->add_subcommand("read", "Read a value text and print it as JSON");
    readApp->add_option("file", options->file, "Value text file (standard input when left out)");

    return {app, [options, writeApp, readApp] {
                if (writeApp->parsed()) return write(*options);
                if (readApp->parsed()) return read(*options);
                return kUsageError;
            }};
}

}  // namespace battlefx::tool
