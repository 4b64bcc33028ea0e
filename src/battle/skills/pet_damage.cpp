// The pet damage skills: fourteen of the thirty pet skills, one template, ten rows and four members
// written out.
//
// A pet damage skill plays the pet's voice and one animation of the sponsor, shows its flash beside
// the sponsor and its own effect, and strikes the first target or every target at the same
// moments: one HP loss of the whole damage per target (no sponsor list, no stagger), one to five
// pop-ups chosen by the critical flag `ct`, and a buff handed over on a landed blow only. The
// sponsor stays where it stands, except in the skill forms of pet attacks, which keep the attack's
// moves. Members that strike every target make one main effect per target and take their duration
// from the last target's; with an empty target list they still play the sponsor's part and return
// the duration their row gives for it. Members that strike the first target do nothing then.
#include "battle/pets.hpp"
#include "battle/families.hpp"
#include "battle/idioms.hpp"
#include "battle/strike.hpp"

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

namespace battlefx::battle {

namespace {

/// A colour tint of a struck target that shows a running buff: strength 1 over 0.2 s, linear.
void tint(const Context& ctx, Actor target, double t, std::uint32_t rgb) {
    ctx.host().addAction(target, t, action::color(rgb, 1, 0.2, Easing::linear));
}

/// A display call on one target with (dm / divideBy, count, interval), the display chosen by the
/// two-style selection on `ct`.
void show(const Context& ctx, Actor target, const HitRecord& r, double t, double divideBy, double count,
          double interval) {
    showDisplay(ctx, twoStyleDisplay(r.hit(), r.ct), t, target, r.damage() / divideBy, count, interval);
}

// ---- members written out ------------------------------------------------------------------------
// Before the template's values, so that a member written out names its own values as its table
// does. Every time is the start plus the member's offset, the offset summed as its table writes it.

// skill_31012 (pet 6, the first target): a light blade turned from the sponsor toward the target
// strikes four times. Its closing steps (the faint effect, the buff, the dimming and the duration)
// count from 0 and end at b, the blade's length, although the blade plays from c to c + b; its
// non-hit branch shows the whole damage four times.
double qilinBlade(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = s.host();
    const Actor S = s.S, T = s.T;
    const HitRecord& r = s.hit;
    const double c = host.getAnimEventTime(S, "Skill1", "cast");
    const double degrees = host.getDegrees(S, T);

    playAnim(ctx, S, tl, "Skill1", 2.1);
    playSound(ctx, S, s.at(0.4), petSkillVoice(31012));
    flash(ctx, S, flashAtUnit(host, S, 70, 110), s.at(0.5), s.at(0.5), s.at(0.8));

    const Actor blade = host.spineEffect("EFF_Fairy_5.json", T, s.at(c), host.getFrontX(S, 80), 130, host.getZ(S));
    const double b = host.getAnimDuration(blade, "Skill");
    const double e = host.getAnimEventTime(blade, "Skill", "hurt");
    const double h = c + e;
    host.addAction(blade, s.at(c), action::rotateTo(degrees + 180, 0, Easing::linear));
    playAnim(ctx, blade, s.at(c), "Skill", 0);
    for (const double t : {h + 0.1, h + 0.3, h + 0.5, h + 0.7}) playSound(ctx, S, s.at(t), "sound/LightHit.wav");

    if (r.hit()) {
        for (const double t : {h + 0.1, h + 0.3, h + 0.5}) hurtAnim(ctx, T, s.at(t), 0.2);
        hurtAnim(ctx, T, s.at(h + 0.7), 0.6);
        hurtVoice(ctx, T, s.at(h + 0.2));
        show(ctx, T, r, s.at(h), 4, 4, 0.2);
        reportHpLoss(ctx, T, s.at(h + 0.7), r.damage());
        if (getBuff(r, "ba", "920101") != nullptr) {
            faint(ctx, T, s.at(b - 0.3), s.at(b - 0.3), s.at(b), s.at(b - 0.3));
            handOverBuff(ctx, T, r, "920101", s.at(b - 0.1));
        }
    } else {
        show(ctx, T, r, s.at(h), 1, 4, 0.2);
    }
    host.addAction(blade, s.at(c + b), kRemove);
    return dimmedFor(ctx, tl, b);
}

// skill_31015 (pet 7, the first target): the skill form of attack_11014, with the template's steps
// and three more (the attack's moves, the blue flash as the hammer falls, the faint effect that
// shows buff 920101). The sponsor jumps at once before the target at its height, with no dash
// first, and jumps back at A with no return move after.
double turtleHammer(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    const rows::Strike s = rows::Strike::onFirst(ctx, sp, tg, pa, tl);
    Host& host = s.host();
    const Actor S = s.S, T = s.T;
    const HitRecord& r = s.hit;
    const double A = host.getAnimDuration(S, "Skill2");

    playSound(ctx, S, tl, petSkillVoice(31015));
    playAnim(ctx, S, tl, "Skill2", 0);
    flash(ctx, S, {host.getFrontX(T, 150) + 10, host.getY(T) + 160, host.getZ(T) - 0.1}, s.at(0.1), s.at(0.1), s.at(0.4));
    dash(ctx, S, T, tl, 150, 0, host.getY(T));

    const auto [b, e] = hammerFalls(ctx, S, T, s.at(A - 0.3), s.at(A));

    const double h = A - 0.3;  // the hit moment
    if (r.hit()) {
        hurtAnim(ctx, T, s.at(h), 0.6);
        hurtVoice(ctx, T, s.at(h));
        // The faint effect's "Skill" is asked for as the hammer falls, before the effect shows.
        if (handOverBuff(ctx, T, r, "920101", s.at(b + A - 0.3)))
            faint(ctx, T, s.at(A + e - 0.4), s.at(A - 0.3), s.at(A), s.at(A - 0.4));
        reportHpLoss(ctx, T, s.at(h), r.damage());
    }
    show(ctx, T, r, s.at(h), 1, 1, 0);

    returnMove(ctx, S, {s.home.x, 0, s.home.z}, s.at(A), 0);
    return dimmedFor(ctx, tl, b + A - 0.2);
}

// skill_31027 (pet 13, every target): each target is grabbed by its own "EFF_Elf_6.json", whose
// events hurt .. hurt4 time five "Hurt"s and two pop-up calls; the grab and the slashes sound on
// the sponsor once per target.
double qiongqiGrab(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = s.host();
    const Actor S = s.S;
    const double c = host.getAnimEventTime(S, "Skill2", "cast");

    playSound(ctx, S, tl, petSkillVoice(31027));
    flash(ctx, S, flashAtUnit(host, S, 20, 60), tl, tl, s.at(0.3));
    playAnim(ctx, S, tl, "Skill2", 1.5);

    // Every target's grab first; they are one asset, so the outcomes read b and e0 .. e4 as the
    // last one gave them (none without targets).
    double b = 0, e0 = 0, e1 = 0, e2 = 0, e3 = 0, e4 = 0;
    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Actor X = tg[a];
        const Actor grab = host.spineEffect("EFF_Elf_6.json", X, s.at(c), host.getFrontX(X, 0), 120, host.getZ(X));
        b = host.getAnimDuration(grab, "Skill");
        e0 = host.getAnimEventTime(grab, "Skill", "hurt");
        e1 = host.getAnimEventTime(grab, "Skill", "hurt1");
        e2 = host.getAnimEventTime(grab, "Skill", "hurt2");
        e3 = host.getAnimEventTime(grab, "Skill", "hurt3");
        e4 = host.getAnimEventTime(grab, "Skill", "hurt4");
        playAnim(ctx, grab, s.at(c), "Skill", 0);
        host.addAction(grab, s.at(c + b), kRemove);
        playSound(ctx, S, s.at(c), "sound/grab.wav");
    }
    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Actor X = tg[a];
        const HitRecord& r = pa.hitRecord(a);
        if (r.hit()) {
            hurtAnim(ctx, X, s.at(c + e0), e1 - e0);
            hurtAnim(ctx, X, s.at(c + e1), e2 - e1);
            hurtAnim(ctx, X, s.at(c + e2), e3 - e2);
            hurtAnim(ctx, X, s.at(c + e3), e4 - e3);
            hurtAnim(ctx, X, s.at(c + e4), 0.8);
            hurtVoice(ctx, X, s.at(c + e1));
            hurtVoice(ctx, X, s.at(c + e4));
        }
        show(ctx, X, r, s.at(c + e1), 6, 3, 0.4);
        show(ctx, X, r, s.at(c + e4), 2, 1, 0.2);
        if (r.hit()) {
            reportHpLoss(ctx, X, s.at(c + e4), r.damage());
            if (handOverBuff(ctx, X, r, "920000", s.at(c + b - 0.1))) tint(ctx, X, s.at(c + e4), 0x60ff55);
        }

        for (const double t : {c + e1, c + e2, c + e3}) playSound(ctx, S, s.at(t), "sound/LightHit.wav");
        playSound(ctx, S, s.at(c + e4 - 0.1), "sound/Slash0.wav");
    }

    return dimmedFor(ctx, tl, c + b);
}

// skill_31028 (pet 14, the first target): three quick pop-ups, then the last half of the damage at
// h + 1.3. Without the critical flag the three pop-ups show a third of the damage each, with it a
// sixth; the non-hit branch shows the thirds too.
double yinglongIce(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = s.host();
    const Actor S = s.S, T = s.T;
    const HitRecord& r = s.hit;
    const double c = host.getAnimEventTime(S, "Skill1", "cast");

    const Actor ice = host.spineEffect("EFF_Fairy_1.json", S, tl, host.getFrontX(T, 0), 100, host.getZ(T));
    const double b = host.getAnimDuration(ice, "Skill");
    const double e = host.getAnimEventTime(ice, "Skill", "hurt");
    const double h = c + e;
    playAnim(ctx, S, tl, "Skill1", 2.4);
    flash(ctx, S, flashAtUnit(host, S, -50, 100), tl, tl, s.at(0.3));
    playSound(ctx, S, s.at(0.2), petSkillVoice(31028));
    playAnim(ctx, ice, s.at(c), "Skill", 0);
    playSound(ctx, S, s.at(c + 1.4), "sound/ice.wav");

    const bool critical = r.hit() && r.ct == 1.0;
    if (r.hit()) {
        hurtVoice(ctx, T, s.at(h));
        hurtAnim(ctx, T, s.at(h), 0.2);
    }
    show(ctx, T, r, s.at(h), critical ? 6 : 3, 3, 0.2);
    if (r.hit()) {
        hurtAnim(ctx, T, s.at(h + 0.2), 0.2);
        hurtAnim(ctx, T, s.at(h + 0.4), 0.9);
        hurtVoice(ctx, T, s.at(h + 1.3));
        hurtAnim(ctx, T, s.at(h + 1.3), 0.5);
        reportHpLoss(ctx, T, s.at(h + 1.3), r.damage());
    }
    show(ctx, T, r, s.at(h + 1.3), 2, 1, 0.2);
    if (r.hit() && handOverBuff(ctx, T, r, "920100", s.at(c + b - 0.1))) tint(ctx, T, s.at(h + 1.3), 0x00ccff);

    host.addAction(ice, s.at(c + b), kRemove);
    return dimmedFor(ctx, tl, c + b);
}

using namespace rows;

// ---- the row ------------------------------------------------------------------------------------

/// Whom the member strikes.
enum class Struck : std::uint8_t { firstTarget, everyTarget };

/// The moves that the skill forms of pet attacks keep: an instant move at 0 to (front x of T at
/// `front`, y, z of T − 0.1), and one at `backAt` to (x of S, 0, z of S).
struct Moves {
    double front = 0;
    Coord y{};
    Formula backAt{};  // none: the sponsor does not move
    constexpr bool given() const noexcept { return backAt.given(); }
};
constexpr Moves jumpTo(double front, Coord y, Formula backAt) { return {front, y, backAt}; }

struct PetDamage {
    std::string_view name;
    Struck strikes;
    // the member's own values
    Reading c{}, A{}, b{}, e{};
    // table A: staging
    Formula voiceAt;
    Anim anim;
    Flash flash{};
    Moves moves{};
    Series<Sound, 3> sounds{};  // on S, once
    Effect effect{};            // one per struck target; its places name that target T
    Series<Sound, 3> targetSounds{};  // on S, once for each struck target
    Formula duration;
    Formula emptyDuration{};  // members that strike every target, with an empty target list
    // table B: outcome on each struck target
    Formula hitMoment;
    Series<Hurt, 5> hurts{};
    Series<Formula, 2> hurtVoices{};
    Formula hpLossAt;
    Popups show;        // hit branch: `hurt1` or `hurt` by `ct`
    Popups missShow{};  // non-hit branch, `hurt3`; none: the shape of `show`
    Buff buff{};        // on a landed blow
    Hook onLanded{};    // a further step of a landed blow
};

// ---- the members' own steps ---------------------------------------------------------------------

// skill_31008: a landed blow flashes the screen red.
void redFlash(const Strike& s) { s.ctx.host().mask(s.at(h), 0.2, 0xff0000, maskOpacity(1)); }

// ---- the catalogue ------------------------------------------------------------------------------

constexpr Place besideS(double dx, double dy) { return {ofS(dx), ofS(dy), ofS(-0.1)}; }
constexpr Series<Hurt, 5> fiveHurts(double last) {
    return {{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.2}, {h + 0.6, 0.2}, {h + 0.8, last}};
}
constexpr std::uint32_t kGreen = 0x60ff55, kBlue = 0x00ccff, kOrange = 0xff6630;

constexpr PetDamage kPetDamage[] = {
    // A is read from "Skill1" although S plays "Skill2"; the buff 0.6 s after the hit moment.
    {.name = "skill_31001", .strikes = Struck::firstTarget, .A = lengthOf("Skill1"), .b = effectLengthOf("Skill"),
     .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = {0.9, 0.9, 1.2, besideS(30, 130)},
     .sounds = {{A - 0.6, "sound/Poison.wav"}},
     .effect = ownedByTarget(skeletal("EFF_Human_0.json", A - 0.6, {ofT(), fixed(100), ofT()}, {A - 0.6, "Skill", 0},
                                      b + A - 0.6)),
     .duration = b + A - 0.6,
     .hitMoment = A - 0.6 + e, .hurts = {{h, 0.7}}, .hurtVoices = {h - 0.1}, .hpLossAt = h,
     .show = {.at = h},
     .buff = {.id = "920000", .at = h + 0.6, .tint = {kGreen, h}}},
    {.name = "skill_31004", .strikes = Struck::everyTarget, .A = lengthOf("Skill1"),
     .voiceAt = 0, .anim = {0, "Skill1", 0}, .flash = {0.7, 0.7, 1.1, besideS(-15, 200)},
     .sounds = {{A - 0.4, "sound/ice.wav"}},
     .effect = particle("EFF_Fairy_3.pe", A - 0.4, {frontOfT(170), fixed(50), ofT()}, A + 0.8),
     .duration = A + 0.8, .emptyDuration = A - 0.4,
     .hitMoment = A - 0.2, .hurts = {{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.5}}, .hurtVoices = {h},
     .hpLossAt = h + 0.4,
     .show = {.at = h, .count = 3, .every = 0.2, .damage = splitDamage},
     .buff = {.id = "920100", .at = A + 0.7, .tint = {kBlue, A + 0.2}}},
    {.name = "skill_31006", .strikes = Struck::everyTarget, .c = eventOf("Skill1", "cast"),
     .voiceAt = 0, .anim = {0, "Skill1", 2}, .flash = {0.2, 0.2, 0.5, besideS(-60, 140)},
     .sounds = {{c, "sound/Fire2.wav"}},
     .effect = particle("EFF_Demon_2.pe", c, {frontOfT(200), fixed(300), ofT()}, c + 2),
     .duration = c + 2, .emptyDuration = c,
     .hitMoment = c + 0.3, .hurts = fiveHurts(0.7), .hurtVoices = {h}, .hpLossAt = h + 0.8,
     .show = {.at = h, .count = 5, .every = 0.2, .damage = splitDamage}},
    // The skill form of attack_11008, with its instant moves; the HP loss at the fixed 1.0,
    // whatever the hit moment; a landed blow flashes red.
    {.name = "skill_31008", .strikes = Struck::firstTarget, .A = lengthOf("Skill1"), .b = effectLengthOf("Skill"),
     .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0, .anim = {0, "Skill1", 0}, .flash = {0, 0, 0.3, {frontOfT(150), ofT(100), ofT(-0.1)}},
     .moves = jumpTo(150, fixed(0), A),
     .sounds = {{A - 0.7, "sound/SuperPause.wav"}},
     .effect = skeletal("EFF_Pet_0.json", 0, {frontOfT(50), fixed(130), ofT()}, {A - 0.6, "Skill", 0}, b + A - 0.2),
     .duration = b + A - 0.2,
     .hitMoment = b + e + 0.5, .hurts = {{h, 0.8}}, .hurtVoices = {h}, .hpLossAt = 1.0,
     .show = {.at = h},
     .onLanded = step(redFlash, h)},
    // The skill form of attack_11010, with its instant moves; no flash and no effect; one hurt
    // voice for the three "Hurt"s.
    {.name = "skill_31010", .strikes = Struck::firstTarget, .A = lengthOf("Skill1"),
     .voiceAt = 0, .anim = {0, "Skill1", 0},
     .moves = jumpTo(100, ofT(), A),
     .sounds = {{0.2, "sound/Slash1.wav"}, {0.7, "sound/Slash1.wav"}, {1.2, "sound/Slash1.wav"}},
     .duration = A,
     .hitMoment = 0.2, .hurts = {{0.2, 0.5}, {0.7, 0.5}, {1.2, 0.6}}, .hurtVoices = {0.2}, .hpLossAt = 1.2,
     .show = {.at = 0.15, .count = 3, .every = 0.5, .damage = splitDamage},
     .buff = {.id = "920010", .at = A - 0.1}},
    {.name = "skill_31017", .strikes = Struck::everyTarget, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"), .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0.5, .anim = {0, "Skill2", 0}, .flash = {0, 0, 0.3, besideS(0, 80)},
     .effect = ownedByTarget(skeletal("EFF_Pet_6.json", c, {frontOfT(-10), fixed(140), ofT(-0.1)}, {c, "Skill", 0},
                                      c + b)),
     .targetSounds = {{c + e, "sound/LightHit.wav"}, {c + e + 0.1, "sound/LightHit.wav"},
                      {c + e + 0.2, "sound/LightHit.wav"}},
     .duration = c + b, .emptyDuration = c,
     .hitMoment = c + e, .hurts = {{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.5}}, .hurtVoices = {h},
     .hpLossAt = h + 0.4,
     .show = {.at = h, .count = 3, .every = 0.2, .damage = splitDamage},
     .buff = {.id = "920080", .at = c + b - 0.1}},
    {.name = "skill_31020", .strikes = Struck::everyTarget, .c = eventOf("Skill1", "cast"),
     .b = effectLengthOf("Skill"), .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0.4, .anim = {0, "Skill1", 0}, .flash = {0, 0, 0.3, besideS(0, 100)},
     .sounds = {{c, "sound/Fire.wav"}},
     .effect = skeletal("EFF_Demon_4.json", c, {frontOfT(150), fixed(50), ofT()}, {c, "Skill", 0}, c + b),
     .duration = c + b, .emptyDuration = c,
     .hitMoment = c + e, .hurts = fiveHurts(0.6), .hurtVoices = {h}, .hpLossAt = h + 0.8,
     .show = {.at = h, .count = 5, .every = 0.2, .damage = splitDamage},
     .buff = {.id = "920090", .at = c + b - 0.1, .tint = {kOrange, h + 0.8}}},
    // No flash.
    {.name = "skill_31022", .strikes = Struck::everyTarget, .b = effectLengthOf("Skill"),
     .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0, .anim = {0, "Skill1", 0},
     .effect = ownedByTarget(skeletal("EFF_Pet_7.json", 0, {frontOfT(50), fixed(130), ofT()}, {0, "Skill", 0}, b)),
     .targetSounds = {{e, "sound/Hit.wav"}},
     .duration = b + 0.1, .emptyDuration = 0.1,
     .hitMoment = e, .hurts = {{h, 0.6}}, .hurtVoices = {h}, .hpLossAt = h,
     .show = {.at = h}},
    {.name = "skill_31024", .strikes = Struck::firstTarget, .c = eventOf("Skill1", "cast"),
     .b = effectLengthOf("Skill"), .e = effectEventOf("Skill", "hurt"),
     .voiceAt = 0, .anim = {0, "Skill1", 1.9}, .flash = {0, 0, 0.3, besideS(0, 100)},
     .sounds = {{c, "sound/Fire.wav"}},
     .effect = ownedByTarget(skeletal("EFF_Demon_1.json", c, {frontOfT(20), fixed(50), ofT()}, {c, "Skill", 0},
                                      c + b)),
     .duration = c + b,
     .hitMoment = c + e, .hurts = {{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 0.2}, {h + 0.6, 0.7}}, .hurtVoices = {h},
     .hpLossAt = h + 0.6,
     .show = {.at = h, .count = 4, .every = 0.2, .damage = splitDamage},
     .buff = {.id = "920090", .at = c + b - 0.1, .tint = {kOrange, h + 0.6}}},
    // `hurt1` 0.1 s after the hit moment, `hurt` at it.
    {.name = "skill_31026", .strikes = Struck::firstTarget, .c = eventOf("Skill1", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill1", 2}, .flash = {0, 0, 0.3, besideS(20, 60)},
     .sounds = {{c, "sound/guangzhu.wav"}},
     .effect = skeletal("EFF_Fairy_6.json", 0, {frontOfT(-20), fixed(220), ofT(-0.1)}, {c, "Skill", 0}, c + b),
     .duration = c + b,
     .hitMoment = c, .hurts = fiveHurts(1), .hurtVoices = {h}, .hpLossAt = h + 0.8,
     .show = {.at = h, .flaggedAt = h + 0.1, .count = 5, .every = 0.2, .damage = splitDamage}},
};

// Each row is a pet's skill, and plays that pet's voice.
static_assert(namesPetSkills(kPetDamage));

// ---- the row check ------------------------------------------------------------------------------
// The cells in the order the template evaluates them, each at its phase.

constexpr void checkRow(Check& check, const PetDamage& m) {
    const bool every = m.strikes == Struck::everyTarget;
    check.required(".voiceAt", m.voiceAt, Phase::called);
    check.required(".anim", m.anim.at, Phase::called);
    check.flash(".flash", m.flash, Phase::called);
    check.cell(".moves", m.moves.backAt, Phase::called);
    check.times(".sounds", m.sounds, Phase::called);
    check.unread(".effect.afterAnim", m.effect.afterAnim.given(), "by this family");
    check.effect(".effect", m.effect, Phase::called);
    check.times(".targetSounds", m.targetSounds, Phase::effect);
    check.required(".hitMoment", m.hitMoment, Phase::effect);
    check.times(".hurts", m.hurts, Phase::staged);
    check.times(".hurtVoices", m.hurtVoices, Phase::staged);
    check.buff(".buff", m.buff, Phase::staged);
    check.hook(".onLanded", m.onLanded, Phase::staged);
    check.required(".hpLossAt", m.hpLossAt, Phase::staged);
    check.displays(m.show, m.missShow, Phase::staged);
    check.required(".duration", m.duration, Phase::staged);
    // Without targets no effect exists: the duration given for that case uses what is read when called.
    if (every) check.required(".emptyDuration", m.emptyDuration, Phase::called);
    check.unread(".emptyDuration", !every && m.emptyDuration.given(), "by a member that strikes the first target");
    for (const auto& [cell, v, r] : {std::tuple{".c", c, m.c}, {".A", A, m.A}, {".b", b, m.b}, {".e", e, m.e}})
        check.reading(cell, v, r, m.effect.given());
}
static_assert(valid<firstFault(kPetDamage, checkRow)>());

// ---- the template -------------------------------------------------------------------------------

/// The member's staging on one struck target: its main effect and the sounds made for it.
void stageOne(const PetDamage& m, Strike& t) {
    if (m.effect.given()) {
        t.effect = createEffect(t, m.effect);
        t.read(b, m.b);
        t.read(e, m.e);
        finishEffect(t, m.effect);
    }
    play(t, m.targetSounds);
}

/// The outcome on one struck target, once every struck target's effect is made.
void strikeOne(const PetDamage& m, Strike& t) {
    const Context& ctx = t.ctx;
    t.workOut(h, m.hitMoment);
    if (t.hit.hit()) {
        for (const Hurt& hurt : m.hurts) hurtAnim(ctx, t.T, t.at(hurt.at), hurt.length);
        for (const Formula& voice : m.hurtVoices) hurtVoice(ctx, t.T, t.at(voice));
        if (m.buff.given()) handOver(t, m.buff);
        if (m.onLanded.given()) m.onLanded.run(t);
        reportHpLoss(ctx, t.T, t.at(m.hpLossAt), t.hit.damage());
        show(t, m.show, true, t.hit.ct);
    } else {
        show(t, nonHit(m.show, m.missShow), false, t.hit.ct);
    }
}

double strike(const PetDamage& m, const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const bool every = m.strikes == Struck::everyTarget;
    if (sp.empty() || (!every && tg.empty())) return 0;
    Host& host = ctx.host();
    // S's place is read only by the members that move it. The target is the first, or none in a
    // member that strikes every target of an empty list.
    Strike s = Strike::of(ctx, sp, tg, pa, tl, m.moves.given() ? positionOf(host, sp[0]) : Point{});
    s.read(c, m.c);
    s.read(A, m.A);

    // The voice and the animation, the flash, the moves and the sounds made once.
    playSound(ctx, s.S, s.at(m.voiceAt), petSkillVoice(m.name));
    play(s, m.anim);
    if (m.flash.given()) flashOf(s, m.flash);
    if (m.moves.given()) {
        dash(ctx, s.S, s.T, tl, m.moves.front, 0, placeOf(host, s.S, s.T, {{}, m.moves.y, {}}).y);
        returnMove(ctx, s.S, {s.home.x, 0, s.home.z}, s.at(m.moves.backAt), 0);
    }
    play(s, m.sounds);

    // Each struck target at the same moments; the duration takes the last target's values.
    if (!every) {
        stageOne(m, s);
        strikeOne(m, s);
    } else {
        if (tg.empty()) return dimmedFor(ctx, tl, m.emptyDuration(s.v));
        // Every target's effect first, then the outcomes, which read b and e as the last effect
        // gave them.
        stageEveryTarget(s, [&](Strike& t) { stageOne(m, t); });
        for (std::size_t a = 0; a < tg.size(); ++a) {
            Strike t = s.on(a);
            strikeOne(m, t);
        }
    }
    return dimmedFor(ctx, tl, m.duration(s.v));
}

constexpr auto kEntries = entriesOf<kPetDamage, strike, Kind::skill>(
    Choreography{"skill_31012", Kind::skill, qilinBlade}, Choreography{"skill_31015", Kind::skill, turtleHammer},
    Choreography{"skill_31027", Kind::skill, qiongqiGrab}, Choreography{"skill_31028", Kind::skill, yinglongIce});

}  // namespace

std::span<const Choreography> petDamageSkillEntries() { return kEntries; }
std::span<const CatalogueCheck> petDamageSkillCatalogues() {
    return rows::checkOnly<kPetDamage, checkRow>("skills/pet_damage.cpp kPetDamage");
}

}  // namespace battlefx::battle
