// The watch server as many open pages see it: each page's event stream holds a worker, so the
// streams are bounded and a page past the bound is told so, while pages are still served.
#include "support/tool_run.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using battlefx::testing::slurp;

// A watch of the built-in demo scene, started in the background and ended by its process id.
class Watching {
public:
    explicit Watching(const fs::path& dir) : out_(dir / "watch.out") {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, (dir / "watch.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string tool = BATTLEFX_TOOL_PATH, view = "view", name = "ac_0", watch = "--watch";
        char* argv[] = {tool.data(), view.data(), name.data(), watch.data(), nullptr};
        if (posix_spawn(&pid_, tool.c_str(), &files, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
        // The address it prints once it listens.
        const std::string at = "http://127.0.0.1:";
        for (int i = 0; i < 200 && pid_ > 0 && port_ == 0; ++i) {
            const std::string said = slurp(out_);
            if (const auto p = said.find(at); p != std::string::npos && said.find('/', p + at.size()) != std::string::npos)
                port_ = std::stoi(said.substr(p + at.size()));
            else
                std::this_thread::sleep_for(50ms);
        }
    }
    ~Watching() { stop(); }

    int port() const { return port_; }
    // Ends the server by its process id; true when it stopped by itself on being asked.
    bool stop() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(50ms);
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return false;
        }
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::string said() const { return slurp(out_); }

private:
    fs::path out_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A connection to the server that has sent `path`'s request and read the start of the answer.
struct Request {
    int fd = -1;
    std::string answer;
    Request(int port, const std::string& path) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval wait{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return;
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (::send(fd, request.data(), request.size(), 0) != static_cast<ssize_t>(request.size())) return;
        char buffer[4096];
        while (answer.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
        // A body of known length is read whole; an event stream has none.
        const auto head = answer.find("\r\n\r\n");
        const auto length = answer.find("Content-Length: ");
        if (head == std::string::npos || length == std::string::npos || length > head) return;
        const std::size_t whole = head + 4 + std::stoul(answer.substr(length + 16));
        while (answer.size() < whole) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ~Request() {
        if (fd >= 0) ::close(fd);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    bool status(int code) const { return answer.rfind("HTTP/1.1 " + std::to_string(code), 0) == 0; }
};

TEST(WatchServer, PagesPastTheBoundOfOpenStreamsAreToldSoAndPagesAreStillServed) {
#ifndef BATTLEFX_HAVE_HTTPLIB
    GTEST_SKIP() << "built without cpp-httplib";
#endif
    Watching watching(battlefx::testing::scratchDir("watch-server"));
    ASSERT_GT(watching.port(), 0) << watching.said();

    constexpr int kAllowed = 32;
    std::vector<std::unique_ptr<Request>> open;
    for (int i = 0; i < kAllowed; ++i) {
        open.push_back(std::make_unique<Request>(watching.port(), "/events?run=1"));
        ASSERT_TRUE(open.back()->status(200)) << "stream " << i << ": " << open.back()->answer;
    }
    {
        const Request past(watching.port(), "/events?run=1");
        EXPECT_TRUE(past.status(503)) << past.answer;
        EXPECT_NE(past.answer.find("too many pages follow this watch"), std::string::npos) << past.answer;
    }
    {
        const Request page(watching.port(), "/");
        EXPECT_TRUE(page.status(200)) << page.answer;
    }

    // A page that closes frees its place within a few seconds.
    open.pop_back();
    bool again = false;
    for (int i = 0; i < 40 && !again; ++i) {
        std::this_thread::sleep_for(250ms);
        again = Request(watching.port(), "/events?run=1").status(200);
    }
    EXPECT_TRUE(again) << "the closed page's stream was never given up";

    open.clear();
    EXPECT_TRUE(watching.stop());
    EXPECT_NE(watching.said().find("stopped watching"), std::string::npos) << watching.said();
}

}  // namespace
