// The built program, in one run: start to the main form's first paint with 1,000 files in the folder
// the explorer shows (goal: under 150 ms), idle CPU over 30 s with the window open (goal: under 0.5 % of
// a core), CPU while playing an MP3 (goal: under 3 %), and a second start's hand-over from its launch to
// its exit (goal: under 20 ms). The window runs on Xvfb when it is installed, else on the headless
// screen; sound goes to the in-memory device, which keeps real time.
//
// Usage: bench_program [BUILD_DIR]   (default: the folder this benchmark was built in, one level up)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_paths.h"
#include "tests/support/xvfb_server.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Launches the built program as a child process in a throwaway home folder and prints one figure
// per measurement. main fills in these two paths before anything else, since start() derives the
// executable, the environment and the folders from them. start() returns a pid that wait_for()
// must later reap, while cpu_percent() samples a child that is still running. The child started
// for the idle figure stays up through the hand-over runs and the playing figure, so those steps
// depend on their order.
std::string g_build;
fs::path g_home;

// Forks and runs the program with the given arguments, its output going to log. Returns in the
// parent at once, without waiting for the program to come up.
pid_t start(const std::map<std::string, std::string>& extra, const std::vector<std::string>& args,
            const std::string& log) {
    // This map is the child's whole environment. Nothing is inherited from the caller, so a
    // DISPLAY set in the shell reaches the program only through extra.
    std::map<std::string, std::string> env{
        {"PATH", "/usr/bin:/bin"},
        {"HOME", (g_home / "home").string()},
        {"TAMBERLIVOXEN_HOME", (g_home / "app").string()},
        {"TAMBERLIVOXEN_DOCUMENTS", (g_home / "Documents").string()},
        {"TAMBERLIVOXEN_REGISTRY", (g_home / "registry.txt").string()},
        {"XDG_RUNTIME_DIR", (g_home / "run").string()},
        {"TAMBERLIVOXEN_SOUND", "memory"},
    };
    // Assignment, not insert, so an entry in extra replaces a default of the same name.
    for (const auto& [k, v] : extra) {
        env[k] = v;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::string> strings;
        for (const auto& [k, v] : env) {
            strings.push_back(k + "=" + v);
        }
        std::vector<char*> envp;
        // envp holds pointers into the strings, so the vector must be complete before this loop: a
        // later push_back could move them.
        for (auto& s : strings) {
            envp.push_back(s.data());
        }
        envp.push_back(nullptr);
        std::vector<std::string> argv_strings{g_build + "/tamberlivoxen"};
        argv_strings.insert(argv_strings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : argv_strings) {
            argv.push_back(s.data());
        }
        argv.push_back(nullptr);
        // O_TRUNC empties the log at each start, so a search in it can't find a line from an
        // earlier run.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the stdio flush, which would otherwise print
        // the parent's buffered output a second time.
        _exit(127);
    }
    return pid;
}

// Returns the exit code, 128 if a signal ended the child, or -1 if it had to be killed at the
// deadline. The child is reaped in all three cases. Polling every 200 us adds roughly 0.2 ms at
// most to a time measured around this call.
int wait_for(pid_t pid, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// User plus system CPU time of a process, in seconds.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or a ')', so splitting
    // starts after the last one.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::vector<std::string> fields;
    // Skipping ") " makes fields[0] the state, which is field 3 of the line. User and system time,
    // fields 14 and 15, are therefore at 11 and 12.
    size_t at = close + 2;
    while (at < stat.size()) {
        const size_t space = stat.find(' ', at);
        fields.push_back(stat.substr(at, space - at));
        if (space == std::string::npos) {
            break;
        }
        at = space + 1;
    }
    if (fields.size() < 13) {
        return 0;
    }
    // The kernel counts in clock ticks: at 100 ticks a second, 150 user and 50 system ticks give
    // 2.0 s.
    return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Relative to one core, so several busy threads can pass 100. Over 30 s, 0.15 s of CPU time gives
// 0.5.
double cpu_percent(pid_t pid, double seconds) {
    const double before = cpu_seconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return 100.0 * (cpu_seconds(pid) - before) / seconds;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_wav(const fs::path& path, int frames, double tone) {
    std::ofstream out(path, std::ios::binary);
    const auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus 4 per
    // stereo frame, so 441 frames give 1800.
    put32(36 + frames * 4);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(44100);
    put32(44100 * 4);
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(frames * 4);
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(9000 * std::sin(2 * M_PI * tone * i / 44100.0));
        put16(static_cast<uint16_t>(v));
        put16(static_cast<uint16_t>(v));
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_build = (argc > 1 ? fs::absolute(argv[1]) : bench_support::build_folder()).string();
    g_home = fs::temp_directory_path() / ("tlx-bench-program-" + std::to_string(getpid()));
    fs::create_directories(g_home / "app");
    fs::create_directories(g_home / "Documents");
    fs::create_directories(g_home / "run");
    // A runtime directory has to belong to its user alone, mode 0700.
    fs::permissions(g_home / "run", fs::perms::owner_all);
    for (const char* name :
         {"skins", "system", "resources", "fun", "help", "icons", "English.lng", "German.lng"}) {
        fs::create_symlink(fs::path(g_build) / name, g_home / "app" / name);
    }
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Memo %04d.wav", i);
        // 441 frames are 10 ms of sound, which keeps a thousand files small.
        write_wav(g_home / "Documents" / name, 441, 440);
    }
    const std::string log = (g_home / "program.log").string();

    // Start to first paint, headless, best of five.
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const pid_t pid = start({{"TAMBERLIVOXEN_DISPLAY_BACKEND", "memory"},
                                 {"TAMBERLIVOXEN_TIMING", "1"},
                                 {"TAMBERLIVOXEN_SCREENSHOT", (g_home / "shot.png").string()}},
                                {}, log);
        // The log is read after the child has ended, so its output is complete by then.
        wait_for(pid, 30);
        const std::string text = read_all(log);
        const size_t at = text.find("first paint after ");
        if (at != std::string::npos) {
            // 18 is the length of the searched text, and stod stops at the first character that
            // isn't part of the number. A run without the line leaves best as it was.
            best = std::min(best, std::stod(text.substr(at + 18)));
        }
    }
    std::printf("start to first paint (1,000 files, headless): %.1f ms (goal < 150 ms)\n", best);

    // The tests' server, which answers only once it lets clients in (a program started earlier would
    // find no display and run headless).
    const testing_support::XvfbServer xvfb("640x700x24");
    const std::string display = xvfb.display();
    std::map<std::string, std::string> shown;
    if (display.empty()) {
        std::printf("(no Xvfb: the window runs on the headless screen)\n");
        shown["TAMBERLIVOXEN_DISPLAY_BACKEND"] = "memory";
    } else {
        shown["DISPLAY"] = display;
    }
    const pid_t program = start(shown, {}, log);
    // Keeps the start-up work out of the idle figure.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::printf("idle CPU over 30 s, window open: %.2f %% of a core (goal < 0.5 %%)\n",
                cpu_percent(program, 30));

    // Hand-over: a second start with a file to play; the first instance plays it.
    const fs::path song = g_home / "song.mp3";
    // 40 s of sound outlasts the 1 s pause and the 10 s sample after the hand-overs.
    write_wav(g_home / "song.wav", 44100 * 40, 1000);
    const std::string encode = g_build + "/tools/mp3-encode/mp3-encode";
    // The encoder may be a file inside a folder of its own name or lie directly under tools.
    const std::string encoder = fs::exists(encode) ? encode : g_build + "/tools/mp3-encode";
    const std::string command =
        "'" + encoder + "' '" + (g_home / "song.wav").string() + "' '" + song.string() + "' >/dev/null 2>&1";
    const bool have_mp3 = std::system(command.c_str()) == 0 && fs::exists(song);
    const fs::path played = have_mp3 ? song : g_home / "song.wav";
    double best_handover = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto t0 = Clock::now();
        // A separate log, because truncating the shared one would cut into the output of the
        // running first instance.
        const pid_t second = start(shown, {played.string()}, (g_home / "second.log").string());
        const int code = wait_for(second, 10);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // A start that failed, crashed or timed out doesn't count towards the best time.
        if (code == 0) {
            best_handover = std::min(best_handover, ms);
        }
    }
    std::printf("second start's hand-over, launch to exit: %.1f ms (goal < 20 ms)\n", best_handover);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("CPU while playing %s over 10 s: %.2f %% of a core (goal < 3 %%)\n",
                have_mp3 ? "an MP3" : "a WAV (no MP3 encoder found)", cpu_percent(program, 10));
    kill(program, SIGTERM);
    // The program must be gone before its home folder is removed.
    wait_for(program, 20);
    fs::remove_all(g_home);
    return 0;
}
