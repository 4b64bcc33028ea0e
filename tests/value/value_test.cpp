// How long the bytes of a string value last: across moves, copies, the growth of the table that
// holds them and the life of the document they were read from. Run under the sanitizers, these
// also catch a view that outlives its bytes.
#include <battlefx/value.hpp>
#include <battlefx/value_text.hpp>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BATTLEFX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BATTLEFX_TEST_ASAN 1
#endif
#endif

namespace battlefx {
namespace {

using namespace std::string_literals;

// Strings on either side of the length that a value holds in itself, zero bytes included.
const std::vector<std::string> kStrings = {
    ""s,
    "x"s,
    "short key"s,
    "fourteen bytes"s,
    "fifteen bytes.."s,
    "a string well beyond what fits in the value"s,
    "nul\0inside"s,
    std::string(200, '\0'),
};

TEST(ValueString, MovesTakeTheBytesAndLeaveTheSourceAbsent) {
    for (const std::string& bytes : kStrings) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        Value v(bytes);
        Value w = std::move(v);
        EXPECT_EQ(w.asString(), bytes);
        EXPECT_TRUE(v.isNil());
        EXPECT_TRUE(v == Value());  // a moved-from value equals a fresh absent one
        EXPECT_TRUE(Value() == v);

        Value x(3.5);
        x = std::move(w);
        EXPECT_EQ(x.asString(), bytes);
        EXPECT_TRUE(w == Value());

        Value y("other");
        y.swap(x);
        EXPECT_EQ(y.asString(), bytes);
        EXPECT_EQ(x.asString(), "other");
    }
}

TEST(ValueString, CopiesOutliveTheOriginal) {
    for (const std::string& bytes : kStrings) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        Value copy;
        {
            const Value original(bytes);
            copy = original;
            const Value second(copy);
            EXPECT_TRUE(second == original);
        }
        const std::string_view view = copy.asString();  // valid while `copy` holds it
        EXPECT_EQ(view, bytes);
        Value assigned(1.0);
        assigned = copy;
        copy = Value();
        EXPECT_EQ(assigned.asString(), bytes);
    }
}

// A table that grows from a fixed capacity past the point where it builds a key index, and
// loses entries from its front, keeps every key and value readable at its new place.
TEST(ValueString, TableEntriesKeepTheirBytesWhenTheTableGrowsAndShrinks) {
    Table t = Table::withCapacity(2);
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i = 0; i < 60; ++i) {
        const std::string key = i % 2 ? "k" + std::to_string(i) : "a longer key number " + std::to_string(i);
        const std::string value = i % 3 ? "v" + std::to_string(i) : "a value too long to be inline " + std::to_string(i);
        t.set(key, Value(value));
        expected.emplace_back(key, value);
        for (const auto& [k, v] : expected) {
            const Value* found = t.get(k);
            ASSERT_NE(found, nullptr) << k;
            ASSERT_EQ(found->asString(), v);
        }
    }
    for (int i = 0; i < 30; ++i) {
        t.set(expected.front().first, Value());  // removal shifts every later entry
        expected.erase(expected.begin());
    }
    ASSERT_EQ(t.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(t.entries()[i].key.asString(), expected[i].first);
        EXPECT_EQ(t.entries()[i].value.asString(), expected[i].second);
    }

    std::vector<Value> values;
    for (const std::string& bytes : kStrings) values.emplace_back(bytes);
    values.reserve(values.capacity() * 4);  // every element moves
    for (std::size_t i = 0; i < kStrings.size(); ++i) EXPECT_EQ(values[i].asString(), kStrings[i]);
}

// The library's own calls that take a view accept one into the very table they change, as
// std::vector's push_back accepts one of its own elements: the bytes are copied before the
// table moves its entries.
TEST(ValueString, SetTakesAViewIntoTheTableItChanges) {
    for (const std::string& bytes : kStrings) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        Table t = Table::withCapacity(1);
        t.set(Value(1.0), Value(bytes));
        t.set(t.entries()[0].value.asString(), Value(true));  // grows the table
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t.entries()[1].key.asString(), bytes);
        t.set(Value(t.entries()[1].key.asString()), Value(t.entries()[0].value.asString()));
        EXPECT_EQ(t.get(bytes)->asString(), bytes);

        Value v(bytes);
        v = Value(v.asString());
        EXPECT_EQ(v.asString(), bytes);
    }
}

// A string, a table or a copy of either taken from a document keeps its bytes after the
// document's root and every other handle to it have gone.
TEST(ValueString, PartsOfADocumentOutliveIt) {
    const std::string text =
        R"({["short"]="short key",["long"]="a string well beyond what fits in the value",)"
        R"(["inner"]={[1]="x",[2]="another string that is not short at all",},})";
    Value shortCopy, longCopy, inner;
    {
        const Value doc = deserialize(text);
        ASSERT_TRUE(doc.isTable());
        shortCopy = *doc.find("short");
        longCopy = *doc.find("long");
        inner = *doc.find("inner");
    }
    EXPECT_EQ(shortCopy.asString(), "short key");
    EXPECT_EQ(longCopy.asString(), "a string well beyond what fits in the value");
    EXPECT_EQ(inner.get(Value(1.0))->asString(), "x");
    EXPECT_EQ(inner.get(Value(2.0))->asString(), "another string that is not short at all");
    inner = Value();
    EXPECT_EQ(longCopy.asString(), "a string well beyond what fits in the value");

    // A document read after the first went reuses its memory; the copies stay as they were.
    const Value again = deserialize(R"({["long"]="a string of the same length, other bytes!!",})");
    EXPECT_EQ(longCopy.asString(), "a string well beyond what fits in the value");
}

#if defined(BATTLEFX_TEST_ASAN)
// The sanitizer sees the memory of a document that went as freed: a view kept past the
// document is reported, not read as whatever the next document put there.
TEST(ValueStringDeathTest, AViewPastItsDocumentIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::string_view view;
            {
                const Value doc = deserialize(R"({["long"]="a string well beyond what fits in the value",})");
                view = doc.find("long")->asString();
            }
            const Value next = deserialize(R"({["long"]="another string of the very same length here",})");
            volatile char c = view[0];
            (void)c;
        },
        "use-after-free");
}
#endif

}  // namespace
}  // namespace battlefx

namespace battlefx {
namespace {

using namespace std::string_literals;

// A string key is found by its exact bytes, in a small table (looked through in order) and in a
// large one (looked up through its index): keys of one length that differ in any byte, short and
// long, a number key that reads like the string, and bytes past a zero byte.
TEST(ValueLookup, StringKeysMatchByEveryByte) {
    const std::string longKey(40, 'k');
    std::string longOther = longKey;
    longOther[20] = 'x';
    const std::vector<std::string> keys = {"920010", "920090", "820010", "921010", "a\0b"s, "a\0c"s, longKey, longOther,
                                           "12345678", "12345678901234", "12345678901235", "123456789012345"};
    for (std::size_t fill : {std::size_t{0}, std::size_t{200}}) {
        Table t;
        for (std::size_t i = 0; i < fill; ++i) t.set("filler" + std::to_string(i), Value(1.0));
        for (std::size_t i = 0; i < keys.size(); ++i) t.set(keys[i], Value(static_cast<double>(i)));
        t.set(Value(920011.0), Value(-1.0));
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Value* found = t.find(keys[i]);
            ASSERT_NE(found, nullptr) << i << " in a table of " << t.size();
            EXPECT_EQ(found->asNumber(), static_cast<double>(i)) << i;
        }
        for (const std::string& absent : {"920011"s, "920019"s, "92001"s, "9200100"s, "a\0d"s, ""s, "12345679"s,
                                          "12345678901236"s, "123456789012346"s, "1234567890123"s})
            EXPECT_EQ(t.find(absent), nullptr) << absent << " in a table of " << t.size();
        std::string longAbsent = longKey;
        longAbsent[39] = 'z';
        EXPECT_EQ(t.find(longAbsent), nullptr);
    }
}

}  // namespace
}  // namespace battlefx
