// The value text: a plain-text form of a value that the client keeps or hands over.
//
// How the calls fail. The format fixes it, and it follows one rule: absent is an answer, an
// error is a fault of the caller.
//  - Absent, never an error: `serialize` of an absent value gives no text (absent has none), and
//    `deserialize` of a text that is not exactly one value gives absent, as absent or empty
//    input does. A text comes from storage or from another party, so an unreadable one is no
//    value rather than a failure; `deserialize(std::string_view)` never throws, not even when
//    memory runs out (a document that can not be held reads as absent too).
//  - ValueTextError, raised: a value or an input that the format can not express, which only
//    the caller can have handed over. `serialize` raises it for a callable, a host object, a
//    NaN number, a cyclic table or one nested deeper than kMaxValueTextNesting, anywhere in the
//    tree, and writes nothing; `deserialize(const Value&)` raises it for an input that is no
//    text, no number and no boolean (a table, a callable, a host object). The JSON facility
//    (battlefx/json.hpp) raises the same error for what JSON can not hold.
//  - Running out of memory while writing raises std::bad_alloc, as the standard library does.
#pragma once

#include <battlefx/value.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace battlefx {

/// Raised for a value or input that the value text can not express (see above).
class ValueTextError : public std::runtime_error {
 public:
    using std::runtime_error::runtime_error;
};

/// The deepest nesting of tables that the value text holds (the outermost table counts as 1).
inline constexpr int kMaxValueTextNesting = 200;

/// The text of `value`, or none when `value` is absent.
///
/// Numbers are written in general notation with at most 14 significant digits ("5", "0.25",
/// "1e+20"), infinities as "1e+999" and "-1e+999"; strings in double quotes with \" \\ \<LF> \r
/// and \000 escapes; a table as "{\n" then "[key]=value,\n" per entry then "}", its own entries
/// in insertion order followed by its prototype's entries whose keys it lacks.
/// Throws ValueTextError, writing nothing, for "can not serialize a <kind> type.", "can not
/// serialize a nan number.", "can not serialize a cyclic table." and for tables nested deeper
/// than kMaxValueTextNesting.
std::optional<std::string> serialize(const Value& value);

/// The same text, written into `out` in place of what it held, so that a caller who writes many
/// values reuses one buffer. Returns false, leaving `out` empty, when `value` is absent; on a
/// ValueTextError `out` is left empty too.
bool serializeInto(std::string& out, const Value& value);

/// The value that `text` describes, or absent when `text` is not exactly one value (white space
/// around and between tokens allowed). Never evaluates anything; never throws.
Value deserialize(std::string_view text) noexcept;

/// Where and why a text is not a value text.
struct ValueTextFault {
    std::size_t offset = 0;            ///< bytes from the start of the text
    std::size_t line = 1, column = 1;  ///< from 1; a column counts bytes
    std::string reason;                ///< for example "expected ']'"
};

/// The first place at which `text` stops being one value text, and why; none when
/// `deserialize(text)` reads a value (it reads absent exactly when this gives a fault, unless
/// memory runs out). Like `deserialize`, it only reads.
std::optional<ValueTextFault> explainValueText(std::string_view text);

/// The same for a dynamic input: absent reads as absent, a string as its text, a number or a
/// boolean as its own text (so it comes back unchanged; a NaN number, which has no text, reads
/// as absent). Any other kind throws ValueTextError "can not deserialize a <kind> type.".
Value deserialize(const Value& input);

}  // namespace battlefx
