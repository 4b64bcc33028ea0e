// A client's unit test on battlefx's reference stage (battlefx::stage): ac_0 runs on a scene built
// in the test, and the test asserts on what it recorded, each host call as a typed record. It is a
// plain program: it prints each failed expectation and exits with 1, so that ctest, or any test
// runner that reads exit codes, runs it as it stands.
//
// Host calls arrive in the order the choreography makes them, not in time order: the host orders
// them by time. A test finds a record by what it is (its kind, actor and time), not by its place.
#include <battlefx/stage/recording_host.hpp>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <variant>

namespace stage = battlefx::stage;

namespace {

int failures = 0;
void expect(bool ok, std::string_view what) {
    if (ok) return;
    std::fprintf(stderr, "failed: %.*s\n", static_cast<int>(what.size()), what.data());
    ++failures;
}
bool near(double a, double b) { return std::abs(a - b) < 1e-9; }

// The hero at x 200 facing +x strikes the foe at x 700 facing -x from 10 s on the battle
// timeline, a blow of 120; the hero's "Attack" lasts `attack` s and its "hurt" event is at `hurt`.
stage::Scene duel(double attack, double hurt) {
    stage::Scene scene;
    scene.start = 10;
    stage::Unit hero{.name = "hero", .x = 200, .z = 150, .facing = 1};
    hero.strings = {{"ID", "1001"}, {"Attack", "sound/hero_attack.wav"}, {"Fight", "sound/hero_fight.wav"}};
    hero.setAnimations({{"Attack", {.duration = attack, .events = {{"hurt", hurt}}}}});
    stage::Unit foe{.name = "foe", .x = 700, .z = 150, .facing = -1};
    foe.strings = {{"ID", "1002"}, {"Behit1", "sound/foe_behit1.wav"}, {"Behit2", "sound/foe_behit2.wav"}};
    foe.setAnimations({{"Hurt", {.duration = 0.4}}});
    scene.units.push_back(std::move(hero));
    scene.units.push_back(std::move(foe));
    scene.sponsors = {0};
    scene.targets = {1};
    scene.tg = {{.dm = 120, .ht = 1}};
    return scene;
}

// The first record of type R that `match` accepts, or none.
template <class R, class Match>
const R* find(const stage::Trace& trace, Match match) {
    for (const stage::Record& r : trace.records)
        if (const R* x = std::get_if<R>(&r); x && match(*x)) return x;
    return nullptr;
}

// ac_0: the hero dashes to the foe, plays "Attack" at 10.1, the blow lands 0.1 s after the
// "hurt" event, and the hero comes back when "Attack" has ended, but no sooner than 0.5 s after
// the blow; the next action starts 0.2 s later.
void testBasicAttack() {
    struct Case {
        double attack, hurt;          // the hero's animation
        double blowAt, backAt, ends;  // what ac_0 makes of it
    };
    const Case cases[] = {
        {1.2, 0.5, 10.6, 11.3, 11.5},  // "Attack" ends 0.7 s after the blow
        {0.9, 0.5, 10.6, 11.1, 11.3},  // 0.4 s after: the hero stays 0.5 s
    };
    for (const Case& c : cases) {
        const stage::Scene scene = duel(c.attack, c.hurt);
        const stage::Trace trace = stage::run("ac_0", scene);

        const auto* attack = find<stage::ActionRecord>(trace, [](const stage::ActionRecord& a) {
            return a.actor == "hero" && a.kind == battlefx::ActionKind::spineAnim && a.action().animation() == "Attack";
        });
        expect(attack && near(attack->t, 10.1), "the hero plays Attack at 10.1, after its dash");
        const auto* loss = find<stage::EventRecord>(trace, [](const stage::EventRecord& e) {
            return e.type == battlefx::EventType::DECREASE_HP;
        });
        expect(loss && loss->actor == "foe" && near(loss->t, c.blowAt) && loss->amount == 120,
               "the foe loses 120 HP when the blow lands");
        const auto* back = find<stage::ActionRecord>(trace, [](const stage::ActionRecord& a) {
            return a.actor == "hero" && a.kind == battlefx::ActionKind::moveTo && a.action().x() == 200;
        });
        expect(back && near(back->t, c.backAt), "the hero dashes back home");
        expect(near(trace.start + trace.duration, c.ends), "the next action starts when ac_0's duration has passed");
        expect(trace.warnings.empty(), "the scene gives all that ac_0 reads");
    }
}

// A scene read from text (or from a file with stage::loadScene): the built-in demo scene, which
// `battlefx scene --demo` writes as a file to start from.
void testSceneText() {
    const stage::Scene demo = stage::parseScene(stage::demoSceneText(), "demo.json");
    const stage::Trace trace = stage::run("skill_common", demo);
    expect(near(trace.duration, 3), "skill_common lasts 3 s on the demo scene");
    bool refused = false;
    try {
        stage::run("ac_9", demo);
    } catch (const std::invalid_argument&) {
        refused = true;
    }
    expect(refused, "a name that is not registered is refused");
}

}  // namespace

int main() {
    testBasicAttack();
    testSceneText();
    std::printf("%s\n", failures ? "stage test failed" : "stage test passed");
    return failures ? 1 : 0;
}
