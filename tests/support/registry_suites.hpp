// The registry-wide suites: rules that every attack and skill (or every entry) shares, each a
// check that plays a member on the demo scene and returns what broke the rule, in words. The
// suites themselves, each instantiated over the members it covers, and the tables of members for
// which a rule does not hold, are in tests/battle/registry_wide_test.cpp.
#pragma once

#include <battlefx/registry.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace battlefx::testing {

/// A member (or a whole family, by its family name) for which a rule does not hold, and why.
struct Exempt {
    std::string_view member;
    std::string_view reason;
};
using Exceptions = std::vector<Exempt>;

/// What broke a rule, one line each; empty when it holds.
using Violations = std::vector<std::string>;

/// With no sponsor, the entry records nothing and returns 0 (on the demo records and on the
/// positional list [10, 3, 0.5]).
Violations emptySponsors(const Choreography& c);
/// With no target, the member records nothing and returns 0 (with and without hit records).
Violations emptyTargets(const Choreography& c);
/// With no target, a member that treats every target still plays its sponsor's part: it records
/// nothing on a unit that is not a sponsor, plays the same with and without hit records, and
/// returns a positive duration.
Violations emptyTargetsLeaveTheSponsorsPart(const Choreography& c);
/// Targets without hit records, and a sponsor without a sponsor record, play as with empty records.
Violations missingRecords(const Choreography& c);
/// Only an `ht` of exactly 1 lands: ht 0 and ht 2 report no HP loss and play no "Hurt" on a
/// target; 0.5, −1, absent, 1.0000001 and 1e15 play as 2 does; 1 plays otherwise.
Violations onlyHtOneLands(const Choreography& c);
/// Every damage number follows the element-keyed selection: kz of its target, acel of the first
/// sponsor; without a valid acel no number, the HP loss reports unchanged.
Violations elementKeyed(const Choreography& c);
/// Every damage number follows the two-style selection on `flag`: not hit hurt3, hit with the
/// flag hurt1, else hurt; the flag's other values and the other flag change nothing.
enum class StyleFlag { kz, ct };
Violations twoStyle(const Choreography& c, StyleFlag flag);

/// Fails the test on each violation of the rule by `name`.
void expectKept(const std::string& name, const Violations& violations);

/// The names of the registered entries of these kinds.
std::vector<std::string> namesOf(std::initializer_list<Kind> kinds);
/// The registered entries of these kinds that `exceptions` lists, by name or by family.
std::vector<std::string> listedIn(const Exceptions& exceptions, std::initializer_list<Kind> kinds);
/// The registered entries of these kinds that `exceptions` does not list: the members a rule covers.
std::vector<std::string> coveredBy(const Exceptions& exceptions, std::initializer_list<Kind> kinds);
/// Why `exceptions` lists the member, or none.
const Exempt* exemptionOf(const Exceptions& exceptions, std::string_view name);
/// The test name of a member's case: the member's name.
std::string memberName(const ::testing::TestParamInfo<std::string>& p);

}  // namespace battlefx::testing
