/*
 * Composes the expected lines of a trace as text and compares recorded traces with them. The
 * builders write their numbers through num and their texts through the JSON writer, so that
 * spelling follows one rule. Lines about an action share one private formatter, and timeline
 * flattens the parts into a single list. Where times need a tolerance, expectTimeline takes the
 * time out of each record and compares it apart from the rest.
 */
#include "support/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace battlefx::testing {

std::vector<std::string> timeline(std::initializer_list<Part> parts) {
    std::vector<std::string> out;
    for (const Part& p : parts) out.insert(out.end(), p.lines.begin(), p.lines.end());
    return out;
}

std::string num(double v) { return rounded(TraceJson(v)).dump(); }

namespace {
std::string quoted(std::string_view s) { return TraceJson(s).dump(); }
std::string action(std::string_view actor, double t, std::string_view what, const std::string& args) {
    return "action " + std::string(actor) + " " + num(t) + " " + std::string(what) + " " + args;
}
}  // namespace

// dash("hero", 10, {520, 0, 139.9}) gives: action hero 10 moveTo [520,0,139.9,0.1,"linear"].
std::string dash(std::string_view actor, double t, At to, double duration) {
    return action(actor, t, "moveTo",
                  "[" + num(to.x) + "," + num(to.y) + "," + num(to.z) + "," + num(duration) + ",\"linear\"]");
}

std::string voice(std::string_view actor, double t, std::string_view sound) {
    return action(actor, t, "sound", "[" + quoted(sound) + "]");
}

std::string anim(std::string_view actor, double t, std::string_view name, double length) {
    return action(actor, t, "spineAnim", "[" + quoted(name) + "," + num(length) + "]");
}

std::string hurt(std::string_view target, double t, double length) { return anim(target, t, "Hurt", length); }

std::vector<std::string> flash(std::string_view id, std::string_view owner, At at, double t) {
    // Made at 10.1, the flash animates at 10.1 and is removed at 10.4.
    return flash(id, owner, at, t, t, t + 0.3);
}

std::vector<std::string> flash(std::string_view id, std::string_view owner, At at, double t, double animAt,
                               double removeAt) {
    return {"spine " + std::string(id) + " guang.json " + std::string(owner) + " " + num(t) + " " + num(at.x) + " " +
                num(at.y) + " " + num(at.z),
            anim(id, animAt, "guang"), "action " + std::string(id) + " " + num(removeAt) + " remove []"};
}

std::string loss(std::string_view target, double t, double amount) {
    return "event " + std::string(target) + " " + num(t) + " DECREASE_HP [" + num(amount) + "]";
}

std::string buff(std::string_view target, double t, std::string_view id, std::string_view data) {
    // Parsing and dumping again drops the caller's spacing; text that is not JSON throws here.
    return "event " + std::string(target) + " " + num(t) + " ADD_BUFF [" + quoted(id) + "," +
           TraceJson::parse(data).dump() + "]";
}

std::string display(double t, std::string_view name, std::string_view on, At p) {
    // The place serves as a plain triple of amount, count and interval: {120, 2, 0.5} ends the
    // line with 1.
    return "display " + num(t) + " " + std::string(name) + " " + std::string(on) + " [" + num(p.x) + "," + num(p.y) +
           "," + num(p.z) + "] " + num(p.y * p.z);
}

void expectTimeline(const std::vector<TraceJson>& got, const std::vector<Timed>& want) {
    // The assertion leaves the function when the sizes differ, so want[i] below stays in range.
    ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(briefs(got));
    for (std::size_t i = 0; i < got.size(); ++i) {
        TraceJson r = got[i];
        const auto it = r.find("t");
        const double t = it != r.end() ? it->get<double>() : std::numeric_limits<double>::quiet_NaN();
        r.erase("t");
        EXPECT_EQ(brief(r), want[i].what) << "record " << i;
        // NaN is near nothing, itself included, so records without a time need their own branch.
        if (std::isnan(want[i].t))
            EXPECT_TRUE(std::isnan(t)) << "record " << i << " has a time";
        else
            EXPECT_NEAR(t, want[i].t, 1e-9) << "record " << i << ": " << want[i].what;
    }
}

void expectTimeline(const std::vector<stage::Record>& got, const std::vector<Timed>& want) {
    expectTimeline(stage::recordsJson(got).get<std::vector<TraceJson>>(), want);
}

}  // namespace battlefx::testing
