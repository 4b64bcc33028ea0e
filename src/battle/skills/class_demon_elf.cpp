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
    // Both lists are indexed at 0 below, so an empty one ends the skill here with a duration of 0
    // and nothing scheduled.
    if (sp.empty() || tg.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const HitRecord& hit = pa.hitRecord(0);
    // Read before the jump is scheduled, because jumpBack needs the place the sponsor started
    // from.
    const Point home = positionOf(host, S);
    // The length of "Skill1" sets only the end of the skill: the buff at d - 0.1, the jump back at
    // d and the duration d + 0.1. The strikes keep their fixed moments whatever d is. With d = 2
    // these fall at 1.9, 2 and 2.1.
    const double d = host.getAnimDuration(S, "Skill1");

    voice(ctx, S, s.at(0.3), Race::demon, 1);
    voice(ctx, S, s.at(0.8), Race::demon, 2);
    voice(ctx, S, s.at(1.3), Race::demon, 3);
    playAnim(ctx, S, tl, "Skill1", 0);
    // The jump and the flash take the same distance of 150, so that the flash appears where the
    // sponsor lands; change both together.
    jumpTo(ctx, S, T, tl, 150);
    flashBeforeTarget(ctx, S, T, tl, 150);
    for (double t : {0.3, 0.8, 1.3}) playSound(ctx, S, s.at(t), "sound/Fuzikan.wav");

    const double dm = hit.damage();
    if (hit.hit()) {
        // Each reaction comes a tenth after its strike: 0.3, 0.8 and 1.3 give 0.4, 0.9 and 1.4.
        for (double t : {0.4, 0.9, 1.4}) hurtVoice(ctx, T, s.at(t));
        hurtAnim(ctx, T, s.at(0.4), 0.5);
        hurtAnim(ctx, T, s.at(0.9), 0.5);
        hurtAnim(ctx, T, s.at(1.4), 0.8);
        // The loss is reported once, whole, with the last blow; only the numbers on show are
        // split.
        reportHpLoss(ctx, T, s.at(1.4), dm);
        handOverBuff(ctx, T, hit, "920010", s.at(d - 0.1));
        // Two numbers of a quarter each, 0.5 apart, and then one of a half add up to the whole
        // damage. For 400 that is 100 at 0.4, 100 at 0.9 and 200 at 1.4. A change to one share or
        // count must be balanced in the other call.
        showOn(ctx, T, hit, s.at(0.4), dm / 4, 2, 0.5);
        showOn(ctx, T, hit, s.at(1.4), dm / 2, 1, 0);
    } else {
        // One call repeats the non-hit display three times, 0.5 apart, which gives the same
        // moments as the blows of a hit: 0.4, 0.9 and 1.4.
        showOn(ctx, T, hit, s.at(0.4), dm, 3, 0.5);
    }
    jumpBack(ctx, S, home, s.at(d));

    const double duration = d + 0.1;
    dim(ctx, tl, duration);
    // The white mask comes with the third strike and lies outside the branch, so it shows on a
    // miss as well.
    host.mask(s.at(1.3), 0.05, 0xffffff, maskOpacity(0.40));
    return duration;
}

// skill_30025 (Demon): a status skill on every target. Every target reels and gets buff 920080
// whatever its outcome; only the first target's `ht` of exactly 0 shows the non-hit label.
double skill30025(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    // Only the sponsor is required. With no targets the loop below does nothing, and the label has
    // its own test before it reads tg[0].
    if (sp.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const Actor S = sp[0];
    const double c = host.getAnimEventTime(S, "Skill2", "cast");
    const double skill2 = host.getAnimDuration(S, "Skill2");
    // One effect per target, created before anything is played because De is read from the first
    // of them. That single length then times every target, the sponsor's "Win" and the end of the
    // skill.
    EffectPerTarget effects(tg, [&](Actor Ta) {
        return host.spineEffect("EFF_Demon_3.json", Ta, s.at(c), host.getFrontX(Ta, 0), 60, host.getZ(Ta));
    });
    const double De = lengthOn(host, effects.first(), "Skill");

    voice(ctx, S, tl, Race::demon, 0);
    playAnim(ctx, S, tl, "Skill2", 0);
    // "Win" fills the gap between the end of the cast animation and the end of the effect. With c
    // = 0.8, De = 2 and skill2 = 1.2 it starts at 1.2 and lasts 1.6, up to 2.8 = c + De. The
    // length is positive only while c + De is greater than skill2.
    playAnim(ctx, S, s.at(skill2), "Win", c + De - skill2);
    demonFlash(ctx, S, tl);
    playSound(ctx, S, s.at(c), "sound/LockBefore.wav");
    playSound(ctx, S, s.at(c + 1.4), "sound/Lock.wav");

    for (std::size_t a = 0; a < tg.size(); ++a) {
        // Effect, target and hit record share the index a, so the three must stay in the same
        // order.
        const Actor Ta = tg[a], fx = effects.of(a);
        playAnim(ctx, fx, s.at(c), "Skill", 0);
        host.addAction(fx, s.at(c + De), kRemove);
        hurtVoice(ctx, Ta, s.at(c + 0.8));
        hurtVoice(ctx, Ta, s.at(c + 1.6));
        // The first reel is asked to last 1.3, but the second starts 0.8 after it, so the two
        // overlap by 0.5.
        hurtAnim(ctx, Ta, s.at(c + 0.8), 1.3);
        hurtAnim(ctx, Ta, s.at(c + 1.6), 0.9);
        // No test of the outcome stands before this call, unlike in the other members told step by
        // step, where the buff is handed over only on a hit.
        handOverBuff(ctx, Ta, pa.hitRecord(a), "920080", s.at(c + De - 0.1));
    }
    // The label comes 0.4 before the buffs, which are handed over at c + De - 0.1. Records of
    // later targets are not looked at here.
    if (!tg.empty() && pa.hitRecord(0).ht == 0.0) missLabel(ctx, tg[0], s.at(c + De - 0.5));

    return dimmedFor(ctx, tl, c + De);
}

// skill_30027 (Demon): three blows, the first of them timed by the effect at B = H − 0.2, which may
// fall before, between or after the other two; buff 920123 is handed over with each blow.
double skill30027(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const HitRecord& hit = pa.hitRecord(0);
    // The effect is created at the start, standing at the target, but its animation is played only
    // from c - 0.2. It has to exist this early in the code because De and the "hurt" event are
    // read from it.
    const Actor fx = host.spineEffect("EFF_Demon_5.json", S, tl, host.getFrontX(T, 0), 80, host.getZ(T));
    const double c = host.getAnimEventTime(S, "Skill2", "cast");
    const double skill2 = host.getAnimDuration(S, "Skill2");
    const double De = host.getAnimDuration(fx, "Skill");
    const double H = c + host.getAnimEventTime(fx, "Skill", "hurt");
    // H counts the event from c, while the effect starts playing 0.2 before c, so the event is
    // really seen at B. With c = 1 and the event at 0.6, H is 1.6, the effect starts at 0.8 and
    // the blow shows at 0.8 + 0.6 = 1.4 = B. The other two reactions then fall at 1.1 and 2.1, one
    // on each side of it. Changing the lead of 0.2 means changing it both here and where the
    // effect is played.
    const double B = H - 0.2;

    voice(ctx, S, tl, Race::demon, 0);
    playAnim(ctx, S, tl, "Skill2", 0);
    playAnim(ctx, S, s.at(skill2), "Win", c + De - skill2);
    demonFlash(ctx, S, tl);
    playAnim(ctx, fx, s.at(c - 0.2), "Skill", 0);
    // Since the animation began at c - 0.2, it has been over for 0.2 when the effect is removed.
    host.addAction(fx, s.at(c + De), kRemove);
    playSound(ctx, S, s.at(c + 0.1), "sound/Heart.wav");
    playSound(ctx, S, s.at(c + 1.1), "sound/Heart.wav");
    playSound(ctx, S, s.at(H), "sound/Slash0.wav");

    const double dm = hit.damage();
    if (hit.hit()) {
        hurtVoice(ctx, T, s.at(H - 0.1));
        hurtAnim(ctx, T, s.at(B), 1);
        hurtAnim(ctx, T, s.at(c + 0.1), 1);
        hurtAnim(ctx, T, s.at(c + 1.1), 0.8);
        // The whole loss is reported at c + 1, together with the second quarter shown below, and
        // does not wait for B even when that blow falls later.
        reportHpLoss(ctx, T, s.at(c + 1), dm);
        for (double at : {B, c + 0.1, c + 1.1}) handOverBuff(ctx, T, hit, "920123", s.at(at));
        showOn(ctx, T, hit, s.at(c + 0.1), dm / 4, 1, 0);
        showOn(ctx, T, hit, s.at(c + 1), dm / 4, 1, 0);
        // The blow timed by the effect carries half the damage and the two fixed ones a quarter
        // each: 400 shows as 100, 100 and 200. The 200 may come first, since B depends on the
        // event.
        showOn(ctx, T, hit, s.at(B), dm / 2, 1, 0);
    } else {
        // A miss shows the non-hit display at the same three moments as the numbers of a hit.
        for (double at : {c + 0.1, c + 1, B}) showOn(ctx, T, hit, s.at(at), dm, 1, 0);
    }

    const double duration = c + De;
    dim(ctx, tl, duration);
    // The red mask marks the blow at B on a hit and on a miss alike.
    host.mask(s.at(B), 0.1, 0xff0000, maskOpacity(1));
    return duration;
}

// skill_30035 (Elf): five blows timed by the events "hurt" and "hurt1" to "hurt4" of its effect;
// each "Hurt" lasts until the next event, the last 0.8.
double skill30035(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const HitRecord& hit = pa.hitRecord(0);
    const double c = host.getAnimEventTime(S, "Skill2", "cast");
    const double skill2 = host.getAnimDuration(S, "Skill2");
    // Created at the cast moment, so c must be read first. The animation also starts at c, with no
    // lead as in skill30027, so an event time added to c is the moment it is seen.
    const Actor fx = host.spineEffect("EFF_Elf_6.json", S, s.at(c), host.getFrontX(T, -20), host.getY(T) + 110,
                                      host.getZ(T));
    const double De = host.getAnimDuration(fx, "Skill");
    // The five events must come in rising order, because the reactions below last for the
    // differences between neighbours. Events at 0.2 and 0.5 with c = 1 give H0 = 1.2 and H1 = 1.5,
    // and so a first "Hurt" of 0.3.
    const double H0 = c + host.getAnimEventTime(fx, "Skill", "hurt");
    const double H1 = c + host.getAnimEventTime(fx, "Skill", "hurt1");
    const double H2 = c + host.getAnimEventTime(fx, "Skill", "hurt2");
    const double H3 = c + host.getAnimEventTime(fx, "Skill", "hurt3");
    const double H4 = c + host.getAnimEventTime(fx, "Skill", "hurt4");

    voice(ctx, S, tl, Race::elf, 1);
    playAnim(ctx, S, tl, "Skill2", 0);
    playAnim(ctx, S, s.at(skill2), "Win", c + De - skill2);
    // Starts just as "Win" ends, which is also the moment the returned duration runs out.
    playAnim(ctx, S, s.at(c + De), "Skill2E", 0);
    standardFlash(ctx, S, tl);
    playAnim(ctx, fx, s.at(c), "Skill", 0);
    host.addAction(fx, s.at(c + De), kRemove);
    playSound(ctx, S, s.at(0.6), "sound/Chuidizi.wav");
    playSound(ctx, S, s.at(c), "sound/grab.wav");
    for (double t : {H1, H2, H3}) playSound(ctx, S, s.at(t), "sound/LightHit.wav");
    // The last blow has a sound of its own, a tenth ahead of its event; the blow at H0 has none.
    playSound(ctx, S, s.at(H4 - 0.1), "sound/Slash0.wav");

    const double dm = hit.damage();
    if (hit.hit()) {
        hurtVoice(ctx, T, s.at(H4));
        hurtAnim(ctx, T, s.at(H0), H1 - H0);
        hurtAnim(ctx, T, s.at(H1), H2 - H1);
        hurtAnim(ctx, T, s.at(H2), H3 - H2);
        hurtAnim(ctx, T, s.at(H3), H4 - H3);
        hurtAnim(ctx, T, s.at(H4), 0.8);
        // As in the other members told step by step, the loss is reported once and whole, here
        // with the last blow.
        reportHpLoss(ctx, T, s.at(H4), dm);
        handOverBuff(ctx, T, hit, "920080", s.at(c + De - 0.1));
    }
    // A miss shows the same numbers in the non-hit style.
    showOn(ctx, T, hit, s.at(H1), dm / 6, 3, 0.4);
    // This half completes the three sixths that start at H1: 600 shows as 100, 100, 100 and 300.
    // The sixths follow each other at a fixed 0.4 and do not track H2 and H3, while this number
    // waits for the event H4.
    showOn(ctx, T, hit, s.at(H4), dm / 2, 1, 0.2);

    // Gives back the duration and dims in the same call, where skill30021 and skill30027 do it in
    // two steps.
    return dimmedFor(ctx, tl, c + De);
}

// ---- the members built on the template ----------------------------------------------------------

using namespace class_skill::row;

// Places at the target, given as x, y and z. A plain number for y is a fixed height on the stage,
// which ignores where the target stands; the overload that takes a Coord lets a row use the
// target's own height, as beforeT(20, ofT(40)) does.
constexpr Place atT(double y) { return {ofT(), fixed(y), ofT()}; }
constexpr Place beforeT(double d, Coord y) { return {frontOfT(d), y, ofT()}; }
constexpr Place beforeT(double d, double y) { return beforeT(d, fixed(y)); }
// Shared by the rows that cast with "Skill2". A row that plays another animation must name that
// one in its readings too, as skill_30024 does with "Skill4"; otherwise its times would follow an
// animation that is not playing.
constexpr Reading kCastOfSkill2 = eventOf("Skill2", "cast");
constexpr Reading kLengthOfSkill2 = lengthOf("Skill2");
// The Elf strike members: "Skill2", "Win" at its end and "Skill2E" when the main effect ends at
// `end` (c + De, or c + L).
constexpr Series<Anim, 3> elfCast(Formula end) { return {{0, "Skill2", 0}, {end, "Skill2E", 0}}; }

// Rows that time their blows from H read the effect's "hurt" event through .Ee; skill_30026 has no
// cast moment and gives .strike itself. Particle rows leave .De empty, and those with blows state
// a .life, count from c and end with L. Where a row has .hurts, .hpLossAt falls on the last of
// them, so move both together. For skill_30028, popups(H, 5, 0.2, splitDamage) puts numbers at H,
// H + 0.2 and so on to H + 0.8, the moments of its five .hurts and of its HP loss. The status rows
// skill_30030 and skill_30038 use .buffWhatever instead of .buff.
constexpr ClassSkill kRows[] = {
    // ---- Demon ----
    {.name = "skill_30020", .race = Race::demon, .k = 0,
     .anims = {{0, "Skill2", 0}}, .c = kCastOfSkill2, .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Human_0.json", byT, atT(100)),
     .sounds = {{c, "sound/Poison.wav"}}, .flash = demonFlash(),
     .hurtVoice = H - 0.1, .hurts = {{H, 0.8}}, .hpLossAt = H,
     .show = popups(H, 1, 0, wholeDamage),
     .buff = {"920000", H, {kGreen, H}}, .duration = c + De},
    {.name = "skill_30022", .struck = Struck::every, .race = Race::demon, .k = 0,
     .anims = {{0, "Skill2", 0}}, .win = {D, c + 1.6 - D},
     .c = kCastOfSkill2, .D = kLengthOfSkill2, .De = {}, .life = 1.8,
     .effect = madeAt(particleAt("EFF_Demon_2.pe", byS, beforeT(200, 300)), c - 0.2),
     .sounds = {{c - 0.1, "sound/Fire2.wav"}}, .flash = demonFlash(50),
     .hurtVoice = c + 0.1,
     .hurts = {{c + 0.1, 0.2}, {c + 0.3, 0.2}, {c + 0.5, 0.2}, {c + 0.7, 0.2}, {c + 0.9, 0.9}},
     .hpLossAt = c + 0.9,
     .show = popups(c + 0.1, 5, 0.2, splitDamage),
     .buff = {"920090", c + 1.7, {kOrange, c + 0.9}}, .duration = c + L},
    {.name = "skill_30023", .race = Race::demon, .k = 0,
     .anims = {{0, "Skill2", 0}}, .win = {D, c + De - D - 0.1},
     .c = kCastOfSkill2, .D = kLengthOfSkill2, .Ee = kHurtOfSkill,
     .effect = playsAt(madeAt(skeletalAt("EFF_Demon_1.json", byT, beforeT(20, ofT(40))), c - 0.2), c - 0.2),
     .sounds = {{c, "sound/Fire.wav"}}, .flash = demonFlash(50),
     .hurtVoice = H, .hurts = {{H - 0.2, 0.2}, {H, 0.2}, {H + 0.2, 0.2}, {H + 0.4, 1}}, .hpLossAt = H + 0.4,
     .show = popups(H - 0.2, 4, 0.2, splitDamage),
     .buff = {"920090", c + De - 0.1, {kOrange, H + 0.4}}, .duration = c + De},
    {.name = "skill_30024", .race = Race::demon, .k = 1,
     .anims = {{0, "Skill4", 0}}, .jump = 280,
     .c = eventOf("Skill4", "cast"), .D = lengthOf("Skill4"), .Ee = kHurtOfSkill,
     .effect = removedAt(skeletalAt("EFF_Demon_7.json", byT, beforeT(100, 120)), D + De),
     .sounds = {{0.3, "sound/Shua.wav"}, {c + 0.05, "sound/Slash1.wav"}, {c + 0.2, "sound/Slash1.wav"},
                 {c + 0.35, "sound/Slash1.wav"}, {c + 0.5, "sound/Slash1.wav"}},
     .flash = flashBeforeTarget(280),
     .hurtVoice = H + 0.1, .hurts = {{H, 0.2}, {H + 0.2, 0.2}, {H + 0.4, 0.2}, {H + 0.6, 0.8}},
     .hpLossAt = H + 0.6,
     .show = popups(H + 0.1, 4, 0.2, splitDamage),
     .duration = c + De + 0.2},
    {.name = "skill_30026", .race = Race::demon, .k = 2,  // no cast moment
     .anims = {{0, "Skill3", 0}}, .jump = 250,
     .D = lengthOf("Skill3"), .Ee = kHurtOfSkill, .strike = 0.4 + Ee,
     .effect = removedAt(playsAt(madeAt(skeletalAt("EFF_Demon_4.json", byS, beforeT(180, ofT(50))), 0.6), 0.5), D + De),
     .sounds = {{0.5, "sound/Fire.wav"}}, .flash = flashBeforeTarget(250),
     .hurtVoice = H, .hurts = {{H, 0.2}, {H + 0.2, 0.2}, {H + 0.4, 0.2}, {H + 0.6, 0.2}, {H + 0.8, 0.8}},
     .hpLossAt = H + 0.8,
     .show = popups(H, 5, 0.2, splitDamage),
     .duration = D + De - 1.1},
    {.name = "skill_30028", .struck = Struck::every, .race = Race::demon, .k = 0,
     .anims = {{0, "Skill2", 0}}, .win = {D, c + De - D},
     .c = kCastOfSkill2, .D = kLengthOfSkill2, .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Demon_6.json", byT, beforeT(10, 0)),
     .sounds = {{c, "sound/FireHit.wav"}}, .flash = demonFlash(),
     .hurtVoice = H, .hurts = {{H, 0.2}, {H + 0.2, 0.2}, {H + 0.4, 0.2}, {H + 0.6, 0.2}, {H + 0.8, 0.6}},
     .hpLossAt = H + 0.8,
     .show = popups(H, 5, 0.2, splitDamage),
     .duration = c + De},
    // ---- Elf ----
    {.name = "skill_30030", .race = Race::elf, .k = 0,  // status: ht is not read
     .anims = {{0, "Skill1", 0}}, .c = eventOf("Skill1", "cast"),
     .effect = skeletalAt("EFF_Pet_3.json", byT, {ofS(), ofS(174), ofS(0.1)}),
     .sounds = {{c, "sound/Buff.wav"}},
     .buffWhatever = {"920102", c + De - 0.1}, .duration = c + De},
    {.name = "skill_30031", .race = Race::elf, .k = 0,
     .anims = {{0, "Skill1", 0}}, .c = eventOf("Skill1", "cast"), .D = lengthOf("Skill1"), .De = {}, .life = 1.7,
     .effect = removedAt(madeAt(particleAt("EFF_Elf_0.pe", byS, beforeT(0, 100)), 0.2), D + L),
     .sounds = {{0.4, "sound/Heartmove.wav"}, {c + 0.4, "sound/Poison.wav"}},
     .hurtVoice = c + 0.5, .hurts = {{c + 0.7, 0.8}}, .hpLossAt = c + 0.7,
     .show = popups(c + 0.7, 1, 0, wholeDamage),
     .buff = {"920000", c + 1.6, {kGreen, c + 0.7}}, .duration = c + L},
    {.name = "skill_30032", .struck = Struck::every, .race = Race::elf, .k = 0,
     .anims = elfCast(c + De), .win = {D, c + De - D},
     .c = kCastOfSkill2, .D = kLengthOfSkill2, .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Elf_1.json", byT, beforeT(-10, 60)),
     .sounds = {{0.6, "sound/Chuidizi.wav"}},
     .soundsPerTarget = {{H, "sound/LightHit.wav"}, {H + 0.3, "sound/LightHit.wav"}, {H + 0.6, "sound/LightHit.wav"},
                          {H + 0.9, "sound/LightHit.wav"}, {H + 1.2, "sound/LightHit.wav"}},
     .hurtVoice = H, .voiceWhateverOutcome = true,
     .hurts = {{H, 0.3}, {H + 0.3, 0.3}, {H + 0.6, 0.3}, {H + 0.9, 0.3}, {H + 1.2, 0.8}}, .hpLossAt = H + 1.2,
     .show = popups(H, 5, 0.3, splitDamage),
     .duration = c + De},
    {.name = "skill_30033", .race = Race::elf, .k = 1,
     .anims = elfCast(c + De), .win = {D, c + De - D},
     .c = kCastOfSkill2, .D = kLengthOfSkill2, .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Elf_5.json", byS, beforeT(50, 0)),
     .sounds = {{0.6, "sound/Chuidizi.wav"}, {H, "sound/Slash1.wav"}, {H + 0.35, "sound/Slash1.wav"},
                 {H + 0.7, "sound/Slash1.wav"}, {H + 1.05, "sound/Slash1.wav"}},
     .hurtVoice = H, .hurts = {{c + 0.5, 0.4}, {H, 0.3}, {H + 0.3, 0.3}, {H + 0.6, 0.3}, {H + 0.9, 0.8}},
     .hpLossAt = H + 0.9,
     .show = popups(H + 0.1, 4, 0.35, splitDamage),
     .duration = c + De},
    {.name = "skill_30034", .race = Race::elf, .k = 1,
     .anims = elfCast(c + L), .win = {D, c + L - D},
     .c = kCastOfSkill2, .D = kLengthOfSkill2, .De = {}, .life = 2,
     .effect = particleAt("EFF_Elf_4.pe", byS, {frontOfT(-10), fixed(0), ofT(0)}),  // z asked with the extra 0
     .sounds = {{0.6, "sound/Chuidizi.wav"}, {c, "sound/Insect.wav"}},
     .hurtVoice = c + 0.3,
     .hurts = {{c + 0.3, 0.2}, {c + 0.5, 0.2}, {c + 0.7, 0.2}, {c + 0.9, 0.2}, {c + 1.1, 0.8}},
     .hpLossAt = c + 1.1,
     .show = popups(c + 0.3, 5, 0.2, splitDamage),
     .duration = c + L},
    {.name = "skill_30036", .race = Race::elf, .k = 1,
     .anims = elfCast(c + De), .win = {D, c + De - D},
     .c = kCastOfSkill2, .D = kLengthOfSkill2, .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Elf_3.json", byS, beforeT(70, 70)),
     .sounds = {{0.6, "sound/Chuidizi.wav"}, {c, "sound/Toad.wav"}, {H, "sound/LightHit.wav"},
                 {H + 0.3, "sound/LightHit.wav"}, {H + 0.6, "sound/LightHit.wav"}},
     .hurtVoice = H, .hurts = {{H, 0.3}, {H + 0.3, 0.3}, {H + 0.6, 0.8}}, .hpLossAt = H + 0.6,
     .show = popups(H, 3, 0.3, splitDamage),
     .buff = {"920100", c + De - 0.1, {kBlue, H + 0.6}}, .duration = c + De},
    {.name = "skill_30037", .struck = Struck::every, .race = Race::elf, .k = 1,
     .anims = elfCast(c + L), .win = {D, c + L - D},
     .c = kCastOfSkill2, .D = kLengthOfSkill2, .De = {}, .life = 2.3,
     .effect = particleAt("EFF_Elf_7.pe", byS, beforeT(100, 80)),
     .sounds = {{0.7, "sound/Chuidizi.wav"}, {c, "sound/Bee.wav"}},
     .hurtVoice = c + 0.3,
     .hurts = {{c + 0.3, 0.3}, {c + 0.6, 0.3}, {c + 0.9, 0.3}, {c + 1.2, 0.3}, {c + 1.5, 0.8}},
     .hpLossAt = c + 1.5,
     .show = popups(c + 0.3, 5, 0.3, splitDamage),
     .duration = c + L},
    {.name = "skill_30038", .race = Race::elf, .k = 0,  // status: fixed moments
     .anims = {{0, "Skill1", 0}}, .c = fixedAt(1), .De = {},
     .effect = removedAt(particleAt("EFF_Elf_2.pe", byT, beforeT(0, 100)), 2.5),
     .sounds = {{1.2, "sound/Heartmove.wav"}, {2.1, "sound/Sweet.wav"}},
     .label = labelWhenHtZero(2.2),
     .buffWhatever = {"920122", 2.4}, .duration = 2.5},
};

// A row that breaks a rule of the template stops the build, so a bad time or reading is not left
// to show up on the stage.
static_assert(valid<firstFault(kRows, checkRow)>());

// One entry per row, all run by the template, followed by the four members with functions of their
// own. Those four ids have no row in kRows; an id in both places would enter the registry twice,
// and a lookup would find just one of them. A new function written step by step has to be added
// here, or the registry will not know it.
constexpr auto kEntries = entriesOf<kRows, class_skill::classSkill, Kind::skill>(
                                                        Choreography{"skill_30021", Kind::skill, skill30021},
                                                        Choreography{"skill_30025", Kind::skill, skill30025},
                                                        Choreography{"skill_30027", Kind::skill, skill30027},
                                                        Choreography{"skill_30035", Kind::skill, skill30035});

}  // namespace

// The registry keeps pointers to these entries, which is why they live in a constant at namespace
// scope and are not built on each call.
std::span<const Choreography> classDemonElfEntries() { return kEntries; }
std::span<const CatalogueCheck> classDemonElfCatalogues() {
    // Hands out the same table and the same check as the static_assert above, under a name that
    // tells which table it is.
    return rows::checkOnly<kRows, checkRow>("skills/class_demon_elf.cpp kRows");
}

}  // namespace battlefx::battle
