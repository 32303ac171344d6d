// A Today status round trip against the running program (started hidden on the headless screen): take
// the exchange lock, push the flag, send, pop the flag and the status record. Median and 99th
// percentile over 2,000 exchanges (goal: median under 1 ms).
//
// Usage: bench_today_status [BUILD_DIR]   (default: the folder this benchmark was built in, one level up)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/today/today_constants.h"
#include "app/today/today_link.h"
#include "app/today/today_records.h"
#include "bench/bench_paths.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Starts the program hidden in a temporary home, waits until it answers and then times complete
// exchanges with it. status_once() is the timed unit: it opens a sender, stores a false flag,
// sends the request and succeeds only if the result is 1, the status record loads and the flag has
// come back true. Since the flag goes out false, leftover data can't pass for an answer. The
// checks stop at the first failure, but end() still runs once begin() has succeeded.
bool status_once(today::TodayStatus& status) {
    today::TodaySender sender;
    if (!sender.begin()) {
        return false;
    }
    int32_t result = 0;
    bool flag = false;
    const bool ok = today::save_flag(sender.area(), false) &&
                    sender.send(today::kStatus, result, "/nonexistent") == today::SendOutcome::Answered &&
                    result == 1 && today::load_flag(sender.area(), flag) &&
                    today::load_status(sender.area(), status);
    sender.end();
    return ok && flag;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string build = (argc > 1 ? fs::absolute(argv[1]) : bench_support::build_folder()).string();
    char pattern[] = "/tmp/tlx-bench-today-XXXXXX";
    const fs::path home = ::mkdtemp(pattern);
    for (const char* dir : {"app", "Documents", "run", "home"}) {
        fs::create_directories(home / dir);
    }
    fs::permissions(home / "run", fs::perms::owner_all);
    for (const char* name : {"skins", "system", "resources", "help", "English.lng"}) {
        fs::create_symlink(fs::path(build) / name, home / "app" / name);
    }
    ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    ::unsetenv("TAMBERLIVOXEN_RUNTIME_DIR");
    // The runtime directory is set before the fork because both sides must agree on it to meet.
    // The variables set after it concern the child alone.
    const pid_t pid = fork();
    if (pid == 0) {
        ::setenv("HOME", (home / "home").c_str(), 1);
        ::setenv("TAMBERLIVOXEN_HOME", (home / "app").c_str(), 1);
        ::setenv("TAMBERLIVOXEN_DOCUMENTS", (home / "Documents").c_str(), 1);
        ::setenv("TAMBERLIVOXEN_REGISTRY", (home / "registry.txt").c_str(), 1);
        ::setenv("TAMBERLIVOXEN_SOUND", "memory", 1);
        ::setenv("TAMBERLIVOXEN_DISPLAY_BACKEND", "memory", 1);
        const std::string program = build + "/tamberlivoxen";
        ::execl(program.c_str(), program.c_str(), "-hide", static_cast<char*>(nullptr));
        // Reached only if execl fails; the exchanges then go unanswered until the deadline below.
        _exit(127);
    }
    today::TodayStatus status;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // Start-up takes an unknown time, so failed exchanges are retried every 20 ms for up to 30 s.
    while (!status_once(status) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The loop ends on success or on the deadline, and this further exchange tells which it was.
    if (!status_once(status)) {
        std::fprintf(stderr, "bench_today_status: the program does not answer\n");
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return 1;
    }
    for (int i = 0; i < 200; ++i) {
        status_once(status);  // warm up
    }
    std::vector<double> ms;
    int failed = 0;
    for (int i = 0; i < 2000; ++i) {
        const auto start = Clock::now();
        // A failed exchange is counted, but its time stays in the list. Any failure makes the exit
        // code 1.
        if (!status_once(status)) {
            ++failed;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    // Comes after waitpid, so the program no longer uses the folder.
    fs::remove_all(home);
    std::sort(ms.begin(), ms.end());
    // With 2,000 sorted times the median is ms[1000] and the 99th percentile ms[1980].
    std::printf(
        "today status round trip: median %.3f ms, 99th percentile %.3f ms, max %.3f ms (goal: median "
        "under 1 ms); %d of 2000 failed\n",
        ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back(), failed);
    return failed == 0 ? 0 : 1;
}
