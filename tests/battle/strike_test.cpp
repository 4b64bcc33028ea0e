// The row check that every family's catalogue passes when compiled: a probe family with the
// shape of the attack families (a value read when called, one read from the main effect, the hit
// moment worked out after staging) and a row per fault, each with the text that the failing
// static_assert prints.
#include "battle/strike.hpp"

#include "support/trace_helpers.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace battlefx::battle {
namespace {

using namespace rows;

// Each enumerator indexes a Values array, as v[kC] does in the formula test below, so two values
// of one family must not share a number.
enum Slot : int { kC, kB, kH };
// The phase is the earliest moment at which the value can be read. A cell may use a value of its
// own phase or an earlier one: c + b passes in a cell of the effect phase, while h there is
// refused.
constexpr Formula c = value(kC, Phase::called, "c");
constexpr Formula b = value(kB, Phase::effect, "b");
constexpr Formula h = value(kH, Phase::staged, "h");

// An empty body is enough, because the cases look at a step's presence and at the values listed
// beside it, not at what it does.
void extra(const Strike&) {}

// Designated initializers must follow the declaration order, so moving a member here breaks kSound
// and the rows of the table test.
struct Probe {
    std::string_view name;
    // These are the row's readings, not the formulas of the same names at namespace scope. Inside
    // checkRow, c is the formula and m.c is where the row gets its value from.
    Reading c{}, b{};
    Formula voiceAt;  // evaluated when called
    Effect effect{};
    Series<Sound, 2> sounds{};  // once the main effect exists
    Formula hitMoment;
    // The room of two is what the case with three entries overruns, giving "holds 3 entries, room
    // for 2".
    Series<Hurt, 2> hurts{};
    Popups show;
    Popups missShow{};
    Buff buff{};
    Hook onMiss{};
    Formula duration;
};

// The cells in the order a template would evaluate them.
constexpr void checkRow(Check& check, const Probe& m) {
    check.required(".voiceAt", m.voiceAt, Phase::called);
    // Without a main effect its cells are skipped, so a row may leave createAt out. The has-effect
    // flag passed to the reading checks at the end still refuses a value taken from an effect that
    // is not there.
    if (m.effect.given()) {
        check.required(".effect.createAt", m.effect.createAt, Phase::called);
        check.hook(".effect.afterAnim", m.effect.afterAnim, Phase::effect);
        check.cell(".effect.removeAt", m.effect.removeAt, Phase::effect);
    }
    // The series as a whole is checked for its room first, then each entry for its time. The index
    // passed along becomes part of the cell's name, as in ".sounds[1]".
    check.series(".sounds", m.sounds);
    for (std::size_t i = 0; i < m.sounds.size(); ++i) check.required(".sounds", m.sounds[i].at, Phase::effect, int(i));
    check.required(".hitMoment", m.hitMoment, Phase::effect);
    check.series(".hurts", m.hurts);
    for (std::size_t i = 0; i < m.hurts.size(); ++i) check.required(".hurts", m.hurts[i].at, Phase::staged, int(i));
    // A time without a buff id would be ignored, so it counts as a fault. The message names the
    // member .buff, not the cell .buff.at.
    check.unread(".buff", !m.buff.given() && m.buff.at.given(), "without a buff id");
    if (m.buff.given()) check.hook(".buff.withData", m.buff.withData, Phase::staged);
    check.required(".show.at", m.show.at, Phase::staged);
    // A non-hit display takes no account of flaggedAt, as the display test below shows with ct at
    // 1, so a row that gives one here is refused.
    check.unread(".missShow.flaggedAt", m.missShow.flaggedAt.given(), "in the non-hit branch");
    // A row has room for one step beyond the template. The hook calls share that count, and the
    // fault names the earlier step, so their order here decides which of two steps is reported as
    // the second.
    check.hook(".onMiss", m.onMiss, Phase::staged);
    check.required(".duration", m.duration, Phase::staged);
    // The readings come last because they are compared with the uses gathered from the cells and
    // steps above. Checked earlier, a value would be reported as unused before its cell was seen.
    // The hit moment h is worked out, not read, so it has no line here.
    check.reading(".c", c, m.c, m.effect.given());
    check.reading(".b", b, m.b, m.effect.given());
}

// A fresh Check for each row keeps the uses and steps of one row from counting for the next. Being
// constexpr, the same function serves the static assertions and the cases checked at run time.
constexpr Fault faultOf(const Probe& row) {
    Check check(row.name);
    checkRow(check, row);
    return check.result();
}

// The sum c + b can only stand in a cell evaluated once the effect exists, since b is read from
// that effect. The creation time has to do with c alone.
constexpr Effect kEffect = particle("EFF.pe", c, {}, c + b);

// The base row for the cases. It reads c and b and uses both, and its hurts and display hang on h,
// so a case that changes one thing gets one fault to report.
constexpr Probe kSound{.name = "sound", .c = eventOf("Skill1", "cast"), .b = effectLengthOf("Skill"),
                       .voiceAt = c + 0.1, .effect = kEffect, .hitMoment = c + b,
                       .hurts = {{h, 0.2}, {h + 0.2, 1}}, .show = {.at = h, .count = 2, .every = 0.2},
                       .duration = c + b + 0.5};

// The check runs while compiling: a sound row has no fault, and the example of a voice at b + 0.1
// in a row whose b is read later is refused with its member and cell.
static_assert(faultOf(kSound).empty());
// The lambda runs at compile time on a copy, since kSound itself is const. Only voiceAt changes:
// it is evaluated when called, while b waits for the effect.
static_assert(faultOf([] {
                  Probe p = kSound;
                  p.voiceAt = b + 0.1;
                  return p;
              }())
                  .view() == "sound .voiceAt: uses b (read from the main effect once it exists) in a cell evaluated "
                             "when called");

TEST(RowCheck, NamesTheMemberTheCellAndTheFault) {
    struct Case {
        const char* what;
        Probe row;
        std::string_view fault;
    };
    // Each case gets its own altered copy, so no change carries over into the next case.
    const auto with = [](auto change) {
        Probe p = kSound;
        change(p);
        return p;
    };
    // Some cases change several cells to leave a single fault. For c to be unused, voiceAt, the
    // effect, hitMoment and duration must all drop it. In the row without an effect, hitMoment
    // keeps b in use, so the complaint is the missing effect and not an unused value.
    const Case cases[] = {
        {"the hit moment used while the effect is made",
         with([](Probe& p) { p.effect.removeAt = h + 0.1; }),
         "sound .effect.removeAt: uses h (worked out after staging) in a cell evaluated once the main effect exists"},
        {"a series entry before its value exists, named by its index",
         with([](Probe& p) { p.sounds = {{c, "a.wav"}, {h - 0.1, "b.wav"}}; }),
         "sound .sounds[1]: uses h (worked out after staging) in a cell evaluated once the main effect exists"},
        {"a formula that adds a sum instead of a term",
         with([](Probe& p) { p.duration = c + (b + 0.5); }),
         "sound .duration: a formula appends one term at a time: write c + b + 0.2, never c + (b + 0.2)"},
        {"a formula longer than its room",
         with([](Probe& p) { p.duration = c + b + 0.1 + 0.2 + 0.3; }),
         "sound .duration: a formula holds at most 4 terms"},
        {"a series longer than its room",
         with([](Probe& p) { p.hurts = {{h, 0.2}, {h + 0.2, 0.2}, {h + 0.4, 1}}; }),
         "sound .hurts: holds 3 entries, room for 2"},
        {"a series entry without a time",
         with([](Probe& p) { p.hurts = {{h, 0.2}, {{}, 1}}; }),
         "sound .hurts[1]: must be given"},
        {"a cell the template never reads for the row",
         with([](Probe& p) { p.missShow = {.at = h, .flaggedAt = h + 0.1}; }),
         "sound .missShow.flaggedAt: is never read in the non-hit branch: leave it out"},
        {"a buff time without a buff",
         with([](Probe& p) { p.buff.at = h; }),
         "sound .buff: is never read without a buff id: leave it out"},
        {"a second step beyond the template",
         with([](Probe& p) { p.effect.afterAnim = step(extra, b); p.onMiss = step(extra); }),
         "sound .onMiss: is a second step beyond the template, after .effect.afterAnim: write the member as a "
         "plain function over the idioms, as ac_0 is"},
        {"a step's values count as used and are checked for their phase",
         with([](Probe& p) { p.effect.removeAt = {}; p.effect.afterAnim = step(extra, h); }),
         "sound .effect.afterAnim: uses h (worked out after staging) in a cell evaluated once the main effect "
         "exists"},
        {"a value read that nothing uses",
         with([](Probe& p) { p.voiceAt = 0.1; p.effect = particle("EFF.pe", 0, {}, b); p.hitMoment = b; p.duration = b; }),
         "sound .c: reads c, which no cell or step uses"},
        {"a value used that the row does not read",
         with([](Probe& p) { p.c = {}; }),
         "sound .c: is not read, but a cell or step uses c"},
        {"a value read when called taken from the main effect",
         with([](Probe& p) { p.c = effectLengthOf("Skill"); }),
         "sound .c: reads c from the main effect, which does not exist yet when c is read"},
        {"a value of the main effect in a row without one",
         with([](Probe& p) { p.effect = {}; p.voiceAt = c; p.hitMoment = c + b; p.duration = c; }),
         "sound .b: reads b once the main effect exists, but the row has no main effect"},
        {"a cell that must be given",
         with([](Probe& p) { p.show = {}; }),
         "sound .show.at: must be given"},
    };
    for (const Case& k : cases) EXPECT_EQ(faultOf(k.row).view(), k.fault) << k.what;
}

TEST(RowCheck, KeepsTheFirstFaultOfATable) {
    // The second and third rows are both unsound: one uses h too early, the other lacks .show.at.
    // The expected text is that of the second, so table order decides. A plain 0 counts as a given
    // time, unlike an empty cell.
    constexpr Probe table[] = {
        kSound,
        {.name = "second", .voiceAt = h, .hitMoment = 0, .show = {.at = 0}, .duration = 0},
        {.name = "third", .voiceAt = 0, .hitMoment = 0, .show = {}, .duration = 0},
    };
    constexpr Fault f = firstFault(table, checkRow);
    EXPECT_EQ(f.view(), "second .voiceAt: uses h (worked out after staging) in a cell evaluated when called");
}

TEST(RowCells, FormulaSumsLeftToRightAsWritten) {
    // (0.1 + 0.2) + 0.3 differs from 0.1 + (0.2 + 0.3) in the last bit: the row gives the former.
    constexpr Formula f = c + 0.2 + 0.3;
    Values v{};
    v[kC] = 0.1;
    // The comparison is exact on purpose: the left-to-right sum prints as 0.6000000000000001 and
    // the other grouping as 0.6, which a tolerance would treat as equal.
    EXPECT_EQ(f(v), 0.1 + 0.2 + 0.3);
    EXPECT_NE(f(v), 0.1 + (0.2 + 0.3));
}

// ---- the display cell on the stage ---------------------------------------------------------------

// A probe member that shows its hit cell (on a hit) or its non-hit cell, chosen by `ct`, at h = 1.
template <const Popups& Hit, const Popups& Miss>
double showProbe(const Context& ctx, ActorList sp, ActorList tg, const Params& pa, double tl) {
    // The cells are template arguments so that each instantiation is a plain function that fits
    // ChoreographyFn. References used this way need objects with static storage, hence the
    // namespace-scope constants below.
    Strike s = Strike::onFirst(ctx, sp, tg, pa, tl);
    s.workOut(h, 1.0);
    // With kNone as Miss, nonHit falls back on the shape of the hit cell without its flaggedAt.
    // With a cell of its own, as kOwnMiss, that cell is used instead.
    if (s.hit.hit()) show(s, Hit, true, s.hit.ct);
    else show(s, nonHit(Hit, Miss), false, s.hit.ct);
    return 0;
}

// With dm 90 and a count of 3, splitDamage shows 30 each. At h = 1 and a start of 10, at gives
// 11.1 and flaggedAt gives 11.
constexpr Popups kByStyle{.at = h + 0.1, .flaggedAt = h, .count = 3, .every = 0.2, .damage = splitDamage};
constexpr Popups kNone{};
// No damage rule and no interval are given, so the display carries the whole 90 and an interval of
// 0.
constexpr Popups kOwnMiss{.at = h + 0.5, .count = 2};
// The divisor is independent of the count: 90 / 6 = 15 is shown three times, which adds up to half
// the damage.
constexpr Popups kSixths{.at = h, .count = 3, .every = 0.2, .damage = over(6)};
// The record holds a heal as a negative dm, so -100 is negated to 100 and split over four numbers
// of 25.
constexpr Popups kHeal{.which = Display::heal, .at = h, .count = 4, .every = 0.25, .damage = splitDamage};

// The record is pasted into the scene as JSON text, so it must be a complete object. Only the
// display steps of the trace are returned.
std::vector<std::string> displaysOf(ChoreographyFn fn, std::string_view record) {
    const stage::Scene scene = testing::scene(R"({"start": 10, "units": {"s": {}, "t": {}}, "sponsors": ["s"],
        "targets": ["t"], "params": {"tg": [)" + std::string(record) + "]}}");
    const stage::Trace trace = stage::run(Choreography{"probe", Kind::skill, fn}, scene);
    return testing::steps(testing::records(trace, "display"));
}

TEST(RowCells, DisplayCellPicksTheStyleTheTimeAndTheAmount) {
    struct Case {
        const char* what;
        ChoreographyFn fn;
        const char* record;
        std::string_view display;  // start, name, unit, (amount, count, interval)
    } cases[] = {
        {"flag 1 on a hit: hurt1 at flaggedAt", showProbe<kByStyle, kNone>, R"({"ht": 1, "ct": 1, "dm": 90})",
         "display 11 hurt1 t [30,3,0.2]"},
        {"no flag on a hit: hurt at at", showProbe<kByStyle, kNone>, R"({"ht": 1, "dm": 90})", "display 11.1 hurt t [30,3,0.2]"},
        {"a non-hit takes the hit cell's shape but not flaggedAt", showProbe<kByStyle, kNone>,
         R"({"ht": 0, "ct": 1, "dm": 90})", "display 11.1 hurt3 t [30,3,0.2]"},
        {"a non-hit with a cell of its own", showProbe<kByStyle, kOwnMiss>, R"({"ht": 2, "dm": 90})",
         "display 11.5 hurt3 t [90,2,0]"},
        {"three numbers of dm / 6", showProbe<kSixths, kNone>, R"({"ht": 1, "dm": 90})", "display 11 hurt t [15,3,0.2]"},
        {"a heal shows the negated dm, split", showProbe<kHeal, kNone>, R"({"ht": 1, "dm": -100})",
         "display 11 addhp t [25,4,0.25]"},
    };
    for (const Case& k : cases) {
        const std::vector<std::string> got = displaysOf(k.fn, k.record);
        // This has to be fatal, because the next line reads got[0].
        ASSERT_EQ(got.size(), 1u) << k.what;
        // Only the beginning is compared, so whatever the step prints after the expected text does
        // not matter. A shorter step is cut at its own end and simply fails to match.
        EXPECT_EQ(std::string_view(got[0]).substr(0, k.display.size()), k.display) << k.what << ": " << got[0];
    }
}

}  // namespace
}  // namespace battlefx::battle
