// The JSON readers that hold no document against the one that does: the value text written from
// the parser's events is the text of the document's value, the events rebuild the document, and
// both give the document reader's refusals and notes of keys given twice, to the byte.
#include "stage/input/json_input.hpp"

#include <battlefx/json.hpp>
#include <battlefx/value_text.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace battlefx::stage {
namespace {

using nlohmann::json;

// What a reading gave: its text (or document), its notes, or its refusal.
struct Outcome {
    // Empty only when the input was refused. A document whose value has no text gives "(null)"
    // instead, so the two cases never compare equal.
    std::optional<std::string> text;
    std::vector<std::string> duplicates;
    std::size_t more = 0;
    std::string refusal;  // kind, path and reason

    // Compares member by member, so one EXPECT_EQ covers the text, the noted keys, the count of
    // further ones and the refusal.
    bool operator==(const Outcome&) const = default;
};

std::string refusalOf(const JsonInputError& e) {
    return std::to_string(static_cast<int>(e.kind())) + " " + e.path(100) + ": " + e.reason();
}

// The reference side: the whole document is read first, then turned into a value and serialized.
Outcome viaDocument(const std::string& text, std::size_t depth) {
    Outcome out;
    DuplicateKeys d;
    try {
        out.text = serialize(battlefx::json::toValue(readJson<json>(text, depth, &d)));
        if (!out.text) out.text = "(null)";
    } catch (const JsonInputError& e) {
        // Notes gathered before the refusal are dropped here and in the other readings, so a
        // refused input is compared by its refusal alone.
        return {std::nullopt, {}, 0, refusalOf(e)};
    }
    out.duplicates = d.paths;
    out.more = d.more;
    return out;
}

Outcome viaEvents(const std::string& text, std::size_t depth) {
    Outcome out;
    DuplicateKeys d;
    std::string written;
    // Counts the calls of the sink, since an empty `written` alone would not show that it was
    // never called.
    int pieces = 0;
    try {
        const bool some = writeJsonValueText(text, depth, [&](std::string_view p) {
            written += p;
            ++pieces;
        }, &d);
        out.text = some ? written : "(null)";
        // A null value must come with no pieces. This marker differs from the "(null)" of
        // viaDocument, so a stray piece fails the comparison.
        if (!some && pieces) out.text = "(null, but pieces were handed out)";
    } catch (const JsonInputError& e) {
        // viaDocument leaves the text empty on a refusal, so giving one here fails the comparison
        // if anything was handed out before the input was refused.
        if (pieces) return {"(refused after pieces were handed out)", {}, 0, refusalOf(e)};
        return {std::nullopt, {}, 0, refusalOf(e)};
    }
    out.duplicates = d.paths;
    out.more = d.more;
    return out;
}

// Rebuilds the document from the events, a later value of a key replacing the earlier.
class Rebuild : public JsonEvents {
public:
    json take() { return std::move(root_); }
    // Holds the key until its value arrives. It belongs to the innermost open container, so an
    // object must be open.
    void key(const std::string& k) override { keys_.back() = k; }
    void startObject() override { open(json::object()); }
    void startArray() override { open(json::array()); }
    void endObject() override { close(); }
    void endArray() override { close(); }
    void null() override { put(nullptr); }
    void boolean(bool b) override { put(b); }
    void number(double d) override { put(d); }
    void string(const std::string& s) override { put(s); }

private:
    // Stores a value as the root, at the end of the innermost array, or under the pending key of
    // the innermost object, and returns where it now lies so that open() can go on filling it.
    json* put(json v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        // The pointers in `open_` stay good because values go only into the innermost container: a
        // parent array cannot grow, and so move its elements, while a child of it is open.
        json& at = *open_.back();
        if (at.is_array()) {
            at.push_back(std::move(v));
            return &at.back();
        }
        // Assigning through the key overwrites: {"a": 1, "a": null} ends with null under "a".
        return &(at[keys_.back()] = std::move(v));
    }
    void open(json v) {
        json* at = put(std::move(v));
        open_.push_back(at);
        // Arrays get an unused key slot too, which keeps both stacks equally deep so that close()
        // can pop one from each.
        keys_.emplace_back();
    }
    void close() {
        open_.pop_back();
        keys_.pop_back();
    }
    json root_;
    std::vector<json*> open_;
    std::vector<std::string> keys_;
};

// Numbers compared as the events give them, as doubles.
json asDoubles(const json& j) {
    // The events carry 5 as a double, which dumps as 5.0, while the document holds an integer that
    // dumps as 5. Without this step equal trees would differ in text.
    if (j.is_number()) return j.get<double>();
    json out = j;
    // Only arrays and objects are walked: the iterator of a string or boolean yields that value
    // itself, and the recursion would not end.
    if (j.is_structured())
        for (auto it = out.begin(); it != out.end(); ++it) *it = asDoubles(*it);
    return out;
}

Outcome viaDocumentTree(const std::string& text, std::size_t depth) {
    DuplicateKeys d;
    try {
        const json doc = readJson<json>(text, depth, &d);
        return {asDoubles(doc).dump(), d.paths, d.more, {}};
    } catch (const JsonInputError& e) {
        return {std::nullopt, {}, 0, refusalOf(e)};
    }
}

Outcome viaEventTree(const std::string& text, std::size_t depth) {
    DuplicateKeys d;
    Rebuild rebuild;
    try {
        readJsonEvents(text, depth, rebuild, &d);
        return {rebuild.take().dump(), d.paths, d.more, {}};
    } catch (const JsonInputError& e) {
        return {std::nullopt, {}, 0, refusalOf(e)};
    }
}

// Keys given twice in objects inside and around one another, more of them than are noted.
std::string manyDuplicates() {
    std::string s = R"({"outer": {)";
    for (int i = 0; i < 70; ++i) s += std::string(i ? "," : "") + R"("k": )" + std::to_string(i);
    // The repeat of "c" lies between the two "a" keys of the object around it, so an inner repeat
    // is met before the outer one.
    s += R"(}, "list": [{"a": 1, "b": {"c": 1, "c": 2}, "a": 2}], )";
    for (int i = 0; i < 70; ++i) s += std::string(i ? "," : "") + R"("z": )" + std::to_string(i);
    return s + "}";
}

const std::vector<std::string>& texts() {
    // Built once and shared, so the tests and both depth bounds run over the same documents.
    static const std::vector<std::string> all = [] {
        std::vector<std::string> t = {
            R"({"b": 1, "a": 2, "a": null, "c": [1, null, 3], "d": {"x": 1, "x": {"y": 2}, "x": 3}})",
            R"({"a": null, "a": 1})", R"({"a": 1, "a": null})", "null", "5", R"("text")", "true", "[]", "{}", "[null]",
            R"([[], {}, [null, null]])", R"({"k": 1e400})", "[1, 2, 1e400]", "1e400", R"({"a": [{"b": 1, "b": 2}], "a": 3})",
            R"({"a" 1})", R"({"a": 1} x)", "", R"({"a": 1)", "[1,]",
            "{\"\xc3\xa9\": 1, \"a\\\"b\": \"x\\ny\\rz\\u0000w\", \"e\": \"\\ud83d\\ude00\", \"\\\\\": \"\\\\\"}",
            "[18446744073709551615, -9223372036854775808, 0.1, 1e300, -0.0, 123456789012345678, 4.35e-7]",
            R"({"z": {"d": 1, "d": 2}, "a": {"d": 1, "d": 2}})", std::string(200, '[') + std::string(200, ']'),
            std::string(201, '[') + std::string(201, ']'), std::string(30, '[') + "1e400" + std::string(30, ']'),
            std::string("{\"a\": 1}") + '\0', manyDuplicates(),
            R"({"data": {"z": [1, 2, {"y": 1, "x": 2}], "a": {"q": null}, "m": "long enough to be held apart"}})",
        };
        // Documents made at random: keys that repeat and sort apart from the order given, nulls,
        // strings that need escapes, numbers of every kind, nesting a few levels deep.
        std::mt19937_64 rng(20241231);
        const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
        // Keys are spliced in as raw JSON text, already escaped: a\"b here is read as a"b. With
        // eleven to draw from, objects often repeat one.
        const char* keys[] = {"a", "b", "c", "\xc3\xa9", "a\\\"b", "\\\\", "k1", "1", "", "a long key that is not short", "x\\ny"};
        const char* scalars[] = {"null", "1", "-0.0", "0.1", "1e300", "123456789012345678", "\"s\"", "true", "false",
                                 "\"a string long enough to be held apart\"", "\"\\u00e9\\n\\u0001\"", "-12", "2.5e-8"};
        std::function<std::string(int)> make = [&](int depth) -> std::string {
            const int r = below(10);
            // Of ten draws, 0 to 2 give a scalar, 3 to 5 an array and 6 to 9 an object. Past depth
            // 4 only scalars are made, so containers nest at most five deep.
            if (depth > 4 || r < 3) return scalars[below(std::size(scalars))];
            std::string s;
            // Zero to five members, so empty arrays and objects occur too.
            const int n = below(6);
            if (r < 6) {
                s = "[";
                for (int i = 0; i < n; ++i) s += (i ? "," : "") + make(depth + 1);
                return s + "]";
            }
            s = "{";
            for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + "\"" + keys[below(std::size(keys))] + "\":" + make(depth + 1);
            return s + "}";
        };
        for (int i = 0; i < 400; ++i) t.push_back(make(0));
        return t;
    }();
    return all;
}

TEST(JsonValueText, IsTheTextOfTheDocumentsValue) {
    for (const std::string& t : texts()) EXPECT_EQ(viaEvents(t, 200), viaDocument(t, 200)) << t;
    // The bound is the caller's.
    for (const std::string& t : texts()) EXPECT_EQ(viaEvents(t, 3), viaDocument(t, 3)) << t;
}

TEST(JsonValueText, ALongTextIsHandedOutInPiecesOnceTheInputIsRead) {
    std::string text = R"({"records": [)";
    for (int i = 0; i < 40000; ++i)
        text += std::string(i ? "," : "") + R"({"id": )" + std::to_string(i) + R"(, "name": "a record of some length", "hp": 1200.5})";
    text += R"(], "a": 1})";
    EXPECT_EQ(viaEvents(text, 200), viaDocument(text, 200));
    // Refused at its very end: nothing has been handed out.
    const Outcome cut = viaEvents(text + ",", 200);
    // The text is dereferenced only when the expectation fails, which is when it holds one.
    EXPECT_FALSE(cut.text.has_value()) << *cut.text;
    EXPECT_EQ(cut, viaDocument(text + ",", 200));
}

TEST(JsonEvents, RebuildTheDocumentWithItsNotesAndRefusals) {
    for (const std::string& t : texts()) EXPECT_EQ(viaEventTree(t, 200), viaDocumentTree(t, 200)) << t;
    // Run again with a bound of 4, which the deepest random documents exceed.
    for (const std::string& t : texts()) EXPECT_EQ(viaEventTree(t, 4), viaDocumentTree(t, 4)) << t;
}

}  // namespace
}  // namespace battlefx::stage
