// Behaviour that every registered attack and skill shares, checked by walking the registry: a
// member gets these suites the moment it is registered, with nothing to copy into its family's
// tests. Each rule (tests/support/registry_suites) plays a member on the demo scene, a hero
// against two foes, with the records varied as the rule needs.
//
// A member for which a rule does not hold is listed, with the reason, in that rule's table just
// below (keyed by the member's name, or by a family's name for a whole family, as `battlefx list`
// names it); the family's own tests then cover what it does instead. Each rule is instantiated
// over the members it covers, so a listed member has no case of that rule; one test per table
// checks that each listed member still breaks the rule, so that the tables stay true.
#include "support/registry_suites.hpp"

#include "battle/families.hpp"

#include <battlefx/registry.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::testing {
namespace {

using battle::Family;

// ---- the tables of exceptions: one per rule, grouped by family ----------------------------------

// Empty sponsor list: every entry then records nothing and returns 0.
const Exceptions kEmptySponsorsExceptions = {
    // {"skill_2xxxx", "what it does instead (the family test that shows it)"},
};

// Empty target list: every attack and skill then records nothing and returns 0 ...
const Exceptions kEmptyTargetsExceptions = {
    // generic
    {"skill_common", "needs no target: it charges on the sponsor alone"},
};

// ... but for the members that treat every target: without one they play the sponsor's part,
// which has a length, and touch no other unit (their own suite below; what the part is, the
// family tests named here).
const Exceptions kEveryTargetMembers = {
    // hero skills: members that treat every target, with their own empty-list behaviour
    {"skill_20011", "heals every target: without one it still charges, blacks out and plays its sounds "
                    "(HeroSkills.WithoutTargetsTheSkillsOfEveryTargetStillCharge)"},
    {"skill_20021", "rains on every target: without one it charges, shakes and blacks out, with no meteor "
                    "and no draw (MeteorRain.WithoutTargetsNoMeteorFallsAndNothingIsDrawn)"},
    {"skill_20030", "charms every target: without one it still charges, flashes and blacks out "
                    "(HeroSkills.WithoutTargetsTheSkillsOfEveryTargetStillCharge)"},
    // element bursts
    {"element burst", "strikes every target: without one the opening, the field and the black-out still play, "
                      "without the Sun sounds (BurstField.SunBurstWithoutTargetsPlaysNoSunSoundAndTheRestOfTheSkill)"},
    // signature skills
    {"skill_21010", "strikes every target: without one the dragon still flies "
                    "(Dragons.WithoutTargetsTheSunDragonIsNotHeardAndTheRestPlays)"},
    {"skill_21013", "strikes every target: without one the Sun dragon still flies, unheard "
                    "(Dragons.WithoutTargetsTheSunDragonIsNotHeardAndTheRestPlays)"},
    {"skill_21021", "strikes every target: without one the ninja still moves and cuts, with no flash "
                    "(FixedPointNinja.WithoutTargetsThereIsNoFlashAndTheRestPlays)"},
    // class skills: members that strike every target stage the sponsor's steps for c (ClassHumanFairy,
    // ClassDemonElf .EveryTargetMembersWithoutTargets...)
    {"skill_30001", "strikes every target: without one the sponsor's steps for c + 0.9"},
    {"skill_30007", "strikes every target: without one the sponsor's steps for c"},
    {"skill_30012", "strikes every target: without one the sponsor's steps for c (Skill30012SetAAndAnEmptyTargetList)"},
    {"skill_30017", "strikes every target: without one the sponsor's steps for c, and no flash"},
    {"skill_30022", "strikes every target: without one the sponsor's steps for c"},
    {"skill_30025", "treats every target: without one the sponsor's steps for c (Skill30025WithoutTargets...)"},
    {"skill_30028", "strikes every target: without one the sponsor's steps for c"},
    {"skill_30032", "strikes every target: without one the sponsor's steps for c"},
    {"skill_30037", "strikes every target: without one the sponsor's steps for c"},
    // pet damage skills
    {"skill_31004", "strikes every target; with none S still plays (PetDamageMember.EmptyTargetList)"},
    {"skill_31006", "strikes every target; with none S still plays (PetDamageMember.EmptyTargetList)"},
    {"skill_31017", "strikes every target; with none S still plays (PetDamageMember.EmptyTargetList)"},
    {"skill_31020", "strikes every target; with none S still plays (PetDamageMember.EmptyTargetList)"},
    {"skill_31022", "strikes every target; with none S still plays (PetDamageMember.EmptyTargetList)"},
    {"skill_31027", "strikes every target; with none S still plays (PetDamageMember.EmptyTargetList)"},
    // pet support skills
    {"skill_31002", "treats every target; with none S still plays (PetSupportMember.EmptyTargetList)"},
    {"skill_31003", "treats every target; with none S still plays (PetSupportMember.EmptyTargetList)"},
    {"skill_31007", "treats every target; with none S still plays (PetSupportMember.EmptyTargetList)"},
    {"skill_31009", "treats every target; with none S still plays (PetSupportMember.EmptyTargetList)"},
    {"skill_31013", "treats every target; with none S still plays (PetSupportMember.EmptyTargetList)"},
    {"skill_31014", "treats every target; with none S still plays (PetSupportMember.EmptyTargetList)"},
    {"skill_31016", "treats every target; with none S still plays (PetSupportMember.EmptyTargetList)"},
    {"skill_31018", "treats every target; with none S still plays (PetSupportMember.EmptyTargetList)"},
    {"skill_31021", "treats every target; with none S still plays (PetSupportMember.EmptyTargetList)"},
    {"skill_31023", "treats every target; with none S still plays (PetSupportMember.EmptyTargetList)"},
    {"skill_31029", "treats every target; with none S still plays (PetSupportMember.EmptyTargetList)"},
};

// A target without a hit record, and a sponsor without a sponsor record, read an empty record.
const Exceptions kMissingRecordsExceptions = {
    // {"skill_2xxxx", "what it does instead (the family test that shows it)"},
};

// Only an `ht` of exactly 1 lands: every other `ht` reports no HP loss and plays no "Hurt" on a
// target, the values that are neither 0 nor 1 give one and the same trace, and 1 differs.
const Exceptions kOnlyHtOneLandsExceptions = {
    // generic
    {"ac_0", "has no non-hit branch: every blow lands (Ac0Targets.EveryBlowLandsWhateverHt)"},
    {"ac_2", "schedules nothing"},
    {"skill_common", "reads no hit record"},
    // hero skills
    {"skill_20010", "heals, shows its numbers and hands buff 920123 over whatever ht"},
    {"skill_20011", "heals, shows its numbers and hands buff 920123 over whatever ht"},
    {"skill_20030", "every target plays both hit reactions whatever its ht"},
    {"skill_20031", "reads no ht: it hands buff 920122 over to the first target whatever its ht "
                    "(Catalogue/HeroSkill.FollowsItsCatalogueRow/skill_20031_7)"},
    // element bursts
    // signature skills
    {"skill_21030", "reads no ht: every blow of the flurry lands (ByUnit/SwordFlurry.BranchOfTheUnitIdStrikesTheFirstTarget)"},
    // class skills (ClassHumanFairy, ClassDemonElf .BuffsNeedTheirData..., .Skill30018..., .Skill30025...)
    {"skill_30003", "a status skill: hands buff 920020 over whatever ht and reads nothing else of it"},
    {"skill_30010", "a status skill: hands buff 920123 over whatever ht and reads nothing else of it"},
    {"skill_30018", "only stages its effect: the non-hit label for an ht of exactly 0, nothing for 1 or 2"},
    {"skill_30025", "every target reels and gets buff 920080 whatever its ht"},
    {"skill_30030", "a status skill: hands buff 920102 over whatever ht and reads nothing else of it"},
    {"skill_30038", "a status skill: buff 920122 whatever ht, the non-hit label for an ht of exactly 0 only"},
    // pet damage skills
    // pet support skills
    {"pet support skill", "hands its buffs over whatever ht"},
};

// The element-keyed display selection (kz of the target, acel of the first sponsor).
const Exceptions kElementKeyedExceptions = {
    // {"skill_2xxxx", "what it does instead (the family test that shows it)"},
};

// The two-style display selection (not hit: hurt3; hit with the family's flag: hurt1; else hurt).
const Exceptions kTwoStyleExceptions = {
    // {"skill_2xxxx", "what it does instead (the family test that shows it)"},
};

// ---- which display selection a member uses ---------------------------------------------------------

enum class Selection { none, elementKeyed, twoStyleOnKz, twoStyleOnCt };

// By family; a member that differs from its family is listed below.
Selection selectionOfFamily(Family f) {
    switch (f) {
        case Family::genericAttack:
        case Family::elementBurst:
        case Family::signatureSkill: return Selection::elementKeyed;
        case Family::heroAttack:
        case Family::petAttack: return Selection::twoStyleOnKz;
        case Family::classSkill:
        case Family::petDamageSkill:
        case Family::petSupportSkill: return Selection::twoStyleOnCt;
        default: return Selection::none;
    }
}

struct SelectionOverride {
    std::string_view member;
    Selection selection;
    std::string_view reason;
};
constexpr SelectionOverride kSelectionOverrides[] = {
    {"skill_20001", Selection::elementKeyed, "the one hero skill that shows its number by element"},
    {"skill_21013", Selection::none, "the Sun dragon reads no element: hurt8 on advantage, hurt3 otherwise"},
};

Selection selectionOf(std::string_view name) {
    for (const auto& o : kSelectionOverrides)
        if (o.member == name) return o.selection;
    const auto family = battle::familyOf(name);
    return family ? selectionOfFamily(*family) : Selection::none;
}

// ---- the suites -------------------------------------------------------------------------------------

constexpr std::initializer_list<Kind> kAllKinds = {Kind::display, Kind::buff, Kind::attack, Kind::skill};
constexpr std::initializer_list<Kind> kAttacksAndSkills = {Kind::attack, Kind::skill};

// The members a rule covers beside those of kEveryTargetMembers: the empty-target rule leaves out
// both tables.
Exceptions bothTables(const Exceptions& a, const Exceptions& b) {
    Exceptions all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

// The attacks and skills that show their numbers by `selection` and that `exceptions` does not list.
std::vector<std::string> selecting(Selection selection, const Exceptions& exceptions) {
    std::vector<std::string> out;
    for (const std::string& name : coveredBy(exceptions, kAttacksAndSkills))
        if (selectionOf(name) == selection) out.push_back(name);
    return out;
}
std::vector<std::string> selectingTwoStyle(const Exceptions& exceptions) {
    std::vector<std::string> out = selecting(Selection::twoStyleOnKz, exceptions);
    for (const std::string& name : selecting(Selection::twoStyleOnCt, exceptions)) out.push_back(name);
    return out;
}

// A registered member, by the name the case is for.
class Member : public ::testing::TestWithParam<std::string> {
protected:
    const Choreography& member() const { return *root().find(GetParam()); }
};

class EveryEntry : public Member {};
TEST_P(EveryEntry, WithoutASponsorRecordsNothingAndReturnsZero) { expectKept(GetParam(), emptySponsors(member())); }
INSTANTIATE_TEST_SUITE_P(Registry, EveryEntry, ::testing::ValuesIn(coveredBy(kEmptySponsorsExceptions, kAllKinds)),
                         memberName);

class AttackOrSkill : public Member {};
TEST_P(AttackOrSkill, WithoutATargetRecordsNothingAndReturnsZero) { expectKept(GetParam(), emptyTargets(member())); }
INSTANTIATE_TEST_SUITE_P(
    Registry, AttackOrSkill,
    ::testing::ValuesIn(coveredBy(bothTables(kEmptyTargetsExceptions, kEveryTargetMembers), kAttacksAndSkills)),
    memberName);

class EveryTargetMember : public Member {};
TEST_P(EveryTargetMember, WithoutATargetPlaysTheSponsorsPartAlone) {
    expectKept(GetParam(), emptyTargetsLeaveTheSponsorsPart(member()));
}
INSTANTIATE_TEST_SUITE_P(Registry, EveryTargetMember, ::testing::ValuesIn(listedIn(kEveryTargetMembers, kAttacksAndSkills)),
                         memberName);

class MemberReadingRecords : public Member {};
TEST_P(MemberReadingRecords, AMissingRecordReadsAsAnEmptyOne) { expectKept(GetParam(), missingRecords(member())); }
INSTANTIATE_TEST_SUITE_P(Registry, MemberReadingRecords,
                         ::testing::ValuesIn(coveredBy(kMissingRecordsExceptions, kAttacksAndSkills)), memberName);

class MemberReadingHt : public Member {};
TEST_P(MemberReadingHt, OnlyAnHtOfExactlyOneLands) { expectKept(GetParam(), onlyHtOneLands(member())); }
INSTANTIATE_TEST_SUITE_P(Registry, MemberReadingHt,
                         ::testing::ValuesIn(coveredBy(kOnlyHtOneLandsExceptions, kAttacksAndSkills)), memberName);

class ElementKeyedMember : public Member {};
TEST_P(ElementKeyedMember, NumbersFollowAdvantageAndElement) { expectKept(GetParam(), elementKeyed(member())); }
INSTANTIATE_TEST_SUITE_P(Registry, ElementKeyedMember,
                         ::testing::ValuesIn(selecting(Selection::elementKeyed, kElementKeyedExceptions)), memberName);

class TwoStyleMember : public Member {};
TEST_P(TwoStyleMember, NumbersFollowTheHitAndTheFamilysFlag) {
    expectKept(GetParam(),
               twoStyle(member(), selectionOf(GetParam()) == Selection::twoStyleOnKz ? StyleFlag::kz : StyleFlag::ct));
}
INSTANTIATE_TEST_SUITE_P(Registry, TwoStyleMember, ::testing::ValuesIn(selectingTwoStyle(kTwoStyleExceptions)),
                         memberName);

// ---- the tables stay true ---------------------------------------------------------------------------

// Each registered member that `table` lists breaks the rule that `check` plays.
void expectEachBreaks(const Exceptions& table, std::initializer_list<Kind> kinds,
                      Violations (*check)(const Choreography&)) {
    for (const std::string& name : listedIn(table, kinds))
        EXPECT_FALSE(check(*root().find(name)).empty())
            << name << " keeps the rule: take it out of the table (" << exemptionOf(table, name)->reason << ")";
}
Violations twoStyleOfItsFlag(const Choreography& c) {
    return twoStyle(c, selectionOf(c.name) == Selection::twoStyleOnKz ? StyleFlag::kz : StyleFlag::ct);
}

TEST(RegistryWideExemptions, EachMemberListedForTheEmptySponsorRuleBreaksIt) {
    expectEachBreaks(kEmptySponsorsExceptions, kAllKinds, emptySponsors);
}
TEST(RegistryWideExemptions, EachMemberListedForTheEmptyTargetRuleBreaksIt) {
    expectEachBreaks(kEmptyTargetsExceptions, kAttacksAndSkills, emptyTargets);
}
TEST(RegistryWideExemptions, EachEveryTargetMemberBreaksTheEmptyTargetRule) {
    expectEachBreaks(kEveryTargetMembers, kAttacksAndSkills, emptyTargets);
}
TEST(RegistryWideExemptions, EachMemberListedForTheMissingRecordRuleBreaksIt) {
    expectEachBreaks(kMissingRecordsExceptions, kAttacksAndSkills, missingRecords);
}
TEST(RegistryWideExemptions, EachMemberListedForTheHtRuleBreaksIt) {
    expectEachBreaks(kOnlyHtOneLandsExceptions, kAttacksAndSkills, onlyHtOneLands);
}
TEST(RegistryWideExemptions, EachMemberListedForTheElementKeyedRuleBreaksIt) {
    expectEachBreaks(kElementKeyedExceptions, kAttacksAndSkills, elementKeyed);
}
TEST(RegistryWideExemptions, EachMemberListedForTheTwoStyleRuleBreaksIt) {
    expectEachBreaks(kTwoStyleExceptions, kAttacksAndSkills, twoStyleOfItsFlag);
}

// The tables name registered members, members still to come (by the name-range table) or
// families, each once and with a reason.
TEST(RegistryWideTables, NameMembersOrFamiliesWithAReason) {
    const Exceptions* tables[] = {&kEmptySponsorsExceptions, &kEmptyTargetsExceptions, &kEveryTargetMembers,
                                  &kMissingRecordsExceptions, &kOnlyHtOneLandsExceptions, &kElementKeyedExceptions,
                                  &kTwoStyleExceptions};
    std::vector<std::string_view> families;
    for (const auto& r : battle::kNameRanges) families.push_back(battle::familyName(r.family));
    for (const Exceptions* table : tables) {
        std::vector<std::string_view> seen;
        for (const Exempt& e : *table) {
            const bool family = std::find(families.begin(), families.end(), e.member) != families.end();
            EXPECT_TRUE(family || battle::nameRangeOf(e.member)) << e.member << " is neither a member nor a family";
            EXPECT_FALSE(e.reason.empty()) << e.member;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), e.member), 0) << e.member << " is listed twice";
            seen.push_back(e.member);
        }
    }
    for (const auto& o : kSelectionOverrides) EXPECT_TRUE(battle::nameRangeOf(o.member)) << o.member;
}

}  // namespace
}  // namespace battlefx::testing
