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

#include <array>
#include <cstddef>
#include <utility>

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

// ---- the template's rows ------------------------------------------------------------------------

using namespace rows;

// The member's own values: c and A read from the sponsor, b from the main effect once it exists.
enum Slot : int { kC, kA, kB };
constexpr Formula c = Formula::value(kC);
constexpr Formula A = Formula::value(kA);
constexpr Formula b = Formula::value(kB);

/// "guang.json" beside S: created, its "guang" and removed at these times, at (x of S + dx,
/// y of S + dy, z of S − 0.1).
struct Flash {
    Formula createAt{};
    Formula guangAt{};
    Formula removeAt{};
    double dx = 0, dy = 0;
};

/// The main effect: made once, or once for each treated target (its places written with T then
/// mean that target).
struct Effect {
    enum class Type : std::uint8_t { skeletal, particle };
    Type type = Type::skeletal;
    std::string_view file{};
    bool perTarget = false;
    bool ownedByTarget = false;
    Formula createAt{};
    Place at{};
    Formula removeAt{};  // a skeletal effect plays "Skill" (play length 0) when it is created
};
constexpr Effect skeletalPerTarget(std::string_view file, Formula createAt, Place at, Formula removeAt) {
    return {Effect::Type::skeletal, file, true, false, createAt, at, removeAt};
}
constexpr Effect skeletalOnEachTarget(std::string_view file, Formula createAt, Place at, Formula removeAt) {
    return {Effect::Type::skeletal, file, true, true, createAt, at, removeAt};
}
constexpr Effect skeletalOnce(std::string_view file, Formula createAt, Place at, Formula removeAt) {
    return {Effect::Type::skeletal, file, false, false, createAt, at, removeAt};
}
constexpr Effect particleOnEachTarget(std::string_view file, Formula createAt, Place at, Formula removeAt) {
    return {Effect::Type::particle, file, true, true, createAt, at, removeAt};
}
constexpr Effect particlePerTarget(std::string_view file, Formula createAt, Place at, Formula removeAt) {
    return {Effect::Type::particle, file, true, false, createAt, at, removeAt};
}
constexpr Effect particleOnce(std::string_view file, bool ownedByTarget, Formula createAt, Place at,
                              Formula removeAt) {
    return {Effect::Type::particle, file, false, ownedByTarget, createAt, at, removeAt};
}

/// A buff handed over to each treated target that holds data under its id, at this time.
struct Buff {
    std::string_view id{};
    Formula at{};
};

struct PetSupport {
    std::string_view name;
    int id;
    bool everyTarget;
    // the member's own values
    Reading c{}, A{}, b{};
    // table A: staging
    Formula voiceAt;
    Anim anim;
    Flash flash;
    Effect effect;
    std::array<Sound, 2> sounds{};  // once, on S
    Formula duration;
    Formula emptyDuration{};  // every-target members with an empty target list
    // table B: buffs and labels on each treated target
    std::array<Buff, 2> buffs;
    Formula labelAt{};  // none: the member shows no non-hit label
};

// ---- the catalogue ------------------------------------------------------------------------------

constexpr PetSupport kRows[] = {
    {.name = "skill_31002", .id = 31002, .everyTarget = true, .c = eventOf("Skill1", "cast"),
     .voiceAt = 0, .anim = {0, "Skill1", 0}, .flash = {0, 0, 0.3, 0, 100},
     .effect = particleOnEachTarget("EFF_Pet_4.pe", c, {frontOfT(0), ofT(100), ofT()}, c + 1.5),
     .sounds = {{{c - 0.4, "sound/Qin.wav"}}},
     .duration = c + 1.5, .emptyDuration = c,
     .buffs = {{{"920134", c + 1.4}}}, .labelAt = c + 0.2},
    {.name = "skill_31003", .id = 31003, .everyTarget = true, .c = eventOf("Skill2", "cast"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = {0, 0, 0.3, 0, 100},
     .effect = particleOnEachTarget("EFF_Pet_4.pe", c, {frontOfT(0), ofT(100), ofT()}, c + 1.5),
     .sounds = {{{0.3, "sound/Qin.wav"}}},
     .duration = c + 1.5, .emptyDuration = c,
     .buffs = {{{"920112", c + 1.4}}}},
    // The effect stands at the sponsor.
    {.name = "skill_31005", .id = 31005, .everyTarget = false, .A = lengthOf("Skill2"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = {0.7, 0.7, 1.0, -15, 200},
     .effect = particleOnce("EFF_Fairy_0.pe", false, A - 0.2, {ofS(), fixed(190), ofS()}, A + 1.9),
     .sounds = {{{A, "sound/Heal1.wav"}}},
     .duration = A + 1.9,
     .buffs = {{{"920123", A + 1.8}}}},
    {.name = "skill_31007", .id = 31007, .everyTarget = true, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill2", 1.9}, .flash = {0.2, 0.2, 0.5, -60, 140},
     .effect = skeletalPerTarget("EFF_Pet_3.json", c, {frontOfT(0), fixed(180), ofT(0.1)}, c + b),
     .sounds = {{{c, "sound/Buff.wav"}}},
     .duration = c + b, .emptyDuration = c,
     .buffs = {{{"920030", c + b - 0.1}}}},
    {.name = "skill_31009", .id = 31009, .everyTarget = true, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill2", 2.2}, .flash = {0, 0, 0.3, 0, 100},
     .effect = skeletalPerTarget("EFF_Pet_3.json", c, {frontOfT(0), fixed(170), ofT(0.1)}, c + b),
     .sounds = {{{c, "sound/Buff.wav"}}},
     .duration = c + b, .emptyDuration = c,
     .buffs = {{{"920030", c + b - 0.1}}}},
    // Two buffs at one moment, "920030" first. The effect stands at the sponsor (the point 0 in
    // front of it).
    {.name = "skill_31011", .id = 31011, .everyTarget = false, .A = lengthOf("Skill2"), .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = {0, 0, 0.3, 0, 100},
     .effect = skeletalOnce("EFF_Pet_5.json", A, {ofS(), fixed(160), ofS(0.1)}, A + b),
     .duration = A + b,
     .buffs = {{{"920030", A + b - 0.1}, {"920135", A + b - 0.1}}}},
    {.name = "skill_31013", .id = 31013, .everyTarget = true, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0.4, .anim = {0, "Skill2", 0}, .flash = {0, 0, 0.3, 20, 110},
     .effect = skeletalPerTarget("EFF_Pet_3.json", c, {frontOfT(0), fixed(160), ofT(0.1)}, c + b),
     .sounds = {{{c, "sound/Buff.wav"}}},
     .duration = c + b, .emptyDuration = c,
     .buffs = {{{"920030", c + b - 0.1}}}},
    {.name = "skill_31014", .id = 31014, .everyTarget = true, .A = lengthOf("Skill1"), .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill1", 0}, .flash = {0.1, 0.1, 0.4, 10, 160},
     .effect = skeletalPerTarget("EFF_Human_3.json", A, {frontOfT(0), fixed(100), ofT()}, A + b),
     .sounds = {{{A, "sound/Adddefense.wav"}}},
     .duration = A + b, .emptyDuration = A,
     .buffs = {{{"920020", A + b - 0.1}}}},
    // c is read from "Skill1" although S plays "Skill2".
    {.name = "skill_31018", .id = 31018, .everyTarget = true, .c = eventOf("Skill1", "cast"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = {0, 0, 0.3, 0, 100},
     .effect = particlePerTarget("EFF_Fairy_0.pe", c, {ofT(), fixed(175), ofT()}, c + 2),
     .sounds = {{{c, "sound/Heal1.wav"}}},
     .duration = c + 2, .emptyDuration = c,
     .buffs = {{{"920123", c + 1.9}}}},
    {.name = "skill_31019", .id = 31019, .everyTarget = false, .c = eventOf("Skill2", "cast"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = {0, 0, 0.3, 0, 100},
     .effect = particleOnce("EFF_Elf_2.pe", true, c, {frontOfT(0), fixed(100), ofT()}, c + 1.5),
     .sounds = {{{c + 0.2, "sound/Heartmove.wav"}, {c + 1.3, "sound/Sweet.wav"}}},
     .duration = c + 1.5,
     .buffs = {{{"920122", c + 1.4}}}, .labelAt = c + 1.2},
    {.name = "skill_31021", .id = 31021, .everyTarget = true, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill2", 0}, .flash = {0, 0, 0.3, 0, 100},
     .effect = skeletalOnEachTarget("EFF_Pet_2.json", c, {frontOfT(0), ofT(170), ofT(0.1)}, c + b),
     .sounds = {{{c, "sound/Debuff.wav"}}},
     .duration = c + b, .emptyDuration = c,
     .buffs = {{{"920135", c + b - 0.1}}}, .labelAt = c + 0.1},
    // The effect stands at the sponsor (the point 0 in front of it).
    {.name = "skill_31025", .id = 31025, .everyTarget = false, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0, .anim = {0, "Skill2", 1.9}, .flash = {0, 0, 0.3, 0, 100},
     .effect = skeletalOnce("EFF_Pet_3.json", c, {ofS(), fixed(170), ofS(0.1)}, c + b),
     .sounds = {{{c, "sound/Buff.wav"}}},
     .duration = c + b,
     .buffs = {{{"920102", c + b - 0.1}}}},
    {.name = "skill_31029", .id = 31029, .everyTarget = true, .c = eventOf("Skill2", "cast"),
     .b = effectLengthOf("Skill"),
     .voiceAt = 0.2, .anim = {0, "Skill2", 0}, .flash = {0, 0, 0.3, -50, 100},
     .effect = skeletalPerTarget("EFF_Pet_3.json", c, {frontOfT(0), ofT(174), ofT(0.1)}, c + b),
     .sounds = {{{c, "sound/Buff.wav"}}},
     .duration = c + b, .emptyDuration = c,
     .buffs = {{{"920030", c + b - 0.1}}}},
};

// Every-target members give their duration for an empty target list; the others have none. A
// member that treats the first target makes its effect once.
static_assert([] {
    for (const PetSupport& m : kRows) {
        if (m.everyTarget != m.emptyDuration.given()) return false;
        if (!m.everyTarget && m.effect.perTarget) return false;
    }
    return true;
}());

// ---- the template -------------------------------------------------------------------------------

/// Makes the main effect for `X` (or once, with the first target), plays and removes it, and
/// reads b from it.
template <const Effect& fx, const Reading& readB>
void mainEffect(const Context& ctx, Actor S, Actor X, double tl, Values& v) {
    Host& host = ctx.host();
    const Point p = placeOf(host, S, X, fx.at);
    const Actor owner = fx.ownedByTarget ? X : S;
    const double createAt = tl + fx.createAt(v);
    if constexpr (fx.type == Effect::Type::skeletal) {
        const Actor effect = host.spineEffect(fx.file, owner, createAt, p.x, p.y, p.z);
        v[kB] = read(host, S, effect, readB);
        playAnim(ctx, effect, createAt, "Skill", 0);
        host.addAction(effect, tl + fx.removeAt(v), action::remove());
    } else {
        const Actor effect = host.particleEffect(fx.file, owner, createAt, p.x, p.y, p.z);
        host.addAction(effect, tl + fx.removeAt(v), action::remove());
    }
}

template <std::size_t I>
double treat(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    constexpr const PetSupport& m = kRows[I];
    if (sp.empty() || (!m.everyTarget && tg.empty())) return 0;
    Host& host = ctx.host();
    const Actor S = sp[0];
    Values v{};
    v[kC] = read(host, S, {}, m.c);
    v[kA] = read(host, S, {}, m.A);
    const auto at = [&](const Formula& f) { return tl + f(v); };

    // The voice, the animation, the flash, the effect made once and the sounds.
    playSound(ctx, S, at(m.voiceAt), voiceOf(m.id));
    playAnim(ctx, S, at(m.anim.at), m.anim.name, m.anim.length);
    flash(ctx, S, flashAtUnit(host, S, m.flash.dx, m.flash.dy), at(m.flash.createAt), at(m.flash.guangAt),
          at(m.flash.removeAt));
    if constexpr (!m.effect.perTarget) mainEffect<m.effect, m.b>(ctx, S, tg[0], tl, v);
    for (const Sound& snd : m.sounds)
        if (!snd.name.empty()) playSound(ctx, S, at(snd.at), snd.name);

    // Each treated target at the same moments: its effect, its buffs whatever `ht`, its label.
    const std::size_t treated = m.everyTarget ? tg.size() : 1;
    for (std::size_t a = 0; a < treated; ++a) {
        const Actor X = tg[a];
        const HitRecord& r = pa.hitRecord(a);
        if constexpr (m.effect.perTarget) mainEffect<m.effect, m.b>(ctx, S, X, tl, v);
        for (const Buff& buff : m.buffs)
            if (!buff.id.empty()) handOverBuff(ctx, X, r, buff.id, at(buff.at));
        if constexpr (m.labelAt.given()) {
            if (missed(r)) missLabel(ctx, X, at(m.labelAt));
        }
    }

    // Without targets the effect's length counts as 0 (v holds none then).
    double duration = 0;
    if constexpr (m.everyTarget) duration = tg.empty() ? m.emptyDuration(v) : m.duration(v);
    else duration = m.duration(v);
    dim(ctx, tl, duration);
    return duration;
}

template <std::size_t... I>
constexpr std::array<Choreography, sizeof...(I) + 3> entriesOf(std::index_sequence<I...>) {
    return {{{kRows[I].name, Kind::skill, treat<I>}...,
             {"skill_31000", Kind::skill, skill31000},
             {"skill_31016", Kind::skill, skill31016},
             {"skill_31023", Kind::skill, skill31023}}};
}

constexpr auto kEntries = entriesOf(std::make_index_sequence<std::size(kRows)>{});

}  // namespace

std::span<const Choreography> petSupportSkillEntries() { return kEntries; }

}  // namespace battlefx::battle
