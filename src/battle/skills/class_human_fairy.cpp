// The class skills of the Human and Fairy races, skill_30000 .. skill_30008 and
// skill_30010 .. skill_30018.
//
// Most Fairy members choose between two animation sets of the sponsor by its "gd"; the Human
// members always play the same animations. Times below are offsets from the start time `tl`, each
// summed as the formula reads and then added to `tl`.
#include "battle/families.hpp"
#include "battle/skills/class_skill.hpp"

namespace battlefx::battle {

namespace {

using namespace class_skill;

// ---- members told step by step ------------------------------------------------------------------

// skill_30002 (Human): draws its own labels instead of calling a display. A critical hit shows "b"
// and the damage, another hit the plain damage, a blow that does not land the non-hit label; all
// at the target's own z. A blow that does not land loses no HP.
double skill30002(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    // Both lists are indexed at 0 below, so an empty one must leave here. Nothing has been
    // scheduled yet, and 0 is also what the template returns for a call it cannot perform.
    if (sp.empty() || tg.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const HitRecord& hit = pa.hitRecord(0);
    // The cast moment is the "fly" event inside Skill3B, not the end of that animation. Renaming
    // or moving the event in the asset shifts the effect, the strike and the duration together.
    const double c = host.getAnimEventTime(S, "Skill3B", "fly");
    // The effect is created before anything is scheduled because De and H are read from its own
    // animation data. Its start time is already c, so making it early does not bring it forward.
    const Actor fx = host.spineEffect("EFF_Human_2.json", T, s.at(c), host.getX(T), 0, host.getZ(T));
    const double De = host.getAnimDuration(fx, "Skill");
    // The event time is counted from the start of the effect's own animation, hence the added c.
    // With "fly" at 0.8 and "hurt" at 0.5, H is 1.3 and the label follows at 1.4.
    const double H = c + host.getAnimEventTime(fx, "Skill", "hurt");

    voice(ctx, S, tl, Race::human, 2);
    playAnim(ctx, S, tl, "Skill3B", 0);
    // The closing animation overlaps the end of the effect by 0.2. With c = 0.8 and De = 1.5 it
    // starts at 2.1, the effect is removed at 2.3, and the dimming lasts until 2.6.
    playAnim(ctx, S, s.at(c + De - 0.2), "Skill3E", 0);  // on a hit and a miss alike
    standardFlash(ctx, S, tl);
    playAnim(ctx, fx, s.at(c), "Skill", 0);
    host.addAction(fx, s.at(c + De), kRemove);
    playSound(ctx, S, s.at(De), "sound/Lagong.wav");  // counted from the start, not from c
    playSound(ctx, S, s.at(H), "sound/smash.wav");

    // One moment serves the HP loss report and the label of each branch, so the number appears
    // together with the loss it stands for. Both come 0.1 after the strike sound and the hurt
    // animation.
    const double labelAt = s.at(H + 0.1);
    const double z = host.getZ(T);
    if (hit.hit()) {
        hurtVoice(ctx, T, s.at(H - 0.02));
        hurtAnim(ctx, T, s.at(H), 0.4);
        reportHpLoss(ctx, T, labelAt, hit.damage());
        // The flag is compared with exactly 1.0; a hit with another value of `ct` takes the plain
        // number.
        if (hit.ct == 1.0) {
            const NumberText text(hit.damage(), "b");
            oneShotLabel(ctx, T, labelAt, "Num/Number1.atlas", FloatText::of(text.view()), z);
        } else {
            oneShotLabel(ctx, T, labelAt, "Num/Number0.atlas", FloatText::of(hit.damage()), z);
        }
    } else {
        missLabel(ctx, T, labelAt, z);
    }

    return dimmedFor(ctx, tl, c + De + 0.3);
}

// skill_30012 (Fairy): every target, two blows and buff 920100. The two sponsor sounds keep their
// times from the start; the second blow, its tint and its HP loss follow the cast at c + 1.5.
double skill30012(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    // Only a missing sponsor ends the call. With an empty target list the effect length and the
    // event time count as 0, so H equals c, the loop does nothing, and the voice, the cast and a
    // dimming of length c still take place.
    if (sp.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const Actor S = sp[0];
    // Read once and used twice: it chooses the animation set and goes into the name of the voice
    // file, so the two cannot disagree.
    const std::optional<double> gd = host.getProperty(S, "gd");
    const bool setB = playsSetB(gd);
    // The cast moment is the full length of the opening animation of the chosen set, so the same
    // skill strikes at different times in set A and set B.
    const double c = host.getAnimDuration(S, setB ? "Skill1B" : "Skill1");
    // Each effect stands at the front x of its own target, at a fixed height of 100. This must
    // come before De and H, which are read from the first effect and then used for every target.
    EffectPerTarget effects(tg, [&](Actor Ta) {
        return host.spineEffect("EFF_Fairy_1.json", Ta, s.at(c), host.getFrontX(Ta, -15), 100, host.getZ(Ta));
    });
    const double De = lengthOn(host, effects.first(), "Skill");
    const double H = c + eventOn(host, effects.first(), "Skill", "hurt");

    voice(ctx, S, tl, Race::fairy, 0, gd);
    if (setB) {
        // In set B the closing animation starts at c + 1.4, measured from the end of Skill1B's
        // natural length and not from the 1.7 passed here.
        playAnim(ctx, S, tl, "Skill1B", 1.7);
        playAnim(ctx, S, s.at(c + 1.4), "Skill1E", 0.4);
    } else {
        playAnim(ctx, S, tl, "Skill1", 0);
        // The 1.3 given to Skill1E is also the offset at which Skill2 starts on the next line.
        // Change both together, or the two animations overlap or leave a gap.
        playAnim(ctx, S, s.at(c), "Skill1E", 1.3);
        playAnim(ctx, S, s.at(c + 1.3), "Skill2", 0);
    }
    standardFlash(ctx, S, tl);
    playSound(ctx, S, tl, "sound/Yinglong_skill1.wav");
    playSound(ctx, S, s.at(1.5), "sound/ice.wav");

    // The second blow hangs on the cast moment, not on H. If "hurt" moves in the effect's data,
    // the first blow moves and this one stays, so the event has to come before 1.5 for the blows
    // to keep their order.
    const double second = s.at(c + 1.5);
    for (std::size_t a = 0; a < tg.size(); ++a) {
        // `of` is asked exactly once per target, and the handle is kept for the whole pass. Beyond
        // the kept handles each call makes a new effect, so a second call would leave one that is
        // never played or removed.
        const Actor Ta = tg[a], fx = effects.of(a);
        const HitRecord& hit = pa.hitRecord(a);
        playAnim(ctx, fx, s.at(c), "Skill", 0);
        host.addAction(fx, s.at(c + De), kRemove);
        // Taken before the branch because both outcomes pass it on: a hit as reported loss and as
        // shares, a non-hit only as the amount given to the display.
        const double dm = hit.damage();
        if (hit.hit()) {
            hurtVoice(ctx, Ta, s.at(H));
            hurtVoice(ctx, Ta, second);
            hurtAnim(ctx, Ta, s.at(H), 0.2);
            // The long reaction follows the short one without a gap. With "hurt" at 0.3 they start
            // at c + 0.3 and c + 0.5, and the long one runs out at c + 1.5, just as the second
            // blow starts its own.
            hurtAnim(ctx, Ta, s.at(H + 0.2), 1);
            hurtAnim(ctx, Ta, second, 0.6);
            // The whole damage is reported once, at the second blow. The displays below do not
            // change HP, so splitting their amounts differently does not alter the loss.
            reportHpLoss(ctx, Ta, second, dm);
            // The two times are independent: the tint comes with the second blow, while the buff
            // event waits until 0.1 before the effect is removed.
            handOverTinted(ctx, Ta, hit, "920100", s.at(c + De - 0.1), kBlue, second);
            // For a critical hit three displays of a sixth and the later one of a half make up the
            // whole: 600 damage gives 100, 100, 100 and then 300. They also start 0.2 earlier than
            // on the other branch.
            if (hit.ct == 1.0) showOn(ctx, Ta, hit, s.at(H - 0.1), dm / 6, 3, 0.2);
            else showOn(ctx, Ta, hit, s.at(H + 0.1), dm / 5, 3, 0.2);
            showOn(ctx, Ta, hit, second, dm / 2, 1, 0);
        } else {
            showOn(ctx, Ta, hit, s.at(H + 0.1), dm, 3, 0.2);
            showOn(ctx, Ta, hit, second, dm / 2, 1, 0);
        }
    }

    return dimmedFor(ctx, tl, c + De);
}

// skill_30016 (Fairy): the effect stands before the sponsor, is turned towards the target and
// strikes five times.
double skill30016(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const HitRecord& hit = pa.hitRecord(0);
    const std::optional<double> gd = host.getProperty(S, "gd");
    const bool setB = playsSetB(gd);
    // Skill3 is measured only for set A. The 0 in set B is a placeholder that no set B line reads.
    const double skill3 = setB ? 0 : host.getAnimDuration(S, "Skill3");
    // In set A the cast falls 1.4 before the end of Skill3, so that animation must last at least
    // 1.4 or c would come before the start. With a length of 2.4, c is 1.0.
    const double c = setB ? host.getAnimDuration(S, "Skill1B") : skill3 - 1.4;
    // The effect belongs to the target but takes its place from the sponsor: 80 in front of it, at
    // height 130 and at its z.
    const Actor fx = host.spineEffect("EFF_Fairy_5.json", T, s.at(c), host.getFrontX(S, 80), 130, host.getZ(S));
    const double De = host.getAnimDuration(fx, "Skill");
    const double H = c + host.getAnimEventTime(fx, "Skill", "hurt");
    // Half a turn is added to the direction from sponsor to target, so a direction of 0 becomes a
    // rotation of 180.
    const double towardsT = host.getDegrees(S, T) + 180;

    voice(ctx, S, tl, Race::fairy, 0, gd);
    if (setB) {
        playAnim(ctx, S, tl, "Skill1B", 0);
        playAnim(ctx, S, s.at(c), "Skill1E", 1.9);
    } else {
        // The length skill3 − 1 equals c + 0.4, the very moment Skill3E begins. With a Skill3 of
        // 2.4, c is 1.0 and both are 1.4. Changing the 1.4 in c breaks this join unless these
        // offsets follow.
        playAnim(ctx, S, tl, "Skill3", skill3 - 1);
        playAnim(ctx, S, s.at(c + 0.4), "Skill3E", 1.6);
        playAnim(ctx, S, s.at(c + 1.9), "Skill3EE", 0);
    }
    standardFlash(ctx, S, tl);
    // The rotation takes no time and falls on the effect's first moment, so it is already turned
    // when "Skill" starts to play.
    host.addAction(fx, s.at(c), action::rotateTo(towardsT, 0, Easing::linear));
    playAnim(ctx, fx, s.at(c), "Skill", 0);
    host.addAction(fx, s.at(c + De), kRemove);
    playSound(ctx, S, s.at(c + 0.1), "sound/CollectingPower.wav");
    // These five offsets are repeated by the hurt animations below, and the displays use the same
    // spacing of 0.15. A change in the number or spacing of blows has to be made in all three
    // places.
    for (double blow : {0.0, 0.15, 0.3, 0.45, 0.6}) playSound(ctx, S, s.at(H + blow), "sound/LightHit.wav");

    const double dm = hit.damage();
    if (hit.hit()) {
        hurtVoice(ctx, T, s.at(H));
        for (double blow : {0.0, 0.15, 0.3, 0.45}) hurtAnim(ctx, T, s.at(H + blow), 0.15);
        // The fifth blow is kept out of the loop because its reaction lasts 0.8 instead of 0.15.
        // The whole HP loss is reported at the same moment.
        hurtAnim(ctx, T, s.at(H + 0.6), 0.8);
        reportHpLoss(ctx, T, s.at(H + 0.6), dm);
        // Five displays of a fifth each add up to the damage: 1000 is shown as 200 five times,
        // from H + 0.1 to H + 0.7.
        showOn(ctx, T, hit, s.at(H + 0.1), dm / 5, 5, 0.15);
    } else {
        showOn(ctx, T, hit, s.at(H + 0.1), dm, 5, 0.15);
    }

    return dimmedFor(ctx, tl, c + De);
}

// skill_30018 (Fairy): a status skill that only stages its effect. A second copy of the effect
// plays "Skillbefore" over the sponsor first; its length is the cast moment, and it goes then. The
// non-hit label shows only when `ht` is exactly 0; nothing is reported.
double skill30018(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    if (sp.empty() || tg.empty()) return 0;
    const rows::Strike s = rows::Strike::of(ctx, sp, tg, pa, tl);
    Host& host = ctx.host();
    const Actor S = sp[0], T = tg[0];
    const HitRecord& hit = pa.hitRecord(0);
    const std::optional<double> gd = host.getProperty(S, "gd");
    const bool setB = playsSetB(gd);
    // This copy starts at `tl` because the cast moment is not known until it exists: c is read
    // from it on the next line. Only its height depends on the animation set.
    const Actor pre = host.spineEffect("EFF_Fairy_7.json", S, tl, host.getX(S) + 15, setB ? 160 : 170, host.getZ(S));
    const double c = host.getAnimDuration(pre, "Skillbefore");
    // The main effect belongs to the sponsor but stands before the target. It is created at the
    // moment the first copy is removed, so with a "Skillbefore" of 1.2 one gives way to the other
    // at 1.2.
    const Actor fx = host.spineEffect("EFF_Fairy_7.json", S, s.at(c), getFrontX(host, T), 30, host.getZ(T));
    const double De = host.getAnimDuration(fx, "Skill");

    voice(ctx, S, tl, Race::fairy, 0, gd);
    if (setB) {
        playAnim(ctx, S, tl, "Skill1B", 2.5);
    } else {
        playAnim(ctx, S, tl, "Skill1", 0);
        // Counted from the start, not from c, so the length of "Skillbefore" does not move it.
        playAnim(ctx, S, s.at(0.4), "Skill1E", 2.2);
    }
    playAnim(ctx, pre, tl, "Skillbefore", 0);
    host.addAction(pre, s.at(c), kRemove);
    standardFlash(ctx, S, tl);
    playAnim(ctx, fx, s.at(c), "Skill", 0);
    host.addAction(fx, s.at(c + De), kRemove);
    playSound(ctx, S, s.at(0.5), "sound/Lagong.wav");
    playSound(ctx, T, s.at(c + 0.6), "sound/Hit.wav");  // on the target, whatever the outcome

    if (hit.ht == 0.0) missLabel(ctx, T, s.at(c + 0.8));

    return dimmedFor(ctx, tl, c + De);
}

// ---- the members built on the template ----------------------------------------------------------

using namespace class_skill::row;

// skill_30005: from c the blade slides from 200 before the target to 100 past that point.
void slideOntoTarget(const Strike& s) {
    Host& host = s.ctx.host();
    // The difference of the two x values carries the direction. A target at 600 whose front point
    // is 500 gives a move of +100, and one whose front point is 700 gives −100, so the blade heads
    // towards the target from either side.
    host.addAction(s.effect, s.at(c),
                   action::moveBy(host.getX(s.T) - host.getFrontX(s.T, 100), 0, 0, 0.3, Easing::pow2In));
}

// In this helper and the next, x and z follow the target while y is a fixed stage height, so the
// target's own y does not raise or lower the effect.
constexpr Place atT(double y) { return {ofT(), fixed(y), ofT()}; }
constexpr Place beforeT(double d, double y, double dz = 0) { return {frontOfT(d), fixed(y), ofT(dz)}; }
constexpr Reading kCastOfSkill1 = eventOf("Skill1", "cast");
constexpr Reading kCastOfSkill2 = eventOf("Skill2", "cast");

// Cells left out take the defaults of ClassSkill: H is c + Ee, and De is the length of "Skill". A
// row that uses H therefore gives `.Ee` or its own `.strike`, and one whose effect has no "Skill"
// to measure empties `.De`. In rows with `.animsA`, `.c` is the cast moment of set B and `.cA`
// that of set A. skill_30001 shows a custom strike: with c = 0.5 and b = 0.6, the effect travels
// from 1.1, H is 1.4, the effect goes at 1.7 and the duration is 2.0.
constexpr ClassSkill kRows[] = {
    // ---- Human ----
    {.name = "skill_30000", .race = Race::human, .k = 0,
     .anims = {{0, "Skill1", 0}}, .c = kCastOfSkill1, .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Human_0.json", byT, atT(100)),
     .sounds = {{c, "sound/Poison.wav"}}, .flash = flashLeftOfS(10),
     .hurtVoice = H - 0.12, .hurts = {{H, 0.7}}, .hpLossAt = H,
     .show = popups(H, 1, 0, wholeDamage),
     .buff = {"920000", H, {kGreen, H}}, .duration = c + De},
    {.name = "skill_30001", .struck = Struck::every, .race = Race::human, .k = 1,
     .anims = {{0, "Skill1", 0}}, .c = kCastOfSkill1, .De = {}, .b = effectLengthOf("SkillB"),
     .strike = c + b + 0.3,  // h
     .effect = skeletal("EFF_Human_1.json", c, beforeT(200, 0), {c, "SkillB", 0}, c + b + 0.6,
                        step(travelToTarget, c + b)),
     .sounds = {{c + 0.2, "sound/Jianqi.wav"}}, .flash = flashLeftOfS(10),
     .hurtVoice = H - 0.02, .hurts = {{H, 0.5}}, .hpLossAt = H,
     .show = popups(H, 1, 0, wholeDamage),
     .duration = c + b + 0.9},
    {.name = "skill_30003", .race = Race::human, .k = 3,  // status: ht is not read
     .anims = {{0, "Skill2", 0}}, .c = lengthOf("Skill2"),
     .effect = skeletalAt("EFF_Human_3.json", byS, {ofS(), fixed(100), ofS()}),
     .sounds = {{c, "sound/Adddefense.wav"}},
     .buffWhatever = {"920020", c + De - 0.1}, .duration = c + De},
    {.name = "skill_30004", .race = Race::human, .k = 3,  // status: no HP loss, no number
     .anims = {{0, "Skill2", 0}}, .win = {c, De - 0.8}, .c = lengthOf("Skill2"),
     .effect = skeletalAt("EFF_Human_4.json", byS, beforeT(80, 0)),
     .sounds = {{c + 0.1, "sound/Hit.wav"}},
     .hurtVoice = c + 0.1, .hurts = {{c + 0.1, 0.4}, {c + 0.5, 1.3}},
     .label = labelWhenNotHit(c + 1),
     .buff = {"920080", c + De - 0.1}, .duration = c + De},
    {.name = "skill_30005", .race = Race::human, .k = 1,
     .anims = {{0, "Skill1", 0}}, .c = kCastOfSkill1, .Ee = kHurtOfSkill,
     .effect = withStep(skeletalAt("EFF_Human_5.json", byT, beforeT(200, 100)), step(slideOntoTarget, c)),
     .sounds = {{H, "sound/Slash1.wav"}, {H + 0.2, "sound/Slash1.wav"}, {H + 0.4, "sound/Slash1.wav"},
                 {H + 0.6, "sound/Slash1.wav"}},
     .hurtVoice = H, .hurts = {{H, 0.2}, {H + 0.2, 0.2}, {H + 0.4, 0.2}, {H + 0.6, 0.7}}, .hpLossAt = H + 0.6,
     .show = popups(H, 4, 0.2, splitDamage), .missShow = popups(H, 4, 0.2, wholeDamage),
     .buff = {"920010", c + De - 0.1}, .duration = c + De},
    {.name = "skill_30006", .race = Race::human, .k = 3,
     .anims = {{0, "Skill2", 0}}, .win = {D, c + De - D},
     .c = kCastOfSkill2, .D = lengthOf("Skill2"), .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Human_6.json", byS, atT(0)),
     .sounds = {{c + 0.1, "sound/Lagong.wav"}, {H - 0.2, "sound/Cut.wav"}},
     .hurtVoice = H, .hurts = {{H, 0.6}}, .hpLossAt = H,
     .show = popups(H, 1, 0, wholeDamage),
     .duration = c + De},
    {.name = "skill_30007", .struck = Struck::every, .race = Race::human, .k = 1,
     .anims = {{0, "Skill1", 0}}, .c = kCastOfSkill1, .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Human_7.json", byT, beforeT(10, 0)),
     .soundsPerTarget = {{H, "sound/Slash1.wav"}, {H + 0.1, "sound/Slash1.wav"}, {H + 0.2, "sound/Slash1.wav"}},
     .flash = flashLeftOfS(10),
     .hurtVoice = H, .hurts = {{H, 0.1}, {H + 0.1, 0.1}, {H + 0.2, 0.6}}, .hpLossAt = H + 0.2,
     .show = popups(H + 0.1, 3, 0.2, splitDamage), .missShow = popups(H + 0.1, 3, 0.2, wholeDamage),
     .duration = c + De},
    {.name = "skill_30008", .race = Race::human, .k = 3,
     .anims = {{0, "Skill2", 0}}, .win = {D, c + De - D},
     .c = kCastOfSkill2, .D = lengthOf("Skill2"), .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Human_8.json", byS, beforeT(0, 0)),
     .sounds = {{c, "sound/Yingzi.wav"}, {H, "sound/Slash1.wav"}, {H + 0.1, "sound/Slash1.wav"},
                 {H + 0.2, "sound/Slash1.wav"}, {H + 0.3, "sound/Slash1.wav"}, {H + 0.4, "sound/Slash1.wav"}},
     .hurtVoice = H, .hurts = {{H, 0.1}, {H + 0.1, 0.1}, {H + 0.2, 0.1}, {H + 0.3, 0.1}, {H + 0.4, 0.5}},
     .hpLossAt = H + 0.4,
     .show = popups(H + 0.1, 5, 0.1, splitDamage), .missShow = popups(H + 0.1, 5, 0.1, wholeDamage),
     .duration = c + De},
    // ---- Fairy ----
    {.name = "skill_30010", .race = Race::fairy, .k = 0,  // status: ht is not read
     .anims = {{0, "Skill1B", 1.1}, {1, "Skill1E", 0.6}}, .animsA = {{0, "Skill1", 0}, {c, "Skill1E", 1.7}},
     .c = lengthOf("Skill1B"), .cA = lengthOf("Skill1"), .De = {}, .life = 2.1,
     .effect = madeAt(particleAt("EFF_Fairy_0.pe", byS, {ofS(20), fixed(165), ofS()}), c - 0.2),
     .sounds = {{c - 0.1, "sound/Heal1.wav"}},
     .buffWhatever = {"920123", c + 2.0}, .duration = c + 2.1},
    {.name = "skill_30011", .race = Race::fairy, .k = 1,
     .anims = {{0, "Skill2", 0}}, .animsA = {{0, "Skill1", 0}, {c, "Skill1E", 0.6}},
     .c = lengthOf("Skill2"), .cA = lengthOf("Skill1"), .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Human_0.json", byT, atT(100)),
     .sounds = {{c, "sound/Poison.wav"}},
     .hurtVoice = H - 0.1, .hurts = {{H, 0.7}}, .hpLossAt = H,
     .show = popups(H, 1, 0, wholeDamage),
     .buff = {"920000", H, {kGreen, H}}, .duration = c + De},
    {.name = "skill_30013", .race = Race::fairy, .k = 0,
     .anims = {{0, "Skill1B", 1.3}, {1.3, "Skill1E", 0.6}},
     .animsA = {{0, "Skill1", 0}, {c, "Skill1E", 1.2}, {c + 1.2, "Skill2", 0}},
     .c = fixedAt(0), .cA = lengthOf("Skill1"), .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Fairy_2.json", byS, beforeT(-50, 100)),
     .sounds = {{c + 0.5, "sound/Lagong.wav"}, {H, "sound/Slash0.wav"}},
     .hurtVoice = H, .hurts = {{H, 0.5}}, .hpLossAt = H,
     .show = popups(H + 0.1, 1, 0, wholeDamage, H),
     .buff = {"920100", c + De - 0.1, {kBlue, H}}, .duration = c + De},
    {.name = "skill_30014", .race = Race::fairy, .k = 0,
     .anims = {{0, "Skill1B", 0}, {c, "Skill1E", 0.8}}, .animsA = {{0, "Skill2", 0}},
     .c = lengthOf("Skill1B"), .cA = lengthOf("Skill2"), .De = {}, .life = 1.2,
     .effect = particleAt("EFF_Fairy_3.pe", byS, beforeT(190, 50)),
     .sounds = {{c + 0.2, "sound/ice.wav"}},
     .hurtVoice = c + 0.1, .hurts = {{c + 0.1, 0.2}, {c + 0.3, 0.2}, {c + 0.5, 0.5}}, .hpLossAt = c + 0.5,
     .show = popups(c + 0.1, 3, 0.2, splitDamage), .missShow = popups(c + 0.1, 3, 0.2, wholeDamage),
     .duration = c + 1.2},
    {.name = "skill_30015", .race = Race::fairy, .k = 1,  // one set only
     .anims = {{0, "Skill2", 0}}, .c = lengthOf("Skill2"), .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Fairy_4.json", byS, beforeT(10, 140)),
     .sounds = {{c + 0.4, "sound/Slash0.wav"}, {c + 0.6, "sound/Slash0.wav"}, {c + 0.8, "sound/Slash0.wav"},
                 {c + 1, "sound/Slash0.wav"}, {H, "sound/Slash1.wav"}, {H + 0.1, "sound/Slash1.wav"},
                 {H + 0.2, "sound/Slash1.wav"}, {H + 0.3, "sound/Slash1.wav"}, {H + 0.4, "sound/Slash1.wav"}},
     .hurtVoice = H, .hurts = {{H, 0.1}, {H + 0.1, 0.1}, {H + 0.2, 0.1}, {H + 0.3, 0.1}, {H + 0.4, 0.5}},
     .hpLossAt = H + 0.4,
     .show = popups(H, 5, 0.15, splitDamage), .missShow = popups(H, 5, 0.15, wholeDamage),
     .duration = c + De},
    {.name = "skill_30017", .struck = Struck::every, .race = Race::fairy, .k = 1,
     .anims = {{0, "Skill1B", 2}}, .animsA = {{0, "Skill1", 0}, {c, "Skill1E", 1.5}},
     .c = lengthOf("Skill1B"), .cA = lengthOf("Skill1"), .Ee = kHurtOfSkill,
     .effect = skeletalAt("EFF_Fairy_6.json", byT, beforeT(-10, 230, -0.1)),
     .sounds = {{c, "sound/guangzhu.wav"}}, .flashPerTarget = true,
     .hurtVoice = H, .hurts = {{H - 0.3, 0.2}, {H - 0.1, 0.2}, {H + 0.1, 0.2}, {H + 0.3, 0.2}, {H + 0.5, 0.8}},
     .hpLossAt = H + 0.5,
     .show = popups(H, 5, 0.2, splitDamage, H - 0.2), .missShow = popups(H + 0.1, 5, 0.2, wholeDamage),
     .duration = c + De},
};

// A faulty row stops the build instead of failing in a battle. The check follows the order in
// which the template fills in its values, so it covers formulas that ask for a value before it is
// known.
static_assert(valid<firstFault(kRows, checkRow)>());

// Joins the table rows, each performed by `classSkill`, with the four members written out above.
// Those functions are local to this file and are reached only through this list, so a new one
// needs its own entry here.
constexpr auto kEntries = entriesOf<kRows, class_skill::classSkill, Kind::skill>(
                                                        Choreography{"skill_30002", Kind::skill, skill30002},
                                                        Choreography{"skill_30012", Kind::skill, skill30012},
                                                        Choreography{"skill_30016", Kind::skill, skill30016},
                                                        Choreography{"skill_30018", Kind::skill, skill30018});

}  // namespace

// The span points into a constant with static storage, so it stays valid for as long as the
// program runs.
std::span<const Choreography> classHumanFairyEntries() { return kEntries; }
std::span<const CatalogueCheck> classHumanFairyCatalogues() {
    // Uses the same `checkRow` as the compile-time assertion, so both apply one set of rules to
    // the table.
    return rows::checkOnly<kRows, checkRow>("skills/class_human_fairy.cpp kRows");
}

}  // namespace battlefx::battle
