// The JSON facility offered to the client beside the value text.
#pragma once

#include <battlefx/value.hpp>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string_view>

namespace battlefx::json {

/// The JSON reader and writer offered to the client (include <nlohmann/json.hpp> to use it).
using Json = nlohmann::json;

/// The value of a JSON document: an object becomes a table with string keys (in the order the
/// JSON object iterates), an array a table with keys 1..n, null absent; numbers, booleans and
/// strings stay themselves. Throws ValueTextError for nesting deeper than kMaxValueTextNesting.
Value toValue(const Json& j);

/// The JSON of a value, the inverse of `toValue` where both can express it. A table whose keys
/// are exactly 1..n becomes an array (an empty one is an object unless it came from a JSON
/// array); any other table an object with keys written as text (numbers by the number text
/// rule, booleans as true / false), its prototype's entries included as `serialize` does.
/// Throws ValueTextError for what JSON can not hold: "can not serialize a <kind> type." for
/// kinds with no text, a NaN or infinite number, a table key, two keys with the same text,
/// a cyclic or too deeply nested table.
Json fromValue(const Value& v);

/// What receives a text in pieces, in order.
using TextSink = std::function<void(std::string_view piece)>;

/// The text of `fromValue(v).dump(indent)`, handed to `sink` in pieces of about a mebibyte
/// without the document between, for a value whose JSON is too large to hold beside it: the
/// same bytes, and the same errors, raised before any piece is handed out: ValueTextError as
/// `fromValue` raises it, then Json::type_error as `dump` raises it for a string or key that is
/// not UTF-8. What `sink` raises passes through.
void dumpValue(const Value& v, int indent, const TextSink& sink);

}  // namespace battlefx::json
