// The element bursts: three levels, each alone (solo) or by every sponsor together (joint). One
// template and six rows; the element field of each level and element (table E) and the flourish of
// each listed unit (table F) are rows of their own.
//
// Every burst strikes every target with the first sponsor's element: an element field stands at a
// fixed place on the stage while each target takes its blows, and the numbers show in that
// element's style. A joint burst animates every sponsor and clears each one's counters.
#include "battle/families.hpp"
#include "battle/idioms.hpp"
#include "battle/strike.hpp"

#include <array>
#include <cstddef>
#include <optional>

namespace battlefx::battle {

namespace {

using namespace rows;

enum class Form : std::uint8_t { solo, joint };

// ---- table E: the element field -----------------------------------------------------------------

// An element sound: where it plays and when, alone and together (no joint times: as alone).
struct ElementSound {
    std::string_view name{};
    Series<double, 8> solo{};
    Series<double, 8> joint{};
    bool onFirstTarget = false;  // the Sun sounds
};

// One level and element: the field effect of the scene, where it stands, when it goes, and its
// sounds. The field is created at 0.7.
struct ElementField {
    std::string_view solo{}, joint{};  // the effect file alone and together (none: as alone)
    double soloX = 339, jointX = 682, y = 250;
    double soloRemove = 2.7, jointRemove = 2.5;
    Series<ElementSound, 2> sounds{};
    bool travellingFire = false;  // level-3 Fire: its own field, below
    bool waterOnTargets = false;  // level-2 Water: a splash in front of every target
};

// The removal times of levels 1 and 2 are the defaults; level 3 stays longer.
constexpr ElementField level3(ElementField f) {
    f.soloRemove = 3.4;
    f.jointRemove = 3.3;
    return f;
}

constexpr ElementField kFields[3][5] = {
    {
        {.solo = "EFF_Water_1.pe", .sounds = {{"sound/Water.wav", {0.8}}}},
        {.solo = "EFF_Fire_1.pe", .y = 230, .sounds = {{"sound/FireHit.wav", {0.7, 1.3}, {1.0}}}},
        {.solo = "EFF_Wood_1.pe", .sounds = {{"sound/Slash0.wav", {0.9, 1.5}, {1.0}}}},
        {.solo = "EFF_Sun_1.pe", .y = 310, .sounds = {{"sound/Hit.wav", {0.9, 1.5}, {1.0}, true}}},
        {.solo = "EFF_Moon_1.pe", .sounds = {{"sound/Bainianzhiyuan.wav", {0.7}}}},
    },
    {
        {.solo = "EFF_Water_2.pe", .joint = "EFF_Water_2_sp.pe", .soloX = 550, .jointX = 500, .y = 350,
         .sounds = {{"sound/icedrop.wav", {0.9, 1.1, 1.3, 1.5, 1.7}}}, .waterOnTargets = true},
        {.solo = "EFF_Fire_2.pe", .sounds = {{"sound/FireHit.wav", {0.7, 1.3}}}},
        {.solo = "EFF_Wood_2.pe", .sounds = {{"sound/Slash1.wav", {0.9, 1.1, 1.3, 1.5}}}},
        {.solo = "EFF_Sun_2.pe", .y = 310, .sounds = {{"sound/Slash1.wav", {0.9, 1.5}, {}, true}}},
        // The Moon field goes half a second before the others.
        {.solo = "EFF_Moon_2.pe", .y = 270, .soloRemove = 2.2, .jointRemove = 2.0,
         .sounds = {{"sound/Bainianzhiyuan.wav", {0.7}}}},
    },
    {
        level3({.solo = "EFF_Water_3.pe", .joint = "EFF_Water_3_sp.pe",
                .sounds = {{"sound/icedrop.wav", {0.9, 1.1, 1.3, 1.5, 1.7, 1.9, 2.1, 2.3}}}}),
        // Removed at the member's duration, with its impact.
        {.soloRemove = 3.2, .jointRemove = 3.1,
         .sounds = {{"sound/FireHit.wav", {0.6, 1.1}}, {"sound/Fire2.wav", {1.1}}}, .travellingFire = true},
        level3({.solo = "EFF_Wood_3.pe", .sounds = {{"sound/Slash1.wav", {0.9, 1.5, 2.1}}}}),
        level3({.solo = "EFF_Sun_3.pe", .sounds = {{"sound/Hit.wav", {0.9, 1.5, 2.1}, {}, true}}}),
        level3({.solo = "EFF_Moon_3.pe", .y = 310, .sounds = {{"sound/Bainianzhiyuan.wav", {0.7, 1.3}}}}),
    },
};

// The level-3 fire: it falls in from above, crosses the stage (leftwards alone, rightwards
// together) and strikes the ground with an impact and a quake.
struct TravellingFire {
    std::string_view fire, impact;
    Point from, drop, across, impactAt;
};
constexpr TravellingFire kSoloFire{"EFF_Fire_3.pe", "EFF_Fire_3-1.pe", {600, 850, 0}, {400, 300, 0}, {-100, 300, 0},
                                   {480, 120, 0}};
constexpr TravellingFire kJointFire{"EFF_Fire_3_sp.pe", "EFF_Fire_3_sp_1.pe", {400, 650, 0}, {550, 300, 0},
                                    {1000, 300, 0}, {600, 120, 0}};

void travellingFire(const Context& ctx, const TravellingFire& f, double tl, double removeAt) {
    Host& host = ctx.host();
    const Actor stage = host.scene();
    const Actor fire = host.particleEffect(f.fire, stage, tl + 0.6, f.from.x, f.from.y, f.from.z);
    host.addAction(fire, tl + 0.7, action::moveTo(f.drop.x, f.drop.y, f.drop.z, 0.5, Easing::pow2In));
    host.addAction(fire, tl + 1.2, action::moveTo(f.across.x, f.across.y, f.across.z, 2, Easing::linear));
    const Actor impact = host.particleEffect(f.impact, stage, tl + 1.2, f.impactAt.x, f.impactAt.y, f.impactAt.z);
    host.quake(tl + 1.2, 0.2, 90, 10, 0.1);
    host.addAction(fire, tl + removeAt, kRemove);
    host.addAction(impact, tl + removeAt, kRemove);
}

// The field of the first sponsor's element, its removal and its sounds; no element, no field.
void elementField(const Context& ctx, const ElementField& f, Form form, Actor S, ActorList tg, double tl) {
    Host& host = ctx.host();
    const bool joint = form == Form::joint;
    const double removeAt = joint ? f.jointRemove : f.soloRemove;
    for (const ElementSound& s : f.sounds) {
        const Actor on = s.onFirstTarget ? first(tg) : S;
        if (!on) continue;  // the Sun sounds need a target
        for (double t : joint && !s.joint.empty() ? s.joint : s.solo) playSound(ctx, on, tl + t, s.name);
    }
    if (f.travellingFire) {
        travellingFire(ctx, joint ? kJointFire : kSoloFire, tl, removeAt);
        return;
    }
    const std::string_view file = joint && !f.joint.empty() ? f.joint : f.solo;
    const Actor field = host.particleEffect(file, host.scene(), tl + 0.7, joint ? f.jointX : f.soloX, f.y, 0);
    host.addAction(field, tl + removeAt, kRemove);
}

// ---- table F: the unit flourish -----------------------------------------------------------------

// Where a flourish stands, at its sponsor: x as it is, the point in front, or x shifted.
struct Anchor {
    enum class X : std::uint8_t { own, front, shifted };
    X x = X::own;
    double d = 0;  // the distance in front, or the shift
    double dy = 0;
};
constexpr Anchor ownX(double dx, double dy) { return {dx == 0 ? Anchor::X::own : Anchor::X::shifted, dx, dy}; }
constexpr Anchor frontX(double d, double dy) { return {Anchor::X::front, d, dy}; }
constexpr Anchor shiftedX(double n, double dy) { return {Anchor::X::shifted, n, dy}; }

struct Flourish {
    double id;
    std::string_view effect;
    Anchor solo;
    std::optional<Anchor> joint{};  // none: as alone
    double at;
    bool swordOut = false;  // "sound/Sword_Out.wav" at 0.2 (0.6 in the level-3 solo burst)
};

// Tested in this order; the first match runs.
constexpr Flourish kFlourishes[] = {
    {.id = 20009, .effect = "HLskill.pe", .solo = ownX(0, 160), .at = 0.9},
    {.id = 20012, .effect = "ZqSkill.pe", .solo = ownX(40, 110), .at = 0.6},
    {.id = 20014, .effect = "YlSkill.pe", .solo = ownX(40, 125), .at = 0.7},
    {.id = 21070, .effect = "EFF_SwordWater.pe", .solo = frontX(-50, 90), .at = 0.3, .swordOut = true},
    {.id = 21071, .effect = "EFF_SwordFire.pe", .solo = shiftedX(-60, 70), .at = 0.3, .swordOut = true},
    {.id = 21072, .effect = "EFF_SwordWood.pe", .solo = ownX(-60, 60), .joint = frontX(-50, 90), .at = 0.3,
     .swordOut = true},
    {.id = 21073, .effect = "EFF_SwordSun.pe", .solo = frontX(-50, 90), .at = 0.3, .swordOut = true},
    {.id = 21074, .effect = "EFF_SwordMoon.pe", .solo = frontX(50, 60), .at = 0.3, .swordOut = true},
};

void flourish(const Context& ctx, Actor unit, Form form, double swordOutAt, double tl) {
    Host& host = ctx.host();
    const std::optional<double> id = unitId(host, unit);
    if (!id) return;
    for (const Flourish& f : kFlourishes) {
        if (f.id != *id) continue;
        const Anchor& a = form == Form::joint && f.joint ? *f.joint : f.solo;
        const double x = a.x == Anchor::X::front     ? host.getFrontX(unit, a.d)
                         : a.x == Anchor::X::shifted ? getX(host, unit, a.d)
                                                     : host.getX(unit);
        host.particleEffect(f.effect, unit, tl + f.at, x, host.getY(unit) + a.dy, host.getZ(unit));
        if (f.swordOut) playSound(ctx, unit, tl + swordOutAt, "sound/Sword_Out.wav");
        return;
    }
}

// ---- the catalogue ------------------------------------------------------------------------------

struct Burst {
    std::string_view name;
    Form form;
    int level;
    Anim common;                // by every acting sponsor
    Series<Hurt, 3> hits;       // each a share of the damage: its report and its "Hurt"
    Series<Formula, 3> voices;  // the struck target's hurt voices
    Popups show;                // at the first hit, in the style of the element
    Popups missShow;            // `hurt3`
    double secondMask;
    double duration;
    double swordOutAt = 0.2;  // the sword units' "sound/Sword_Out.wav"
};

// The numbers of the struck target: one per hit, 0.6 s apart, each a share of the damage.
constexpr Popups numbersAt(Formula at, int hits) {
    return {.at = at, .count = hits, .every = 0.6, .damage = splitDamage};
}

constexpr Burst kBursts[] = {
    {.name = "skill_21000", .form = Form::solo, .level = 1, .common = {0, "Common", 2.3},
     .hits = {{0.9, 0.6}, {1.5, 0.6}}, .voices = {0.9, 1.5}, .show = numbersAt(0.9, 2), .missShow = {.at = 0.9},
     .secondMask = 2.2, .duration = 2.5},
    // The hits fall a tenth before the voices and the non-hit number.
    {.name = "skill_21001", .form = Form::solo, .level = 2, .common = {0, "Common", 2.3},
     .hits = {{0.8, 0.6}, {1.4, 1}}, .voices = {0.9, 1.5}, .show = numbersAt(0.8, 2), .missShow = {.at = 0.9},
     .secondMask = 2.2, .duration = 2.5},
    {.name = "skill_21002", .form = Form::solo, .level = 3, .common = {0.5, "Common", 2.5},
     .hits = {{0.9, 0.6}, {1.5, 0.6}, {2.1, 1.2}}, .voices = {0.9, 1.5, 2.1}, .show = numbersAt(0.9, 3),
     .missShow = {.at = 0.9}, .secondMask = 2.9, .duration = 3.2, .swordOutAt = 0.6},
    {.name = "skill_22000", .form = Form::joint, .level = 1, .common = {0, "Common", 2.3}, .hits = {{1.0, 1}},
     .voices = {1.0}, .show = numbersAt(1.0, 1), .missShow = {.at = 1.0}, .secondMask = 2, .duration = 2.3},
    {.name = "skill_22001", .form = Form::joint, .level = 2, .common = {0, "Common", 2.2}, .hits = {{1.1, 1}},
     .voices = {1.1}, .show = numbersAt(1.1, 1), .missShow = {.at = 1.1}, .secondMask = 2, .duration = 2.3},
    {.name = "skill_22002", .form = Form::joint, .level = 3, .common = {0, "Common", 2.5}, .hits = {{1.1, 1.8}},
     .voices = {1.1}, .show = numbersAt(1.1, 1), .missShow = {.at = 1.1}, .secondMask = 2.8, .duration = 3.1},
};

// A burst reads nothing that its times depend on: every cell is a constant, evaluated when called.
constexpr void checkRow(Check& check, const Burst& m) {
    check.required(".common", m.common.at, Phase::called);
    check.times(".hits", m.hits, Phase::called);
    check.unread(".hits", m.hits.empty(), "as no blow: a burst strikes at least once");
    check.times(".voices", m.voices, Phase::called);
    check.displays(m.show, m.missShow, Phase::called);
    if (m.show.count != static_cast<int>(m.hits.size())) check.fail(".show", "shows one number per hit");
}
static_assert(valid<firstFault(kBursts, checkRow)>());

// Every field's sound moments fit their room.
consteval bool fieldsFit() {
    for (const auto& level : kFields)
        for (const ElementField& f : level) {
            if (f.sounds.written() > f.sounds.capacity) return false;
            for (const ElementSound& s : f.sounds)
                if (s.solo.written() > s.solo.capacity || s.joint.written() > s.joint.capacity) return false;
        }
    return true;
}
static_assert(fieldsFit(), "an element field lists more sounds or moments than its room");

// ---- the template -------------------------------------------------------------------------------

double burst(const Burst& m, const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const bool joint = m.form == Form::joint;
    const Actor S = first(sp);
    if (!S) return 0;
    Host& host = ctx.host();

    // 1. The opening, by every acting sponsor: the first alone, or all of them.
    playSound(ctx, S, tl, "sound/SkillPre.wav");
    if (!joint) host.particleEffect("EFF_Common_1.pe", S, tl, host.getX(S) + 20, host.getY(S) + 120, host.getZ(S));
    for (const Actor U : joint ? sp : sp.first(1)) {
        playSound(ctx, U, tl + 0.5, host.getEventString(U, "Attack"));
        playAnim(ctx, U, tl + m.common.at({}), m.common.name, m.common.length);
        flourish(ctx, U, m.form, m.swordOutAt, tl);
        if (joint) {
            host.clearHitNum(U);
            host.clearCommonAckNum(U);
        }
    }

    // 2. The element field of the first sponsor's element.
    const SponsorRecord& element = pa.firstSponsor();
    const double acel = element.acel.value_or(0);
    const ElementField* field = nullptr;
    for (int e = 1; e <= 5; ++e)
        if (acel == e) field = &kFields[m.level - 1][e - 1];
    if (field) elementField(ctx, *field, m.form, S, tg, tl);

    // 3. Every target: a flash, the level-2 water, and its blows.
    const Strike s = Strike::onFirst(ctx, sp, tg, pa, tl);
    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Strike t = s.on(a);
        flash(ctx, S, flashAtUnit(host, S), tl + 0.5, tl, tl + 0.8);
        if (field && field->waterOnTargets) {
            const Actor water = host.particleEffect("EFF_Water_2-1.pe", t.T, tl + 0.9, host.getFrontX(t.T, 0),
                                                    host.getY(t.T) + 50, host.getZ(t.T));
            host.addAction(water, tl + (joint ? 2.5 : 2.7), kRemove);
        }
        if (!t.hit.hit()) {
            showOn(t, hurtDisplay(3), t.at(m.missShow.at), m.missShow);
            continue;
        }
        const double share = t.hit.damage() / static_cast<double>(m.hits.size());
        const double stagger = static_cast<double>(a) * 0.5;
        for (const Hurt& hit : m.hits) {
            reportHpLoss(ctx, t.T, t.at(hit.at), share, sp, stagger);
            hurtAnim(ctx, t.T, t.at(hit.at), hit.length);
        }
        for (const Formula& at : m.voices) hurtVoice(ctx, t.T, t.at(at));
        if (const Choreography* display = elementDisplay(t.hit, element)) showOn(t, *display, t.at(m.show.at), m.show);
    }

    // 4. The black-out, a little lighter together.
    blackOut(ctx, tl, {.restLength = m.secondMask, .restOpacity = joint ? 0.95 : 1.0});
    return m.duration;
}

constexpr auto kEntries = entriesOf<kBursts, burst, Kind::skill>();

}  // namespace

std::span<const Choreography> burstEntries() { return kEntries; }
std::span<const CatalogueCheck> burstCatalogues() {
    return rows::checkOnly<kBursts, checkRow>("skills/bursts.cpp kBursts");
}

}  // namespace battlefx::battle
