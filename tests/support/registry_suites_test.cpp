// The registry-wide rules themselves: each one passes a small sound member and catches the
// fault it is there for in a member that has it. The members here are not registered.
#include "support/registry_suites.hpp"

#include "battle/idioms.hpp"

#include <gtest/gtest.h>

#include <string>

namespace battlefx::testing {
namespace {

using namespace battlefx::battle;

enum class Fault {
    none,
    actsWithoutATarget,       // charges on the sponsor when no target is given
    landsFromOneUp,           // takes any ht of 1 or more for a landed blow
    missingRecordLands,       // a target without a hit record is struck as landed
    readsBothFlags,           // the two-style flag is kz or ct
    elementWithoutAdvantage,  // the element-keyed selection ignores kz
};

// One blow on the first target: the HP loss and "Hurt" when it lands, and one number, by the
// two-style selection on kz or (with `element`) by the element-keyed one.
template <Fault F, bool element = false>
double strikeOnce(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    const Actor s = first(sp);
    if (!s) return 0;
    if (tg.empty()) {
        if constexpr (F == Fault::actsWithoutATarget) {
            playAnim(ctx, s, tl, "Skill1", 0);
            return 1;
        }
        return 0;
    }
    const Actor t = tg[0];
    static const HitRecord kLanded{.ht = 1};
    const HitRecord& h = F == Fault::missingRecordLands && pa.tg.empty() ? kLanded : pa.hitRecord(0);
    const bool hit = F == Fault::landsFromOneUp ? h.ht.value_or(0) >= 1 : h.hit();
    playAnim(ctx, s, tl, "Attack", 0);
    if (hit) {
        reportHpLoss(ctx, t, tl + 0.5, h.damage());
        hurtAnim(ctx, t, tl + 0.5, 1);
    }
    if constexpr (element) {
        HitRecord keyed = h;
        if (F == Fault::elementWithoutAdvantage) keyed.kz.reset();
        if (const Choreography* d = elementDisplay(keyed, pa.firstSponsor()))
            showDisplay(ctx, *d, tl + 0.5, t, h.damage(), 1, 0);
    } else {
        const std::optional<double> flag =
            F == Fault::readsBothFlags && h.ct == 1.0 ? std::optional<double>(1) : h.kz;
        showDisplay(ctx, twoStyleDisplay(hit, flag), tl + 0.5, t, h.damage(), 1, 0);
    }
    return 1;
}

template <Fault F, bool element = false>
const Choreography kMember{"attack_test", Kind::attack, strikeOnce<F, element>};

std::string joined(const Violations& v) {
    std::string out;
    for (const auto& s : v) out += s + "\n";
    return out;
}

TEST(RegistrySuites, ASoundMemberKeepsEveryRule) {
    const Choreography& m = kMember<Fault::none>;
    EXPECT_EQ(joined(emptySponsors(m)), "");
    EXPECT_EQ(joined(emptyTargets(m)), "");
    EXPECT_EQ(joined(missingRecords(m)), "");
    EXPECT_EQ(joined(onlyHtOneLands(m)), "");
    EXPECT_EQ(joined(twoStyle(m, StyleFlag::kz)), "");
    EXPECT_EQ(joined(elementKeyed(kMember<Fault::none, true>)), "");
}

TEST(RegistrySuites, EachRuleCatchesItsFault) {
    EXPECT_NE(joined(emptyTargets(kMember<Fault::actsWithoutATarget>)).find("no target"), std::string::npos);
    EXPECT_NE(joined(onlyHtOneLands(kMember<Fault::landsFromOneUp>)).find("ht 2 reports an HP loss"),
              std::string::npos);
    EXPECT_NE(joined(missingRecords(kMember<Fault::missingRecordLands>)).find("without hit records"), std::string::npos);
    EXPECT_NE(joined(twoStyle(kMember<Fault::readsBothFlags>, StyleFlag::kz)).find("ct 1 changes the trace"),
              std::string::npos);
    EXPECT_NE(joined(twoStyle(kMember<Fault::landsFromOneUp>, StyleFlag::kz)), "");
    EXPECT_NE(joined(elementKeyed(kMember<Fault::elementWithoutAdvantage, true>)).find("kz 1 acel 1: shows"),
              std::string::npos);
    // A member that uses the other flag fails the two-style rule on the family's flag.
    EXPECT_NE(joined(twoStyle(kMember<Fault::none>, StyleFlag::ct)), "");
}

}  // namespace
}  // namespace battlefx::testing
