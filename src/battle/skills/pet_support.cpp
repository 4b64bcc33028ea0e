// The pet support skills: sixteen of the thirty pet skills, one template, thirteen rows and three
// members written out.
//
// A pet support skill plays the pet's voice and one animation of the sponsor, shows its flash beside
// the sponsor and its own effect, and hands one or two buffs over to the first target or to every
// target at the same moment, whatever the blow's outcome. Four of them mark a target that the
// skill did not reach (`ht` exactly 0) with the non-hit label. None reports HP loss or shows a
// damage number. Members that treat every target make one main effect per target and take their
// duration from the last target's; with an empty target list they still play the sponsor's part
// and return the duration their row gives for it. Members that treat the first target do nothing
// then.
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

/// Whether the skill did not reach the target: `ht` exactly 0 (absent is not 0).
bool notReached(const HitRecord& r) { return r.ht == 0.0; }

// ---- members written out ------------------------------------------------------------------------
// Before the template's values, so that a member written out names its own values as its table
// does. Every time is the start plus the member's offset, the offset summed as its table writes it.

// skill_31000 (pet 0, the first target): the butterfly's dust. The non-hit label when `ht` is 0,
// the hit reaction for any other `ht` (absent included), and buff 920080 in both cases; no HP loss
// either way.
double butterflyDust(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = s.host();
    const Actor S = s.S, T = s.T;
    const HitRecord& r = s.hit;
    const double A = host.getAnimDuration(S, "Skill1");

    playSound(ctx, S, tl, petSkillVoice(31000));
    playAnim(ctx, S, tl, "Skill1", 0);
    flash(ctx, S, flashAtUnit(host, S, 30, 130), s.at(0.9), s.at(0.9), s.at(1.2));
    if (notReached(r)) missLabel(ctx, T, s.at(1.3));

    const Actor dust = host.spineEffect("EFF_Pet_1.json", S, s.at(A - 0.6), host.getFrontX(T, 0), 100, host.getZ(T));
    const double b = host.getAnimDuration(dust, "Skill");
    playAnim(ctx, dust, s.at(A - 0.6), "Skill", 0);
    playSound(ctx, S, s.at(A - 0.6), "sound/hudiemabi.wav");
    if (!notReached(r)) {
        hurtVoice(ctx, T, s.at(A - 0.5));
        hurtAnim(ctx, T, s.at(A - 0.5), 0.8);
        hurtAnim(ctx, T, s.at(A + 0.3), 0.6);
    }
    handOverBuff(ctx, T, r, "920080", s.at(b + A - 0.7));
    host.addAction(dust, s.at(b + A - 0.6), kRemove);

    return dimmedFor(ctx, tl, b + A - 0.6);
}

// skill_31016 (pet 8, every target): a lock over each target, then buff 920030 to each that has it.
double qianLock(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = s.host();
    const Actor S = s.S;
    const double c = host.getAnimEventTime(S, "Skill1", "cast");

    flash(ctx, S, flashAtUnit(host, S, 0, 80), tl, tl, s.at(0.3));
    playAnim(ctx, S, tl, "Skill1", 0);
    playSound(ctx, S, s.at(0.5), petSkillVoice(31016));
    playSound(ctx, S, s.at(c), "sound/LockBefore.wav");

    double b = 0;  // the last target's, for the duration; none without targets
    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Actor X = tg[a];
        const Actor lock =
            host.spineEffect("EFF_Pet_8.json", S, s.at(c), host.getFrontX(X, 0), host.getY(X) + 50, host.getZ(X) - 0.1);
        b = host.getAnimDuration(lock, "Skill");
        playAnim(ctx, lock, s.at(c), "Skill", 0);
        handOverBuff(ctx, X, pa.hitRecord(a), "920030", s.at(c + b - 0.1));
        host.addAction(lock, s.at(c + b), kRemove);
    }

    return dimmedFor(ctx, tl, c + b);
}

// skill_31023 (pet 11, every target): a debuff over each target at the end of the sponsor's
// animation; a target the skill did not reach shows the non-hit label and still gets buff 920060
// when its record holds it.
double alpacaDebuff(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = s.host();
    const Actor S = s.S;
    const double A = host.getAnimDuration(S, "Skill2");

    flash(ctx, S, flashAtUnit(host, S, 0, 100), tl, tl, s.at(0.3));
    playAnim(ctx, S, tl, "Skill2", 0);
    playSound(ctx, S, s.at(A - 0.3), petSkillVoice(31023));
    playSound(ctx, S, s.at(A), "sound/Debuff.wav");

    double b = 0;  // the last target's, for the duration; none without targets
    for (std::size_t a = 0; a < tg.size(); ++a) {
        const Actor X = tg[a];
        const HitRecord& r = pa.hitRecord(a);
        const Actor debuff =
            host.spineEffect("EFF_Pet_2.json", X, s.at(A), host.getFrontX(X, 0), host.getY(X) + 174, host.getZ(X) + 0.1);
        b = host.getAnimDuration(debuff, "Skill");
        playAnim(ctx, debuff, s.at(A), "Skill", 0);
        handOverBuff(ctx, X, r, "920060", s.at(A + b - 0.1));
        host.addAction(debuff, s.at(A + b), kRemove);
    }
    // The labels once every target's effect is made.
    for (std::size_t a = 0; a < tg.size(); ++a)
        if (notReached(pa.hitRecord(a))) missLabel(ctx, tg[a], s.at(A + 0.1));

    return dimmedFor(ctx, tl, A + b);
}

using namespace rows;

// ---- the row ------------------------------------------------------------------------------------

/// Whom the member treats.
enum class Treated : std::uint8_t { firstTarget, everyTarget };

struct PetSupport {
    std::string_view name;
    Treated treats;
    // the member's own values
    Reading c{}, A{}, b{};
    // table A: staging
    Formula voiceAt;
    Anim anim;
    Flash flash;
    Series<Sound, 2> sounds{};  // on S, once
    Effect effect;              // one per treated target; its places name that target T
    Formula duration;
    Formula emptyDuration{};  // members that treat every target, with an empty target list
    // table B: on each treated target
    Series<Buff, 2> buffs;  // in this order, whatever the target's `ht`
    Formula labelAt{};      // the non-hit label for `ht` 0; none: the member shows none
};

// ---- the catalogue ------------------------------------------------------------------------------

constexpr Place besideS(double dx, double dy) { return {ofS(dx), ofS(dy), ofS(-0.1)}; }
// The flash of most members: at once beside S, 100 above it, removed at 0.3.
constexpr Flash kFlashAbove = {0, 0, 0.3, besideS(0, 100)};
constexpr Anim skill(Formula at) { return {at, "Skill", 0}; }

constexpr PetSupport kPetSupport[] = {
    {.name = "skill_31002", .treats = Treated::everyTarget, .c = eventOf("Skill1", "cast"),
     .voiceAt = 0, .anim = {0, "Skill1", 0}, .flash = kFlashAbove,
     .sounds = {{c - 0.4, "sound/Qin.wav"}},
     .effect = ownedByTarget(particle("EFF_Pet_4.pe", c, {frontOfT(0), ofT(100), ofT()}, c + 1.5)),
     .duration = c + 1.5, .emptyDuration = c,
     .buffs = {{.id = "920134", .at = c + 1.4}}, .labelAt = c + 0.2},
    {.name = "skill_31003", .treats = Treated::everyTarget, .c = eventOf("Skill2", "cast"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = kFlashAbove,
     .sounds = {{0.3, "sound/Qin.wav"}},
     .effect = ownedByTarget(particle("EFF_Pet_4.pe", c, {frontOfT(0), ofT(100), ofT()}, c + 1.5)),
     .duration = c + 1.5, .emptyDuration = c,
     .buffs = {{.id = "920112", .at = c + 1.4}}},
    // The effect stands at the sponsor.
    {.name = "skill_31005", .treats = Treated::firstTarget, .A = lengthOf("Skill2"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = {0.7, 0.7, 1.0, besideS(-15, 200)},
     .sounds = {{A, "sound/Heal1.wav"}},
     .effect = particle("EFF_Fairy_0.pe", A - 0.2, {ofS(), fixed(190), ofS()}, A + 1.9),
     .duration = A + 1.9,
     .buffs = {{.id = "920123", .at = A + 1.8}}},
    {.name = "skill_31007", .treats = Treated::everyTarget, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill2", 1.9}, .flash = {0.2, 0.2, 0.5, besideS(-60, 140)},
     .sounds = {{c, "sound/Buff.wav"}},
     .effect = skeletal("EFF_Pet_3.json", c, {frontOfT(0), fixed(180), ofT(0.1)}, skill(c), c + b),
     .duration = c + b, .emptyDuration = c,
     .buffs = {{.id = "920030", .at = c + b - 0.1}}},
    {.name = "skill_31009", .treats = Treated::everyTarget, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill2", 2.2}, .flash = kFlashAbove,
     .sounds = {{c, "sound/Buff.wav"}},
     .effect = skeletal("EFF_Pet_3.json", c, {frontOfT(0), fixed(170), ofT(0.1)}, skill(c), c + b),
     .duration = c + b, .emptyDuration = c,
     .buffs = {{.id = "920030", .at = c + b - 0.1}}},
    // Two buffs at one moment, "920030" first; the effect stands at the sponsor.
    {.name = "skill_31011", .treats = Treated::firstTarget, .A = lengthOf("Skill2"), .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = kFlashAbove,
     .effect = skeletal("EFF_Pet_5.json", A, {frontOfS(0), fixed(160), ofS(0.1)}, skill(A), A + b),
     .duration = A + b,
     .buffs = {{.id = "920030", .at = A + b - 0.1}, {.id = "920135", .at = A + b - 0.1}}},
    {.name = "skill_31013", .treats = Treated::everyTarget, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0.4, .anim = {0, "Skill2", 0}, .flash = {0, 0, 0.3, besideS(20, 110)},
     .sounds = {{c, "sound/Buff.wav"}},
     .effect = skeletal("EFF_Pet_3.json", c, {frontOfT(0), fixed(160), ofT(0.1)}, skill(c), c + b),
     .duration = c + b, .emptyDuration = c,
     .buffs = {{.id = "920030", .at = c + b - 0.1}}},
    {.name = "skill_31014", .treats = Treated::everyTarget, .A = lengthOf("Skill1"), .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill1", 0}, .flash = {0.1, 0.1, 0.4, besideS(10, 160)},
     .sounds = {{A, "sound/Adddefense.wav"}},
     .effect = skeletal("EFF_Human_3.json", A, {frontOfT(0), fixed(100), ofT()}, skill(A), A + b),
     .duration = A + b, .emptyDuration = A,
     .buffs = {{.id = "920020", .at = A + b - 0.1}}},
    // c is read from "Skill1" although S plays "Skill2".
    {.name = "skill_31018", .treats = Treated::everyTarget, .c = eventOf("Skill1", "cast"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = kFlashAbove,
     .sounds = {{c, "sound/Heal1.wav"}},
     .effect = particle("EFF_Fairy_0.pe", c, {ofT(), fixed(175), ofT()}, c + 2),
     .duration = c + 2, .emptyDuration = c,
     .buffs = {{.id = "920123", .at = c + 1.9}}},
    {.name = "skill_31019", .treats = Treated::firstTarget, .c = eventOf("Skill2", "cast"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = kFlashAbove,
     .sounds = {{c + 0.2, "sound/Heartmove.wav"}, {c + 1.3, "sound/Sweet.wav"}},
     .effect = ownedByTarget(particle("EFF_Elf_2.pe", c, {frontOfT(0), fixed(100), ofT()}, c + 1.5)),
     .duration = c + 1.5,
     .buffs = {{.id = "920122", .at = c + 1.4}}, .labelAt = c + 1.2},
    {.name = "skill_31021", .treats = Treated::everyTarget, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = kFlashAbove,
     .sounds = {{c, "sound/Debuff.wav"}},
     .effect = ownedByTarget(skeletal("EFF_Pet_2.json", c, {frontOfT(0), ofT(170), ofT(0.1)}, skill(c), c + b)),
     .duration = c + b, .emptyDuration = c,
     .buffs = {{.id = "920135", .at = c + b - 0.1}}, .labelAt = c + 0.1},
    // The effect stands at the sponsor.
    {.name = "skill_31025", .treats = Treated::firstTarget, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill2", 1.9}, .flash = kFlashAbove,
     .sounds = {{c, "sound/Buff.wav"}},
     .effect = skeletal("EFF_Pet_3.json", c, {frontOfS(0), fixed(170), ofS(0.1)}, skill(c), c + b),
     .duration = c + b,
     .buffs = {{.id = "920102", .at = c + b - 0.1}}},
    {.name = "skill_31029", .treats = Treated::everyTarget, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0.2, .anim = {0, "Skill2", 0}, .flash = {0, 0, 0.3, besideS(-50, 100)},
     .sounds = {{c, "sound/Buff.wav"}},
     .effect = skeletal("EFF_Pet_3.json", c, {frontOfT(0), ofT(174), ofT(0.1)}, skill(c), c + b),
     .duration = c + b, .emptyDuration = c,
     .buffs = {{.id = "920030", .at = c + b - 0.1}}},
};

// Each row is a pet's skill, and plays that pet's voice.
static_assert(namesPetSkills(kPetSupport));

// ---- the row check ------------------------------------------------------------------------------
// The cells in the order the template evaluates them, each at its phase.

constexpr void checkRow(Check& check, const PetSupport& m) {
    const bool every = m.treats == Treated::everyTarget;
    check.required(".voiceAt", m.voiceAt, Phase::called);
    check.required(".anim", m.anim.at, Phase::called);
    check.flash(".flash", m.flash, Phase::called);
    check.times(".sounds", m.sounds, Phase::called);
    check.unread(".effect.afterAnim", m.effect.afterAnim.given(), "by this family");
    if (!m.effect.given()) check.fail(".effect", "must be given: every member shows its effect");
    check.effect(".effect", m.effect, Phase::called);
    check.series(".buffs", m.buffs);
    if (m.buffs.empty()) check.fail(".buffs", "must be given: every member hands a buff over");
    for (const Buff& buff : m.buffs) {
        check.buff(".buffs", buff, Phase::effect);
        check.unread(".buffs.tint", buff.tint.given(), "by this family");
        check.unread(".buffs.withData", buff.withData.given(), "by this family");
    }
    check.cell(".labelAt", m.labelAt, Phase::effect);
    check.required(".duration", m.duration, Phase::effect);
    // Without targets no effect exists: the duration given for that case uses what is read when called.
    if (every) check.required(".emptyDuration", m.emptyDuration, Phase::called);
    check.unread(".emptyDuration", !every && m.emptyDuration.given(), "by a member that treats the first target");
    for (const auto& [cell, v, r] : {std::tuple{".c", c, m.c}, {".A", A, m.A}, {".b", b, m.b}})
        check.reading(cell, v, r, m.effect.given());
}
static_assert(valid<firstFault(kPetSupport, checkRow)>());

// ---- the template -------------------------------------------------------------------------------

/// The member on one treated target: its main effect and its buffs whatever `ht`.
void treatOne(const PetSupport& m, Strike& t) {
    t.effect = createEffect(t, m.effect);
    t.read(b, m.b);
    finishEffect(t, m.effect);
    for (const Buff& buff : m.buffs) handOver(t, buff);
}

double treat(const PetSupport& m, const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const bool every = m.treats == Treated::everyTarget;
    if (sp.empty() || (!every && tg.empty())) return 0;
    // S does not move, so its place is not read. The target is the first, or none in a member
    // that treats every target of an empty list.
    Strike s = Strike::of(ctx, sp, tg, pa, tl);
    s.read(c, m.c);
    s.read(A, m.A);

    // The voice, the animation, the flash and the sounds made once.
    playSound(ctx, s.S, s.at(m.voiceAt), petSkillVoice(m.name));
    play(s, m.anim);
    flashOf(s, m.flash);
    play(s, m.sounds);

    // Each treated target at the same moment; the duration takes the last target's values.
    if (!every) {
        treatOne(m, s);
        if (m.labelAt.given() && notReached(s.hit)) missLabel(ctx, s.T, s.at(m.labelAt));
    } else {
        if (tg.empty()) return dimmedFor(ctx, tl, m.emptyDuration(s.v));
        stageEveryTarget(s, [&](Strike& t) { treatOne(m, t); });
        // Every target's main effect is made before any label, so the labels come after the
        // effects in creation order.
        if (m.labelAt.given())
            for (std::size_t a = 0; a < tg.size(); ++a)
                if (notReached(pa.hitRecord(a))) missLabel(ctx, tg[a], s.at(m.labelAt));
    }
    return dimmedFor(ctx, tl, m.duration(s.v));
}

constexpr auto kEntries = entriesOf<kPetSupport, treat, Kind::skill>(
    Choreography{"skill_31000", Kind::skill, butterflyDust}, Choreography{"skill_31016", Kind::skill, qianLock},
    Choreography{"skill_31023", Kind::skill, alpacaDebuff});

}  // namespace

std::span<const Choreography> petSupportSkillEntries() { return kEntries; }
std::span<const CatalogueCheck> petSupportSkillCatalogues() {
    return rows::checkOnly<kPetSupport, checkRow>("skills/pet_support.cpp kPetSupport");
}

}  // namespace battlefx::battle
