// The earlier run as the page of a later one draws it: each of its page's marks with the record of
// the later run it is matched with and the later run's lane it belongs in.
#include "stage/report/ghost.hpp"

#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace battlefx::stage {
namespace {

using Json = nlohmann::json;

// The duel of the diff's tests: the pet's attack_11004 on it hits, or misses with ht 0.
Json duel(int hit) {
    Json s = Json::parse(R"({
      "units": {"hero": {"x": 200, "z": 150,
                         "strings": {"ID": "1", "Attack": "sound/a.wav", "Fight": "sound/f.wav",
                                     "Behit1": "sound/b1.wav", "Behit2": "sound/b2.wav"},
                         "animations": {"Attack": {"duration": 1.2, "events": {"hurt": 0.6}}}},
                "foe": {"x": 700, "z": 150, "facing": -1,
                        "strings": {"ID": "2", "Behit1": "sound/fb1.wav", "Behit2": "sound/fb2.wav"}}},
      "sponsors": ["hero"], "targets": ["foe"], "params": {"tg": [{"dm": 120, "ht": 1}]}})");
    s["params"]["tg"][0]["ht"] = hit;
    return s;
}

TEST(Ghost, EachEarlierMarkSaysWhereTheLaterRunHasIt) {
    // The hit shows its number in Number0.atlas, the miss in Number0_4.atlas: the hit's number is
    // not in the later run, and goes in its owner's lane; the foe's Hurt is removed; the hero's
    // records are where they were.
    const Scene hitScene = testing::scene(duel(1).dump()), missScene = testing::scene(duel(0).dump());
    const Trace hit = testing::play("attack_11004", hitScene), miss = testing::play("attack_11004", missScene);
    const Report earlier = report(hit, hitScene);
    const TraceJson page = pageData(hit, earlier.playback, earlier.findings);
    const TraceJson ghost = ghostData(hit, earlier, miss);

    ASSERT_EQ(ghost["marks"].size(), page["marks"].size());
    EXPECT_EQ(ghost["duration"], page["duration"]);
    std::string number;  // the hit's number's id
    for (const auto& r : testing::records(hit, "text")) number = r["id"].get<std::string>();
    ASSERT_FALSE(number.empty());
    std::set<std::string> gone;
    bool hurt = false;
    for (std::size_t k = 0; k < ghost["marks"].size(); ++k) {
        const TraceJson& g = ghost["marks"][k];
        const TraceJson& m = page["marks"][k];
        SCOPED_TRACE(g.dump());
        for (const char* field : {"t", "len", "cls", "label", "say", "record"}) EXPECT_EQ(g[field], m[field]) << field;
        const std::string lane = page["lanes"][m["lane"].get<std::size_t>()]["id"];
        if (lane == number) {
            EXPECT_EQ(g["gone"], number);
            EXPECT_EQ(g["goneKind"], "text") << "the page's kind filter knows it as a number by its lane's kind";
            EXPECT_EQ(g["lane"], "foe");
            EXPECT_TRUE(g["match"].is_null());
            gone.insert(g["cls"].get<std::string>());
        } else {
            EXPECT_FALSE(g.contains("gone"));
            EXPECT_FALSE(g.contains("goneKind"));
        }
        if (g["cls"] == "anim" && lane == "foe") {
            hurt = true;
            EXPECT_TRUE(g["match"].is_null()) << "the miss plays no Hurt";
        }
        if (lane == "hero") {
            ASSERT_TRUE(g["match"].is_number());
            const std::size_t j = g["match"];
            EXPECT_EQ(testing::brief(miss.records[j]), testing::brief(hit.records[g["record"].get<std::size_t>()]));
            EXPECT_EQ(g["lane"], "hero");
        }
    }
    EXPECT_TRUE(hurt);
    EXPECT_TRUE(gone.contains("life")) << "the number's life on the stage is among its marks";
}

}  // namespace
}  // namespace battlefx::stage
