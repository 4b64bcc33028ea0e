// The pet damage skills: fourteen of the thirty pet skills.
//
// A pet damage skill plays the pet's voice and one animation of the sponsor, shows its flash beside
// the sponsor and its own effect, and strikes the first target or every target at the same
// moments: one HP loss of the whole damage per target (no sponsor list, no stagger), one to five
// pop-ups chosen by the critical flag `ct`, and a buff handed over on a landed blow only. The
// sponsor stays where it stands, except in the three skill forms of pet attacks, which keep the
// attack's moves. Members that strike every target return their duration with the effect's length
// taken as 0 when the target list is empty; members that strike the first target do nothing then.
//
// The members told step by step, and those that need more than one step of their own beside the
// template, are plain functions over the idioms below; the others are rows of one template.
#include "battle/attacks/pets.hpp"
#include "battle/families.hpp"
#include "battle/idioms.hpp"

#include <array>
#include <cstddef>
#include <utility>

namespace battlefx::battle {

namespace {

/// The pet's voice for a skill id.
constexpr std::string_view voiceOf(int skillId) { return petSkillVoice(skillId); }

/// A colour tint of a struck target that shows a running buff: strength 1 over 0.2 s, linear.
void tint(const Context& ctx, Actor target, double t, std::uint32_t rgb) {
    ctx.host().addAction(target, t, action::color(rgb, 1, 0.2, Easing::linear));
}

/// A pet skill's display call on one target with (dm / divideBy, count, interval); `hit` and `ct`
/// choose the display as the two-style selection does.
void show(const Context& ctx, Actor target, const HitRecord& r, double t, double divideBy, double count,
          double interval) {
    showDisplay(ctx, twoStyleDisplay(r.hit(), r.ct), t, target, r.damage() / divideBy, count, interval);
}

/// "EFF_2.json" over the target, the faint effect of buff 920101, removed at `removeAt`.
Actor faintEffect(const Context& ctx, Actor target, double createAt, double animAt, double removeAt) {
    Host& host = ctx.host();
    const Actor fx = host.spineEffect("EFF_2.json", target, createAt, host.getX(target), host.getY(target) + 200,
                                      host.getZ(target) - 0.1);
    playAnim(ctx, fx, animAt, "Skill", 0);
    host.addAction(fx, removeAt, action::remove());
    return fx;
}

// ---- skill_31012 (pet 6, the first target) ------------------------------------------------------
// A light blade turned from the sponsor toward the target strikes four times; its closing steps
// (the faint effect, the buff, the dimming and the duration) count from 0 and end at b, the
// effect's length, although the blade plays from c to c + b.
double skill31012(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const HitRecord& r = pa.hitRecord(0);
    const double c = host.getAnimEventTime(S, "Skill1", "cast");
    const double degrees = host.getDegrees(S, T);

    playAnim(ctx, S, tl, "Skill1", 2.1);
    playSound(ctx, S, tl + 0.4, voiceOf(31012));
    flash(ctx, S, flashAtUnit(host, S, 70, 110), tl + 0.5, tl + 0.5, tl + 0.8);

    const Actor blade = host.spineEffect("EFF_Fairy_5.json", T, tl + c, host.getFrontX(S, 80), 130, host.getZ(S));
    const double b = host.getAnimDuration(blade, "Skill");
    const double e = host.getAnimEventTime(blade, "Skill", "hurt");
    const double h = c + e;
    host.addAction(blade, tl + c, action::rotateTo(degrees + 180, 0, Easing::linear));
    playAnim(ctx, blade, tl + c, "Skill", 0);
    for (const double at : {h + 0.1, h + 0.3, h + 0.5, h + 0.7}) playSound(ctx, S, tl + at, "sound/LightHit.wav");

    if (r.hit()) {
        for (const double at : {h + 0.1, h + 0.3, h + 0.5}) hurtAnim(ctx, T, tl + at, 0.2);
        hurtAnim(ctx, T, tl + h + 0.7, 0.6);
        hurtVoice(ctx, T, tl + h + 0.2);
        show(ctx, T, r, tl + h, 4, 4, 0.2);
        reportHpLoss(ctx, T, tl + h + 0.7, r.damage());
        if (getBuff(r, "ba", "920101") != nullptr) {
            faintEffect(ctx, T, tl + b - 0.3, tl + b - 0.3, tl + b);
            playSound(ctx, T, tl + b - 0.3, "sound/Faint.wav");
            handOverBuff(ctx, T, r, "920101", tl + b - 0.1);
        }
    } else {
        // The whole damage, four times.
        show(ctx, T, r, tl + h, 1, 4, 0.2);
    }
    host.addAction(blade, tl + c + b, action::remove());
    dim(ctx, tl, b);
    return b;
}

// ---- skill_31015 (pet 7, the first target) ------------------------------------------------------
// The skill form of attack_11014: the sponsor jumps before the target at its height, the hammer
// falls at A − 0.3 with a blue flash, and buff 920101 shows the faint effect. No dash before the
// jump and no return move after the jump back.
double skill31015(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const Point home = positionOf(host, S);
    const HitRecord& r = pa.hitRecord(0);
    const double A = host.getAnimDuration(S, "Skill2");

    playSound(ctx, S, tl, voiceOf(31015));
    playAnim(ctx, S, tl, "Skill2", 0);
    flash(ctx, S, {host.getFrontX(T, 150) + 10, host.getY(T) + 160, host.getZ(T) - 0.1}, tl + 0.1, tl + 0.1,
          tl + 0.4);

    const Actor hammer =
        host.spineEffect("EFF_Pet_0.json", S, tl + A - 0.3, host.getFrontX(T, 50), 130, host.getZ(T));
    const double b = host.getAnimDuration(hammer, "Skill");
    const double e = host.getAnimEventTime(hammer, "Skill", "hurt");
    playAnim(ctx, hammer, tl + A - 0.3, "Skill", 0);
    host.addAction(hammer, tl + A, action::remove());
    playSound(ctx, S, tl + A - 0.3, "sound/Hammer.wav");
    host.mask(tl + A - 0.3, 0.05, 0x50d9ff, maskOpacity(1));

    host.addAction(S, tl, action::moveTo(host.getFrontX(T, 150), host.getY(T), host.getZ(T) - 0.1, 0, Easing::linear));
    host.addAction(S, tl + A, action::moveTo(home.x, 0, home.z, 0, Easing::linear));

    const double h = A - 0.3;
    if (r.hit()) {
        hurtAnim(ctx, T, tl + h, 0.6);
        hurtVoice(ctx, T, tl + h);
        if (handOverBuff(ctx, T, r, "920101", tl + b + A - 0.3)) {
            // Its "Skill" is asked for at the hammer's fall, before the effect shows.
            faintEffect(ctx, T, tl + A + e - 0.4, tl + A - 0.3, tl + A);
            playSound(ctx, T, tl + A - 0.4, "sound/Faint.wav");
        }
        reportHpLoss(ctx, T, tl + h, r.damage());
    }
    show(ctx, T, r, tl + h, 1, 1, 0);

    const double duration = b + A - 0.2;
    dim(ctx, tl, duration);
    return duration;
}

// ---- skill_31027 (pet 13, every target) ---------------------------------------------------------
// Each target is grabbed by its own "EFF_Elf_6.json", whose events hurt .. hurt4 time four
// "Hurt"s and two pop-up calls; the sponsor's slashes sound once per target.
double skill31027(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty()) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0];
    const double c = host.getAnimEventTime(S, "Skill2", "cast");

    playSound(ctx, S, tl, voiceOf(31027));
    flash(ctx, S, flashAtUnit(host, S, 20, 60), tl, tl, tl + 0.3);
    playAnim(ctx, S, tl, "Skill2", 1.5);

    double b = 0;  // the last target's, for the duration; none without targets
    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Actor X = tg[a];
        const HitRecord& r = pa.hitRecord(a);
        const Actor grab = host.spineEffect("EFF_Elf_6.json", X, tl + c, host.getFrontX(X, 0), 120, host.getZ(X));
        b = host.getAnimDuration(grab, "Skill");
        const double e0 = host.getAnimEventTime(grab, "Skill", "hurt");
        const double e1 = host.getAnimEventTime(grab, "Skill", "hurt1");
        const double e2 = host.getAnimEventTime(grab, "Skill", "hurt2");
        const double e3 = host.getAnimEventTime(grab, "Skill", "hurt3");
        const double e4 = host.getAnimEventTime(grab, "Skill", "hurt4");
        playAnim(ctx, grab, tl + c, "Skill", 0);
        playSound(ctx, S, tl + c, "sound/grab.wav");

        if (r.hit()) {
            hurtAnim(ctx, X, tl + c + e0, e1 - e0);
            hurtAnim(ctx, X, tl + c + e1, e2 - e1);
            hurtAnim(ctx, X, tl + c + e2, e3 - e2);
            hurtAnim(ctx, X, tl + c + e3, e4 - e3);
            hurtAnim(ctx, X, tl + c + e4, 0.8);
            hurtVoice(ctx, X, tl + c + e1);
            hurtVoice(ctx, X, tl + c + e4);
        }
        show(ctx, X, r, tl + c + e1, 6, 3, 0.4);
        show(ctx, X, r, tl + c + e4, 2, 1, 0.2);
        if (r.hit()) {
            reportHpLoss(ctx, X, tl + c + e4, r.damage());
            if (handOverBuff(ctx, X, r, "920000", tl + c + b - 0.1)) tint(ctx, X, tl + c + e4, 0x60ff55);
        }

        for (const double at : {e1, e2, e3}) playSound(ctx, S, tl + c + at, "sound/LightHit.wav");
        playSound(ctx, S, tl + c + e4 - 0.1, "sound/Slash0.wav");
        host.addAction(grab, tl + c + b, action::remove());
    }

    const double duration = c + b;
    dim(ctx, tl, duration);
    return duration;
}

// ---- skill_31028 (pet 14, the first target) -----------------------------------------------------
// Three quick pop-ups, then the last half of the damage at h + 1.3. Without the critical flag the
// three pop-ups show a third of the damage each (so the numbers sum to more than `dm`), with it a
// sixth; the non-hit branch shows the thirds too.
double skill31028(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const HitRecord& r = pa.hitRecord(0);
    const double c = host.getAnimEventTime(S, "Skill1", "cast");

    const Actor ice = host.spineEffect("EFF_Fairy_1.json", S, tl, host.getFrontX(T, 0), 100, host.getZ(T));
    const double b = host.getAnimDuration(ice, "Skill");
    const double e = host.getAnimEventTime(ice, "Skill", "hurt");
    const double h = c + e;
    playAnim(ctx, S, tl, "Skill1", 2.4);
    flash(ctx, S, flashAtUnit(host, S, -50, 100), tl, tl, tl + 0.3);
    playSound(ctx, S, tl + 0.2, voiceOf(31028));
    playAnim(ctx, ice, tl + c, "Skill", 0);
    playSound(ctx, S, tl + c + 1.4, "sound/ice.wav");

    const bool critical = r.hit() && r.ct == 1.0;
    if (r.hit()) {
        hurtVoice(ctx, T, tl + h);
        hurtAnim(ctx, T, tl + h, 0.2);
    }
    show(ctx, T, r, tl + h, critical ? 6 : 3, 3, 0.2);
    if (r.hit()) {
        hurtAnim(ctx, T, tl + h + 0.2, 0.2);
        hurtAnim(ctx, T, tl + h + 0.4, 0.9);
        hurtVoice(ctx, T, tl + h + 1.3);
        hurtAnim(ctx, T, tl + h + 1.3, 0.5);
        reportHpLoss(ctx, T, tl + h + 1.3, r.damage());
    }
    show(ctx, T, r, tl + h + 1.3, 2, 1, 0.2);
    if (r.hit() && handOverBuff(ctx, T, r, "920100", tl + c + b - 0.1)) tint(ctx, T, tl + h + 1.3, 0x00ccff);

    host.addAction(ice, tl + c + b, action::remove());
    const double duration = c + b;
    dim(ctx, tl, duration);
    return duration;
}

// ---- the template's rows ------------------------------------------------------------------------

using namespace rows;

// The member's own values: c and A read from the sponsor, b and e from the struck target's main
// effect once it exists (e is an event of its "Skill"), h the hit moment worked out from them.
enum Slot : int { kC, kA, kB, kE, kH };
constexpr Formula c = Formula::value(kC);
constexpr Formula A = Formula::value(kA);
constexpr Formula b = Formula::value(kB);
constexpr Formula e = Formula::value(kE);
constexpr Formula h = Formula::value(kH);

/// One struck target in one call: what the member read, and the actors it works on.
struct Blow {
    const Context& ctx;
    Actor S, X;
    const HitRecord& hit;
    double tl;
    const Values& v;

    double at(const Formula& f) const { return tl + f(v); }
};
/// A member's step beyond the template.
using Extra = void (*)(const Blow&);

/// "guang.json": created, its "guang" and removed at these times, at its anchor.
struct Flash {
    Formula createAt{};  // none: the member has no flash
    Formula guangAt{};
    Formula removeAt{};
    Place at{};
};
constexpr Place besideS(double dx, double dy) { return {ofS(dx), ofS(dy), ofS(-0.1)}; }

/// The main effect. Places written with T mean the struck target: T, or each target a.
struct Effect {
    enum class Type : std::uint8_t { none, skeletal, particle };
    Type type = Type::none;
    std::string_view file{};
    bool ownedByTarget = false;
    Formula createAt{};
    Place at{};
    Formula skillAt{};  // its "Skill", play length 0 (skeletal effects)
    Formula removeAt{};
};
constexpr Effect skeletal(std::string_view file, Formula createAt, Place at, Formula skillAt, Formula removeAt) {
    return {Effect::Type::skeletal, file, false, createAt, at, skillAt, removeAt};
}
constexpr Effect skeletalOnTarget(std::string_view file, Formula createAt, Place at, Formula skillAt,
                                  Formula removeAt) {
    return {Effect::Type::skeletal, file, true, createAt, at, skillAt, removeAt};
}
constexpr Effect particle(std::string_view file, Formula createAt, Place at, Formula removeAt) {
    return {Effect::Type::particle, file, false, createAt, at, {}, removeAt};
}

/// The moves of the skill forms of pet attacks: an instant move at 0 to (front x of T at
/// `front`, y, z of T − 0.1), and one back to (x of S, 0, z of S) at `backAt`.
struct Moves {
    double front = -1;  // -1: the sponsor does not move
    Coord y{};
    Formula backAt{};
};
constexpr Moves jumpTo(double front, Coord y, Formula backAt) { return {front, y, backAt}; }

/// The buff of a landed blow, and the tint that shows it when its data is there.
struct Buff {
    std::string_view id{};
    Formula at{};
    std::uint32_t tint = 0;  // 0: none
    Formula tintAt{};
};

struct PetDamage {
    std::string_view name;
    int id;
    bool everyTarget;
    // the member's own values
    Reading c{}, A{}, b{}, e{};
    // table A: staging
    Formula voiceAt;
    Anim anim;
    Flash flash{};
    Effect effect{};
    std::array<Sound, 3> sounds{};           // once, on S
    std::array<Sound, 3> targetSounds{};     // on S, once for each struck target
    Moves moves{};
    Formula duration;
    Formula emptyDuration{};  // every-target members with an empty target list
    // table B: outcome on each struck target
    Formula hitMoment;
    std::array<Hurt, 5> hurts{};
    std::array<Formula, 2> hurtVoices{};
    Formula hpLossAt;
    Show show;      // hit branch, `hurt1` or `hurt` by `ct`
    Show missShow;  // non-hit branch, `hurt3`
    Buff buff{};
    Extra onLanded = nullptr;  // further steps of a landed blow
    /// When a member starts its hit-branch display at another time by style.
    Formula (*showAt)(bool critical) = nullptr;
};

// ---- the members' own steps ---------------------------------------------------------------------

// skill_31008: a landed blow flashes the screen red.
void redFlash(const Blow& s) { s.ctx.host().mask(s.at(h), 0.2, 0xff0000, maskOpacity(1)); }

// skill_31026: the default `hurt` at the hit moment, `hurt1` 0.1 s later.
constexpr Formula qiongqiShowAt(bool critical) { return critical ? h + 0.1 : h; }

constexpr std::array<Hurt, 5> kFiveHurts(double last) {
    return {{{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.2}, {h + 0.6, 0.2}, {h + 0.8, last}}};
}

// ---- the catalogue ------------------------------------------------------------------------------

constexpr PetDamage kRows[] = {
    // A is read from "Skill1" although S plays "Skill2"; the buff 0.6 s after the hit moment.
    {.name = "skill_31001", .id = 31001, .everyTarget = false, .A = lengthOf("Skill1"), .b = effectLengthOf("Skill"),
     .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = {0.9, 0.9, 1.2, besideS(30, 130)},
     .effect = skeletalOnTarget("EFF_Human_0.json", A - 0.6, {ofT(), fixed(100), ofT()}, A - 0.6, b + A - 0.6),
     .sounds = {{{A - 0.6, "sound/Poison.wav"}}},
     .duration = b + A - 0.6,
     .hitMoment = A - 0.6 + e, .hurts = {{{h, 0.7}}}, .hurtVoices = {h - 0.1}, .hpLossAt = h,
     .show = {h, 1, 1, 0}, .missShow = {h, 1, 1, 0},
     .buff = {"920000", h + 0.6, 0x60ff55, h}},
    {.name = "skill_31004", .id = 31004, .everyTarget = true, .A = lengthOf("Skill1"),
     .voiceAt = 0, .anim = {0, "Skill1", 0}, .flash = {0.7, 0.7, 1.1, besideS(-15, 200)},
     .effect = particle("EFF_Fairy_3.pe", A - 0.4, {frontOfT(170), fixed(50), ofT()}, A + 0.8),
     .sounds = {{{A - 0.4, "sound/ice.wav"}}},
     .duration = A + 0.8, .emptyDuration = A - 0.4,
     .hitMoment = A - 0.2, .hurts = {{{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.5}}}, .hurtVoices = {h},
     .hpLossAt = h + 0.4,
     .show = {h, 3, 3, 0.2}, .missShow = {h, 3, 3, 0.2},
     .buff = {"920100", A + 0.7, 0x00ccff, A + 0.2}},
    {.name = "skill_31006", .id = 31006, .everyTarget = true, .c = eventOf("Skill1", "cast"),
     .voiceAt = 0, .anim = {0, "Skill1", 2}, .flash = {0.2, 0.2, 0.5, besideS(-60, 140)},
     .effect = particle("EFF_Demon_2.pe", c, {frontOfT(200), fixed(300), ofT()}, c + 2),
     .sounds = {{{c, "sound/Fire2.wav"}}},
     .duration = c + 2, .emptyDuration = c,
     .hitMoment = c + 0.3, .hurts = kFiveHurts(0.7), .hurtVoices = {h}, .hpLossAt = h + 0.8,
     .show = {h, 5, 5, 0.2}, .missShow = {h, 5, 5, 0.2}},
    // The skill form of attack_11008: it keeps the attack's instant moves; the HP loss falls at
    // the fixed 1.0, whatever the hit moment; a landed blow flashes red.
    {.name = "skill_31008", .id = 31008, .everyTarget = false, .A = lengthOf("Skill1"), .b = effectLengthOf("Skill"),
     .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0, .anim = {0, "Skill1", 0}, .flash = {0, 0, 0.3, {frontOfT(150), ofT(100), ofT(-0.1)}},
     .effect = skeletal("EFF_Pet_0.json", 0, {frontOfT(50), fixed(130), ofT()}, A - 0.6, b + A - 0.2),
     .sounds = {{{A - 0.7, "sound/SuperPause.wav"}}},
     .moves = jumpTo(150, fixed(0), A),
     .duration = b + A - 0.2,
     .hitMoment = b + e + 0.5, .hurts = {{{h, 0.8}}}, .hurtVoices = {h}, .hpLossAt = 1.0,
     .show = {h, 1, 1, 0}, .missShow = {h, 1, 1, 0},
     .onLanded = redFlash},
    // The skill form of attack_11010: its instant moves, no flash and no effect; one hurt voice
    // for the three "Hurt"s.
    {.name = "skill_31010", .id = 31010, .everyTarget = false, .A = lengthOf("Skill1"),
     .voiceAt = 0, .anim = {0, "Skill1", 0},
     .sounds = {{{0.2, "sound/Slash1.wav"}, {0.7, "sound/Slash1.wav"}, {1.2, "sound/Slash1.wav"}}},
     .moves = jumpTo(100, ofT(), A),
     .duration = A,
     .hitMoment = 0.2, .hurts = {{{0.2, 0.5}, {0.7, 0.5}, {1.2, 0.6}}}, .hurtVoices = {0.2}, .hpLossAt = 1.2,
     .show = {0.15, 3, 3, 0.5}, .missShow = {0.15, 3, 3, 0.5},
     .buff = {"920010", A - 0.1}},
    {.name = "skill_31017", .id = 31017, .everyTarget = true, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"), .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0.5, .anim = {0, "Skill2", 0}, .flash = {0, 0, 0.3, besideS(0, 80)},
     .effect = skeletalOnTarget("EFF_Pet_6.json", c, {frontOfT(-10), fixed(140), ofT(-0.1)}, c, c + b),
     .targetSounds = {{{c + e, "sound/LightHit.wav"}, {c + e + 0.1, "sound/LightHit.wav"},
                       {c + e + 0.2, "sound/LightHit.wav"}}},
     .duration = c + b, .emptyDuration = c,
     .hitMoment = c + e, .hurts = {{{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.5}}}, .hurtVoices = {h},
     .hpLossAt = h + 0.4,
     .show = {h, 3, 3, 0.2}, .missShow = {h, 3, 3, 0.2},
     .buff = {"920080", c + b - 0.1}},
    {.name = "skill_31020", .id = 31020, .everyTarget = true, .c = eventOf("Skill1", "cast"),
     .b = effectLengthOf("Skill"), .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0.4, .anim = {0, "Skill1", 0}, .flash = {0, 0, 0.3, besideS(0, 100)},
     .effect = skeletal("EFF_Demon_4.json", c, {frontOfT(150), fixed(50), ofT()}, c, c + b),
     .sounds = {{{c, "sound/Fire.wav"}}},
     .duration = c + b, .emptyDuration = c,
     .hitMoment = c + e, .hurts = kFiveHurts(0.6), .hurtVoices = {h}, .hpLossAt = h + 0.8,
     .show = {h, 5, 5, 0.2}, .missShow = {h, 5, 5, 0.2},
     .buff = {"920090", c + b - 0.1, 0xff6630, h + 0.8}},
    // No flash.
    {.name = "skill_31022", .id = 31022, .everyTarget = true, .b = effectLengthOf("Skill"),
     .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0, .anim = {0, "Skill1", 0},
     .effect = skeletalOnTarget("EFF_Pet_7.json", 0, {frontOfT(50), fixed(130), ofT()}, 0, b),
     .targetSounds = {{{e, "sound/Hit.wav"}}},
     .duration = b + 0.1, .emptyDuration = 0.1,
     .hitMoment = e, .hurts = {{{h, 0.6}}}, .hurtVoices = {h}, .hpLossAt = h,
     .show = {h, 1, 1, 0}, .missShow = {h, 1, 1, 0}},
    {.name = "skill_31024", .id = 31024, .everyTarget = false, .c = eventOf("Skill1", "cast"),
     .b = effectLengthOf("Skill"), .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0, .anim = {0, "Skill1", 1.9}, .flash = {0, 0, 0.3, besideS(0, 100)},
     .effect = skeletalOnTarget("EFF_Demon_1.json", c, {frontOfT(20), fixed(50), ofT()}, c, c + b),
     .sounds = {{{c, "sound/Fire.wav"}}},
     .duration = c + b,
     .hitMoment = c + e, .hurts = {{{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.2}, {h + 0.6, 0.7}}}, .hurtVoices = {h},
     .hpLossAt = h + 0.6,
     .show = {h, 4, 4, 0.2}, .missShow = {h, 4, 4, 0.2},
     .buff = {"920090", c + b - 0.1, 0xff6630, h + 0.6}},
    // `hurt1` 0.1 s after the hit moment, `hurt` at it.
    {.name = "skill_31026", .id = 31026, .everyTarget = false, .c = eventOf("Skill1", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill1", 2}, .flash = {0, 0, 0.3, besideS(20, 60)},
     .effect = skeletal("EFF_Fairy_6.json", 0, {frontOfT(-20), fixed(220), ofT(-0.1)}, c, c + b),
     .sounds = {{{c, "sound/guangzhu.wav"}}},
     .duration = c + b,
     .hitMoment = c, .hurts = kFiveHurts(1), .hurtVoices = {h}, .hpLossAt = h + 0.8,
     .show = {h, 5, 5, 0.2}, .missShow = {h, 5, 5, 0.2}, .showAt = qiongqiShowAt},
};

// Every-target members give their duration for an empty target list; the others have none.
static_assert([] {
    for (const PetDamage& m : kRows)
        if (m.everyTarget != m.emptyDuration.given()) return false;
    return true;
}());

// ---- the template -------------------------------------------------------------------------------

template <std::size_t I>
double strike(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    constexpr const PetDamage& m = kRows[I];
    if (sp.empty() || (!m.everyTarget && tg.empty())) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0];
    const Actor T = first(tg);
    Values v{};
    v[kC] = read(host, S, {}, m.c);
    v[kA] = read(host, S, {}, m.A);
    const auto at = [&](const Formula& f) { return tl + f(v); };

    // The voice, the animation and the flash; the moves of the skill forms of pet attacks.
    playSound(ctx, S, at(m.voiceAt), voiceOf(m.id));
    playAnim(ctx, S, at(m.anim.at), m.anim.name, m.anim.length);
    if constexpr (m.flash.createAt.given())
        flash(ctx, S, placeOf(host, S, T, m.flash.at), at(m.flash.createAt), at(m.flash.guangAt),
              at(m.flash.removeAt));
    if constexpr (m.moves.front >= 0) {
        const Point home = positionOf(host, S);
        dash(ctx, S, T, tl, m.moves.front, 0, placeOf(host, S, T, {{}, m.moves.y, {}}).y);
        returnMove(ctx, S, {home.x, 0, home.z}, at(m.moves.backAt), 0);
    }
    for (const Sound& snd : m.sounds)
        if (!snd.name.empty()) playSound(ctx, S, at(snd.at), snd.name);

    // Each struck target: its main effect and sounds, then the outcome, all at the same moments.
    const std::size_t struck = m.everyTarget ? tg.size() : 1;
    for (std::size_t a = 0; a < struck; ++a) {
        const Actor X = tg[a];
        const HitRecord& r = pa.hitRecord(a);
        constexpr const Effect& fx = m.effect;
        if constexpr (fx.type != Effect::Type::none) {
            const Point p = placeOf(host, S, X, fx.at);
            const Actor owner = fx.ownedByTarget ? X : S;
            const Actor effect = fx.type == Effect::Type::skeletal
                                     ? host.spineEffect(fx.file, owner, at(fx.createAt), p.x, p.y, p.z)
                                     : host.particleEffect(fx.file, owner, at(fx.createAt), p.x, p.y, p.z);
            v[kB] = read(host, S, effect, m.b);
            v[kE] = read(host, S, effect, m.e);
            if (fx.skillAt.given()) playAnim(ctx, effect, at(fx.skillAt), "Skill", 0);
            host.addAction(effect, at(fx.removeAt), action::remove());
        }
        for (const Sound& snd : m.targetSounds)
            if (!snd.name.empty()) playSound(ctx, S, at(snd.at), snd.name);

        v[kH] = m.hitMoment(v);
        const Blow blow{ctx, S, X, r, tl, v};
        if (r.hit()) {
            for (const Hurt& hurt : m.hurts)
                if (hurt.at.given()) hurtAnim(ctx, X, at(hurt.at), hurt.length);
            for (const Formula& f : m.hurtVoices)
                if (f.given()) hurtVoice(ctx, X, at(f));
            if constexpr (!m.buff.id.empty()) {
                if (handOverBuff(ctx, X, r, m.buff.id, at(m.buff.at)) && m.buff.tint != 0)
                    tint(ctx, X, at(m.buff.tintAt), m.buff.tint);
            }
            if constexpr (m.onLanded != nullptr) m.onLanded(blow);
            reportHpLoss(ctx, X, at(m.hpLossAt), r.damage());
            double showAt = 0;
            if constexpr (m.showAt != nullptr) showAt = at(m.showAt(r.ct == 1.0));
            else showAt = at(m.show.at);
            show(ctx, X, r, showAt, m.show.divideBy, m.show.count, m.show.interval);
        } else {
            show(ctx, X, r, at(m.missShow.at), m.missShow.divideBy, m.missShow.count, m.missShow.interval);
        }
    }

    // Without targets the effect's values count as 0 (v holds none then).
    double duration = 0;
    if constexpr (m.everyTarget) duration = tg.empty() ? m.emptyDuration(v) : m.duration(v);
    else duration = m.duration(v);
    dim(ctx, tl, duration);
    return duration;
}

template <std::size_t... I>
constexpr std::array<Choreography, sizeof...(I) + 4> entriesOf(std::index_sequence<I...>) {
    return {{{kRows[I].name, Kind::skill, strike<I>}...,
             {"skill_31012", Kind::skill, skill31012},
             {"skill_31015", Kind::skill, skill31015},
             {"skill_31027", Kind::skill, skill31027},
             {"skill_31028", Kind::skill, skill31028}}};
}

constexpr auto kEntries = entriesOf(std::make_index_sequence<std::size(kRows)>{});

}  // namespace

std::span<const Choreography> petDamageSkillEntries() { return kEntries; }

}  // namespace battlefx::battle
