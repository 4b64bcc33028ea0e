// The watch mode: its file watcher on a scratch folder, the script the served page gets, the
// events it pushes, and the command's refusals before it serves.
#include "battlefx/file_watcher.hpp"
#include "battlefx/watch_page.hpp"
#include "support/tool_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using battlefx::tool::FileWatcher;
using battlefx::testing::slurp;

// Shared by the tests of this file: they write inputs here, and watchTool runs the command with it
// as working directory, so bare names such as b.json in its arguments resolve here.
fs::path scratch() { return battlefx::testing::scratchDir("watch"); }

// Replaces the whole content. The temporary stream is closed before this returns, so a following
// watch or command sees the full text. The parent folder must exist already.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::trunc) << text; }

// Each way of watching: the system's notifications (where it has them) and polling.
class WatcherTest : public ::testing::TestWithParam<bool> {
protected:
    // Runs before each test, once per way of watching. The files are written before watch() is
    // called, so that their creation does not count as a change.
    void SetUp() override {
        // Each way gets its own folder, emptied first, so that nothing saved by an earlier test is
        // left in it.
        dir = scratch() / (GetParam() ? "polled" : "notified");
        fs::remove_all(dir);
        fs::create_directories(dir);
        scene = dir / "scene.json";
        write(scene, "{\"start\": 0}");
        // Exists from the start, so that the later write to it is an ordinary save of a neighbour
        // of the watched file.
        write(dir / "other.json", "{}");
        watcher.watch({scene.string()});
        // A file written within the same tick as the watch began keeps its time: let it age.
        std::this_thread::sleep_for(20ms);
    }
    fs::path dir, scene;
    // Built with the fixture, before SetUp runs. True asks for polling, false for the system's
    // notifications.
    FileWatcher watcher{GetParam()};
};

// waitForChange returns false when its time runs out without a change.
TEST_P(WatcherTest, NothingSavedIsNoChange) { EXPECT_FALSE(watcher.waitForChange(150ms)); }

TEST_P(WatcherTest, ASaveInPlaceCountsOnce) {
    // The pause lets the main thread enter its wait first, so the save normally arrives while it
    // is waiting.
    std::thread saver([&] { std::this_thread::sleep_for(50ms); write(scene, "{\"start\": 1}"); });
    EXPECT_TRUE(watcher.waitForChange(2000ms));
    // Joining before the second wait makes sure that the save is over, so a change reported there
    // could only be the same save counted twice.
    saver.join();
    EXPECT_FALSE(watcher.waitForChange(300ms));
}

TEST_P(WatcherTest, ASaveByRenameIsSeen) {
    std::thread saver([&] {
        std::this_thread::sleep_for(50ms);
        // The new text goes to a neighbouring file that then takes over the scene's name. The path
        // now leads to a different file, so a watcher that held on to the old one would miss the
        // save.
        write(dir / ".scene.json.swp", "{\"start\": 2, \"sponsors\": []}");
        fs::rename(dir / ".scene.json.swp", scene);
    });
    EXPECT_TRUE(watcher.waitForChange(2000ms));
    saver.join();
    EXPECT_FALSE(watcher.waitForChange(300ms));
}

TEST_P(WatcherTest, ASaveWrittenInPiecesCountsOnceItIsWhole) {
    // Opening the file empties it at once, then the pieces arrive about 40, 80 and 120 ms later.
    // Each is flushed, so the watcher meets three unfinished states before the text is whole.
    std::thread saver([&] {
        std::ofstream out(scene, std::ios::trunc);
        for (const char* piece : {"{\"start\"", ": 3", "}"}) {
            std::this_thread::sleep_for(40ms);
            out << piece << std::flush;
        }
    });
    // A settling time well above the pauses between the pieces, so that a busy machine does not
    // stretch a pause past it.
    EXPECT_TRUE(watcher.waitForChange(2000ms, 400ms));
    saver.join();
    EXPECT_EQ(slurp(scene), "{\"start\": 3}") << "the wait ended before the save did";
    // Had the first wait returned in the middle of the save, the later pieces would show up here
    // as a second change.
    EXPECT_FALSE(watcher.waitForChange(300ms));
}

TEST_P(WatcherTest, OtherFilesOfTheFolderAreNotWatched) {
    std::thread saver([&] { std::this_thread::sleep_for(50ms); write(dir / "other.json", "{\"x\": 1}"); });
    // The wait outlasts the saver's 50 ms pause by far, so the save falls inside it and must still
    // go unreported.
    EXPECT_FALSE(watcher.waitForChange(400ms));
    saver.join();
}

TEST_P(WatcherTest, AWatchOnNewFilesReplacesTheOld) {
    const fs::path skeleton = dir / "hero.json";
    write(skeleton, "{}");
    // A second call replaces the list of files instead of adding to it.
    watcher.watch({skeleton.string()});
    std::this_thread::sleep_for(20ms);
    write(scene, "{\"start\": 4}");
    EXPECT_FALSE(watcher.waitForChange(300ms)) << "the scene is no longer watched";
    // Shows that the watcher still works after the switch, so the silence above is not that of a
    // watcher that stopped.
    write(skeleton, "{\"bones\": []}");
    EXPECT_TRUE(watcher.waitForChange(2000ms));
}

// The function turns the parameter into the suffix of the test name, which must be unique for each
// value and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(FileWatcher, WatcherTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& way) { return way.param ? "Polling" : "Notified"; });

TEST(WatchPage, TheScriptGoesBeforeTheLastClosingBodyAndNothingElseChanges) {
    // The script's string holds an escaped closing tag, which a plain search for the closing body
    // tag does not match. The real tag near the end is where the script belongs.
    const std::string page = "<html><body><script>const s = \"<\\/body>\";</script>\n</body>\n</html>\n";
    const std::string served = battlefx::tool::servedPage(page, 7);
    const auto at = served.find("<script id=\"battlefx-watch\">");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(served.substr(0, at), page.substr(0, page.rfind("</body>")));
    // 16 is the length of the two closing lines, 8 characters each with the newline.
    EXPECT_EQ(served.substr(served.size() - 16), "</body>\n</html>\n");
    // The search starts at the inserted script because the page's own script ends the same way
    // earlier on. Adding 10 steps over the closing tag and its newline, so that cutting from at to
    // end must give back the original page.
    const auto end = served.find("</script>\n", at) + 10;
    EXPECT_EQ(served.substr(0, at) + served.substr(end), page);
    EXPECT_NE(served.find("const run = 7;", at), std::string::npos);
    EXPECT_NE(served.find("new EventSource(\"/events?run=\" + run)", at), std::string::npos);
}

TEST(WatchPage, APageWithoutABodyGetsTheScriptAtItsEnd) {
    const std::string served = battlefx::tool::servedPage("<p>run</p>", 1);
    // A match at position 0 shows that the page's text comes first, with the script directly after
    // it.
    EXPECT_EQ(served.rfind("<p>run</p><script id=\"battlefx-watch\">", 0), 0u);
}

TEST(WatchPage, TheChangesAndTheEarlierRunGoInDataBlocksThatNoStringCanEnd) {
    const std::string data = "<script type=\"application/json\" id=\"battlefx-data\">{}</script>\n<script>draw()</script>\n";
    const std::string page = "<html><body><main></main>\n" + data + "</body>\n</html>\n";
    // Both inputs carry text that would end or upset a script element if copied as it is: a
    // closing script tag, a comment opening and, in the ghost, the line separators U+2028 and
    // U+2029 as UTF-8 bytes.
    const std::string diff = R"({"same": false, "changes": [{"kind": "added", "what": "sound </script><!-- on hero"}]})";
    const std::string ghost = "{\"marks\": [{\"label\": \"<!--<script> & \xe2\x80\xa8 \xe2\x80\xa9\"}]}";
    const std::string served = battlefx::tool::pageWithChanges(page, diff, "a\"</script>.json", ghost);
    // Reads a block as an HTML parser would, up to the first closing script tag after its opening
    // tag. An unescaped tag inside the data would cut the result short. A missing block gives an
    // empty string.
    const auto block = [&](const std::string& id) {
        const std::string open = "<script type=\"application/json\" id=\"" + id + "\">";
        const auto at = served.find(open);
        if (at == std::string::npos) return std::string();
        const auto from = at + open.size();
        return served.substr(from, served.find("</script>", from) - from);
    };
    const std::string changes = block("battlefx-changes"), earlier = block("battlefx-ghost");
    for (const std::string& d : {changes, earlier}) {
        ASSERT_FALSE(d.empty()) << served;
        for (const char* c : {"<", ">", "&", "\xe2\x80\xa8", "\xe2\x80\xa9"}) EXPECT_EQ(d.find(c), std::string::npos) << c << " in " << d;
    }
    EXPECT_NE(changes.find(R"("against": "a\"\u003c/script\u003e.json")"), std::string::npos) << changes;
    EXPECT_NE(changes.find(R"("what": "sound \u003c/script\u003e\u003c!-- on hero")"), std::string::npos) << changes;
    EXPECT_EQ(earlier, R"({"marks": [{"label": "\u003c!--\u003cscript\u003e \u0026 \u2028 \u2029"}]})");
    // All of it before the page's own data and script, which stay as they were.
    const auto at = served.find("<script type=\"application/json\" id=\"battlefx-changes\">");
    // Everything from the first added block up to the page's own data must be an insertion: with
    // that stretch cut out, the original page remains.
    const auto own = served.find(data);
    ASSERT_NE(own, std::string::npos);
    EXPECT_LT(at, own);
    EXPECT_EQ(served.substr(0, at) + served.substr(own), page);
    // A page without a data block gets them at the end of its body.
    const std::string bare = battlefx::tool::pageWithChanges("<body><p>run</p></body>", diff, "a.json");
    EXPECT_EQ(bare.rfind("<body><p>run</p><script type=\"application/json\" id=\"battlefx-changes\">", 0), 0u);
    // With no earlier run passed, the ghost block is still written, with an empty list of marks.
    EXPECT_NE(bare.find(R"(id="battlefx-ghost">{"marks": []}</script>)"), std::string::npos);
    EXPECT_EQ(bare.substr(bare.size() - 7), "</body>");
}

TEST(WatchPage, AnEventPutsEachLineOfItsDataOnADataLine) {
    // A newline starts a new data line, so "x\n\ny" gives three, the middle one empty. The blank
    // line at the end closes the event. A carriage return also ends a line in an event stream, so
    // it is written out as the text \x0d, and the escape character as \x1b.
    struct Case {
        const char* data;
        const char* event;
    } cases[] = {
        {"3", "event: run\ndata: 3\n\n"},
        {"a: 1\nb: 2", "event: run\ndata: a: 1\ndata: b: 2\n\n"},
        {"x\n\ny", "event: run\ndata: x\ndata: \ndata: y\n\n"},
        {"one\rtwo\x1b", "event: run\ndata: one\\x0dtwo\\x1b\n\n"},
        {"", "event: run\ndata: \n\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(battlefx::tool::serverSentEvent("run", c.data), c.event) << c.data;
}

// The command with `args`, stopped after a while should it serve when it must not.
battlefx::testing::ToolRun watchTool(const std::string& args) {
    const fs::path dir = scratch();
    // The arguments go in unquoted, so the shell splits them into words. If the command is still
    // running after 20 seconds, timeout ends it and exits with 124, which is neither the 0 nor the
    // 2 that the tests expect.
    const std::string cmd = "cd '" + dir.string() + "' && timeout 20 '" + BATTLEFX_TOOL_PATH + "' " + args +
                            " </dev/null >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(cmd.c_str());
    // The code is -1 when the shell did not exit normally. The out and err files are overwritten
    // by each run, so their text is read here, before the next one.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out"), slurp(dir / "err")};
}

TEST(WatchCommand, AnUnreadableInputAtStartEndsWithItsMessage) {
#ifndef BATTLEFX_HAVE_HTTPLIB
    // The skip returns from the test, so nothing below runs in a build without the server.
    GTEST_SKIP() << "built without cpp-httplib";
#endif
    // The two inputs fail in different ways: the first is cut off in the middle of its JSON, the
    // second is valid JSON whose units are a number.
    write(scratch() / "broken.json", "{\"start\": ");
    write(scratch() / "broken_battle.json", "{\"units\": 3}");
    for (const char* args : {"view ac_0 broken.json --watch", "view ac_0 broken.json --watch --port 0 -o p.html",
                             "battle broken_battle.json --watch"}) {
        const battlefx::testing::ToolRun r = watchTool(args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.err;
        EXPECT_NE(r.err.find("broken"), std::string::npos) << args << "\n" << r.err;
        // "watching" must not appear in the output, which shows that the command gave up before it
        // announced a server.
        EXPECT_EQ(r.out.find("watching"), std::string::npos) << args << "\n" << r.out;
    }
}

TEST(WatchCommand, ATakenPortEndsWithItsMessage) {
#ifndef BATTLEFX_HAVE_HTTPLIB
    GTEST_SKIP() << "built without cpp-httplib";
#endif
    // Port 0 in the zeroed address lets the system pick a free port, and getsockname then tells
    // which one. The socket stays open and listening until the command has ended, so the port is
    // surely taken when the server tries it.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(s, 1), 0);
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size), 0);
    // The address holds the port in network byte order, so it is converted before it goes into the
    // command line.
    const std::string port = std::to_string(ntohs(at.sin_port));
    const battlefx::testing::ToolRun r = watchTool("view ac_0 --watch --port " + port);
    ::close(s);
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.err.find("cannot serve on 127.0.0.1:" + port), std::string::npos) << r.err;
}

TEST(WatchCommand, PortsAndFlagsItCannotServeWithAreRefused) {
    // 65536 is one above the largest port number. The message must name the flag at fault, or
    // --watch where a flag makes sense only together with it. There is no skip here, so these
    // refusals are expected without cpp-httplib too.
    struct Case {
        const char* args;
        const char* said;
    } cases[] = {
        {"view ac_0 --watch --port 65536", "--port"},
        {"view ac_0 --watch --port -1", "--port"},
        {"view ac_0 --watch --port http", "--port"},
        {"view ac_0 --port 8080", "--watch"},
        {"view ac_0 --open", "--watch"},
        {"battle --watch --port 99999", "--port"},
        {"battle --watch --json", "--json"},
    };
    for (const Case& c : cases) {
        const battlefx::testing::ToolRun r = watchTool(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out.find("watching"), std::string::npos) << c.args;
    }
}

TEST(ViewAgainst, ThePageListsTheChangesFromTheOtherScene) {
    const fs::path dir = scratch();
    const std::string scene = slurp(fs::path(BATTLEFX_TEST_DATA) / "skeleton_scene.json");
    // Overwriting lets the copy succeed when the folder already holds these files; without it,
    // copying onto an existing file is an error.
    fs::copy(fs::path(BATTLEFX_TEST_DATA) / "skeletons", dir / "skeletons",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    write(dir / "a.json", scene);
    std::string longer = scene;
    const std::string hurt = "\"Hurt\": {\"duration\": 0.25}";
    // Adds an Attack of 3 seconds behind the Hurt entry. The fixture must contain that exact text:
    // if it is not found, replace throws instead of leaving the scene unchanged.
    longer.replace(longer.find(hurt), hurt.size(), hurt + ", \"Attack\": {\"duration\": 3}");
    write(dir / "b.json", longer);

    battlefx::testing::ToolRun r = watchTool("view ac_0 b.json --against a.json -o b.html");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("changes from a.json"), std::string::npos) << r.out;
    const std::string page = slurp(dir / "b.html");
    EXPECT_NE(page.find(R"("kind": "duration")"), std::string::npos);
    EXPECT_NE(page.find(R"("before": 1.5)"), std::string::npos);
    // The new Attack lasts 3 and the duration becomes 3.3. The same margin of 0.3 turns the Attack
    // of 1.2 in the next test into a run of 1.5.
    EXPECT_NE(page.find(R"("after": 3.3)"), std::string::npos);

    // Comparing a scene with itself is no error: the page is still written, and it says that
    // nothing changed.
    r = watchTool("view ac_0 a.json --against a.json -o a.html");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("0 changes from a.json"), std::string::npos) << r.out;
    EXPECT_NE(slurp(dir / "a.html").find(R"("same": true)"), std::string::npos);

    write(dir / "broken.json", "{");
    r = watchTool("view ac_0 a.json --against broken.json -o c.html");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("broken.json"), std::string::npos) << r.err;
    // The other scene is read before the page is written, so a broken one leaves no page behind.
    EXPECT_FALSE(fs::exists(dir / "c.html"));
}

// The JSON of a page's data block `id`, null when the page has none.
nlohmann::json dataBlock(const std::string& page, const std::string& id) {
    // The block is taken up to the first closing script tag, which works because the data has its
    // angle brackets escaped. A null result fails the is_object checks of the caller, and text
    // that is not JSON makes parse throw.
    const std::string open = "<script type=\"application/json\" id=\"" + id + "\">";
    const auto at = page.find(open);
    if (at == std::string::npos) return nullptr;
    const auto from = at + open.size();
    return nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from));
}

TEST(ViewAgainst, ThePageCarriesTheEarlierRunForItsGhostAndTheChangesForItsMarks) {
    const fs::path dir = scratch();
    // The hero's attack strikes at 0.5 s into its animation, which starts at 0.1: the foe's Hurt
    // and its loss of HP come at 0.6; in the later scene the strike comes at 0.9, and they at 1.0.
    const std::string a = R"({
      "units": {"hero": {"x": 200, "z": 150,
                         "strings": {"ID": "1", "Attack": "sound/a.wav", "Fight": "sound/f.wav",
                                     "Behit1": "sound/b1.wav", "Behit2": "sound/b2.wav"},
                         "animations": {"Attack": {"duration": 1.2, "events": {"hurt": 0.5}}}},
                "foe": {"x": 700, "z": 150, "facing": -1, "hp": 900,
                        "strings": {"ID": "2", "Behit1": "sound/fb1.wav", "Behit2": "sound/fb2.wav"},
                        "animations": {"Hurt": {"duration": 0.4}}}},
      "sponsors": ["hero"], "targets": ["foe"], "params": {"tg": [{"dm": 120, "ht": 1}]}})";
    std::string b = a;
    // 11 is the length of the replaced text, quotes included. The new text is as long, and only
    // the moment of the strike differs between the two scenes.
    b.replace(b.find("\"hurt\": 0.5"), 11, "\"hurt\": 0.9");
    write(dir / "ga.json", a);
    write(dir / "gb.json", b);

    // Both pages are made from the later scene, so whatever differs between them comes from
    // --against.
    battlefx::testing::ToolRun r = watchTool("view ac_0 gb.json --against ga.json -o against.html");
    ASSERT_EQ(r.code, 0) << r.err;
    r = watchTool("view ac_0 gb.json -o plain.html");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string page = slurp(dir / "against.html"), plain = slurp(dir / "plain.html");

    const nlohmann::json now = dataBlock(page, "battlefx-data"), ghost = dataBlock(page, "battlefx-ghost"),
                         changes = dataBlock(page, "battlefx-changes");
    ASSERT_TRUE(now.is_object() && ghost.is_object() && changes.is_object());
    EXPECT_EQ(ghost["duration"], 1.5);
    // Each record: where the earlier run had its mark, and where this run has it.
    struct Case {
        const char* cls;
        const char* label;
        const char* what;
        const char* lane;
        double before, after;
    } cases[] = {
        {"anim", "Hurt 1 s", "spineAnim Hurt on foe", "foe", 0.6, 1.0},
        {"event", "−120 HP", "DECREASE_HP on foe", "foe", 0.6, 1.0},
        {"sound", "♪ a", "sound sound/a.wav on hero", "hero", 0.6, 1.0},
    };
    // Each row follows the links the page relies on: from the ghost's mark through its match to
    // the current mark with that record number, and from there to the change whose recordAfter is
    // the same number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const nlohmann::json* was = nullptr;
        for (const auto& m : ghost["marks"])
            if (m["cls"] == c.cls && m["label"] == c.label) was = &m;
        // Stops the test here, since the lines below read through the pointer.
        ASSERT_NE(was, nullptr) << ghost.dump();
        EXPECT_DOUBLE_EQ((*was)["t"].get<double>(), c.before);
        EXPECT_EQ((*was)["lane"], c.lane);
        ASSERT_TRUE((*was)["match"].is_number());
        const auto record = (*was)["match"].get<std::size_t>();
        const nlohmann::json* is = nullptr;
        for (const auto& m : now["marks"])
            if (m["record"] == record) is = &m;
        ASSERT_NE(is, nullptr);
        EXPECT_EQ((*is)["label"], c.label);
        // Times reached by adding, such as 0.1 + 0.9, may be off in the last bits, so they are
        // compared with a small tolerance.
        EXPECT_NEAR((*is)["t"].get<double>(), c.after, 1e-9);
        const nlohmann::json* change = nullptr;
        for (const auto& ch : changes["diff"]["changes"])
            if (ch["recordAfter"] == record) change = &ch;
        ASSERT_NE(change, nullptr) << "the mark gets the change's marker";
        EXPECT_EQ((*change)["kind"], "moved");
        EXPECT_EQ((*change)["what"], c.what);
        // The change must also point back to the ghost's own record, so that both ends of the link
        // agree.
        EXPECT_EQ((*change)["recordBefore"], (*was)["record"]);
        // The shift is the later time minus the earlier one: 1.0 - 0.6 = 0.4.
        EXPECT_NEAR((*change)["shift"].get<double>(), 0.4, 1e-9);
    }
    // The Attack itself did not move: its ghost is where it is, its strike is not.
    for (const auto& m : ghost["marks"])
        if (m["cls"] == "anim" && m["lane"] == "hero") {
            EXPECT_DOUBLE_EQ(m["t"].get<double>(), 0.1);
            // Event times in a mark count from the start of the run, not of the animation: 0.1 +
            // 0.5 = 0.6.
            EXPECT_EQ(m["events"], nlohmann::json::parse(R"([["hurt", 0.6]])"));
        }

    // The page without --against has none of it, and the page with it is that page and the blocks.
    for (const char* id : {"battlefx-ghost", "battlefx-changes", "battlefx-changes-panel", "changes-panel"})
        EXPECT_EQ(plain.find(id), std::string::npos) << id;
    // The cut runs from the changes block to the page's own data, so the ghost block has to lie
    // between them. Placed elsewhere, it would remain and the comparison below would fail.
    const auto from = page.find("<script type=\"application/json\" id=\"battlefx-changes\">");
    const auto to = page.find("<script type=\"application/json\" id=\"battlefx-data\">");
    ASSERT_LT(from, to);
    // Comparing inside EXPECT_TRUE keeps two whole pages out of the failure message.
    EXPECT_TRUE(page.substr(0, from) + page.substr(to) == plain) << "the page beside the blocks is the plain page";
}

}  // namespace
