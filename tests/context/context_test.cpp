// The context helpers: addRef, addEvent, getBuff, the records and the random source.
#include <battlefx/context.hpp>
#include <battlefx/json.hpp>
#include <battlefx/registry.hpp>
#include <battlefx/value.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <battlefx/stage/recording_host.hpp>

#include <set>

namespace battlefx {
namespace {

// What the probe choreography below was called with.
struct Seen {
    ActorList sp, tg;
    const Params* pa = nullptr;
    // Starts at -1, a time the test never passes, so a probe that was never called cannot match
    // the expected 12.25.
    double tl = -1;
};
Seen seen;

double probe(const Context&, ActorList sp, ActorList tg, const Params& pa, double tl) {
    // Keeps the address of pa, not a copy, so the test can check that the very same object came
    // through. The pointer is good only while the caller's Params lives.
    seen = {sp, tg, &pa, tl};
    return 42.5;
}

TEST(Context, AddRefPassesTheStartTimeLastAndReturnsTheResultUnchanged) {
    stage::Scene scene;
    stage::RecordingHost host(scene);
    SeededRandom random;
    const Context ctx(host, random);
    const Actor a{7}, b{8};
    const Params pa = Params::forDisplay(120, 3, 0.2);
    const Choreography c{"probe", Kind::display, probe};

    const double r = ctx.addRef(c, 12.25, {&a, 1}, {&b, 1}, pa);

    EXPECT_EQ(r, 42.5);
    EXPECT_EQ(seen.tl, 12.25);
    // The size checks are ASSERTs because index 0 is read right after: an empty list must end the
    // test first.
    ASSERT_EQ(seen.sp.size(), 1u);
    EXPECT_EQ(seen.sp[0], a);
    ASSERT_EQ(seen.tg.size(), 1u);
    EXPECT_EQ(seen.tg[0], b);
    EXPECT_EQ(seen.pa, &pa);
}

TEST(Context, EventsWithoutASinkAreDropped) {
    stage::Scene scene;
    stage::RecordingHost host(scene);
    SeededRandom random;
    const Context ctx(host, random);  // no sink installed
    ctx.addEvent(Actor{2}, 1, EventType::DECREASE_HP, EventParams::of(5));
    EXPECT_TRUE(host.records().empty());
}

TEST(Context, EventTypeNames) {
    EXPECT_EQ(eventTypeName(EventType::DECREASE_HP), "DECREASE_HP");
    EXPECT_EQ(eventTypeName(EventType::ADD_HP), "ADD_HP");
    EXPECT_EQ(eventTypeName(EventType::ADD_BUFF), "ADD_BUFF");
}

TEST(Context, GetBuffFindsOnlyWhatTheRecordHoldsUnderBa) {
    // One entry is a table and the other a plain number, so both shapes of buff data are looked
    // up. The hit records below hold only pointers to these values, which must therefore outlive
    // them.
    const Value ba = json::toValue(nlohmann::json::parse(R"({"920010": {"turns": 2}, "920100": 3})"));
    const Value notATable = json::toValue(nlohmann::json(5));
    const HitRecord with{.ba = &ba};
    const HitRecord without{};
    const HitRecord odd{.ba = &notATable};

    const Value* found = getBuff(with, "ba", "920010");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(json::fromValue(*found), nlohmann::json::parse(R"({"turns": 2})"));
    ASSERT_NE(getBuff(with, "ba", "920100"), nullptr);
    EXPECT_EQ(json::fromValue(*getBuff(with, "ba", "920100")), nlohmann::json(3));

    struct Case {
        const char* what;
        const HitRecord* record;
        const char* field;
        const char* id;
    } cases[] = {
        {"an id the table lacks", &with, "ba", "920000"},
        {"a record without ba", &without, "ba", "920010"},
        {"ba that is not a table", &odd, "ba", "920010"},
        {"a field other than ba", &with, "bb", "920010"},
    };
    for (const Case& c : cases) EXPECT_EQ(getBuff(*c.record, c.field, c.id), nullptr) << c.what;
}

TEST(Context, MissingRecordsReadAsEmpty) {
    const HitRecord one{.dm = 10, .ht = 1};
    Params pa;
    // The list holds one record, so index 1 lies past its end and must read as a record with
    // nothing set. pa.sp is left unset, which puts firstSponsor in the same position.
    pa.tg = {&one, 1};
    EXPECT_EQ(pa.hitRecord(0).dm, 10);
    EXPECT_FALSE(pa.hitRecord(1).dm.has_value());
    EXPECT_EQ(pa.hitRecord(1).ba, nullptr);
    EXPECT_FALSE(pa.firstSponsor().acel.has_value());
}

TEST(Context, HitMeansHtExactlyOne) {
    struct Case {
        std::optional<double> ht;
        bool hit;
    } cases[] = {{1.0, true}, {0.0, false}, {2.0, false}, {std::nullopt, false}, {1.0000001, false}};
    // The -1 appears only in the failure message, standing for an absent ht. The 1.0000001 case
    // shows that the comparison has no tolerance.
    for (const Case& c : cases) EXPECT_EQ(HitRecord{.ht = c.ht}.hit(), c.hit) << c.ht.value_or(-1);
}

TEST(Context, SeededRandomStaysInRangeCoversItAndRepeatsForOneSeed) {
    SeededRandom a(7), b(7), c(8);
    std::set<int> values;
    bool differs = false;
    // Both bounds are included, so -50 to 50 gives 101 values. With 2000 even draws, a given value
    // is missed with a chance of (100/101)^2000, about 2 in a billion.
    for (int i = 0; i < 2000; ++i) {
        const int v = a.uniform(-50, 50);
        ASSERT_GE(v, -50);
        ASSERT_LE(v, 50);
        values.insert(v);
        // b must draw exactly once per round to stay in step with a.
        EXPECT_EQ(b.uniform(-50, 50), v);
        // Once differs is true the || skips the draw, so c advances only up to the first mismatch,
        // which is all the test needs.
        differs = differs || c.uniform(-50, 50) != v;
    }
    EXPECT_EQ(values.size(), 101u);
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.uniform(3, 3), 3);
}

}  // namespace
}  // namespace battlefx
