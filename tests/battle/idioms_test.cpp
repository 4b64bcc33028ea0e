// The shared steps: number texts, unit ids and voiced sound names.
#include "battle/idioms.hpp"

#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace battlefx::battle {
namespace {

TEST(Idioms, NumberTextKeepsFourteenSignificantDigitsAndNoPointOnWholeNumbers) {
    struct Case {
        double amount;
        const char* prefix;
        const char* text;
    } cases[] = {
        {5, "", "5"},
        {-12, "", "-12"},
        {0.25, "", "0.25"},
        {1e20, "", "1e+20"},
        {1.5e-07, "", "1.5e-07"},
        {100, "k", "k100"},
        {100.0 / 3.0, "k", "k33.333333333333"},
        {-25, "+", "+-25"},
        {123456789012345.0, "b", "b1.2345678901234e+14"},
        {12345678901234.0, "b", "b12345678901234"},
        {-0.0, "", "0"},
        {0.1 + 0.2, "", "0.3"},
        // Around the whole-number path's bounds: below a million digit by digit, beyond it the
        // general path; both must give the same texts.
        {0, "+", "+0"},
        {9, "", "9"},
        {10, "k", "k10"},
        {999999, "+", "+999999"},
        {-999999, "", "-999999"},
        {1e6, "+", "+1000000"},
        {-1e6, "", "-1000000"},
        {999999.5, "", "999999.5"},
        {-0.5, "k", "k-0.5"},
        {42, "a prefix of twenty", "a prefix of twenty42"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText(c.amount, c.prefix).view(), c.text) << c.text;
}

TEST(Idioms, NumberTextWritesEveryWholeNumberLikeTheGeneralRule) {
    // Each whole number near a power of ten, both signs, against the integer text.
    for (long long p = 1; p <= 10'000'000; p *= 10)
        for (long long n : {p - 1, p, p + 1, -p + 1, -p, -p - 1}) {
            const std::string want = "+" + std::to_string(n);
            EXPECT_EQ(NumberText(static_cast<double>(n), "+").view(), want);
        }
}

class UnitIds : public ::testing::Test {
protected:
    std::optional<double> idOf(const std::string& text) {
        const stage::Scene s = testing::scene(R"({"units": {"u": {"strings": {"ID": ")" + text + R"("}}}})");
        stage::RecordingHost host(s);
        return unitId(host, host.unit(0));
    }
};

TEST_F(UnitIds, ReadTheIdStringAsADecimalNumber) {
    struct Case {
        const char* text;
        std::optional<double> id;
    } cases[] = {
        {"21070", 21070}, {"21070.0", 21070}, {" 21070 ", 21070}, {"\\t21071\\n", 21071}, {"+20001", 20001},
        {"2.1070e4", 21070}, {"abc", std::nullopt}, {"", std::nullopt}, {"21070x", std::nullopt},
        {"0x5250", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"21 070", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(idOf(c.text), c.id) << c.text;
}

TEST(Idioms, AUnitWithoutAnIdHasNone) {
    const stage::Scene s = testing::scene(R"({"units": {"u": {}}})");
    stage::RecordingHost host(s);
    EXPECT_EQ(unitId(host, host.unit(0)), std::nullopt);
}

TEST(Idioms, VoiceNamesCarryTheSponsorsVoiceVariant) {
    const stage::Scene s = testing::scene(R"({"units": {"a": {"properties": {"gd": 1}}, "b": {}, "c": {"properties": {"gd": 2.5}}}})");
    stage::RecordingHost host(s);
    EXPECT_EQ(VoiceName(host, host.unit(0), "sound/Pet_1_").view(), "sound/Pet_1_1.wav");
    EXPECT_EQ(VoiceName(host, host.unit(1), "sound/Pet_1_").view(), "sound/Pet_1_0.wav");
    EXPECT_EQ(VoiceName(host, host.unit(2), "sound/Pet_1_").view(), "sound/Pet_1_2.5.wav");
}

}  // namespace
}  // namespace battlefx::battle

namespace battlefx::battle {
namespace {

// The display loop counts in whole numbers: as many numbers as the double loop showed for every
// count below 2^53, and an end for the counts at which a double counter stops advancing.
TEST(Idioms, DisplayRepetitionsEndForEveryFiniteCount) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double k2p53 = 9007199254740992.0;
    struct Case {
        double count;
        std::uint64_t shown;
    } cases[] = {
        {0, 0},
        {-3, 0},
        {0.5, 0},
        {0.999, 0},
        {1, 1},
        {1.5, 1},
        {2.5, 2},
        {5, 5},
        {1000, 1000},
        {4503599627370496.5, 4503599627370496},  // 2^52 + 0.5
        {k2p53 - 1, 9007199254740991},
        {k2p53, 9007199254740992},
        {k2p53 + 2, 9007199254740993},  // count − 1 rounds to 2^53
        {1e300, ~std::uint64_t{0}},
        {kInf, ~std::uint64_t{0}},
        {-kInf, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(displayRepetitions(c.count), c.shown) << c.count;
    // What the double loop `for (i = 0; i <= count - 1; ++i)` shows, where it ends.
    for (double count : {0.0, 0.25, 1.0, 1.75, 2.0, 3.0, 7.5, 20.0}) {
        std::uint64_t shown = 0;
        for (double i = 0; i <= count - 1; ++i) ++shown;
        EXPECT_EQ(displayRepetitions(count), shown) << count;
    }
}

}  // namespace
}  // namespace battlefx::battle
