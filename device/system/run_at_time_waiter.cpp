// The waiter backend of the run-at-time service: a detached process that sleeps until the time on the
// calendar clock and then becomes the program.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/base/text_encoding.h"
#include "device/system/atomic_file.h"
#include "device/system/run_at_time.h"
#include "device/system/special_folders.h"

namespace device {
namespace {

// The waiter's process name until it becomes the program: with its start time it tells our waiter
// from whatever process later gets its number, and from the program it has become.
constexpr const char* kWaiterName = "tlx-run-at-time";

struct WaiterRecord {
    pid_t pid = 0;
    unsigned long long start_ticks = 0;
};

// Field 22 of /proc/<pid>/stat (the start time in clock ticks since boot) and the process name; false
// when there is no such process.
bool process_facts(pid_t pid, unsigned long long& start_ticks, std::string& name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    name = text.substr(open + 1, close - open - 1);
    std::istringstream rest(text.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22; ++i) {
        if (!(rest >> field)) {
            return false;
        }
    }
    start_ticks = std::strtoull(field.c_str(), nullptr, 10);
    return true;
}

bool read_record(const std::string& path, WaiterRecord& out) {
    std::ifstream file(path);
    long long pid = 0;
    unsigned long long ticks = 0;
    if (!(file >> pid >> ticks) || pid <= 0) {
        return false;
    }
    out.pid = static_cast<pid_t>(pid);
    out.start_ticks = ticks;
    return true;
}

// Ends the waiter of the record if it still waits; never another process.
void end_waiter(const WaiterRecord& record) {
    unsigned long long ticks = 0;
    std::string name;
    if (process_facts(record.pid, ticks, name) && ticks == record.start_ticks && name == kWaiterName) {
        ::kill(record.pid, SIGKILL);
    }
}

// Only async-signal-safe calls between fork and exec: the program has other threads. The waiter answers
// its own process id once it bears its name, so the caller never records it under another.
[[noreturn]] void wait_and_start(char* const argv[], time_t at, int answer) {
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
    prctl(PR_SET_NAME, kWaiterName, 0, 0, 0);
    const pid_t self = ::getpid();
    if (::write(answer, &self, sizeof self) != static_cast<ssize_t>(sizeof self)) {
        ::_exit(127);  // nobody knows of this waiter: it must not start the program
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    ::close_range(3, ~0u, 0);
    if (::chdir("/") != 0) {
        // nothing to do: the program does not use its folder
    }
    timespec until{at, 0};
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    ::execv(argv[0], argv);
    ::_exit(127);
}

// Starts the detached waiter (its own session, a child of init once its parent has ended) and answers
// its process id once it has named itself, or 0. No time bound: a busy machine only makes it slower.
pid_t start_waiter(const std::string& program, time_t at) {
    std::string path = program;
    std::string argument = kRunAtTimeArgument;
    char* const argv[] = {path.data(), argument.data(), nullptr};
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return 0;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return 0;
    }
    if (child == 0) {
        ::setsid();
        const pid_t waiter = ::fork();
        if (waiter != 0) {
            ::_exit(waiter > 0 ? 0 : 1);  // no waiter: the caller reads the end of the pipe
        }
        wait_and_start(argv, at, pipe_fds[1]);
    }
    ::close(pipe_fds[1]);
    pid_t waiter = 0;
    ssize_t got = 0;
    while ((got = ::read(pipe_fds[0], &waiter, sizeof waiter)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof waiter)) {
        waiter = 0;
    }
    ::close(pipe_fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return waiter;
}

class WaiterRunAtTime : public RunAtTimeBackend {
  public:
    bool set(const std::wstring& program, const std::optional<SYSTEMTIME>& when) override {
        const std::string store = waiter_store_path(program);
        WaiterRecord previous;
        if (read_record(store, previous)) {
            end_waiter(previous);
        }
        std::error_code ignored;
        if (!when) {
            std::filesystem::remove(store, ignored);
            return true;
        }
        tm fields{};
        fields.tm_year = when->year - 1900;
        fields.tm_mon = when->month - 1;
        fields.tm_mday = when->day;
        fields.tm_hour = when->hour;
        fields.tm_min = when->minute;
        fields.tm_sec = when->second;
        fields.tm_isdst = -1;
        const time_t at = ::mktime(&fields);
        const std::string path = encode_file_name(program);
        if (at == static_cast<time_t>(-1) || path.empty() || path[0] != '/') {
            std::filesystem::remove(store, ignored);
            return false;
        }
        const pid_t waiter = start_waiter(path, at);
        unsigned long long ticks = 0;
        std::string name;
        if (waiter <= 0) {
            std::filesystem::remove(store, ignored);
            return false;
        }
        process_facts(waiter, ticks, name);  // a time already past: it may be the program, or gone, by now
        std::filesystem::create_directories(std::filesystem::path(store).parent_path(), ignored);
        const std::string text =
            std::to_string(waiter) + " " + std::to_string(ticks) + "\n" + systemd_calendar_text(*when) + "\n";
        return replace_private_file_atomically(store, text);
    }
};

}  // namespace

std::shared_ptr<RunAtTimeBackend> make_waiter_run_at_time() {
    return std::make_shared<WaiterRunAtTime>();
}

std::string waiter_store_path(const std::wstring& program) {
    return config_folder() + "/tamberlivoxen/run-at-time/" + run_at_time_unit_name(program);
}

}  // namespace device
