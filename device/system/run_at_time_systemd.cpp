// The systemd backend of the run-at-time service: a user timer and the service it starts.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/system/atomic_file.h"
#include "device/system/run_at_time.h"
#include "device/system/special_folders.h"

extern char** environ;

namespace device {
namespace {

// The display the program was started on: the user manager may not have it.
constexpr const char* kCapturedVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"};

// A user service manager that does not answer would hold a schedule change, and the exit that saves
// one, for as long as systemctl waits on its bus: these bound each call.
constexpr std::chrono::milliseconds kProbeLimit{5000};
constexpr std::chrono::milliseconds kCallLimit{30000};

// Waits for the child until the limit, then kills it (a kernel without process descriptors waits
// without a limit); true when it exited with 0.
bool wait_at_most(pid_t pid, std::chrono::milliseconds limit) {
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (descriptor >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        pollfd exited{descriptor, POLLIN, 0};
        int ready = 0;
        do {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            ready = ::poll(&exited, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        } while (ready < 0 && errno == EINTR);
        ::close(descriptor);
        if (ready == 0) {
            ::kill(pid, SIGKILL);
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a program (argument vector, no shell) with its output discarded; true when it exits with 0
// within the limit.
bool run_quietly(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        return false;
    }
    return wait_at_most(pid, limit);
}

bool systemctl(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"systemctl", "--user", "--no-ask-password"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_quietly(argv, kCallLimit);
}

std::string unit_folder() {
    return config_folder() + "/systemd/user";
}

// A value in double quotes as unit files read it: backslash and quote escaped, "%" doubled (systemd's
// specifiers). The executable's name is not expanded further, so "$" stays as it is.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        if (c == '%') {
            out += '%';
        }
        out += c;
    }
    return out + "\"";
}

class SystemdRunAtTime : public RunAtTimeBackend {
  public:
    SystemdRunAtTime() : m_waiter(make_waiter_run_at_time()) {}

    bool set(const std::wstring& program, const std::optional<SYSTEMTIME>& when) override {
        const std::string name = run_at_time_unit_name(program);
        const std::string timer = unit_folder() + "/" + name + ".timer";
        const std::string service = unit_folder() + "/" + name + ".service";
        if (!when) {
            std::error_code ignored;
            if (!std::filesystem::exists(timer, ignored) && !std::filesystem::exists(service, ignored)) {
                return true;  // nothing registered
            }
            systemctl({"disable", "--now", name + ".timer"});
            std::filesystem::remove(timer, ignored);
            std::filesystem::remove(service, ignored);
            m_waiter->set(program, std::nullopt);
            return systemctl({"daemon-reload"});
        }
        const std::string service_text = systemd_service_unit_text(program);
        if (service_text.empty()) {
            return m_waiter->set(program, when);  // a path systemd will not start
        }
        std::error_code error;
        std::filesystem::create_directories(unit_folder(), error);
        if (!replace_file_atomically(decode_file_name(service), service_text) ||
            !replace_file_atomically(decode_file_name(timer), systemd_timer_unit_text(program, *when))) {
            return false;
        }
        return systemctl({"daemon-reload"}) && systemctl({"enable", name + ".timer"}) &&
               systemctl({"restart", name + ".timer"});
    }

  private:
    std::shared_ptr<RunAtTimeBackend> m_waiter;
};

}  // namespace

bool systemd_user_manager_answers() {
    return run_quietly({"systemctl", "--user", "--no-ask-password", "show-environment"}, kProbeLimit);
}

std::shared_ptr<RunAtTimeBackend> make_systemd_run_at_time() {
    return std::make_shared<SystemdRunAtTime>();
}

std::string systemd_timer_unit_text(const std::wstring& program, const SYSTEMTIME& when) {
    const std::string name = run_at_time_unit_name(program);
    return "[Unit]\n"
           "Description=Tamberlivoxen scheduled recording\n"
           "\n"
           "[Timer]\n"
           "OnCalendar=" +
           systemd_calendar_text(when) +
           "\n"
           "AccuracySec=1s\n"
           "Persistent=false\n"
           "Unit=" +
           name +
           ".service\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

std::string systemd_service_unit_text(const std::wstring& program) {
    const std::string path = encode_file_name(program);
    // systemd refuses executables whose names hold quotes, backslashes or control characters.
    if (path.empty() || path.find_first_of("\"'\\") != std::string::npos ||
        std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        return "";
    }
    std::string text =
        "[Unit]\n"
        "Description=Tamberlivoxen started for a scheduled recording\n"
        "\n"
        "[Service]\n"
        "Type=exec\n"
        "ExecStart=" +
        quoted(path) + " " + kRunAtTimeArgument + "\n";
    for (const char* variable : kCapturedVariables) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0' && std::strpbrk(value, "\n\r") == nullptr) {
            text += "Environment=" + quoted(std::string(variable) + "=" + value) + "\n";
        }
    }
    return text;
}

}  // namespace device
