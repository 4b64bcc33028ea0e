// The pet support skills: sixteen of the thirty pet skills.
//
// A pet support skill plays the pet's voice and one animation of the sponsor, shows its flash beside
// the sponsor and its own effect, and hands one or two buffs over to the first target or to every
// target at the same moment, whatever the blow's outcome. Four of them mark a target that the
// skill did not reach (`ht` exactly 0) with the non-hit label. None reports HP loss or shows a
// damage number. Members that treat every target return their duration with the effect's length
// taken as 0 when the target list is empty; members that treat the first target do nothing then.
//
// The members told step by step are plain functions over the idioms below; the others are rows of
// one template.
#include "battle/attacks/pets.hpp"
#include "battle/families.hpp"
#include "battle/idioms.hpp"

namespace battlefx::battle {

namespace {

/// The pet's voice for a skill id.
constexpr std::string_view voiceOf(int skillId) { return petSkillVoice(skillId); }

/// Whether the skill did not reach the target: `ht` exactly 0 (absent is not 0).
bool missed(const HitRecord& r) { return r.ht == 0.0; }

// ---- skill_31000 (pet 0, the first target) ------------------------------------------------------
// The butterfly's dust: the non-hit label when `ht` is 0, the hit reaction for any other `ht`
// (absent included), and buff 920080 in both cases. No HP loss either way.
double skill31000(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const HitRecord& r = pa.hitRecord(0);
    const double A = host.getAnimDuration(S, "Skill1");

    playSound(ctx, S, tl, voiceOf(31000));
    playAnim(ctx, S, tl, "Skill1", 0);
    flash(ctx, S, flashAtUnit(host, S, 30, 130), tl + 0.9, tl + 0.9, tl + 1.2);
    if (missed(r)) missLabel(ctx, T, tl + 1.3);

    const Actor dust = host.spineEffect("EFF_Pet_1.json", S, tl + A - 0.6, host.getFrontX(T, 0), 100, host.getZ(T));
    const double b = host.getAnimDuration(dust, "Skill");
    playAnim(ctx, dust, tl + A - 0.6, "Skill", 0);
    playSound(ctx, S, tl + A - 0.6, "sound/hudiemabi.wav");
    if (!missed(r)) {
        hurtVoice(ctx, T, tl + A - 0.5);
        hurtAnim(ctx, T, tl + A - 0.5, 0.8);
        hurtAnim(ctx, T, tl + A + 0.3, 0.6);
    }
    handOverBuff(ctx, T, r, "920080", tl + b + A - 0.7);
    host.addAction(dust, tl + b + A - 0.6, action::remove());

    const double duration = b + A - 0.6;
    dim(ctx, tl, duration);
    return duration;
}

// ---- skill_31016 (pet 8, every target) ----------------------------------------------------------
// A lock over each target, then buff 920030 to each that has it.
double skill31016(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty()) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0];
    const double c = host.getAnimEventTime(S, "Skill1", "cast");

    flash(ctx, S, flashAtUnit(host, S, 0, 80), tl, tl, tl + 0.3);
    playAnim(ctx, S, tl, "Skill1", 0);
    playSound(ctx, S, tl + 0.5, voiceOf(31016));
    playSound(ctx, S, tl + c, "sound/LockBefore.wav");

    double b = 0;  // the last target's, for the duration; none without targets
    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Actor X = tg[a];
        const Actor lock =
            host.spineEffect("EFF_Pet_8.json", S, tl + c, host.getFrontX(X, 0), host.getY(X) + 50, host.getZ(X) - 0.1);
        b = host.getAnimDuration(lock, "Skill");
        playAnim(ctx, lock, tl + c, "Skill", 0);
        handOverBuff(ctx, X, pa.hitRecord(a), "920030", tl + c + b - 0.1);
        host.addAction(lock, tl + c + b, action::remove());
    }

    const double duration = c + b;
    dim(ctx, tl, duration);
    return duration;
}

// ---- skill_31023 (pet 11, every target) ---------------------------------------------------------
// A debuff over each target at the end of the sponsor's animation; a target the skill did not
// reach shows the non-hit label and still gets buff 920060 when its record holds it.
double skill31023(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty()) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0];
    const double A = host.getAnimDuration(S, "Skill2");

    flash(ctx, S, flashAtUnit(host, S, 0, 100), tl, tl, tl + 0.3);
    playAnim(ctx, S, tl, "Skill2", 0);
    playSound(ctx, S, tl + A - 0.3, voiceOf(31023));
    playSound(ctx, S, tl + A, "sound/Debuff.wav");

    double b = 0;  // the last target's, for the duration; none without targets
    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Actor X = tg[a];
        const HitRecord& r = pa.hitRecord(a);
        const Actor debuff =
            host.spineEffect("EFF_Pet_2.json", X, tl + A, host.getFrontX(X, 0), host.getY(X) + 174, host.getZ(X) + 0.1);
        b = host.getAnimDuration(debuff, "Skill");
        playAnim(ctx, debuff, tl + A, "Skill", 0);
        if (missed(r)) missLabel(ctx, X, tl + A + 0.1);
        handOverBuff(ctx, X, r, "920060", tl + A + b - 0.1);
        host.addAction(debuff, tl + A + b, action::remove());
    }

    const double duration = A + b;
    dim(ctx, tl, duration);
    return duration;
}

constexpr Choreography kEntries[] = {
    {"skill_31000", Kind::skill, skill31000},
    {"skill_31016", Kind::skill, skill31016},
    {"skill_31023", Kind::skill, skill31023},
};

}  // namespace

std::span<const Choreography> petSupportSkillEntries() { return kEntries; }

}  // namespace battlefx::battle
