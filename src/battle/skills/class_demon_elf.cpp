// The class skills of the Demon and Elf races, skill_30020 .. skill_30028 and
// skill_30030 .. skill_30038.
//
// They follow the class skill template without animation sets: "gd" only enters the voice. Most
// Demon members show the flash later and higher; three reach the target with an instant jump; the
// sponsor plays "Win" after its cast animation in eleven members, and the Elf strike members then
// "Skill2E" when the main effect ends. Times below are offsets from the start time `tl`, each
// summed as the formula reads and then added to `tl`.
#include "battle/families.hpp"
#include "battle/skills/class_skill.hpp"

namespace battlefx::battle {

namespace {

using namespace class_skill;

// ---- members told step by step ------------------------------------------------------------------

// skill_30021 (Demon): no main effect; the sponsor jumps before the target and strikes at fixed
// moments with three voices, under a short white mask.
double skill30021(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const HitRecord& hit = pa.hitRecord(0);
    const Point home = positionOf(host, S);
    const double d = host.getAnimDuration(S, "Skill1");

    voice(ctx, S, tl + 0.3, Race::demon, 1);
    voice(ctx, S, tl + 0.8, Race::demon, 2);
    voice(ctx, S, tl + 1.3, Race::demon, 3);
    playAnim(ctx, S, tl, "Skill1", 0);
    jumpTo(ctx, S, T, tl, 150);
    flashBeforeTarget(ctx, S, T, tl, 150);
    for (double t : {0.3, 0.8, 1.3}) playSound(ctx, S, tl + t, "sound/Fuzikan.wav");

    const double dm = hit.damage();
    if (hit.hit()) {
        for (double t : {0.4, 0.9, 1.4}) hurtVoice(ctx, T, tl + t);
        hurtAnim(ctx, T, tl + 0.4, 0.5);
        hurtAnim(ctx, T, tl + 0.9, 0.5);
        hurtAnim(ctx, T, tl + 1.4, 0.8);
        reportHpLoss(ctx, T, tl + 1.4, dm);
        handOverBuff(ctx, T, hit, "920010", tl + (d - 0.1));
        showOn(ctx, T, hit, tl + 0.4, dm / 4, 2, 0.5);
        showOn(ctx, T, hit, tl + 1.4, dm / 2, 1, 0);
    } else {
        showOn(ctx, T, hit, tl + 0.4, dm, 3, 0.5);
    }
    jumpBack(ctx, S, home, tl + d);

    const double duration = d + 0.1;
    dim(ctx, tl, duration);
    host.mask(tl + 1.3, 0.05, 0xffffff, maskOpacity(0.40));
    return duration;
}

// skill_30025 (Demon): a status skill on every target. Every target reels and gets buff 920080
// whatever its outcome; only the first target's `ht` of exactly 0 shows the non-hit label.
double skill30025(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty()) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0];
    const double c = host.getAnimEventTime(S, "Skill2", "cast");
    const double skill2 = host.getAnimDuration(S, "Skill2");
    EffectPerTarget effects(tg, [&](Actor Ta) {
        return host.spineEffect("EFF_Demon_3.json", Ta, tl + c, host.getFrontX(Ta, 0), 60, host.getZ(Ta));
    });
    const double De = lengthOn(host, effects.first(), "Skill");

    voice(ctx, S, tl, Race::demon, 0);
    playAnim(ctx, S, tl, "Skill2", 0);
    playAnim(ctx, S, tl + skill2, "Win", c + De - skill2);
    demonFlash(ctx, S, tl);
    playSound(ctx, S, tl + c, "sound/LockBefore.wav");
    playSound(ctx, S, tl + (c + 1.4), "sound/Lock.wav");

    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Actor Ta = tg[a], fx = effects.of(a);
        playAnim(ctx, fx, tl + c, "Skill", 0);
        host.addAction(fx, tl + (c + De), action::remove());
        hurtVoice(ctx, Ta, tl + (c + 0.8));
        hurtVoice(ctx, Ta, tl + (c + 1.6));
        hurtAnim(ctx, Ta, tl + (c + 0.8), 1.3);
        hurtAnim(ctx, Ta, tl + (c + 1.6), 0.9);
        handOverBuff(ctx, Ta, pa.hitRecord(a), "920080", tl + (c + De - 0.1));
    }
    if (!tg.empty() && pa.hitRecord(0).ht == 0.0) missLabel(ctx, tg[0], tl + (c + De - 0.5));

    const double duration = c + De;
    dim(ctx, tl, duration);
    return duration;
}

// skill_30027 (Demon): three blows, the first of them timed by the effect at B = H − 0.2, which may
// fall before, between or after the other two; buff 920123 is handed over with each blow.
double skill30027(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const HitRecord& hit = pa.hitRecord(0);
    const Actor fx = host.spineEffect("EFF_Demon_5.json", S, tl, host.getFrontX(T, 0), 80, host.getZ(T));
    const double c = host.getAnimEventTime(S, "Skill2", "cast");
    const double skill2 = host.getAnimDuration(S, "Skill2");
    const double De = host.getAnimDuration(fx, "Skill");
    const double H = c + host.getAnimEventTime(fx, "Skill", "hurt");
    const double B = H - 0.2;

    voice(ctx, S, tl, Race::demon, 0);
    playAnim(ctx, S, tl, "Skill2", 0);
    playAnim(ctx, S, tl + skill2, "Win", c + De - skill2);
    demonFlash(ctx, S, tl);
    playAnim(ctx, fx, tl + (c - 0.2), "Skill", 0);
    host.addAction(fx, tl + (c + De), action::remove());
    playSound(ctx, S, tl + (c + 0.1), "sound/Heart.wav");
    playSound(ctx, S, tl + (c + 1.1), "sound/Heart.wav");
    playSound(ctx, S, tl + H, "sound/Slash0.wav");

    const double dm = hit.damage();
    if (hit.hit()) {
        hurtVoice(ctx, T, tl + (H - 0.1));
        hurtAnim(ctx, T, tl + B, 1);
        hurtAnim(ctx, T, tl + (c + 0.1), 1);
        hurtAnim(ctx, T, tl + (c + 1.1), 0.8);
        reportHpLoss(ctx, T, tl + (c + 1), dm);
        for (double at : {B, c + 0.1, c + 1.1}) handOverBuff(ctx, T, hit, "920123", tl + at);
        showOn(ctx, T, hit, tl + (c + 0.1), dm / 4, 1, 0);
        showOn(ctx, T, hit, tl + (c + 1), dm / 4, 1, 0);
        showOn(ctx, T, hit, tl + B, dm / 2, 1, 0);
    } else {
        for (double at : {c + 0.1, c + 1, B}) showOn(ctx, T, hit, tl + at, dm, 1, 0);
    }

    const double duration = c + De;
    dim(ctx, tl, duration);
    host.mask(tl + B, 0.1, 0xff0000, maskOpacity(1));
    return duration;
}

constexpr Choreography kEntries[] = {
    {"skill_30021", Kind::skill, skill30021},
    {"skill_30025", Kind::skill, skill30025},
    {"skill_30027", Kind::skill, skill30027},
};

}  // namespace

std::span<const Choreography> classDemonElfEntries() { return kEntries; }

}  // namespace battlefx::battle
