#include "watch_server.hpp"

#include "file_watcher.hpp"
#include "output_file.hpp"
#include "watch_page.hpp"

#include <csignal>
#include <cstdint>
#include <iostream>
#include <sstream>

#ifdef BATTLEFX_HAVE_HTTPLIB
#include <httplib.h>

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

extern char** environ;
#endif

namespace battlefx::tool {

void addWatchOptions(CLI::App& app, bool& watch, WatchOptions& o) {
    auto* w = app.add_flag("--watch", watch,
                           "Serve the page on 127.0.0.1 and make it again whenever its files are saved; Ctrl+C ends");
    app.add_option("--port", o.port, "The port to serve on with --watch, 0 to 65535 (default: a free one)")
        ->check(CLI::Range(0, 65535))
        ->needs(w);
    app.add_flag("--open", o.open, "With --watch, open the page in the desktop's browser")->needs(w);
}

#ifndef BATTLEFX_HAVE_HTTPLIB

int serveWatched(const WatchOptions&, const std::function<WatchRun()>&) {
    std::cerr << "battlefx: --watch is not available: this battlefx was built without cpp-httplib\n";
    return kUsageError;
}

#else

namespace {

volatile std::sig_atomic_t stopRequested = 0;
extern "C" void onStopSignal(int) { stopRequested = 1; }

// Runs `make` with what it says on standard error kept, then said on standard error as usual.
WatchRun madeSaying(const std::function<WatchRun()>& make, std::string& said) {
    std::ostringstream kept;
    std::streambuf* const before = std::cerr.rdbuf(kept.rdbuf());
    WatchRun r;
    try {
        r = make();
    } catch (const std::exception& e) {
        kept << "battlefx: " << e.what() << "\n";
        r.page.reset();
    }
    std::cerr.rdbuf(before);
    said = kept.str();
    std::cerr << said << std::flush;
    while (!said.empty() && said.back() == '\n') said.pop_back();
    return r;
}

// Each open page holds one worker for its event stream as long as it is open. The pool is
// larger than the streams allowed by a margin, so that pages and their files are still
// served when as many pages as allowed follow the watch.
constexpr std::size_t kWorkers = 40;
constexpr std::size_t kMaxStreams = 32;

// What the server hands out, and what the event streams wait on.
struct Served {
    std::mutex m;
    std::condition_variable changed;
    std::uint64_t run = 1;         // the number of the page served
    std::string page;              // the last good page, without the watch script
    std::string error;             // why the last save did not run (empty when it did)
    std::uint64_t errorCount = 0;  // errors so far, so that each one is pushed once
    std::size_t streams = 0;       // event streams open now
    bool stopping = false;
};

// Starts the desktop's browser on `address` when there is one to start.
void openBrowser(const std::string& address) {
#ifdef __APPLE__
    const char* opener = "open";
#else
    const char* opener = "xdg-open";
#endif
    bool found = false;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        for (std::string dir; std::getline(dirs, dir, ':');)
            if (!dir.empty() && ::access((dir + "/" + opener).c_str(), X_OK) == 0) found = true;
    }
    if (!found) {
        std::cerr << "battlefx: no desktop browser to open (" << opener << " not found); open " << address
                  << " yourself\n";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string arg0 = opener, arg1 = address;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, &actions, nullptr, argv, environ) == 0) {
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    } else {
        std::cerr << "battlefx: could not start " << opener << "; open " << address << " yourself\n";
    }
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

int serveWatched(const WatchOptions& o, const std::function<WatchRun()>& make) {
    std::string said;
    WatchRun first = madeSaying(make, said);
    if (!first.page) return kUsageError;

    Served served;
    served.page = std::move(*first.page);
    if (!o.output.empty() && !writeOutputFile(o.output, served.page, "page")) return kUsageError;

    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    server.set_keep_alive_timeout(1);
    server.Get("/", [&served](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(served.m);
        res.set_header("Cache-Control", "no-store");
        res.set_content(servedPage(served.page, served.run), "text/html; charset=utf-8");
    });
    server.Get("/events", [&served](const httplib::Request& req, httplib::Response& res) {
        std::uint64_t shown = 0;  // the run the page shows: a newer one is pushed at once
        if (req.has_param("run")) shown = std::strtoull(req.get_param_value("run").c_str(), nullptr, 10);
        res.set_header("Cache-Control", "no-store");
        {
            std::lock_guard lock(served.m);
            if (served.streams >= kMaxStreams) {
                res.status = 503;
                res.set_content("too many pages follow this watch (at most " + std::to_string(kMaxStreams) +
                                    "): close one and reload this page",
                                "text/plain; charset=utf-8");
                return;
            }
            ++served.streams;
        }
        auto errorsSent = std::make_shared<std::uint64_t>(0);
        auto runSent = std::make_shared<std::uint64_t>(shown);
        res.set_chunked_content_provider("text/event-stream", [&served, errorsSent, runSent](std::size_t,
                                                                                           httplib::DataSink& sink) {
            std::string out;
            {
                std::unique_lock lock(served.m);
                served.changed.wait_for(lock, std::chrono::seconds(3), [&] {
                    return served.stopping || served.run != *runSent ||
                           (served.errorCount != *errorsSent && !served.error.empty());
                });
                if (served.stopping) {
                    sink.done();
                    return true;
                }
                if (served.run != *runSent) {
                    *runSent = served.run;
                    out += serverSentEvent("run", std::to_string(served.run));
                }
                if (served.errorCount != *errorsSent && !served.error.empty())
                    out += serverSentEvent("error", served.error);
                *errorsSent = served.errorCount;
            }
            // A comment every few seconds finds a page that has gone away, and frees its worker.
            if (out.empty()) out = ":\n\n";
            return sink.write(out.data(), out.size());
        }, [&served](bool) {
            {
                std::lock_guard lock(served.m);
                --served.streams;
            }
        });
    });

    int port = o.port.value_or(0);
    if (port == 0) port = server.bind_to_any_port("127.0.0.1");
    else if (!server.bind_to_port("127.0.0.1", port)) port = -1;
    if (port < 0) {
        std::cerr << "battlefx: cannot serve on 127.0.0.1:" << o.port.value_or(0)
                  << " (the port is taken or not allowed)\n";
        return kUsageError;
    }

    // The signals reach this thread only: the server's threads start with them blocked.
    stopRequested = 0;
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    struct sigaction oldInt {}, oldTerm {};
    ::sigaction(SIGINT, &stop, &oldInt);
    ::sigaction(SIGTERM, &stop, &oldTerm);
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    std::thread listening([&server] { server.listen_after_bind(); });
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
    std::cout << "watching " << o.watched << ": " << address << std::endl;
    if (o.open) openBrowser(address);

    FileWatcher watcher;
    std::vector<std::string> files = first.files;
    watcher.watch(files);
    while (!stopRequested) {
        if (!watcher.waitForChange(std::chrono::milliseconds(250))) continue;
        WatchRun again = madeSaying(make, said);
        std::vector<std::string> next = again.files;
        {
            std::lock_guard lock(served.m);
            if (again.page) {
                served.page = std::move(*again.page);
                ++served.run;
                served.error.clear();
            } else {
                // The files of the last good run stay watched, with those this one got to.
                for (const auto& f : files)
                    if (std::find(next.begin(), next.end(), f) == next.end()) next.push_back(f);
                served.error = said.empty() ? std::string("battlefx: the page could not be made") : said;
                ++served.errorCount;
            }
        }
        served.changed.notify_all();
        if (again.page) {
            if (!o.output.empty()) writeOutputFile(o.output, served.page, "page");
            std::cout << "run " << served.run << ": " << again.summary << std::endl;
        }
        if (next != files) {
            files = std::move(next);
            watcher.watch(files);
        }
    }

    {
        std::lock_guard lock(served.m);
        served.stopping = true;
    }
    served.changed.notify_all();
    server.stop();
    listening.join();
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    std::cout << "stopped watching " << o.watched << std::endl;
    return 0;
}

#endif

}  // namespace battlefx::tool
