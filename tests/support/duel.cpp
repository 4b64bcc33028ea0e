/*
 * Builds the JSON that tests play from: a fixed scene with a caller's patch merged in, and hit
 * records whose default fields a caller may override.
 */
#include "support/duel.hpp"

namespace battlefx::testing {

using Json = nlohmann::json;

Json duel(std::string_view patch) {
    Json scene = Json::parse(R"({
      "start": 10,
      "units": {
        "hero": {"x": 200, "y": 10, "z": 150, "facing": 1},
        "foe": {"x": 700, "y": 20, "z": 140, "facing": -1,
                "strings": {"Behit1": "sound/foe_behit1.wav", "Behit2": "sound/foe_behit2.wav"}},
        "foe2": {"x": 800, "y": 0, "z": 100, "facing": -1,
                 "strings": {"Behit1": "sound/foe2_behit1.wav", "Behit2": "sound/foe2_behit2.wav"}}
      },
      "sponsors": ["hero"],
      "targets": ["foe"],
      "params": {"tg": [{"dm": 120, "ht": 1}]}
    })");
    // A merge patch replaces an array whole, so a patch that gives tg must write out complete
    // records.
    scene.merge_patch(Json::parse(patch));
    return scene;
}

Json landed(Json extra) {
    Json h = {{"dm", 120}, {"ht", 1}};
    // Equal keys are overwritten: an extra of dm 50 gives dm 50 with ht still 1.
    h.update(extra);
    return h;
}
Json missed(Json extra) {
    Json h = {{"dm", 120}, {"ht", 0}};
    h.update(extra);
    return h;
}

}  // namespace battlefx::testing
