// A minimal client: a host that counts what it is given, one call by name, and a value in and out
// of its text. It includes every header but the JSON facility's.
#include <battlefx/context.hpp>
#include <battlefx/host.hpp>
#include <battlefx/registry.hpp>
#include <battlefx/value.hpp>
#include <battlefx/value_text.hpp>
#include <battlefx/version.hpp>

#include <iostream>

namespace {
class CountingHost final : public battlefx::Host {
public:
    // Counts addAction and mask calls together. The other overrides, quake and the effects
    // included, leave it alone, so main's expected total depends on just those two.
    int calls = 0;
    double getX(battlefx::Actor) override { return 0; }
    double getY(battlefx::Actor) override { return 0; }
    double getZ(battlefx::Actor) override { return 0; }
    // Agrees with getX returning 0: a point d in front of an actor that stands at 0 and faces +x.
    double getFrontX(battlefx::Actor, double d) override { return d; }
    double getAnimDuration(battlefx::Actor, std::string_view) override { return 1; }
    double getAnimEventTime(battlefx::Actor, std::string_view, std::string_view) override { return 0.5; }
    std::string_view getEventString(battlefx::Actor, std::string_view) override { return "sound/x.wav"; }
    std::optional<double> getProperty(battlefx::Actor, std::string_view) override { return std::nullopt; }
    double getDegrees(battlefx::Actor, battlefx::Actor) override { return 0; }
    void clearHitNum(battlefx::Actor) override {}
    void clearCommonAckNum(battlefx::Actor) override {}
    void addAction(battlefx::Actor, double, const battlefx::Action&) override { ++calls; }
    // The three effect calls return fixed handles, 7, 8 and 9, distinct from each other, from the
    // scene's 1 and from the hero's 2. Repeated calls of one kind return the same handle.
    battlefx::Actor particleEffect(std::string_view, battlefx::Actor, double, double, double, double) override { return {7}; }
    battlefx::Actor spineEffect(std::string_view, battlefx::Actor, double, double, double, double) override { return {8}; }
    battlefx::Actor floatTextEffect(std::string_view, battlefx::FloatText, battlefx::Actor, double, double, double,
                                    double) override { return {9}; }
    void mask(double, double, std::uint32_t, std::optional<double>) override { ++calls; }
    void quake(double, double, double, double, double) override {}
    battlefx::Actor scene() override { return {1}; }
};
}  // namespace

int main() {
    // The headers and the library must be of one version.
    if (!(battlefx::libraryVersion() == battlefx::kHeaderVersion)) {
        // Prints both versions and exits with 1 before any choreography is looked up or run.
        std::cout << "version mismatch: headers " << battlefx::kHeaderVersion.text << ", library "
                  << battlefx::libraryVersion().text << "\n";
        return 1;
    }
    CountingHost host;
    battlefx::SeededRandom random;
    const battlefx::Context ctx(host, random);
    const battlefx::Actor hero{2};
    const battlefx::Choreography* c = battlefx::root().find("skill_common");
    // An unknown name gives a null pointer, which must be caught before the call through c below.
    if (!c) return 1;
    // The hero is the only sponsor, there are no targets, the params are defaults and the start
    // time is 0.
    const double d = (*c)(ctx, {&hero, 1}, {}, {}, 0);
    std::cout << c->name << " " << d << " " << host.calls << "\n";

    battlefx::Table buff;
    buff.set("n", battlefx::Value(2));
    const auto text = battlefx::serialize(buff);
    // If serialize yields no text, back is a default Value and the run still reaches the printing,
    // which then shows "none".
    const battlefx::Value back = text ? battlefx::deserialize(*text) : battlefx::Value();
    const battlefx::Value* n = back.find("n");
    std::cout << (text ? *text : "none") << "\n";
    // Success needs exactly two counted host calls and an n that is still 2 after the trip through
    // text. The test of n comes before asNumber, so a missing entry gives exit code 1 instead of a
    // null dereference.
    return host.calls == 2 && n && n->asNumber() == 2 ? 0 : 1;
}
