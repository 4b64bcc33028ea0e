// A complete minimal client of battlefx: a host that prints what the choreographies schedule, an
// event sink, a call by name, and a battle loop as a game client plays one. Copy it as a start:
// replace PrintingHost's answers with your engine's actors and its addAction with your timeline.
//
// Host calls arrive in the order the choreography makes them, not in time order: the host orders
// them by time. PrintingHost prints them as they arrive (in ac_0 a sound at 0.60 before an
// animation at 0.10); an engine's host files each at its time on its own timeline.
#include <battlefx/context.hpp>
#include <battlefx/host.hpp>
#include <battlefx/registry.hpp>
#include <battlefx/version.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <span>
#include <string>
#include <vector>

namespace {

// Two units, hero (handle 2) at x 200 facing +x and foe (handle 3) at x 700 facing -x; effects
// get handles from 10 on. Every query answers from these; every scheduled call is printed.
class PrintingHost final : public battlefx::Host {
public:
    static constexpr battlefx::Actor kHero{2}, kFoe{3};

    double getX(battlefx::Actor a) override { return a == kFoe ? 700 : 200; }
    double getY(battlefx::Actor) override { return 0; }
    double getZ(battlefx::Actor) override { return 150; }
    double getFrontX(battlefx::Actor a, double d) override { return getX(a) + facing(a) * d; }
    double getAnimDuration(battlefx::Actor, std::string_view) override { return 1.0; }
    double getAnimEventTime(battlefx::Actor, std::string_view, std::string_view) override { return 0.5; }
    std::string_view getEventString(battlefx::Actor a, std::string_view key) override {
        if (key == "ID") return a == kFoe ? "2" : "1";
        return a == kFoe ? "sound/foe.wav" : "sound/hero.wav";
    }
    std::optional<double> getProperty(battlefx::Actor, std::string_view) override { return std::nullopt; }
    double getDegrees(battlefx::Actor, battlefx::Actor) override { return 0; }
    void clearHitNum(battlefx::Actor a) override { std::printf("        %s clearHitNum\n", name(a).c_str()); }
    void clearCommonAckNum(battlefx::Actor a) override { std::printf("        %s clearCommonAckNum\n", name(a).c_str()); }

    void addAction(battlefx::Actor a, double t, const battlefx::Action& act) override {
        // Read an action's values by name for its kind (the table on battlefx::Action).
        std::printf("%7.2f %s %s", t, name(a).c_str(), std::string(battlefx::actionName(act.kind)).c_str());
        switch (act.kind) {
            case battlefx::ActionKind::moveTo:
            case battlefx::ActionKind::moveBy:
                std::printf(" (%g, %g, %g) in %g s", act.x(), act.y(), act.z(), act.duration());
                break;
            case battlefx::ActionKind::spineAnim:
                std::printf(" %s for %g", std::string(act.animation()).c_str(), act.playLength());
                break;
            case battlefx::ActionKind::sound: std::printf(" %s", std::string(act.sound()).c_str()); break;
            default: break;
        }
        std::printf("\n");
        ++calls;
    }
    battlefx::Actor particleEffect(std::string_view file, battlefx::Actor, double t, double, double, double) override {
        return effect("particle", file, t);
    }
    battlefx::Actor spineEffect(std::string_view file, battlefx::Actor, double t, double, double, double) override {
        return effect("spine", file, t);
    }
    battlefx::Actor floatTextEffect(std::string_view atlas, battlefx::FloatText, battlefx::Actor, double t, double,
                                    double, double) override {
        return effect("text", atlas, t);
    }
    void mask(double t, double duration, std::uint32_t rgb, std::optional<double>) override {
        std::printf("%7.2f stage mask %06x for %g s\n", t, static_cast<unsigned>(rgb), duration);
    }
    void quake(double t, double duration, double, double amplitude, double) override {
        std::printf("%7.2f stage quake %g for %g s\n", t, amplitude, duration);
    }
    battlefx::Actor scene() override { return {1}; }

    int calls = 0;

private:
    static double facing(battlefx::Actor a) { return a == kFoe ? -1 : 1; }
    std::string name(battlefx::Actor a) const {
        if (a == kHero) return "hero";
        if (a == kFoe) return "foe";
        if (a.handle == 1) return "stage";
        return "fx" + std::to_string(a.handle);
    }
    battlefx::Actor effect(const char* kind, std::string_view file, double t) {
        const battlefx::Actor fx{nextEffect_++};
        std::printf("%7.2f %s %s %s\n", t, name(fx).c_str(), kind, std::string(file).c_str());
        return fx;
    }
    std::uintptr_t nextEffect_ = 10;
};

// The client's battle logic, here only what the loop needs: HP by unit, and no buff amounts.
double heroHp = 1000, foeHp = 1000;
void applyAt(double t, battlefx::Actor unit, battlefx::EventType type, double amount, const std::string& buff) {
    double& hp = unit == PrintingHost::kFoe ? foeHp : heroHp;
    if (type == battlefx::EventType::DECREASE_HP) hp = std::max(hp - amount, 0.0);
    if (type == battlefx::EventType::ADD_HP) hp += amount;
    std::printf("        at %.2f %s %s %g%s\n", t, unit == PrintingHost::kFoe ? "foe" : "hero",
                std::string(battlefx::eventTypeName(type)).c_str(), amount, buff.empty() ? "" : (" " + buff).c_str());
}
double amountOf(const std::string&, battlefx::Actor) { return 0; }

// One action as the battle logic resolved it: a choreography by name ("ac_0", "skill_20001",
// "buff_920010_update" for a tick, "buff_920010_remove" for an end) and what it is called with.
struct Action {
    std::string name;
    std::vector<battlefx::Actor> sponsors, targets;
    battlefx::Params params;
};

// Events are kept past the call: the views in their parameters last only for it.
struct Reported {
    battlefx::Actor unit;
    double t;
    battlefx::EventType type;
    double amount;
    std::string buff;
};
struct Sink final : battlefx::EventSink {
    std::vector<Reported> events;
    void onEvent(battlefx::Actor unit, double t, battlefx::EventType type, const battlefx::EventParams& p) override {
        events.push_back({unit, t, type, p.amount, std::string(p.buffId)});
    }
};

// Plays the actions from `now`; returns when the last one ends.
double playBattle(const battlefx::Context& ctx, Sink& sink, std::span<const Action> actions, double now) {
    for (const Action& a : actions) {
        sink.events.clear();
        double duration = 0;
        if (const battlefx::Choreography* c = battlefx::root().find(a.name))
            duration = (*c)(ctx, a.sponsors, a.targets, a.params, now);
        for (std::size_t i = 0; i < sink.events.size(); ++i) {  // a buff's _add may report more
            const Reported e = sink.events[i];
            applyAt(e.t, e.unit, e.type, e.amount, e.buff);  // HP and buffs change at e.t
            if (e.type != battlefx::EventType::ADD_BUFF) continue;
            if (const battlefx::Choreography* add = battlefx::root().find("buff_" + e.buff + "_add")) {
                const battlefx::Actor carrier[] = {e.unit};
                (*add)(ctx, carrier, {}, battlefx::Params::forBuff(amountOf(e.buff, e.unit)), e.t);
            }
        }
        now += std::max(duration, 0.0);  // the next action starts when this one's duration has passed
    }
    return now;
}

}  // namespace

int main() {
    // The headers and the library must be of one version.
    if (!(battlefx::libraryVersion() == battlefx::kHeaderVersion)) {
        std::cerr << "battlefx: headers " << battlefx::kHeaderVersion.text << ", library "
                  << battlefx::libraryVersion().text << "\n";
        return 1;
    }

    PrintingHost host;
    Sink sink;
    battlefx::SeededRandom random(1);  // or any battlefx::RandomSource
    const battlefx::Context ctx(host, random, &sink);

    // One call by name.
    const battlefx::Actor hero = PrintingHost::kHero, foe = PrintingHost::kFoe;
    const battlefx::Actor sponsors[] = {hero};
    const battlefx::Actor targets[] = {foe};
    const battlefx::SponsorRecord sp[] = {{.acel = 2}};
    const battlefx::HitRecord tg[] = {{.dm = 120, .ht = 1, .kz = 0}};
    battlefx::Params pa;
    pa.sp = sp;
    pa.tg = tg;
    const double now = 0;
    std::printf("skill_common:\n");
    if (const battlefx::Choreography* c = battlefx::root().find("skill_common")) {
        const double duration = (*c)(ctx, sponsors, targets, pa, now);
        std::printf("skill_common lasts %g s\n", duration);
    }

    // A battle: the hero strikes, the foe strikes back.
    const battlefx::HitRecord heroHits[] = {{.dm = 120, .ht = 1}};
    const battlefx::HitRecord foeHits[] = {{.dm = 70, .ht = 1}};
    Action hit{"ac_0", {hero}, {foe}, {}};
    hit.params.tg = heroHits;
    Action back{"ac_0", {foe}, {hero}, {}};
    back.params.tg = foeHits;
    const Action battle[] = {hit, back};
    std::printf("battle:\n");
    const double end = playBattle(ctx, sink, battle, 0);
    std::printf("battle ends at %g; HP hero %g, foe %g; %d actions scheduled\n", end, heroHp, foeHp, host.calls);
    return heroHp == 930 && foeHp == 880 ? 0 : 1;
}
