// The timeline picture: its time grid follows the span, so that a long trace still draws a
// small picture.
#include "stage/report/timeline_svg.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace battlefx::stage {
namespace {

std::size_t count(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// A trace of one animation `length` long from `start`.
Trace oneAnimation(double start, double length) {
    Trace t;
    t.name = "ac_0";
    t.start = start;
    t.duration = 1;
    ActionRecord r;
    r.actor = "hero", r.t = start, r.kind = ActionKind::spineAnim, r.numbers[0] = length, r.text = "Attack";
    t.records.push_back(r);
    return t;
}

TEST(TimelineSvg, AShortTraceKeepsItsTenthOfASecondGrid) {
    const std::string svg = traceSvg(oneAnimation(10, 3));
    // Lines at 10.0, 10.1, … 13.0, labels every 0.5 s.
    EXPECT_EQ(count(svg, "stroke=\"#eee\"") + count(svg, "stroke=\"#bbb\""), 31u);
    EXPECT_NE(svg.find(">10.50</text>"), std::string::npos);
    EXPECT_NE(svg.find(">13.00</text>"), std::string::npos);
}

TEST(TimelineSvg, TheGridStepFollowsTheSpan) {
    struct Case {
        double length;
        const char* label;  // one label the grid must carry
    } cases[] = {
        {10, ">10.00</text>"},
        {25, ">20.00</text>"},
        {1e6, ">500000.00</text>"},
        {1e9, ">500000000.00</text>"},
        {1e308, nullptr},
    };
    for (const Case& c : cases) {
        const std::string svg = traceSvg(oneAnimation(0, c.length));
        const std::size_t lines = count(svg, "stroke=\"#eee\"") + count(svg, "stroke=\"#bbb\"");
        EXPECT_GE(lines, 10u) << c.length;
        EXPECT_LE(lines, 101u) << c.length;
        EXPECT_LT(svg.size(), 64u * 1024) << c.length;
        if (c.label) {
            EXPECT_NE(svg.find(c.label), std::string::npos) << c.length;
        }
    }
}

}  // namespace
}  // namespace battlefx::stage

namespace battlefx::stage {
namespace {

// Names with control bytes (an escape sequence, a bell, a carriage return) as the picture and the
// text table show them: written as \xNN, so that the SVG stays XML and the terminal stays put.
TEST(ControlBytesInNames, AreWrittenEscaped) {
    const std::string name = std::string("he\x1b[31mro\x07\r");
    Trace t = oneAnimation(10, 1);
    std::get<ActionRecord>(t.records[0]).actor = name;
    std::get<ActionRecord>(t.records[0]).text = "Att\x01" "ck";
    t.warnings.push_back("no animation Skill on " + name);
    for (const std::string& out : {traceSvg(t), traceTable(t)}) {
        for (const char c : out)
            EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f)
                << "a raw byte " << int(c) << " in " << out;
        EXPECT_NE(out.find("he\\x1b[31mro\\x07\\x0d"), std::string::npos) << out;
    }
    EXPECT_NE(traceTable(t).find("spineAnim Att\\x01ck"), std::string::npos);
}

}  // namespace
}  // namespace battlefx::stage
