// Playback: the state of every actor at a time, from a recorded run.
#include "stage/report/playback.hpp"

#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace battlefx::testing {
namespace {

using stage::Playback;

// Checks how Playback turns the records of a run back into the state of an actor or the stage at a
// chosen time. A test either plays a registered choreography or schedules actions by hand through
// HandRun, builds a Playback from the trace and the scene, and then samples it just before, at and
// after the moments that matter. Hand runs must be fully scheduled before playback() is called,
// since that is when the records are taken from the host. The expected numbers are worked out from
// the positions, lengths and damage in this scene, so changing one here shifts them.
constexpr std::string_view kScene = R"({
  "units": {
    "hero": {"x": 200, "z": 150, "facing": 1, "hp": 500,
             "strings": {"ID": "1", "Attack": "sound/a.wav", "Fight": "sound/f.wav",
                         "Behit1": "sound/b1.wav", "Behit2": "sound/b2.wav"},
             "animations": {"Attack": {"duration": 1.2, "events": {"hurt": 0.5}}, "Skill1": {"duration": 1.3}}},
    "foe": {"x": 700, "z": 150, "facing": -1,
            "strings": {"Behit1": "sound/b1.wav", "Behit2": "sound/b2.wav"}}
  },
  "effects": {"guang.json": {"animations": {"guang": {"duration": 0.3}}}},
  "sponsors": ["hero"], "targets": ["foe"],
  "params": {"sp": [{"acel": 2}], "tg": [{"dm": 120, "ht": 1, "kz": 0}]}
})";

// A run scheduled by hand on the stage, for the rules that no single choreography shows.
struct HandRun {
    // The order of these members matters: the host is built from the scene and the two actors come
    // from the host, so each must be declared after what it uses. The indexes follow the order of
    // units in the text, hero first and foe second.
    stage::Scene scene = testing::scene(kScene);
    stage::RecordingHost host{scene};
    Actor hero = host.unit(0), foe = host.unit(1);

    // Takes the records as they stand at the call, so actions added later are not in the trace.
    // The start and duration given here describe the trace alone; what was scheduled may run past
    // them, as the mask ending at 2.5 does in a trace of duration 1. The trace and scene are
    // members, so they live as long as the HandRun that a test keeps beside its Playback.
    Playback playback(double start = 0, double duration = 1) {
        trace.start = start;
        trace.duration = duration;
        trace.records = host.records();
        return Playback(trace, scene);
    }
    stage::Trace trace;
};

TEST(PlaybackOfChoreographies, AfterAc0TheSponsorStandsWhereItStartedAndTheTargetLostItsDamage) {
    const stage::Scene sc = scene(kScene);
    const stage::Trace t = play("ac_0", sc);
    const Playback p(t, sc);
    const auto during = p.at("hero", 0.3);  // the dash ends at 0.1
    // The hero stops 120 short of the foe's x of 700, which gives 580. Its z ends 0.1 below the
    // foe's 150.
    EXPECT_DOUBLE_EQ(during.x, 700 - 120);
    EXPECT_DOUBLE_EQ(during.z, 149.9);
    // Halfway through the dash of 0.1 s the hero has covered half of the 380 units from 200 to
    // 580, so it stands at 390.
    const auto mid = p.at("hero", 0.05);
    EXPECT_DOUBLE_EQ(mid.x, 200 + (580 - 200) * 0.5);
    const auto after = p.at("hero", t.start + t.duration);
    EXPECT_DOUBLE_EQ(after.x, 200);
    EXPECT_DOUBLE_EQ(after.y, 0);
    EXPECT_DOUBLE_EQ(after.z, 150);
    EXPECT_EQ(p.at("foe", 0.59).hp, 1000);  // the hit lands at E + 0.1 = 0.6
    // The foe has no hp in the scene and starts from the default 1000; the record's dm of 120
    // leaves 880. Sampling at 0.59 and at 0.6 pins that a change counts from its own time on, not
    // after it.
    EXPECT_EQ(p.at("foe", 0.6).hp, 880);
    EXPECT_EQ(p.at("hero", 0.6).hp, 500);
    EXPECT_GE(p.end(), 2.1);  // the number is removed 1.5 s after the hit
}

TEST(PlaybackOfChoreographies, ADamageNumberEndsItsShakeWhereItBeganThenRisesAndGoes) {
    const stage::Scene sc = scene(kScene);
    const stage::Trace t = play("hurt1", sc);
    const Playback p(t, sc);
    const auto texts = records(t, "text");
    ASSERT_EQ(texts.size(), 1u);
    // The id written into the text record is also the name under which playback knows the number,
    // so it is read from the trace and not assumed.
    const std::string id = texts[0]["id"];
    const double x0 = texts[0]["x"], y0 = texts[0]["y"];
    const auto shaking = p.at(id, 0.11);
    EXPECT_TRUE(shaking.present);
    EXPECT_NE(shaking.x, x0);
    // By 0.5 the offsets of the shake must have cancelled out. The comparison allows for rounding
    // because x and y are no longer the recorded values themselves.
    const auto settled = p.at(id, 0.5);
    EXPECT_NEAR(settled.x, x0, 1e-9);
    EXPECT_NEAR(settled.y, y0, 1e-9);
    EXPECT_DOUBLE_EQ(p.at(id, 0).sx, 2);  // popped to double size at once
    EXPECT_DOUBLE_EQ(settled.sx, 1);
    // A microsecond before the removal at 1.5, the last moment worth sampling, because at 1.5 the
    // number is already gone. The rise of 80 may not be quite complete then, hence the wider
    // tolerance on y.
    const auto risen = p.at(id, 1.5 - 1e-6);
    EXPECT_NEAR(risen.y, y0 + 80, 1e-3);
    EXPECT_NEAR(risen.x, x0, 1e-9);
    EXPECT_NEAR(p.at(id, 1.4).opacity, 0.5, 1e-9);
    EXPECT_FALSE(p.at(id, 1.5).present);
}

// The foe starts with facing -1, turns to 1 at time 1 and back to -1 at time 2. The sample at
// exactly 1 shows that a flip counts from its own time.
TEST(PlaybackOfChoreographies, TwoFlipsRestoreTheFacing) {
    HandRun run;
    run.host.addAction(run.foe, 1, action::flip());
    run.host.addAction(run.foe, 2, action::flip());
    const Playback p = run.playback();
    EXPECT_EQ(p.at("foe", 0.5).facing, -1);
    EXPECT_EQ(p.at("foe", 1).facing, 1);
    EXPECT_EQ(p.at("foe", 2.5).facing, -1);
}

TEST(PlaybackOfChoreographies, AnAnimationOfLengthZeroLastsTheScenesDuration) {
    HandRun run;
    // A play length of 0 means the length is looked up in the scene: 1.3 for Skill1, so it runs
    // from 1 to 2.3. At 2.2 it is still shown with 1.2 elapsed, and at 2.31 it is over.
    run.host.addAction(run.hero, 1, action::spineAnim("Skill1", 0));
    // The given 0.5 wins over the scene's 1.2 for Attack, so it ends at 3.5, and the sample at
    // exactly 3.5 finds nothing playing.
    run.host.addAction(run.hero, 3, action::spineAnim("Attack", 0.5));
    run.host.addAction(run.hero, 4, action::spineAnim("Unknown", 0));
    const Playback p = run.playback();
    EXPECT_FALSE(p.at("hero", 0.9).animation);
    const auto a = p.at("hero", 2.2).animation;
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "Skill1");
    EXPECT_DOUBLE_EQ(a->length, 1.3);
    EXPECT_NEAR(a->elapsed, 1.2, 1e-12);
    EXPECT_FALSE(p.at("hero", 2.31).animation);
    ASSERT_TRUE(p.at("hero", 3.4).animation);  // a play length holds it that long
    EXPECT_EQ(p.at("hero", 3.4).animation->name, "Attack");
    EXPECT_FALSE(p.at("hero", 3.5).animation);
    EXPECT_FALSE(p.at("hero", 4).animation);  // no length in the scene: an instant, and a warning
    // The whole list is compared, so the two animations whose lengths are known must not add a
    // warning of their own.
    EXPECT_EQ(p.warnings(),
              std::vector<std::string>{"no length of animation Unknown on hero in the scene: it plays as an instant"});
}

TEST(PlaybackOfChoreographies, ARemovedEffectIsGoneAfterItsRemovalAndAnEarlyAnimationPlaysOnceItExists) {
    HandRun run;
    // The first effect of a run is named fx1, which is the name the samples below use. It appears
    // at 1.0 at the position (10, 20, 30).
    const Actor fx = run.host.spineEffect("guang.json", run.hero, 1.0, 10, 20, 30);
    run.host.addAction(fx, 0.5, action::spineAnim("guang", 0));  // before the effect exists
    run.host.addAction(fx, 1.3, action::remove());
    const Playback p = run.playback();
    EXPECT_FALSE(p.at("fx1", 0.9).present);
    EXPECT_FALSE(p.at("fx1", 0.9).animation);
    const auto shown = p.at("fx1", 1.1);
    EXPECT_TRUE(shown.present);
    EXPECT_EQ(shown.x, 10);
    ASSERT_TRUE(shown.animation);
    // The animation scheduled for 0.5 is moved to the effect's creation at 1.0 and its elapsed
    // time counts from there: 0.1 at time 1.1, not 0.6. It is 0.3 long, so it is still playing at
    // that sample.
    EXPECT_EQ(shown.animation->start, 1.0);
    EXPECT_NEAR(shown.animation->elapsed, 0.1, 1e-12);
    EXPECT_FALSE(p.at("fx1", 1.3).present);
    EXPECT_FALSE(p.at("fx1", 5).present);
    // The argument is an index into the trace's records, not a time: record 0 creates the effect
    // and record 1 is the early animation, scheduled at 0.5 but taking effect at 1.0.
    EXPECT_EQ(p.effectiveTime(1), 1.0);
    const auto* track = p.find("fx1");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->removed, 1.3);
    EXPECT_EQ(track->owner, "hero");
}

TEST(PlaybackOfChoreographies, AParticleNeverRemovedEndsByItself) {
    HandRun run;
    run.host.particleEffect("HitSpark_1.pe", run.foe, 2, 0, 0, 0);
    const Playback p = run.playback();
    EXPECT_TRUE(p.at("fx1", 2).present);
    EXPECT_TRUE(p.find("fx1")->endsByItself);
    // With no removal recorded, the particle is shown for kParticleShown seconds from its creation
    // at 2, and the end of that span is already outside it.
    EXPECT_FALSE(p.at("fx1", 2 + stage::kParticleShown).present);
}

// Each case schedules moves on the hero and compares one sampled position. A moveTo starts from
// wherever the actor is: at 0.5 the first move has reached 400, the second then heads for 0 over
// one second, and at 1 it is halfway, at 200. Amounts of moveBy add up instead: x gains 100, while
// y gains half of 50 and z half of 10. For the easings, half the time gives 0.25 of the way for
// pow2In and 0.75 for pow2Out.
TEST(PlaybackOfMoves, TheRulesOfOverlappingMoves) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, Action>> actions;  // on the hero, who starts at (200, 0, 150)
        // The time to sample at and the position expected there.
        double t, x, y, z;
    } cases[] = {
        {"of two moveTo at one time the later scheduled governs",
         {{0, action::moveTo(600, 0, 150, 1, Easing::linear)}, {0, action::moveTo(400, 0, 150, 1, Easing::linear)}},
         1, 400, 0, 150},
        {"the later one governs also halfway",
         {{0, action::moveTo(600, 0, 150, 1, Easing::linear)}, {0, action::moveTo(400, 0, 150, 1, Easing::linear)}},
         0.5, 300, 0, 150},
        {"a moveTo takes over from where the actor stands",
         {{0, action::moveTo(600, 0, 150, 1, Easing::linear)}, {0.5, action::moveTo(0, 0, 150, 1, Easing::linear)}},
         1, 200, 0, 150},
        {"overlapping moveBy all add",
         {{0, action::moveBy(100, 0, 0, 1, Easing::linear)}, {0.5, action::moveBy(0, 50, 10, 1, Easing::linear)}},
         1, 300, 25, 155},
        {"a moveBy adds to a moveTo under way",
         {{0, action::moveTo(400, 0, 150, 1, Easing::linear)}, {0, action::moveBy(0, 40, 0, 1, Easing::linear)}},
         2, 400, 40, 150},
        {"a moveTo after a moveBy starts from where the moveBy left it",
         {{0, action::moveBy(100, 0, 0, 0, Easing::linear)}, {1, action::moveTo(500, 0, 150, 1, Easing::linear)}},
         1.5, 400, 0, 150},
        {"an instant move", {{1, action::moveTo(900, 9, 99, 0, Easing::linear)}}, 1, 900, 9, 99},
        {"pow2In", {{0, action::moveBy(100, 0, 0, 1, Easing::pow2In)}}, 0.5, 225, 0, 150},
        {"pow2Out", {{0, action::moveBy(100, 0, 0, 1, Easing::pow2Out)}}, 0.5, 275, 0, 150},
        {"sineIn", {{0, action::moveBy(100, 0, 0, 1, Easing::sineIn)}}, 0.5, 200 + 100 * (1 - std::cos(M_PI / 4)), 0, 150},
        {"sineOut", {{0, action::moveBy(100, 0, 0, 1, Easing::sineOut)}}, 0.5, 200 + 100 * std::sin(M_PI / 4), 0, 150},
        {"nothing before a move starts", {{1, action::moveTo(900, 9, 99, 1, Easing::linear)}}, 0.99, 200, 0, 150},
    };
    for (const Case& c : cases) {
        HandRun run;
        // Actions are scheduled in the order of the list, and that order decides between two
        // moveTo with the same start time.
        for (const auto& [t, a] : c.actions) run.host.addAction(run.hero, t, a);
        const Playback p = run.playback();
        const auto s = p.at("hero", c.t);
        EXPECT_NEAR(s.x, c.x, 1e-9) << c.what;
        EXPECT_NEAR(s.y, c.y, 1e-9) << c.what;
        EXPECT_NEAR(s.z, c.z, 1e-9) << c.what;
    }
}

// Each look starts from its current value when its action begins. The tint halfway from white to
// 60ff55 has red (255 + 96) / 2 = 175.5, rounded to b0, and blue (255 + 85) / 2 = 170, which is
// aa. The scale jumps to (2, 3) at once, then heads for (1, 1) from 0.5 to 1.5, so at 1.0 it is
// (1.5, 2).
TEST(PlaybackOfLooks, ScaleRotationOpacityAndTintGoFromWhereTheyStand) {
    HandRun run;
    run.host.addAction(run.foe, 0, action::color(0x60ff55, 1, 0.2, Easing::linear));
    run.host.addAction(run.foe, 1, action::color(0xffffff, 1, 0.2, Easing::linear));
    run.host.addAction(run.foe, 0, action::alpha(0, 1, Easing::linear));
    run.host.addAction(run.foe, 0, action::rotateTo(90, 1, Easing::linear));
    run.host.addAction(run.foe, 0, action::scaleTo(2, 3, 0, Easing::linear));
    run.host.addAction(run.foe, 0.5, action::scaleTo(1, 1, 1, Easing::linear));
    const Playback p = run.playback();
    EXPECT_EQ(p.at("foe", 0.5).tint, 0x60ff55u);
    EXPECT_EQ(p.at("foe", 0.1).tint, 0xb0ffaau);  // halfway from white
    EXPECT_EQ(p.at("foe", 1.3).tint, 0xffffffu);
    EXPECT_DOUBLE_EQ(p.at("foe", 0.25).opacity, 0.75);
    EXPECT_DOUBLE_EQ(p.at("foe", 0.5).rotation, 45);
    EXPECT_DOUBLE_EQ(p.at("foe", 0.2).sy, 3);
    EXPECT_DOUBLE_EQ(p.at("foe", 1.0).sx, 1.5);
    EXPECT_DOUBLE_EQ(p.at("foe", 1.0).sy, 2);
}

TEST(PlaybackOfTheStage, MasksQuakesAndHp) {
    HandRun run;
    // This mask ends at 0.5, exactly when the next one begins, and the sample at 0.5 must list the
    // second alone: a mask's end is not part of it.
    run.host.mask(0, 0.5, 0x000000, 1.0);
    run.host.mask(0.5, 2, 0x000064, std::nullopt);
    run.host.quake(1, 0.2, 90, 5, 0.05);
    EventParams loss;
    loss.form = EventParams::Form::amount;
    // More than the hero's 500, so the loss stops at 0. The heal of 50 then counts from 0 and
    // gives 50, where an unclamped sum would have given -150.
    loss.amount = 700;
    run.host.onEvent(run.hero, 1, EventType::DECREASE_HP, loss);
    EventParams heal = loss;
    heal.amount = 50;
    run.host.onEvent(run.hero, 2, EventType::ADD_HP, heal);
    const Playback p = run.playback();
    EXPECT_EQ(p.sceneAt(0.2).masks, std::vector<std::size_t>{0});
    EXPECT_EQ(p.sceneAt(0.5).masks, std::vector<std::size_t>{1});
    EXPECT_TRUE(p.sceneAt(2.5).masks.empty());
    EXPECT_EQ(p.masks()[1].opacity, stage::kMaskDefaultOpacity);
    EXPECT_EQ(p.masks()[1].rgb, 0x64u);
    EXPECT_TRUE(p.sceneAt(0.99).quakes.empty());
    const auto q = p.sceneAt(1.0125);  // a quarter of the first swing, along 90 degrees
    ASSERT_EQ(q.quakes.size(), 1u);
    EXPECT_NEAR(q.shakeX, 0, 1e-9);
    EXPECT_GT(q.shakeY, 4);
    EXPECT_EQ(p.at("hero", 0.5).hp, 500);
    EXPECT_EQ(p.at("hero", 1).hp, 0);  // not below 0
    EXPECT_EQ(p.at("hero", 2).hp, 50);
    EXPECT_EQ(p.at("foe", 2).hp, 1000);  // the default
    // The second mask, 2 s long from 0.5, is the last thing to finish, so playback ends there
    // although the trace's own duration is 1.
    EXPECT_DOUBLE_EQ(p.end(), 2.5);
}

}  // namespace
}  // namespace battlefx::testing

namespace battlefx::testing {
namespace {

TEST(PlaybackOfTheStage, AUnitsHpIsReadFromTheScene) {
    EXPECT_EQ(scene(R"({"units": {"a": {"hp": 250}, "b": {}}})").units[0].hp, 250);
    EXPECT_EQ(scene(R"({"units": {"a": {"hp": 250}, "b": {}}})").units[1].hp, 1000);
    try {
        stage::parseScene(R"({"units": {"a": {"hp": "full"}}})", "s.json");
        // Without this line a parser that accepted the text would pass the test, since the check
        // on the message runs only when something is thrown.
        ADD_FAILURE() << "a text hp was read";
    } catch (const stage::SceneError& e) {
        EXPECT_STREQ(e.what(), "s.json: units.a.hp: expected a number");
    }
}

// Every registered choreography, on the demo scene, plays back to finite states throughout.
TEST(PlaybackOfEveryChoreography, GivesFiniteStatesFromBeginToEnd) {
    const stage::Scene sc = stage::demoScene();
    for (const Choreography* c : root().entries()) {
        const stage::Trace t = stage::run(*c, sc, std::nullopt, {stage::RandomChoice::Mode::low, 1});
        const Playback p(t, sc);
        // This has to stop the test before the loop below: with an infinite end the loop over time
        // would never finish.
        ASSERT_TRUE(std::isfinite(p.begin()) && std::isfinite(p.end())) << c->name;
        // Playback may begin before the trace's start and end after its last moment, but it must
        // cover the trace's whole span.
        EXPECT_LE(p.begin(), t.start) << c->name;
        EXPECT_GE(p.end(), t.start + t.duration) << c->name;
        for (double time = p.begin(); time <= p.end(); time += 1.0 / 60) {
            for (std::size_t k = 0; k < p.actors().size(); ++k) {
                const auto s = p.at(k, time);
                // Stops at the first state that is not finite, since the same fault would
                // otherwise be repeated for each later sixtieth of a second.
                ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && std::isfinite(s.sx) &&
                            std::isfinite(s.opacity))
                    << c->name << " " << p.actors()[k].id << " at " << time;
            }
        }
    }
}

}  // namespace
}  // namespace battlefx::testing
