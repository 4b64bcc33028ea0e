// The dynamic value, its text (serialize / deserialize), the json facility and `battlefx value`.
#include <battlefx/json.hpp>
#include <battlefx/value.hpp>
#include <battlefx/value_text.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace battlefx {
namespace {

using namespace std::string_literals;
using json::Json;

// The writer gives this as "1e+999" and the reader returns it for a number whose magnitude is past
// the largest double, so the tests can compare infinities with plain equality.
constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- helpers ------------------------------------------------------------------------------------

Value tbl(std::initializer_list<std::pair<Value, Value>> entries) {
    // Entries go in through set one after the other, so a key listed twice keeps its first place
    // and takes the later value. The order of the list is the order in which the writer puts the
    // entries out, which the expected texts rely on.
    Table t;
    for (const auto& [k, v] : entries) t.set(k, v);
    // The Table turns into a Value that refers to the same table, not to a copy of its entries.
    return t;
}

Value str(std::string_view s) { return Value(s); }
Value num(double d) { return Value(d); }

// An absent value has no text and serialize answers it with an empty optional. Throwing here makes
// such a test fail with a message instead of reading through an empty optional. A ValueTextError
// from serialize passes through unchanged.
std::string text(const Value& v) {
    auto t = serialize(v);
    if (!t) throw std::runtime_error("no text");
    return *t;
}

// Turns the exception into its message so that a test can compare it in one line. The last return
// also covers an absent value, for which serialize returns without throwing, so "(no error)" does
// not by itself mean that a text was made.
std::string serializeError(const Value& v) {
    try {
        (void)serialize(v);
    } catch (const ValueTextError& e) {
        return e.what();
    }
    return "(no error)";
}

// The entries a table is written with: its own, then its prototype's that it lacks.
std::vector<const Entry*> writtenEntries(const Value& v) {
    // The pointers lead into the entries of v and of its prototype. They are usable while v lives
    // and neither table is changed, since a change may shift or move the entries.
    std::vector<const Entry*> out;
    for (const Entry& e : v.entries()) out.push_back(&e);
    // get looks at the table's own entries and not at the prototype, which is what makes it the
    // right test here. With own entries {shared=1} and prototype entries {shared=2, extra=3} the
    // result is shared=1, extra=3. A table that is its own prototype adds nothing.
    for (const Entry& e : v.prototypeEntries())
        if (!v.get(e.key)) out.push_back(&e);
    return out;
}

// Deep equality as the text sees it: tables entry by entry in written order, keys included.
::testing::AssertionResult sameValue(const Value& a, const Value& b, const std::string& at = "value") {
    // The kinds are settled first, so the accessors below are called on two values of the same
    // kind. The comparison follows tables by recursion and keeps no record of those it has
    // entered, so it must not be given a table that contains itself.
    if (a.kind() != b.kind())
        return ::testing::AssertionFailure() << at << ": " << a.kindName() << " vs " << b.kindName();
    switch (a.kind()) {
        case Value::Kind::Nil: return ::testing::AssertionSuccess();
        case Value::Kind::Number: {
            const double x = a.asNumber(), y = b.asNumber();
            // Plain equality takes 0 and -0 as the same, but their texts are "0" and "-0", so the
            // sign bit is compared as well. A NaN equals nothing, itself included, and is reported
            // as a difference.
            if (x == y && std::signbit(x) == std::signbit(y)) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << at << ": " << x << " vs " << y;
        }
        case Value::Kind::Boolean:
        case Value::Kind::String:
            if (a == b) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << at << ": differs";
        case Value::Kind::Table: {
            // The written entries are compared, not the stored ones. That lets a table with a
            // prototype equal the flat table that its text reads back as. Order counts: the same
            // entries in another order are a difference.
            const auto ea = writtenEntries(a), eb = writtenEntries(b);
            if (ea.size() != eb.size())
                return ::testing::AssertionFailure() << at << ": " << ea.size() << " vs " << eb.size() << " entries";
            for (std::size_t i = 0; i < ea.size(); ++i) {
                // The path grows with the depth, so a failure names the place:
                // "value[2].key[0].value" is the value of the first entry of the table that is the
                // key of the third entry.
                const std::string here = at + "[" + std::to_string(i) + "]";
                if (auto r = sameValue(ea[i]->key, eb[i]->key, here + ".key"); !r) return r;
                if (auto r = sameValue(ea[i]->value, eb[i]->value, here + ".value"); !r) return r;
            }
            return ::testing::AssertionSuccess();
        }
        default:
            // What is left has no content the text could show, such as callables and host objects,
            // so the value's own equality decides.
            if (a == b) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << at << ": other objects";
    }
}

// Wraps the number 1 in the given number of tables, from the inside out: nested(0) is the number
// itself and nested(2) is {[1]={[1]=1}}. The loop needs no stack per level, so a million levels
// can be built.
Value nested(int depth) {
    Value v = num(1);
    for (int i = 0; i < depth; ++i) v = tbl({{num(1), v}});
    return v;
}

// The text counterpart of nested, with 0 at the centre: nestedText(2) is "{[1]={[1]=0,},}". It is
// put together by hand because the writer refuses to produce the depths past its limit that the
// reader is tested with.
std::string nestedText(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{[1]=";
    s += "0";
    for (int i = 0; i < depth; ++i) s += ",}";
    return s;
}

// ---- the value itself -----------------------------------------------------------------------------

TEST(ValueTable, KeysCompareByValueAndTablesByIdentity) {
    // Ten calls leave six entries. 1 and 1.0 are one key, and -0.0 and 0.0 compare equal and are
    // one key too, so the second of each pair replaces the first. The number 1, the string "1" and
    // true stay three different keys.
    Table t;
    t.set(num(1), str("one"));
    t.set(num(1.0), str("uno"));  // the same key
    t.set(num(-0.0), str("zero"));
    t.set(num(0.0), str("cero"));
    t.set(str("1"), str("text"));
    t.set(Value(true), str("yes"));
    Table k1, k2;
    t.set(k1, str("first table"));
    t.set(k2, str("second table"));

    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t.get(num(1))->asString(), "uno");
    EXPECT_EQ(t.get(num(0))->asString(), "cero");
    EXPECT_EQ(t.get("1")->asString(), "text");
    EXPECT_EQ(t.get(Value(true))->asString(), "yes");
    EXPECT_EQ(t.get(Value(k1))->asString(), "first table");
    EXPECT_EQ(t.get(Value(k2))->asString(), "second table");
    // A new empty table looks just like k1 and k2 but is another object, so it finds nothing.
    EXPECT_EQ(t.get(Value(Table())), nullptr);
    EXPECT_EQ(t.get(Value(false)), nullptr);
    // An absent value and a NaN are refused as keys. A NaN is unequal even to itself, so an entry
    // stored under one could not be found again.
    EXPECT_THROW(t.set(Value(), num(1)), std::invalid_argument);
    EXPECT_THROW(t.set(num(std::nan("")), num(1)), std::invalid_argument);
}

// Replacement, removal and lookup have to agree on positions. Setting k3 again leaves it at index
// 3, and taking out k5 moves k6 to index 5. A key index that kept the old positions would then
// return the neighbour's value, which the loop over all the keys would show.
TEST(ValueTable, ReplacingKeepsPositionAndAbsentRemoves) {
    Table t;
    for (int i = 0; i < 40; ++i) t.set("k" + std::to_string(i), num(i));  // past the scanned size
    t.set("k3", str("again"));
    t.set("k5", Value());
    ASSERT_EQ(t.size(), 39u);
    EXPECT_EQ(t.entries()[3].value.asString(), "again");
    EXPECT_EQ(t.entries()[5].key.asString(), "k6");
    EXPECT_EQ(t.get("k5"), nullptr);
    for (int i = 0; i < 40; ++i)
        if (i != 5 && i != 3) {
            EXPECT_EQ(t.get("k" + std::to_string(i))->asNumber(), i) << i;
        }

    // An array-like table keeps finding its keys after one is taken out of the middle.
    Table a;
    // append gives the keys 1, 2, 3 and so on, so at first key i sits at position i - 1. After key
    // 10 is taken out that no longer holds: key 11, with the value 110, is now at index 9. A
    // lookup that still computed the position from the key would answer 120 for it.
    for (int i = 1; i <= 30; ++i) a.append(num(i * 10));
    a.set(num(10), Value());
    for (int i = 1; i <= 30; ++i) {
        if (i == 10) {
            EXPECT_EQ(a.get(num(i)), nullptr);
        } else {
            EXPECT_EQ(a.get(num(i))->asNumber(), i * 10) << i;
        }
    }
}

// Three tables in a chain show how far find goes: own entries first, then those of the direct
// prototype, and no further. "shared" stands in both t and proto, so it shows that the own entry
// wins.
TEST(ValueTable, FindLooksAtOnePrototypeLevel) {
    Table grand;
    grand.set("g", num(3));
    Table proto;
    proto.set("p", num(2));
    proto.set("shared", str("proto"));
    proto.setPrototype(grand);
    Table t;
    t.set("own", num(1));
    t.set("shared", str("own"));
    t.setPrototype(proto);
    // The value refers to the table t, prototype included, so the lookups below go through the
    // same data that was set above.
    const Value v = t;

    EXPECT_EQ(v.find("own")->asNumber(), 1);
    EXPECT_EQ(v.find("p")->asNumber(), 2);
    EXPECT_EQ(v.find("shared")->asString(), "own");
    EXPECT_EQ(v.find("g"), nullptr);  // the prototype's prototype is not looked at
    EXPECT_EQ(v.find("missing"), nullptr);
    // get stays with the table's own entries, so a key that find reaches through the prototype is
    // not found here.
    EXPECT_EQ(v.get(Value("p")), nullptr);
    // find on a value that is no table answers with a null pointer and does not throw, so a caller
    // can try a lookup without asking for the kind first.
    EXPECT_EQ(num(5).find("p"), nullptr);
    EXPECT_EQ(Value().find("p"), nullptr);
}

TEST(ValueTable, FindsTextKeysOfEveryLengthByTheirBytes) {
    // Keys from empty to longer than a small string holds, with zero bytes, beside number keys;
    // each is found under its own bytes and under no near miss (one byte more, one byte less, the
    // last byte changed).
    std::vector<std::string> keys;
    // Lengths 0 to 20 cross the point where a string no longer fits in the value. With the six
    // keys added below there are 27, no two of them alike.
    for (std::size_t n = 0; n <= 20; ++n) keys.push_back(std::string(n, 'k'));
    for (const std::string& k : {"92001\0"s, "\0"s, "a\0b"s, "920010"s, "920011"s, "9200100"s}) keys.push_back(k);
    // All in one table (indexed), and a few at a time (scanned).
    for (const std::size_t chunk : {keys.size(), std::size_t{5}}) {
        // The first chunk size puts all 27 keys in one table. The second makes six tables, five
        // with 5 keys and the last with 2. The position in keys is the stored number, so a wrong
        // match shows as a wrong value.
        for (std::size_t from = 0; from < keys.size(); from += chunk) {
            const std::size_t to = std::min(keys.size(), from + chunk);
            Table t;
            t.set(num(1), str("first"));
            for (std::size_t i = from; i < to; ++i) t.set(keys[i], num(static_cast<double>(i)));
            const Value v = t;
            for (std::size_t i = from; i < to; ++i) {
                const Value* found = v.find(keys[i]);
                ASSERT_NE(found, nullptr) << i;
                EXPECT_EQ(found->asNumber(), static_cast<double>(i)) << i;
            }
            // "92001" is the stored "92001\0" without its zero byte, "92001\1" differs from that
            // key in the last byte, and 21 letters are one more than the longest key. A comparison
            // that stopped at a zero byte or left out the length would find some of these.
            for (const std::string& miss : {"92001"s, "920012"s, "92001\1"s, "a\0c"s, "b"s, std::string(21, 'k')})
                EXPECT_EQ(v.find(miss), nullptr) << miss;
        }
    }
    // The same in a read document, whose long keys are stored in its block.
    const Value doc = deserialize(
        "{[\"920010\"]=1,[\"920030\"]=3,[\"a key longer than fourteen bytes\"]=5,[\"fourteen bytes\"]=7,}");
    EXPECT_EQ(doc.find("920030")->asNumber(), 3);
    EXPECT_EQ(doc.find("a key longer than fourteen bytes")->asNumber(), 5);
    EXPECT_EQ(doc.find("fourteen bytes")->asNumber(), 7);
    // The absent key has the length of "920010" and "920030" and differs from each in a single
    // byte.
    EXPECT_EQ(doc.find("920020"), nullptr);
}

// A copied value that holds a table is a second handle to it: b is copied before "x" is set
// through t and still sees it. Equality of tables follows from this, being about the same object
// and not about equal entries.
TEST(ValueTable, CopiesShareTablesAndStrings) {
    Table t;
    Value a = t;
    Value b = a;
    t.set("x", num(1));
    EXPECT_EQ(b.find("x")->asNumber(), 1);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == Value(Table()));

    const std::string bytes = "a long string with a \0 zero byte in it"s;
    Value s(bytes);
    Value s2 = s;
    // Dropping the first value must leave the bytes to the second. The zero byte within the string
    // shows that the length is kept and not found by looking for a terminator.
    s = Value();
    EXPECT_EQ(s2.asString(), bytes);
    EXPECT_EQ(Value("short\0z"s).asString(), "short\0z"s);
    // The size is part of what is promised. A table entry holds two values, its key and its value,
    // so a larger Value makes every table larger.
    EXPECT_EQ(sizeof(Value), 16u);
}

// Tables in memory have no nesting limit, unlike their text, so freeing must cope with any depth.
// A fault here would end the process instead of failing an expectation, which is why reaching the
// last line is the success.
TEST(ValueTable, DeepChainIsFreedWithoutRecursion) {
    Value v = nested(1'000'000);
    v = Value();  // would exhaust the stack if freeing recursed
    SUCCEED();
}

// ---- writing --------------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    // The names label failures. The value and the text are compared in both directions, so the
    // text has to be exactly what the writer puts out, line feeds after the opening brace and each
    // comma included.
    Value value;
    std::string text;
};

TEST(ValueText, WritesEachForm) {
    // A table as a key is written in full between the brackets, with the same layout it has as a
    // value.
    Table withTableKey;
    withTableKey.set(tbl({{num(1), num(2)}}), Value(true));
    const WriteCase cases[] = {
        {"integer", num(5), "5"},
        {"negative integer", num(-12), "-12"},
        {"fraction", num(0.25), "0.25"},
        {"large", num(1e20), "1e+20"},
        {"small", num(1.5e-7), "1.5e-07"},
        {"fourteen digits", num(123456789012345678.0), "1.2345678901235e+17"},
        {"rounding noise dropped", num(0.1 + 0.2), "0.3"},
        {"negative zero", num(-0.0), "-0"},
        {"infinity", num(kInf), "1e+999"},
        {"negative infinity", num(-kInf), "-1e+999"},
        {"true", Value(true), "true"},
        {"false", Value(false), "false"},
        {"empty string", str(""), "\"\""},
        {"five escapes", str("q\"b\\l\nr\rz\0."s), "\"q\\\"b\\\\l\\\nr\\rz\\000.\""},
        {"other bytes unchanged", str("\t\x01\xff\x7f/'"), "\"\t\x01\xff\x7f/'\""},
        {"empty table", Value(Table()), "{\n}"},
        {"entries in insertion order", tbl({{str("b"), num(1)}, {num(1), str("x")}, {Value(false), num(0)}}),
         "{\n[\"b\"]=1,\n[1]=\"x\",\n[false]=0,\n}"},
        {"nested table", tbl({{num(1), tbl({{num(1), num(2)}})}, {num(2), Value(Table())}}),
         "{\n[1]={\n[1]=2,\n},\n[2]={\n},\n}"},
        {"table key", withTableKey, "{\n[{\n[1]=2,\n}]=true,\n}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.value), c.text) << c.name;
        // The second check compares texts and not values, because the text keeps 14 digits. 0.1 +
        // 0.2 is written as "0.3" and reads back as 0.3, a different double with the same text.
        EXPECT_EQ(text(deserialize(c.text)), c.text) << c.name;
    }
    // An absent value stands outside the list because it has no text: the result is an empty
    // optional, not an error and not an empty string.
    EXPECT_FALSE(serialize(Value()).has_value());
}

TEST(ValueText, NumberTextIsGeneralNotationWith14Digits) {
    // The writer formats most numbers itself; it must agree with the C++ general format at
    // precision 14 everywhere, halfway-looking cases included.
    std::mt19937_64 rng(5);
    // to_chars writes no terminator, so the string is made from the range up to the returned
    // pointer. The longest result has a sign, 14 digits, a point and a three-digit exponent, as in
    // "-1.2345678901234e-308": 21 bytes, well within the buffer.
    auto reference = [](double d) {
        char buf[32];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 14).ptr);
    };
    auto parse = [](const std::string& s) { return std::strtod(s.c_str(), nullptr); };
    // Eight sources of numbers take turns, 60000 from each. The generator has a fixed seed, so a
    // failing number comes up again on the next run.
    for (int i = 0; i < 480000; ++i) {
        double d;
        switch (i % 8) {
            case 0: d = std::bit_cast<double>(rng()); break;  // any bits
            // The shift leaves 53 random bits, which a double holds exactly, and the scaling by
            // 2^-90 to 2^29 does not round them. The digits therefore differ in places that have
            // nothing to do with the decimal rounding.
            case 1: d = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 120) - 90); break;
            case 2: {  // 15 significant digits ending in 5: halfway at 14 but for the binary error
                // The division leaves 14 digits before the point and floor with + 0.5 puts a 5
                // behind them: 123456789012345 becomes 12345678901234.5. Scaling by a power of ten
                // then moves the number slightly off the tie in binary, and the writer has to
                // round by the exact value.
                const double digits = static_cast<double>(100000000000000ull + rng() % 900000000000000ull) / 10;
                d = (std::floor(digits) + 0.5) * std::pow(10.0, static_cast<double>(rng() % 24) - 18);
                break;
            }
            case 3: d = static_cast<double>(rng() % 2000000) / 1000.0 - 1000.0; break;
            case 4:  // the same halfway-looking digits at any magnitude, where powers of ten are inexact
                d = parse(std::to_string(100000000000000ull + rng() % 900000000000000ull) + "5e" +
                          std::to_string(static_cast<int>(rng() % 620) - 320));
                break;
            case 5:  // 1 to 14 digits at any magnitude: the shortest form is the text
                d = parse(std::to_string(rng() % 100000000000000ull) + "e" + std::to_string(static_cast<int>(rng() % 640) - 330));
                break;
            case 6: d = static_cast<double>(rng() >> (rng() % 40)); break;  // integers, many past 2^53
            default: d = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 2200) - 1130); break;
        }
        // The random bit patterns include NaNs, for which serialize raises an error instead of
        // giving a text.
        if (std::isnan(d)) continue;
        // Odd values of i fall on the odd case numbers, so those four kinds are checked with the
        // sign turned and the other four as they were made.
        if (i % 2) d = -d;
        // Infinity gets its own expectation because to_chars would write "inf" where the value
        // text has "1e+999". Infinities do come up: some of the random exponents lead past the
        // largest double.
        ASSERT_EQ(text(num(d)), std::isinf(d) ? (d > 0 ? "1e+999" : "-1e+999") : reference(d)) << d;
    }
}

// Where the writer's own number formatting could part from the exact one: the edges of the
// 14-digit rounding and of the two notations, exact ties, powers of ten, integers past 2^53,
// subnormals and the largest magnitudes.
TEST(ValueText, NumberTextAtTheEdges) {
    // Exact ties go to the even digit: 12345678901234.5 ends in 4, while 12345678901235.5 ends in
    // 6. Rounding can also change the notation. 99999999999999.5 rounds up to 10^14, which needs a
    // 15th digit before the point and is therefore written "1e+14", and 9.99999999999995e-5 rounds
    // up to "0.0001".
    const struct {
        double in;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {0.25, "0.25"},
        {1.0/3, "0.33333333333333"},
        {2.0/3, "0.66666666666667"},
        {0.1 + 0.2, "0.3"},
        {12345678901234.5, "12345678901234"},
        {12345678901235.5, "12345678901236"},
        {99999999999999.5, "1e+14"},
        {99999999999999.4, "99999999999999"},
        {0.99999999999999995, "1"},
        {9.99999999999995e-5, "0.0001"},
        {9.9999999999999e-5, "9.9999999999999e-05"},
        {0.000123456789012345, "0.00012345678901234"},
        {0.0000123456789, "1.23456789e-05"},
        {1e-4, "0.0001"},
        {1e-5, "1e-05"},
        {1e14, "1e+14"},
        {1e15, "1e+15"},
        {123456789012345.0, "1.2345678901234e+14"},
        {9007199254740992.0, "9.007199254741e+15"},
        {9007199254740993.0, "9.007199254741e+15"},
        {18446744073709551616.0, "1.844674407371e+19"},
        {1e22, "1e+22"},
        {1e23, "1e+23"},
        {1e100, "1e+100"},
        {1e300, "1e+300"},
        {1.7976931348623157e308, "1.7976931348623e+308"},
        {1e-300, "1e-300"},
        {2.2250738585072014e-308, "2.2250738585072e-308"},
        {1e-310, "1e-310"},
        {4.9406564584125e-324, "4.9406564584125e-324"},
        {-0.0, "-0"},
        {-1.5, "-1.5"},
        {-1e-7, "-1e-07"},
        {1.00000000000005, "1"},
        {0.30000000000000004, "0.3"},
        {123456.78901234567, "123456.78901235"},
        {-640.0000000000001, "-640"},
        {5e-5, "5e-05"},
        {0.00015, "0.00015"},
        {-99999999999999.5, "-1e+14"},
        {0.000099999999999999, "9.9999999999999e-05"},
        {1e13 + 0.5, "10000000000000"},
        {1e13 + 1.5, "10000000000002"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(num(c.in)), c.text) << c.text;
        char buf[32];
        // The same number is also compared with the standard library, so a slip in a text typed
        // into the list shows up as a disagreement between the two checks.
        EXPECT_EQ(text(num(c.in)),
                  std::string(buf, std::to_chars(buf, buf + sizeof buf, c.in, std::chars_format::general, 14).ptr))
            << c.text;
    }
}

// The writer lays a number out by its decimal exponent (point after 1 to 14 digits, "0." and up
// to four zeros, or an exponent of two or three digits) and by how many digits it keeps, and
// writes whole numbers below 10^14 by their own way; every combination of these, with either
// sign, as a value and as a key, is written as C's "%.14g" writes it.
TEST(ValueText, NumberTextMatchesPrintfInEveryLayout) {
    // snprintf returns the length without the terminator, which is what the string needs. This
    // reference comes from the C library, so it is a second opinion beside the to_chars one used
    // above.
    auto printf14 = [](double d) {
        char buf[40];
        const int n = std::snprintf(buf, sizeof buf, "%.14g", d);
        return std::string(buf, static_cast<std::size_t>(n));
    };
    // The number is checked alone and then as key and value of a table. An ASSERT in here leaves
    // the lambda and not the test, so the loops go on and report other failing numbers too.
    auto check = [&](double d) {
        const std::string want = printf14(d);
        ASSERT_EQ(text(num(d)), want) << want;
        ASSERT_EQ(text(tbl({{num(d), num(d)}})), "{\n[" + want + "]=" + want + ",\n}") << want;
    };
    std::mt19937_64 rng(17);
    // Ends that are not zero make the number have exactly the asked count of significant digits,
    // since leading or trailing zeros would drop out of the text. For a count of 1 the first
    // replacement already leaves a digit that is not zero.
    auto digitsOf = [&](int count) {  // `count` random digits, the first and last not zero
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>('0' + rng() % 10);
        if (s.front() == '0') s.front() = '1';
        if (s.back() == '0') s.back() = '7';
        return s;
    };
    for (int exponent = -12; exponent <= 40; ++exponent) {
        for (int count = 1; count <= 17; ++count) {
            for (int i = 0; i < 20; ++i) {
                // count significant digits, the first at 10^exponent
                const std::string digits = digitsOf(count);
                // The exponent is corrected by the number of digits so that the first one lands at
                // 10^exponent. "123" with exponent 0 becomes "123e-2", which is 1.23. Counts above
                // 14 make the writer round.
                const double d = std::strtod((digits + "e" + std::to_string(exponent - count + 1)).c_str(), nullptr);
                check(d);
                check(-d);
            }
        }
    }
    // Whole numbers of every length, at the ends of each length, up to past 2^53.
    for (int length = 1; length <= 17; ++length) {
        // For length 3 these are 100, 101, 999 and a random whole number from 100 to 999. At
        // length 17 the doubles are more than 1 apart, so low + 1 and 10 * low - 1 are rounded
        // before they are checked.
        const double low = std::pow(10.0, length - 1);
        for (const double d : {low, low + 1, 10 * low - 1, std::floor(low * (1 + static_cast<double>(rng() % 9000) / 1000))}) {
            check(d);
            check(-d);
        }
    }
    // The loops above never produce zero, since their numbers have a first digit that is not zero,
    // so both zeros are checked here.
    check(0.0);
    check(-0.0);
}

// Strings are scanned for the bytes to escape many bytes at a time: each escaped byte at each
// place, in strings held inline and on the heap, is written as the byte-by-byte rule says.
TEST(ValueText, EscapesAtEveryPlaceOfAString) {
    // A deliberately plain version of the rule, one byte at a time, to hold the block-wise scan
    // against. It must stay independent of the writer for the comparison to mean anything.
    auto expected = [](const std::string& s) {
        std::string t = "\"";
        for (const char c : s) {
            switch (c) {
                case '"': t += "\\\""; break;
                case '\\': t += "\\\\"; break;
                case '\n': t += "\\\n"; break;
                case '\r': t += "\\r"; break;
                // Three digits are written although the value is 0, because the reader takes up to
                // three digits for an escape. With "\0" a zero byte followed by the character 1
                // would read back as the single byte 1.
                case '\0': t += "\\000"; break;
                default: t += c;
            }
        }
        return t + "\"";
    };
    // Lengths up to 40 cover strings held in the value, strings on the heap, and ends that fall
    // before, on and after the edges of 16-byte blocks.
    for (std::size_t n = 1; n <= 40; ++n) {
        for (std::size_t at = 0; at < n; ++at) {
            for (const char c : "\"\\\n\rb"s + '\0') {  // each escape, and a plain byte
                std::string s(n, 'a');
                s[at] = c;
                // The extra byte lands elsewhere in the string: for n = 10 and at = 4 it goes to
                // 7. For at = 6 it would land on 6 itself and overwrite the byte under test, so it
                // is left out there. A scan that takes bytes as signed could mistake 0xff for a
                // low control byte.
                if (n > 2 && n - 1 - at / 2 != at) s[n - 1 - at / 2] = '\xff';  // a byte written as it is, beside
                const std::string t = text(str(s));
                ASSERT_EQ(t, expected(s)) << n << " " << at;
                ASSERT_EQ(deserialize(t).asString(), s) << n << " " << at;
                // As a key and a value of a table, where the writer takes a shorter way, and the
                // reader too when enough text follows (a block of 16 bytes at a time).
                const std::string inTable = text(tbl({{str(s), str(s)}}));
                ASSERT_EQ(inTable, "{\n[" + expected(s) + "]=" + expected(s) + ",\n}");
                // The spaces after the closing brace are no part of the value. They give the
                // reader the room it needs for its block-wise way, so both ways of reading are
                // held to the same result.
                for (const std::string& form : {inTable, inTable + std::string(64, ' ')}) {
                    const Value read = deserialize(form);
                    ASSERT_EQ(read.entries().size(), 1u) << n << " " << at;
                    ASSERT_EQ(read.entries()[0].key.asString(), s) << n << " " << at;
                    ASSERT_EQ(read.entries()[0].value.asString(), s) << n << " " << at;
                }
            }
        }
    }
}

// The own "shared" hides the one in the prototype, "extra" comes after the own entries, and "g"
// from the prototype's prototype is not written. This is the same single level that find looks at.
TEST(ValueText, PrototypeEntriesFollowOwnOnes) {
    Table grand;
    grand.set("g", num(9));
    Table proto;
    proto.set("shared", num(2));
    proto.set("extra", num(3));
    proto.setPrototype(grand);
    Table t;
    t.set("shared", num(1));
    t.setPrototype(proto);
    EXPECT_EQ(text(t), "{\n[\"shared\"]=1,\n[\"extra\"]=3,\n}");

    // A table that is its own prototype adds nothing and is no cycle.
    Table self;
    self.set("a", num(1));
    self.setPrototype(self);
    EXPECT_EQ(text(self), "{\n[\"a\"]=1,\n}");
    self.clear();
}

TEST(ValueText, KindsWithoutTextRaiseAndWriteNothing) {
    const Value fn = Value::function([](std::span<const Value>) { return Value(); });
    const Value host = Value::userdata(std::make_shared<int>(3));
    Table proto;
    proto.set("f", fn);
    Table withProto;
    // The table has no entries of its own, so the error can come from nowhere but the prototype,
    // whose entries are written as if they were the table's.
    withProto.setPrototype(proto);
    const struct {
        const char* name;
        Value value;
        const char* message;
    } cases[] = {
        {"callable", fn, "can not serialize a function type."},
        {"host object", host, "can not serialize a userdata type."},
        {"callable deep inside", tbl({{num(1), tbl({{str("x"), num(1)}, {str("f"), fn}})}}),
         "can not serialize a function type."},
        {"callable as key", tbl({{fn, num(1)}}), "can not serialize a function type."},
        {"callable in the prototype", withProto, "can not serialize a function type."},
        {"nan", num(std::nan("")), "can not serialize a nan number."},
        {"nan inside", tbl({{str("x"), num(-std::nan(""))}}), "can not serialize a nan number."},
    };
    // The messages are compared in full. A NaN gives the same one with either sign, and an error
    // deep within a tree does not say where it was found.
    for (const auto& c : cases) EXPECT_EQ(serializeError(c.value), c.message) << c.name;
}

// A cycle can run through a value, through a key, through several tables, or through a prototype
// whose entry leads back to the child. The writer has to notice all of these, as it would
// otherwise never come to an end.
TEST(ValueText, CyclicTableRaises) {
    Table self;
    self.set("me", self);

    Table a, b;
    a.set("b", b);
    b.set(num(1), tbl({{str("back"), a}}));

    Table keyCycle;
    keyCycle.set(keyCycle, num(1));

    Table proto, child;
    child.setPrototype(proto);
    proto.set("child", child);

    // A cycle longer than the nesting the text allows is still reported as a cycle.
    Table first;
    // last is a second handle to the first table. Assigning next to it below points the handle at
    // another table and changes nothing in the one it leaves.
    Table last = first;
    for (int i = 0; i < 300; ++i) {
        Table next;
        last.set(num(1), next);
        last = next;
    }
    // This closes a ring of 301 tables. Both errors would fit, as the ring is also deeper than 200
    // levels, and the cycle is the one that must be reported.
    last.set(num(1), first);

    for (Table* t : {&self, &a, &keyCycle, &child, &first})
        EXPECT_EQ(serializeError(*t), "can not serialize a cyclic table.");

    // The same table twice in one tree is no cycle.
    Table shared;
    // The table is used three times: as the value of "x", as a key and as that key's value. The
    // check must therefore ask whether a table is still open around the current one, not whether
    // it was met before.
    shared.set(num(1), num(2));
    EXPECT_EQ(text(tbl({{str("x"), shared}, {shared, shared}})),
              "{\n[\"x\"]={\n[1]=2,\n},\n[{\n[1]=2,\n}]={\n[1]=2,\n},\n}");

    // child needs no call of its own, because clearing proto drops the entry that leads back to
    // it.
    for (Table* t : {&self, &a, &b, &keyCycle, &proto, &first}) t->clear();  // free the cycles
}

TEST(ValueText, NestingIsLimitedTo200Tables) {
    EXPECT_TRUE(deserialize(nestedText(200)).isTable());
    EXPECT_TRUE(deserialize(nestedText(201)).isNil());
    EXPECT_TRUE(deserialize(std::string(100000, '{')).isNil());  // no stack exhausted
    // One table outside and 200 in its key make 201 levels, so keys count toward the same limit as
    // values.
    EXPECT_TRUE(deserialize("{[" + nestedText(200) + "]=1,}").isNil());  // keys nest too

    // Reader and writer share the limit: 200 levels pass through both. Beyond it they answer
    // differently, the reader with an absent value and the writer with an error.
    const Value deepest = nested(200);
    EXPECT_TRUE(sameValue(deserialize(text(deepest)), deepest));
    EXPECT_EQ(serializeError(nested(201)), "can not serialize a table nested deeper than 200 levels.");
    // Far beyond the limit the same error is expected, so the writer has to give up at the limit
    // and may not follow the tables down to the bottom first.
    EXPECT_EQ(serializeError(nested(100000)), "can not serialize a table nested deeper than 200 levels.");
}

// ---- reading --------------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    // The text is a std::string and not a pointer because some cases contain zero bytes, at which
    // a C string would end.
    std::string text;
    Value value;
};

// Besides the writer's own form the reader takes free white space, other number forms and a last
// entry without a comma. In the long exponent cases the digits and the exponent must be weighed
// together: 99999 zeros and a 1 after the point are 10^-100000, and with e100000 that is 1.
// Cutting the exponent to a small range first would give 0.
TEST(ValueText, ReadsEachForm) {
    const ReadCase cases[] = {
        {"integer", "42", num(42)},
        {"white space around", " \t\r\n 42 \n", num(42)},
        {"signs", "-0.5", num(-0.5)},
        {"plus sign", "+7", num(7)},
        {"no integer part", ".5", num(0.5)},
        {"no fraction digits", "5.", num(5)},
        {"exponent forms", "2.5E-3", num(0.0025)},
        {"long mantissa", "123456789012345678901234567890", num(1.2345678901234568e29)},
        {"huge exponent", "1e+999", num(kInf)},
        {"negative huge exponent", "-1e999", num(-kInf)},
        {"underflow", "1e-999", num(0)},
        {"subnormal", "4.9406564584125e-324", num(4.9406564584124654e-324)},
        {"negative zero", "-0", num(-0.0)},
        {"words", "false", Value(false)},
        {"escapes", "\"\\\"\\\\\\\n\\r\\000\"", str("\"\\\n\r\0"s)},
        {"decimal escapes take up to three digits", "\"\\65\\0651\\9\"", str("AA1\t")},
        {"decimal escape at the end", "\"\\255\"", str("\xff")},
        {"raw bytes", "\"\t\x01\xff\0z\""s, str("\t\x01\xff\0z"s)},
        {"white space between tokens", "{ [ 1 ] =\n2 ,\t[\"a\"]\r\n=\n{ } , }", tbl({{num(1), num(2)}, {str("a"), Value(Table())}})},
        {"last comma left out", "{[1]=2,[2]=3}", tbl({{num(1), num(2)}, {num(2), num(3)}})},
        {"repeated key keeps the later value in the first place", "{[\"a\"]=1,[\"b\"]=2,[\"a\"]=3,}",
         tbl({{str("a"), num(3)}, {str("b"), num(2)}})},
        {"1 and 1.0 are one key", "{[1]=1,[1.0]=2,[1e0]=3,}", tbl({{num(1), num(3)}})},
        {"table key", "{[{}]=1,[{}]=2,}", tbl({{Value(Table()), num(1)}, {Value(Table()), num(2)}})},
        // A text that went through a CRLF conversion: the writer's backslash + line feed.
        {"escaped line feed after a CRLF conversion", "{\r\n[\"a\"]=\"x\\\r\ny\",\r\n}", tbl({{str("a"), str("x\ny")}})},
        {"a long exponent is the number it stands for", "0." + std::string(99999, '0') + "1e1000001", num(kInf)},
        {"digits and exponent that cancel", "0." + std::string(99999, '0') + "1e100000", num(1)},
        {"an exponent beyond any cap", "1e-99999999999999999999999", num(0)},
    };
    // No case here may expect an absent value, since that is how deserialize reports a text it can
    // not read. The second check holds explainValueText to the same verdict: it has nothing to say
    // about a readable text.
    for (const auto& c : cases) {
        EXPECT_TRUE(sameValue(deserialize(c.text), c.value)) << c.name;
        EXPECT_FALSE(explainValueText(c.text)) << c.name;
    }
}

// The grammar is narrow on purpose of the format: comments, single quotes, bare names as keys,
// semicolons, hexadecimal numbers, the word nil and a byte order mark are all refused. So is
// anything but white space after the value, even if what comes before it is complete.
TEST(ValueText, TextsThatAreNoValueReadAsAbsent) {
    const std::string cases[] = {
        "",        " \n",       "5 6",         "{",           "{[1]=2",        "{[1]=2,",    "\"abc",
        "\"a\\q\"", "\"\\256\"", "\"a\\",       "{[1]}",       "[1]",           "[1]=2",      "{[1]=}",
        "{[]=1}",  "{[1]=2,,}", "{,}",         "{1,2}",       "{a=1}",         "{[1]=2;}",   "{[1]=2 [2]=3}",
        "nil",     "tru",       "truex",       "1e",          "1e+",           "-",          "+",
        ".",       "-.",        "0x10",        "inf",         "nan",           "1.2.3",      "--[[x]]",
        "'a'",     "\"a\nb\"",  "\"a\rb\"",    "{[1]=2}}",    "{[nil]=1}",     "return 1",   "{[1]=2}x",
        "\xef\xbb\xbf" "1",     "{[1]=function() end}",       "\"\\x41\"",     "\"\\n\"",
        "\"a\\\rb\"",  // a backslash and a carriage return with no line feed
    };
    for (const auto& t : cases) {
        // Unreadable text is not an exception but an absent value. explainValueText is the way to
        // learn more, and it must have an answer for all of these texts.
        EXPECT_TRUE(deserialize(t).isNil()) << t;
        EXPECT_TRUE(explainValueText(t)) << t;
    }
}

// `depth` tables, each the value of the one around it: {[1]={[1]={}}}.
std::string nestedTables(std::size_t depth) {
    // The depth must be at least 1, as depth - 1 is unsigned and would wrap for 0. Unlike
    // nestedText this form leaves out the last commas and has an empty table at its centre.
    std::string t;
    for (std::size_t i = 1; i < depth; ++i) t += "{[1]=";
    t += "{}";
    return t + std::string(depth - 1, '}');
}

// Where a text stops being a value, and why: the first place the reader gives up.
TEST(ValueText, ExplainSaysWhereAndWhyATextIsNoValue) {
    struct Case {
        std::string text;
        // Both count from 1, and the place is where the reader gives up: one past the last byte
        // when the text ends too soon, and the backslash itself for a bad escape. In the 201
        // tables each level before the last takes the five bytes "{[1]=", so the brace that is one
        // too many stands at 200 * 5 + 1 = 1001.
        std::size_t line, column;
        const char* reason;
    } cases[] = {
        {"", 1, 1, "the text is empty"},
        {"  \n", 2, 1, "expected a value, found the end of the text"},
        {"{\n[1]=2,\n[2 3]=4,\n}", 3, 4, "expected ']'"},
        {"{\n[1]=2,\n[2]=3\n", 4, 1, "expected ',' or '}', found the end of the text"},
        {"{\n[1]=2\n[2]=3,\n}", 3, 1, "expected ',' or '}'"},
        {"{\n[1]2,\n}", 2, 4, "expected '='"},
        {"{\n[1]=,\n}", 2, 5, "expected a value"},
        {"{,}", 1, 2, "expected '[' or '}'"},
        {"5 6", 1, 3, "text after the value"},
        {"tru", 1, 1, "expected a value"},
        {"-x", 1, 2, "expected a digit"},
        {"{[1]=1e+}", 1, 9, "expected a digit of the exponent"},
        {"\"abc", 1, 5, "the text ends inside a string"},
        {"\"a\nb\"", 1, 3, "a line break inside a string (written as a backslash and a line feed, or \\r)"},
        {"\"a\\qb\"", 1, 3, "unknown escape \\q"},
        {"\"\\256\"", 1, 2, "the escape \\256 is beyond a byte (255)"},
        {"\"a\\\rb\"", 1, 3, "a backslash and a carriage return with no line feed after it"},
        {nestedTables(201), 1, 1001, "tables nested deeper than 200 levels"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(deserialize(c.text).isNil()) << c.text;
        const auto fault = explainValueText(c.text);
        // This has to be an ASSERT, since the lines after it read through the optional.
        ASSERT_TRUE(fault) << c.text;
        EXPECT_EQ(fault->line, c.line) << c.text;
        EXPECT_EQ(fault->column, c.column) << c.text;
        EXPECT_EQ(fault->reason, c.reason) << c.text;
    }
    // 200 levels are a value; the fault's offset counts bytes from the start.
    EXPECT_FALSE(explainValueText(nestedTables(200)));
    // "{" and a line feed are 2 bytes and the next line is 7, so the third line starts at offset
    // 9. The 3 stands three bytes after its "[", at offset 12, counted from 0 where line and
    // column count from 1.
    EXPECT_EQ(explainValueText("{\n[1]=2,\n[2 3]=4,\n}")->offset, 12u);
}

// Given a Value, deserialize depends on its kind. A string is taken as the text to read, a number
// goes through its own text and is rounded to 14 digits on the way, and booleans and absent values
// come back as they are. Here a NaN gives an absent value, where serialize would raise an error.
TEST(ValueText, DeserializeInputKinds) {
    EXPECT_TRUE(deserialize(Value()).isNil());
    EXPECT_TRUE(deserialize(str("")).isNil());
    EXPECT_EQ(deserialize(num(42)).asNumber(), 42);
    EXPECT_EQ(deserialize(num(1.0 / 3)).asNumber(), 0.33333333333333);  // through its text
    EXPECT_EQ(deserialize(num(-kInf)).asNumber(), -kInf);
    EXPECT_TRUE(deserialize(num(std::nan(""))).isNil());
    EXPECT_FALSE(deserialize(Value(false)).asBoolean());
    EXPECT_TRUE(deserialize(Value(true)).asBoolean());
    EXPECT_EQ(deserialize(str("\"x\"")).asString(), "x");

    const struct {
        Value input;
        const char* message;
    } errors[] = {
        {Value(Table()), "can not deserialize a table type."},
        {Value::function([](std::span<const Value>) { return Value(); }), "can not deserialize a function type."},
        {Value::userdata(nullptr), "can not deserialize a userdata type."},
    };
    for (const auto& e : errors) {
        try {
            (void)deserialize(e.input);
            // Without this line an input that raises no error would pass unnoticed, because the
            // check of the message stands in the handler.
            ADD_FAILURE() << "no error for " << e.message;
        } catch (const ValueTextError& err) {
            EXPECT_STREQ(err.what(), e.message);
        }
    }
}

// These are exact comparisons, so they fix which double comes back and not just a close one. The
// largest double ends in 3157, and cutting it to 14 digits rounds it down, so it stays finite.
// Rounded up, it would have read back as infinity.
TEST(ValueText, NumbersReadBackRoundedTo14Digits) {
    const struct {
        double in, out;
    } cases[] = {
        {1.0 / 3, 0.33333333333333},
        {123456789.123456789, 123456789.12346},
        {std::numeric_limits<double>::max(), 1.7976931348623e308},
        {std::numeric_limits<double>::denorm_min(), 4.9406564584125e-324},
        {-2.5e-300, -2.5e-300},
        {9007199254740993.0, 9.007199254741e15},
    };
    for (const auto& c : cases) EXPECT_EQ(deserialize(text(num(c.in))).asNumber(), c.out) << c.in;
}

// ---- the writer's layout and everything else --------------------------------------------------------

// The reader takes the writer's exact layout ("[", key, "]=", value, ",\n") on a shortcut where
// enough text follows, and any other form the long way; these read each form both ways.

// Enough white space after a text that every token in it has the shortcut open to it.
// Room after a text for the reader's whole-block looks (64 bytes from an entry's "["), so that
// the text's entries are read as the writer's layout would be.
std::string padded(const std::string& s) { return s + std::string(64, ' '); }

TEST(ValueTextLayout, NumbersReadAlikeAsValuesKeysAndAlone) {
    const char* numbers[] = {
        "0", "-0", "7", "-12", "0.25", "-138.4768", "0.428161", "1794.25", "-0.0", "00012",
        "9007199254740992",      // 2^53, the largest mantissa taken directly
        "9007199254740993",      // one past it: rounds to even
        "9007199254740995",
        "123456789012345",       // 15 digits
        "1234567890123456789",   // 19 digits, past 2^53
        "12345678901234567890",  // 20 digits
        "-1234567890123456789", "-12345678901234567890",  // the same after a sign
        "0.1234567890123456789", "0.0000000000000000001", "0.00000000000000000000001",
        "123456789012345.6", "1.", ".5", "-.5", "+5", "5e3", "5E-3", "1.5e+2", "1e-7", "0.1", "0.3",
        "1e+999", "-1e+999", "4.9406564584125e-324", "1.7976931348623e+308",
        // Seven digits and the point fit a word, eight do not; sixteen fit two blocks' worth.
        "123.4567", "-0.000001", ".1234567", "1234567.", "1234.5678", ".12345678", "12345678.",
        "1234567890.123456", "0.0087546495382033", "-0.0087546495382033", "9007199254.740993",
        "900719925474099.2", "0000000000000000000001", "00000000000000000001.5",
        // Fifteen bytes of digits and point after the sign fit one 16-byte look; sixteen may go on.
        "1234567890123.4", "-1234567890123.4", "99999999999999.9", "12345678901234.5", "123456789012345.",
        "-123456789012345.", "1.00000000000000", "999999999999999", "-999999999999999", "0.000000000000001",
        "0.42816123456789", "-0.42816123456789", "9999999999999999", "-9999999999999999", "1234567890123456.",
        "1234567890123456.5", "123456789012345.67", "12345678901234.567", "9007199254740993.0",
        // Exponents: the power of ten exact up to 10^22, three digits at most, then the long way.
        "1e22", "1e+22", "1e23", "1e-22", "1.5e-22", "15e-23", "4.5e+21", "7.0E+022", "2e0022",
        "5e-000", "5e1000", "8.8908496266814e-08", "1.6872629665504e+19", "12345678901234e-8",
        "9007199254740993e-5", "9007199254740992e-22",
    };
    for (const char* n : numbers) {
        // The bare number has no table layout around it and serves as the reference for the two
        // padded forms below.
        const Value alone = deserialize(std::string(n));
        ASSERT_TRUE(alone.isNumber()) << n;
        const Value asValue = deserialize(padded("{\n[1]="s + n + ",\n}"));
        ASSERT_TRUE(asValue.isTable()) << n;
        EXPECT_TRUE(sameValue(*asValue.get(num(1)), alone)) << n;
        const Value asKey = deserialize(padded("{\n["s + n + "]=true,\n}"));
        ASSERT_EQ(asKey.entries().size(), 1u) << n;
        // The key is compared with its sign. "-0" read as a key keeps its sign in the stored
        // entry, although a lookup treats it as the same key as 0.
        EXPECT_TRUE(sameValue(asKey.entries()[0].key, alone)) << n;
        // 1 and 1.0 and 1e0 are one key, however it is written.
        EXPECT_TRUE(sameValue(deserialize(padded("{\n[1]=1,\n["s + n + "]=2,\n}")),
                              deserialize("{[1]=1,[" + std::string(n) + "]=2}")))
            << n;
    }
}

TEST(ValueTextLayout, OtherFormsAndNearMissesReadLikeTheLongWay) {
    const ReadCase cases[] = {
        {"writer layout", "{\n[1]=2,\n[\"a\"]=\"b\",\n}", tbl({{num(1), num(2)}, {str("a"), str("b")}})},
        {"no line feed after the brace", "{[1]=2,\n}", tbl({{num(1), num(2)}})},
        {"space before the comma", "{\n[1]=2 ,\n[2]=3,\n}", tbl({{num(1), num(2)}, {num(2), num(3)}})},
        {"comma then carriage return", "{\n[1]=2,\r\n[2]=3,\r\n}", tbl({{num(1), num(2)}, {num(2), num(3)}})},
        {"comma then space", "{\n[1]=2, [2]=3, }", tbl({{num(1), num(2)}, {num(2), num(3)}})},
        {"white space inside the brackets", "{\n[ 1 ]=2,\n[\t\"a\" ]=3,\n}", tbl({{num(1), num(2)}, {str("a"), num(3)}})},
        {"white space around the equals", "{\n[1] = 2,\n[2]=\n3,\n}", tbl({{num(1), num(2)}, {num(2), num(3)}})},
        {"sixteen digit key", "{\n[1234567890123456]=1,\n}", tbl({{num(1234567890123456.0), num(1)}})},
        {"key with fraction", "{\n[1.5]=1,\n[12e1]=2,\n[-1]=3,\n}",
         tbl({{num(1.5), num(1)}, {num(120), num(2)}, {num(-1), num(3)}})},
        {"zero and negative zero are one key", "{\n[0]=1,\n[-0]=2,\n}", tbl({{num(0), num(2)}})},
        {"nested table right after the equals", "{\n[1]={\n[1]={\n},\n},\n}", tbl({{num(1), tbl({{num(1), Value(Table())}})}})},
        {"words", "{\n[true]=false,\n[false]=true,\n}", tbl({{Value(true), Value(false)}, {Value(false), Value(true)}})},
        {"escapes in a key", "{\n[\"a\\\"b\\000\"]=1,\n}", tbl({{str("a\"b\0"s), num(1)}})},
        // A stop byte after a string's closing quote, within the block the shortcut looks at.
        {"escape after a short key", "{\n[\"a\"]=\"b\\\\c\",\n}", tbl({{str("a"), str("b\\c")}})},
        {"line feed escape after a short value", "{\n[1]=\"a\",\n[2]=\"\\\n\",\n}", tbl({{num(1), str("a")}, {num(2), str("\n")}})},
        {"repeated short string key", "{\n[\"k\"]=1,\n[\"j\"]=2,\n[\"k\"]=3,\n}", tbl({{str("k"), num(3)}, {str("j"), num(2)}})},
        {"control bytes in short strings", "{\n[\"a\tb\"]=\"\x01\",\n[\"\0\"]=\"c\x1f\",\n}"s,
         tbl({{str("a\tb"), str("\x01")}, {str("\0"s), str("c\x1f")}})},
        {"number then closing brace", "{\n[1]=-2.5e-3}", tbl({{num(1), num(-2.5e-3)}})},
    };
    // sameValue looks at the order too. The keys k, j, k must read as k=3, j=2, so a shortcut that
    // added the repeated key at the end would fail even with the right values. For 0 and then -0
    // the first key stays, with its sign, and takes the second value.
    for (const auto& c : cases) {
        EXPECT_TRUE(sameValue(deserialize(c.text), c.value)) << c.name;
        EXPECT_TRUE(sameValue(deserialize(padded(c.text)), c.value)) << c.name << " (padded)";
    }

    const std::string noValues[] = {
        "{\n[1]=2\n[2]=3,\n}",          // a missing comma
        "{\n[1]=2,,\n}",                // two commas
        "{\n[1]=2,\n,\n}",
        "{\n--[[x]]\n[1]=2,\n}",        // comment-like junk
        "{\n[1]=2, -- x\n}",
        "{\n[1]=2,\n--\n}",
        "{\n[1]2,\n}",                  // no equals
        "{\n[1]==2,\n}",
        "{\n[1]]=2,\n}",
        "{\n[[1]]=2,\n}",
        "{\n[1=2,\n}",
        "{\n[12x]=2,\n}",
        "{\n[1]=2x,\n}",
        "{\n[1]=2.3.4,\n}",
        "{\n[1]=2e5e,\n}",             // bytes that may stand in a number, but not there
        "{\n[1]=5-,\n}",
        "{\n[1]=1.5+2,\n}",
        "{\n[1]=-1e+5.,\n}",
        "{\n[1]=0x10,\n}",
        "{\n[1]=1e,\n}",
        "{\n[1]=--1,\n}",
        "{\n[1]=-,\n}",
        "{\n[1]=tru,\n}",
        "{\n[1]=\"a\nb\",\n}",
        "{\n[1]=\"a\rb\",\n}",          // a line break inside a string, raw
        "{\n[\"a\nb\"]=1,\n}",
        "{\n[\"a\rb\"]=1,\n}",
        "{\n[]=1,\n}",
        "{\n[1]=,\n}",
        "{\n[1]=2;\n}",
        "{\n[1]=2,\n}}",
        "{\n[1]=2,\n",
        "{\n[1]=2,\n[2]={\n[\"a string longer than fourteen bytes\"]=1,\n},\n[3]=",  // open, holding parts
    };
    // The padding gives the shortcut enough bytes to look at, and it must still refuse. In the
    // last text the reader gives up after it has built a long string and a nested table, which it
    // has to let go of again.
    for (const auto& t : noValues) {
        EXPECT_TRUE(deserialize(t).isNil()) << t;
        EXPECT_TRUE(deserialize(padded(t)).isNil()) << t << " (padded)";
        EXPECT_TRUE(explainValueText(t)) << t;
    }
}

// Every prefix of a document's text is no value: the shortcut never takes a cut text for whole.
TEST(ValueTextLayout, EveryCutOfADocumentIsNoValue) {
    // This works for a table because the closing brace is the last byte, so no shorter piece is
    // complete. For a bare number it would not hold: "42" cut to "4" is still a value.
    const Value doc = tbl({
        {str("records"), tbl({{num(1), tbl({{str("ID"), str("21108")}, {str("dm"), num(1794.25)},
                                            {str("name"), str("Hero of the 9th legion")},
                                            {str("v"), tbl({{num(1), num(677)}, {num(2), num(-0.428161)}})}})},
                              {num(2), Value(true)}})},
        {num(12345678901234.0), str("a\"b\\c\nd\re\0f"s)},
        {str("n"), num(-1e-7)},
    });
    const std::string t = text(doc);
    // The whole text is read first, plain and padded. Otherwise a text that was unreadable from
    // the start would let all the cuts pass.
    ASSERT_TRUE(sameValue(deserialize(t), doc));
    ASSERT_TRUE(sameValue(deserialize(padded(t)), doc));
    // The last cut lacks nothing but the closing brace. All the cuts together are read in time
    // that grows with the square of the length, so the document has to stay small.
    for (std::size_t n = 0; n < t.size(); ++n) {
        const std::string cut = t.substr(0, n);
        EXPECT_TRUE(deserialize(cut).isNil()) << cut;
        EXPECT_TRUE(deserialize(padded(cut)).isNil()) << cut;
    }
}

// A repeated key keeps its first place and takes the later value, in array-like tables too,
// whose keys 1..n in order are otherwise taken without a look; the table then behaves as one
// built by setting the entries one after the other.
TEST(ValueTextLayout, RepeatedKeysInArrayLikeTables) {
    struct Case {
        const char* name;
        // A list of pairs and not a Table, since a Table would merge the repeated keys before a
        // text could be written with them.
        std::vector<std::pair<Value, Value>> entries;
    };
    std::vector<std::pair<Value, Value>> longArray, longArrayRepeated, manyNames, distinctNames;
    for (int i = 1; i <= 40; ++i) longArray.push_back({num(i), num(i * 10)});
    // The first 40 keys run in order. Then 5 comes again, 41 carries the sequence on, and 40 comes
    // again, which leaves 41 entries with new strings at the fifth and fortieth place. A reader
    // that took the count of pairs for the next key would go wrong after the first repeat.
    longArrayRepeated = longArray;
    longArrayRepeated.push_back({num(5), str("five")});
    longArrayRepeated.push_back({num(41), num(410)});
    longArrayRepeated.push_back({num(40), str("forty")});
    for (int i = 0; i < 30; ++i) manyNames.push_back({str("name" + std::to_string(i)), num(i)});
    // Past the scanned few and every key once: the table is taken whole and then indexed.
    for (int i = 0; i < 40; ++i) distinctNames.push_back({str("k" + std::to_string(i * 7919)), num(i)});
    // Wide tables, whose keys the reader leaves to the builder rather than comparing each with
    // all those before it: every key once, and keys given again near the start, the middle and
    // the end.
    std::vector<std::pair<Value, Value>> wideNames, wideNamesRepeated;
    for (int i = 0; i < 3000; ++i) wideNames.push_back({str("unit" + std::to_string(i)), num(i)});
    wideNamesRepeated = wideNames;
    // These four keys are replaced in place and the number key after them is new, so 3007 - 2
    // pairs, 3005 in all, become 3001 entries.
    for (int i : {0, 1500, 2999, 7}) wideNamesRepeated.push_back({str("unit" + std::to_string(i)), str("again")});
    wideNamesRepeated.push_back({num(1), num(1)});
    manyNames.push_back({str("name3"), str("again")});
    manyNames.push_back({str("name29"), str("last again")});
    manyNames.push_back({num(1), num(1)});
    manyNames.push_back({num(1), num(2)});
    // Too long to be held in the value, so the two occurrences have their bytes in different
    // places and must be matched by content.
    const std::string longKey = "a string key longer than fourteen bytes";
    const Case cases[] = {
        {"first key again", {{num(1), num(1)}, {num(2), num(2)}, {num(1), num(3)}}},
        {"last key again", {{num(1), num(1)}, {num(2), num(2)}, {num(2), num(5)}, {num(3), num(3)}}},
        {"sequence goes on after a repeat", {{num(1), num(1)}, {num(1), num(2)}, {num(2), num(3)}}},
        {"a string between", {{num(1), num(1)}, {str("a"), num(2)}, {num(2), num(3)}, {num(1), num(4)}, {num(2), num(5)}}},
        {"out of order", {{num(2), num(1)}, {num(1), num(2)}, {num(2), num(3)}, {num(3), num(4)}}},
        {"a gap", {{num(1), num(1)}, {num(3), num(3)}, {num(2), num(2)}, {num(3), num(4)}}},
        {"long array", longArray},
        {"long array with repeats", longArrayRepeated},
        {"many names", manyNames},
        {"long string key again", {{str(longKey), num(1)}, {num(1), num(2)}, {str(longKey), num(3)}}},
        {"nested table replaced", {{num(1), tbl({{num(1), num(1)}})}, {num(1), tbl({{str("x"), num(2)}})}}},
        {"many names, none again", distinctNames},
        {"wide table, none again", wideNames},
        {"wide table with repeats", wideNamesRepeated},
        {"words again", {{Value(true), num(1)}, {Value(false), num(2)}, {Value(true), num(3)}}},
        {"a fraction key again", {{num(1.5), num(1)}, {str("a"), num(2)}, {num(1.5), num(3)}}},
        {"a key past the sequence again", {{num(1), num(1)}, {num(5), num(2)}, {str("a"), num(3)}, {num(5), num(4)}}},
        {"zero then negative zero among names", {{str("a"), num(1)}, {num(0), num(2)}, {num(-0.0), num(3)}}},
        {"a short key again after a long one", {{str(longKey), num(1)}, {str("b"), num(2)}, {str("b"), num(3)}}},
    };
    for (const auto& c : cases) {
        // The text is put together pair by pair in the writer's layout, because serialize could
        // never give one that repeats a key. expected goes through the same pairs with set and so
        // defines the right answer.
        std::string t = "{\n";
        Table expected;
        for (const auto& [k, v] : c.entries) {
            t += "[" + text(k) + "]=" + text(v) + ",\n";
            expected.set(k, v);
        }
        t += "}";
        for (const std::string& form : {t, padded(t)}) {
            Value read = deserialize(form);
            ASSERT_TRUE(sameValue(read, Value(expected))) << c.name;
            // Lookup, appending and replacing see the same table as the one built by hand.
            for (const auto& [k, v] : c.entries) {
                // Going through the pairs looks up repeated keys as well, and each of them must
                // give the later value.
                ASSERT_NE(read.get(k), nullptr) << c.name;
                EXPECT_TRUE(sameValue(*read.get(k), *expected.get(k))) << c.name;
            }
            // copy is another handle to expected, not a table of its own. The append below
            // therefore goes to built, which is filled entry by entry; appending to copy would
            // change expected before the second form is compared with it.
            Table copy = expected;
            Table back = read.asTable();
            // Appending shows whether the read table has the right idea of where its sequence
            // ends: it must choose the same key as the table that was built with set.
            back.append(str("appended"));
            Table built;
            for (const Entry& e : copy.entries()) built.set(e.key, e.value);
            built.append(str("appended"));
            EXPECT_TRUE(sameValue(Value(back), Value(built))) << c.name;
        }
    }
}

// ---- a read document ----------------------------------------------------------------------------

// A document's tables and long strings share one block; these change and outlive its parts.
class ValueDocument : public ::testing::Test {
 protected:
    static constexpr const char* kText =
        "{\n[\"name\"]=\"a string too long to be held inline\",\n[\"list\"]={\n[1]={\n[\"x\"]=1,\n},\n"
        "[2]=\"another string of many bytes\",\n},\n[\"k\"]=1,\n}";
    // The framework makes a new fixture for each test, so each one reads its own document and is
    // free to change it.
    Value doc = deserialize(kText);
};

TEST_F(ValueDocument, PartsOutliveTheRoot) {
    const Value list = *doc.find("list");
    const Value name = *doc.find("name");
    // The root goes, and with it the last direct handle to the document. list and name must be
    // enough to keep their parts readable, including the table nested in the list.
    doc = Value();
    EXPECT_EQ(name.asString(), "a string too long to be held inline");
    EXPECT_EQ(list.get(num(1))->find("x")->asNumber(), 1);
    EXPECT_EQ(list.get(num(2))->asString(), "another string of many bytes");
    EXPECT_TRUE(Value(name.asString()) == name);  // a string of the block equals a heap string
}

TEST_F(ValueDocument, ChangesKeepAndLetGoOfValues) {
    // t and inner are handles to the tables within doc, so what is set through them is seen
    // through doc in the checks below.
    Table t = doc.asTable();
    Table inner = doc.find("list")->asTable();
    // Values from outside, parts of the same document moved within it, and replacements.
    Table outside;
    outside.set("y", str("a heap string that is long enough"));
    t.set("outside", outside);
    // The table {x=1} now has two holders in the document. The next line replaces it in the list,
    // after which "moved" is what still refers to it.
    t.set("moved", *doc.find("list")->get(num(1)));
    inner.set(num(1), str("replaced by another long string"));
    // The callable holds the outside table by capture, so the document's list now reaches a heap
    // object through something that is not a table.
    inner.set(num(3), Value::function([held = outside](std::span<const Value>) { return Value(held); }));
    t.set("k", Value());  // removed
    for (int i = 0; i < 40; ++i) t.set("n" + std::to_string(i), num(i));  // past its room, indexed
    Table proto;
    proto.set("p", num(7));
    t.setPrototype(proto);
    inner.setPrototype(doc.asTable());  // a prototype of the same document

    EXPECT_EQ(doc.find("outside")->find("y")->asString(), "a heap string that is long enough");
    EXPECT_EQ(doc.find("moved")->find("x")->asNumber(), 1);
    EXPECT_EQ(doc.find("list")->get(num(1))->asString(), "replaced by another long string");
    EXPECT_EQ(doc.find("k"), nullptr);
    EXPECT_EQ(doc.find("n39")->asNumber(), 39);
    EXPECT_EQ(doc.find("p")->asNumber(), 7);
    // The list has no "name" of its own and finds the root's through the prototype that was just
    // set.
    EXPECT_EQ(doc.find("list")->find("name")->asString(), "a string too long to be held inline");
    const Value fn = *doc.find("list")->get(num(3));
    // The root holds the list and the list had the root as its prototype. Taking the prototype off
    // undoes that ring, so that letting go of the handles can free the document.
    inner.setPrototype(std::nullopt);

    const Value tail = *doc.find("outside");
    // t and inner are handles into the document and would keep it alive, so they are pointed at
    // new tables before doc itself is dropped.
    t = Table();
    inner = Table();
    doc = Value();  // the block goes and lets go of what its tables took from outside
    EXPECT_EQ(tail.find("y")->asString(), "a heap string that is long enough");
    EXPECT_EQ(fn.asFunction()({}).find("y")->asString(), "a heap string that is long enough");
}

TEST_F(ValueDocument, ReferencesBetweenDocumentsAndClear) {
    Value other = deserialize(kText);
    // Each document now holds a part of the other: doc has the other's list, and the other's root
    // has doc.
    doc.asTable().set("other", *other.find("list"));
    other.asTable().set("doc", doc);
    other = Value();
    EXPECT_EQ(doc.find("other")->get(num(2))->asString(), "another string of many bytes");
    // "doc" was set on the other document's root and not on its list, and having been in the same
    // document does not make it visible here.
    EXPECT_EQ(doc.find("other")->find("doc"), nullptr);

    // A document that holds itself through a table from outside lives until cleared.
    Table loop;
    loop.set("back", doc);
    doc.asTable().set("loop", loop);
    // Clearing removes "loop" and with it the way from the document back to itself. After that
    // loop holds an empty table under "back" and can be written; before, the text would have been
    // refused as cyclic.
    doc.asTable().clear();
    EXPECT_TRUE(doc.entries().empty());
    EXPECT_EQ(text(deserialize(text(loop))), text(loop));
}

// The buffer is replaced and not added to. Its capacity stays when a short text follows a long
// one, so a caller who writes many values can use one string without new allocations. On an absent
// value or an error it is left empty, so an old text can not be taken for the new one.
TEST(ValueText, SerializeIntoReusesTheBuffer) {
    std::string out = "old text";
    const Value v = tbl({{str("a"), num(1)}, {num(1), str(std::string(300, 'x'))}});
    ASSERT_TRUE(serializeInto(out, v));
    EXPECT_EQ(out, text(v));
    const auto capacity = out.capacity();
    ASSERT_TRUE(serializeInto(out, num(5)));
    EXPECT_EQ(out, "5");
    EXPECT_EQ(out.capacity(), capacity);

    EXPECT_FALSE(serializeInto(out, Value()));
    EXPECT_TRUE(out.empty());
    out = "kept?";
    EXPECT_THROW(serializeInto(out, tbl({{str("f"), Value::function([](std::span<const Value>) { return Value(); })}})),
                 ValueTextError);
    EXPECT_TRUE(out.empty());  // nothing written on an error
}

// ---- round trip and robustness ------------------------------------------------------------------------

// A seeded generator of trees; std::mt19937_64 is the same everywhere, and so is this use of it.
class TreeMaker {
 public:
    explicit TreeMaker(std::uint64_t seed) : rng_(seed) {}

    // Gives a number from 0 to n - 1, so n must not be 0. The slight unevenness of the remainder
    // does not matter for making test data.
    std::uint64_t below(std::uint64_t n) { return rng_() % n; }

    // Mixes small whole numbers, negative ones, fractions below 1, magnitudes from very small to
    // very large, infinities and 64-bit integers. It never gives a NaN, which could be neither
    // written nor used as a key.
    double number() {
        double d;
        switch (below(6)) {
            case 0: d = static_cast<double>(below(20)); break;
            // Negating a zero gives -0.0, so this case now and then yields a negative zero too.
            case 1: d = -static_cast<double>(below(100000)); break;
            case 2: d = static_cast<double>(rng_() >> 11) / 9007199254740992.0; break;
            case 3: d = std::ldexp(static_cast<double>(rng_() >> 11), static_cast<int>(below(2000)) - 1100); break;
            case 4: d = below(2) ? kInf : -kInf; return d;
            default: d = static_cast<double>(rng_()) * (below(2) ? 1 : -1); break;
        }
        // What the text holds: 14 significant digits.
        char buf[32];
        *std::to_chars(buf, buf + sizeof buf - 1, d, std::chars_format::general, 14).ptr = '\0';
        // The number handed out has already been through 14 digits, so writing and reading it
        // gives the same double again. Without this a round trip would fail on numbers like 0.1 +
        // 0.2, which the text rounds.
        return std::strtod(buf, nullptr);
    }

    std::string bytes() {
        // Three strings in four have at most 14 bytes and the rest up to 59, so both ways of
        // holding a string come up often.
        std::string s(below(4) == 0 ? below(60) : below(15), '\0');
        // A quarter of the bytes are drawn from the five that need an escape, which would be rare
        // among 256. The index reaches 4, the zero byte written out in the literal.
        for (char& c : s) c = static_cast<char>(below(4) == 0 ? "\"\\\n\r\0"[below(5)] : below(256));
        return s;
    }

    Value scalar() {
        switch (below(3)) {
            case 0: return num(number());
            case 1: return Value(below(2) == 0);
            default: return Value(bytes());
        }
    }

    // About one key in twelve is itself a tree, which may be a table. At depth 0 the key is a
    // scalar, and a scalar is never absent or a NaN, the two things that set refuses as a key.
    Value key(int depth) {
        if (depth > 0 && below(12) == 0) return tree(depth - 1);
        return scalar();
    }

    Value tree(int depth) {
        // The depth falls by one with each level and ends here at 0, so a tree of depth 5 has at
        // most five tables within each other, far from the limit of the text.
        if (depth == 0 || below(4) == 0) return scalar();
        Table t;
        const std::uint64_t n = below(8) == 0 ? below(30) : below(5);
        const bool arrayLike = below(3) == 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            if (arrayLike) t.append(tree(depth - 1));
            else t.set(key(depth), tree(depth - 1));
        }
        if (below(5) == 0) {
            Table proto;
            for (std::uint64_t i = below(6); i > 0; --i) proto.set(key(0), tree(depth - 1));
            // The prototype gets a key that the table has itself, with -1 as its value. The writer
            // must leave that entry out, as sameValue does through writtenEntries.
            if (!t.empty() && below(2) == 0) proto.set(t.entries()[0].key, num(-1));  // shadowed
            t.setPrototype(proto);
        }
        return t;
    }

 private:
    std::mt19937_64 rng_;
};

TEST(ValueText, RandomTreesRoundTrip) {
    TreeMaker make(20240611);
    std::string everyByte;
    // One string with all 256 byte values, so that none depends on being drawn by chance.
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    const Value bytes(everyByte);
    ASSERT_TRUE(sameValue(deserialize(text(bytes)), bytes));

    for (int i = 0; i < 2000; ++i) {
        const Value v = make.tree(5);
        const std::string t = text(v);
        const Value back = deserialize(t);
        ASSERT_TRUE(sameValue(back, v)) << "tree " << i << "\n" << t;
        // Writing the read value again must give the same bytes. This also catches differences
        // sameValue would let pass, since a value has one text.
        ASSERT_EQ(text(back), t) << "tree " << i;
    }
}

TEST(ValueText, MutatedTextsNeverCrash) {
    TreeMaker make(77);
    // The bytes that mean something in the grammar, so that an edit often gives a near miss and
    // not plain junk. The uses below take sizeof minus 1 to leave out the terminator.
    const char alphabet[] = "{}[]=,\"\\0123456789.eE+-tf \n\r";
    int values = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string original = text(make.tree(4));
        for (int m = 0; m < 40; ++m) {
            std::string s = original;
            const auto edits = 1 + make.below(3);
            // An edit may leave the string empty, and there is then no position to draw, as
            // below(0) would divide by zero.
            for (std::uint64_t e = 0; e < edits && !s.empty(); ++e) {
                const std::size_t at = make.below(s.size());
                switch (make.below(4)) {
                    case 0: s[at] = alphabet[make.below(sizeof alphabet - 1)]; break;
                    case 1: s.erase(at, 1 + make.below(4)); break;
                    case 2: s.insert(at, 1, alphabet[make.below(sizeof alphabet - 1)]); break;
                    // Cuts the text at the chosen place, which may leave nothing of it.
                    default: s.resize(at); break;
                }
            }
            const Value v = deserialize(s);
            // The explanation agrees with the reader on every text.
            ASSERT_EQ(explainValueText(s).has_value(), v.isNil()) << s;
            if (v.isNil()) continue;
            ++values;
            // Whatever reads as a value writes a text that reads back as itself.
            const std::string again = text(v);
            // The texts are compared and not the values. An edit can leave a number with more than
            // 14 digits, which the first writing rounds; from then on the text must stay the same.
            ASSERT_EQ(text(deserialize(again)), again) << s;
        }
    }
    // Makes sure that some of the edited texts were still readable, since otherwise the round trip
    // above would have been skipped each time and proved nothing.
    EXPECT_GT(values, 0);
}

// ---- json ---------------------------------------------------------------------------------------------

TEST(ValueJson, OrdinaryJsonRoundTrips) {
    // An empty array has to come back as an array here, while ConvertsFromTables expects an empty
    // Table made by hand to become an object. The documents hold both, side by side and nested.
    const char* docs[] = {
        R"({"920010":{"n":2,"v":[1,2.5,-3e-7],"on":true,"off":false,"s":"héllo \"q\"\n"},"e":{},"a":[]})",
        R"([{"a":1},[[]],"x",0,-0.0,1e300,9007199254740991])",
        R"("just a string")",
        R"(12.75)",
        R"(true)",
    };
    for (const char* d : docs) {
        const Json j = Json::parse(d);
        EXPECT_EQ(json::fromValue(json::toValue(j)), j) << d;
    }
    // JSON null and the absent value stand for each other in both directions.
    EXPECT_TRUE(json::toValue(Json()).isNil());
    EXPECT_TRUE(json::fromValue(Value()).is_null());
}

// Array elements get the number keys 1, 2 and so on, while the names of an object stay strings
// even when they consist of digits. "920010" is therefore found as text and its elements as
// numbers.
TEST(ValueJson, ConvertsIntoTables) {
    const Value v = json::toValue(Json::parse(R"({"ba":{"920010":[5,6],"x":null},"n":3})"));
    ASSERT_TRUE(v.isTable());
    const Value* entry = v.find("ba")->find("920010");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->get(num(1))->asNumber(), 5);
    EXPECT_EQ(entry->get(num(2))->asNumber(), 6);
    EXPECT_EQ(v.find("ba")->find("x"), nullptr);  // null is absent
    EXPECT_EQ(v.find("n")->asNumber(), 3);
    EXPECT_EQ(text(json::toValue(Json::parse(R"({"b":[true,"s"]})"))), "{\n[\"b\"]={\n[1]=true,\n[2]=\"s\",\n},\n}");
}

TEST(ValueJson, ConvertsFromTables) {
    Table proto;
    proto.set("p", num(1));
    Table withProto;
    withProto.setPrototype(proto);
    // Whether a table becomes an array depends on its keys and not on the order they were set in:
    // 2 and then 1 still gives ["a","b"], while 1 and 3 give an object whose keys are the texts of
    // the numbers.
    const struct {
        const char* name;
        Value value;
        const char* json;
    } cases[] = {
        {"keys 1..n in any order make an array", tbl({{num(2), str("b")}, {num(1), str("a")}}), R"(["a","b"])"},
        {"a gap makes an object", tbl({{num(1), str("a")}, {num(3), str("c")}}), R"({"1":"a","3":"c"})"},
        {"keys as text", tbl({{num(0.5), num(1)}, {Value(true), num(2)}, {num(1e20), num(3)}}),
         R"({"0.5":1,"1e+20":3,"true":2})"},  // nlohmann::json orders keys
        {"an empty table is an object", Value(Table()), "{}"},
        {"prototype entries count", withProto, R"({"p":1})"},
        {"whole numbers are integers", num(3), "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::fromValue(c.value).dump(), c.json) << c.name;

    Table cyclic;
    cyclic.set("me", cyclic);
    // All of these would lose something in JSON. The number 2 and the string "2" would both become
    // the name "2" and one value would vanish, and JSON has no way to write an infinite number. An
    // error is raised instead of a changed document.
    const struct {
        const char* name;
        Value value;
        const char* message;
    } errors[] = {
        {"callable", tbl({{str("f"), Value::function([](std::span<const Value>) { return Value(); })}}),
         "can not serialize a function type."},
        {"nan", num(std::nan("")), "can not serialize a nan number."},
        {"infinity", num(kInf), "can not write an infinite number as JSON."},
        {"table key", tbl({{Value(Table()), num(1)}}), "can not write a table key as JSON."},
        {"two keys with one text", tbl({{num(2), num(1)}, {str("2"), num(2)}}),
         "can not write two keys with the text \"2\" as JSON."},
        {"cycle", cyclic, "can not serialize a cyclic table."},
    };
    for (const auto& e : errors) {
        try {
            (void)json::fromValue(e.value);
            ADD_FAILURE() << e.name << ": no error";
        } catch (const ValueTextError& err) {
            EXPECT_STREQ(err.what(), e.message) << e.name;
        }
    }
    cyclic.clear();
}

// What a sink was handed: the text and the number of pieces.
struct Pieces {
    std::string text;
    int count = 0;
    // The sink keeps a pointer to this object, so the object must stay where it is for as long as
    // the sink is in use. The count tells a sink that was never called from one that was given an
    // empty piece.
    json::TextSink sink() {
        return [this](std::string_view piece) {
            text += piece;
            ++count;
        };
    }
};

// A table of `n` records with one more entry, `last`, at its end.
Value manyRecords(int n, const Value& last) {
    Table t;
    for (int i = 0; i < n; ++i) t.append(tbl({{str("id"), num(i)}, {str("name"), str("a record of some length")}}));
    // The string key makes the whole an object and not an array. "last" also sorts after all the
    // digit keys, so it comes at the end of the JSON text too, and a fault in it shows up as late
    // as possible.
    t.set(str("last"), last);
    return t;
}

TEST(ValueJson, DumpValueWritesWhatTheDocumentDumps) {
    // What fromValue(v).dump(indent) gives: the text, or the error's kind and message.
    const auto viaDocument = [](const Value& v, int indent) -> std::string {
        // Two kinds of error can come out of this line. fromValue raises a ValueTextError for what
        // has no place in JSON, and dump raises the library's type_error for a string that is not
        // UTF-8. The prefix keeps the two apart in the comparison.
        try {
            return json::fromValue(v).dump(indent);
        } catch (const ValueTextError& e) {
            return "ValueTextError: "s + e.what();
        } catch (const Json::type_error& e) {
            return "type_error: "s + e.what();
        }
    };
    const auto viaPieces = [](const Value& v, int indent) -> std::string {
        Pieces got;
        try {
            json::dumpValue(v, indent, got.sink());
            return got.text;
        } catch (const ValueTextError& e) {
            // Had any piece gone out before the error, the prefix would make this text differ from
            // the document's and fail the comparison. An error must come before the first piece.
            return (got.count ? "after pieces: "s : ""s) + "ValueTextError: " + e.what();
        } catch (const Json::type_error& e) {
            return (got.count ? "after pieces: "s : ""s) + "type_error: " + e.what();
        }
    };
    // Trees of every kind (most of their strings are not UTF-8), and JSON documents read back
    // from their value text.
    std::vector<Value> values;
    TreeMaker make(41);
    for (int i = 0; i < 600; ++i) values.push_back(make.tree(5));
    for (const char* doc : {R"({"b": [1, {"c": null, "a": "\u00e9"}, []], "a": {}, "1": [0.1, -0.0, 1e300, 12345678901234567]})",
                            R"([[], [[]], {"x": {"y": {"z": "\n\u0001\"\\"}}}])", R"("text")", "3.25", "true", "null"})
        values.push_back(deserialize(*serialize(json::toValue(Json::parse(doc)))));
    // An array with an object in it whose keys are a fraction and a boolean, so the order of the
    // elements and the text of the keys are both decided while writing.
    values.push_back(tbl({{num(2), str("b")}, {num(1), tbl({{num(1.5), num(1)}, {Value(false), num(2)}})}}));
    values.push_back(tbl({{str("b"), str("\xff")}, {str("a"), num(kInf)}}));  // the table's error before the text's
    values.push_back(tbl({{str("2"), num(1)}, {num(2), num(2)}}));
    values.push_back(tbl({{str("ok"), num(1)}, {Value(Table()), num(2)}}));
    for (int indent : {-1, 0, 2, 4})
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(viaPieces(values[i], indent), viaDocument(values[i], indent)) << "value " << i << ", indent " << indent;

    // A long text goes out in more than one piece; one refused at its end, in none.
    const Value large = manyRecords(60000, num(1));
    Pieces got;
    json::dumpValue(large, 2, got.sink());
    // More than one piece means that the text was not gathered in one string before it was handed
    // over, so the equality below also covers the seams between pieces.
    EXPECT_GT(got.count, 1);
    EXPECT_EQ(got.text, json::fromValue(large).dump(2));
    // One refusal of each kind: the infinity has no JSON form, and 0xc3 opens a two-byte UTF-8
    // character whose second byte does not follow.
    for (const Value& last : {num(kInf), str("\xc3")}) {
        Pieces refused;
        EXPECT_ANY_THROW(json::dumpValue(manyRecords(60000, last), 2, refused.sink()));
        // A receiver that writes the pieces to a file or a pipe must not be left with half a
        // document, so the fault at the far end has to be found before anything is handed over.
        EXPECT_EQ(refused.count, 0);
    }
}

// ---- battlefx value --------------------------------------------------------------------------------------

class ValueCommand : public ::testing::Test {
 protected:
    struct Run {
        int code;
        std::string out, err;
    };

    // The process id and the test's name keep the directories of tests that run at the same time
    // apart.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("battlefx-value-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The stream is a temporary and is closed at the end of its statement, so the content is in
    // the file before the path is returned. A second call with the same name replaces the file.
    std::string file(const std::string& name, const std::string& content) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Reads the bytes as they are. A file that can not be opened gives an empty string and no
    // failure.
    static std::string slurp(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Runs the command with `args` (shell words) and, when given, `input` on standard input.
    Run run(const std::string& args, const std::string* input = nullptr) {
        const auto out = dir_ / "stdout", err = dir_ / "stderr";
        // The arguments go to the shell as they stand, so callers put their paths in single
        // quotes, and such a path must not contain a single quote itself.
        std::string command = "'" BATTLEFX_TOOL_PATH "' " + args;
        // A pointer tells "no input given" from an empty input. Without one the command inherits
        // the standard input of the test.
        if (input) command += " < '" + file("stdin", *input) + "'";
        command += " > '" + out.string() + "' 2> '" + err.string() + "'";
        const int status = std::system(command.c_str());
        // system returns a wait status and not an exit code. A command that was ended by a signal
        // gives -1, which matches no expected code, so a crash can not pass for an ordinary
        // refusal.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }

    std::filesystem::path dir_;
};

TEST_F(ValueCommand, WriteAndReadConvertBetweenJsonAndText) {
    const std::string json = R"({"buff":{"920010":[2,0.25]},"name":"a\"b"})";
    const auto written = run("value write '" + file("in.json", json) + "'");
    EXPECT_EQ(written.code, 0) << written.err;
    EXPECT_EQ(written.out,
              "{\n[\"buff\"]={\n[\"920010\"]={\n[1]=2,\n[2]=0.25,\n},\n},\n[\"name\"]=\"a\\\"b\",\n}\n");

    // The input is exactly what the first command put out, with the line feed it added at the end,
    // which the reader skips as white space.
    const auto read = run("value read '" + file("in.txt", written.out) + "'");
    EXPECT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(read.out, Json::parse(json).dump(2) + "\n");

    const std::string piped = "[1,true]";
    // With no file named, the command takes its input from standard input.
    const auto fromStdin = run("value write", &piped);
    EXPECT_EQ(fromStdin.code, 0);
    EXPECT_EQ(fromStdin.out, "{\n[1]=1,\n[2]=true,\n}\n");
}

// All the refusals share exit code 2, and the message names the input and, where it can, the
// place. For the zero byte that is column 12, right after the 11 bytes of {"start":1}. In the deep
// documents the path is cut after eight steps, a name counting as one, so "a" is followed by seven
// indexes.
TEST_F(ValueCommand, BadInputExitCodes) {
    const std::string missing = (dir_ / "missing.txt").string();
    const struct {
        const char* name;
        std::string args;
        int code;
        std::string errorHas;
    } cases[] = {
        {"not a value", "value read '" + file("bad.txt", "{[1]=2") + "'", 2, "not a value"},
        {"trailing text", "value read '" + file("trail.txt", "5 6") + "'", 2, "not a value"},
        {"missing file to read", "value read '" + missing + "'", 2, missing},
        {"missing file to write", "value write '" + missing + "'", 2, missing},
        {"invalid JSON", "value write '" + file("bad.json", "{\"a\":") + "'", 2, "bad.json"},
        {"no subcommand", "value", 2, ""},
        {"where and why a text is no value", "value read '" + file("open.txt", "{\n[1]=2,\n[2 3]=4,\n}") + "'", 2,
         "open.txt: not a value text: line 3, column 4: expected ']'"},
        {"a directory to read", "value read '" + dir_.string() + "'", 2, dir_.string() + ": can not read: it is a directory"},
        {"a directory to write", "value write '" + dir_.string() + "'", 2, ": can not read: it is a directory"},
        {"a number beyond a double", "value write '" + file("big.json", R"({"a": [1, 1e400]})") + "'", 2,
         "big.json: a[1]: number out of range"},
        {"a number beyond a double alone", "value write '" + file("big1.json", "-1e400") + "'", 2,
         "big1.json: number out of range at line 1, column 1"},
        {"bytes after a zero byte", "value write '" + file("nul.json", "{\"start\":1}\0garbage"s) + "'", 2,
         "nul.json: not valid JSON: a zero byte at line 1, column 12"},
        {"nesting past the value text's limit", "value write '" + file("deep.json", std::string(100000, '[') + "]") + "'",
         2, "deep.json: [0][0][0][0][0][0][0][0]…: nested deeper than 200 levels"},
        {"a million deep, then a sibling key",
         "value write '" + file("deep2.json", "{\"a\":" + std::string(1000000, '[') + std::string(1000000, ']') + ",\"b\":1}") + "'",
         2, "deep2.json: a[0][0][0][0][0][0][0]…: nested deeper than 200 levels"},
        {"a string JSON can not hold", "value read '" + file("bytes.txt", "\"\xff\"") + "'", 2,
         "bytes.txt: can not write as JSON: a string or key is not UTF-8 text"},
    };
    for (const auto& c : cases) {
        const auto r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err;
        // An empty errorHas is found in any text, so the case without a subcommand checks the exit
        // code alone.
        EXPECT_NE(r.err.find(c.errorHas), std::string::npos) << c.name << ": " << r.err;
        // Nothing may reach standard output on an error, so that a script which passes the output
        // on does not carry a partial result along.
        EXPECT_TRUE(r.out.empty()) << c.name << ": " << r.out;
        // Never the libraries' own words.
        EXPECT_EQ(r.err.find("json.exception"), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.find("basic_filebuf"), std::string::npos) << c.name << ": " << r.err;
    }
}

// 200 nested arrays become 200 nested tables, exactly the most that the text allows, so this is
// the accepted side of the limit whose other side BadInputExitCodes checks.
TEST_F(ValueCommand, NestingAtTheLimitConverts) {
    const auto r = run("value write '" + file("at.json", std::string(200, '[') + std::string(200, ']')) + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // tests the beginning of the output.
    EXPECT_EQ(r.out.rfind("{\n[1]={\n", 0), 0u);
}

}  // namespace
}  // namespace battlefx
