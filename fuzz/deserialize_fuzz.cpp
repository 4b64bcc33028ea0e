// Fuzzes the value text reader: any bytes read as a value or as absent, never a fault, and
// explainValueText finds a fault exactly where the reader reads absent. A value that was read
// writes a text that reads back, and after one round trip the text is stable.
#include <battlefx/value_text.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s\n--- text ---\n%.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const battlefx::Value v = battlefx::deserialize(input);
    // The explanation of a text that is no value agrees with the reader on every input.
    if (battlefx::explainValueText(input).has_value() != v.isNil())
        fail(v.isNil() ? "a text that reads as absent has no fault" : "a text that reads as a value has a fault", input);
    if (v.isNil()) return 0;

    std::optional<std::string> text;
    try {
        text = battlefx::serialize(v);
    } catch (const battlefx::ValueTextError& e) {
        // Only a NaN has no text; a value that the reader made is never cyclic or too deep.
        if (!(v.isNumber() && std::isnan(v.asNumber()))) fail(e.what(), input);
        return 0;
    }
    if (!text) fail("a value that was read has no text", input);

    // Numbers are written with 14 significant digits, so two keys that differ only past the
    // 14th digit write the same text and read back as one key. After one round trip every number
    // has its 14-digit value, and the text must then be stable.
    const battlefx::Value again = battlefx::deserialize(*text);
    if (again.isNil()) fail("the text of a value does not read back", *text);
    const std::optional<std::string> second = battlefx::serialize(again);
    if (!second) fail("a value that was read back has no text", *text);
    const battlefx::Value third = battlefx::deserialize(*second);
    const std::optional<std::string> stable = battlefx::serialize(third);
    if (!stable || *stable != *second) fail("the text of a value reads back to another text", *second);
    return 0;
}
