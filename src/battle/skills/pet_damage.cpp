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

constexpr Choreography kEntries[] = {
    {"skill_31012", Kind::skill, skill31012},
    {"skill_31015", Kind::skill, skill31015},
    {"skill_31027", Kind::skill, skill31027},
    {"skill_31028", Kind::skill, skill31028},
};

}  // namespace

std::span<const Choreography> petDamageSkillEntries() { return kEntries; }

}  // namespace battlefx::battle
