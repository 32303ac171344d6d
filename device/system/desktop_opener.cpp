#include "device/system/desktop_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "device/base/text_encoding.h"

extern char** environ;

namespace device {
namespace {

std::wstring program_from(const char* variable, const wchar_t* fallback) {
    const char* over = std::getenv(variable);
    return (over && *over) ? decode_file_name(over) : std::wstring(fallback);
}

constexpr size_t kErrorsKept = 4096;

// What the program wrote to the file that was its standard error, from the start, up to kErrorsKept.
std::string read_errors(int fd) {
    std::string text(kErrorsKept, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    return text;
}

// Starts the program; `ended`, when given, hears how it ended. Its standard error then goes to an
// anonymous file rather than a pipe: a program the opener starts keeps the descriptor, and would block
// on a full pipe or die of SIGPIPE once nobody reads it.
bool spawn(const std::vector<std::wstring>& argv, bool detached,
           std::function<void(const ProgramEnd&)> ended = {}) {
    if (argv.empty() || argv[0].empty()) {
        if (ended) {
            ended(ProgramEnd{});
        }
        return false;
    }
    std::vector<std::string> bytes;
    bytes.reserve(argv.size());
    for (const auto& a : argv) {
        bytes.push_back(encode_file_name(a));
    }
    std::vector<char*> args;
    for (auto& b : bytes) {
        args.push_back(b.data());
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    if (detached) {
        for (int fd = 0; fd < 3; ++fd) {
            ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
        }
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    }
    const int errors = ended ? ::memfd_create("opener-errors", MFD_CLOEXEC) : -1;
    if (errors >= 0) {
        ::posix_spawn_file_actions_adddup2(&actions, errors, 2);
    }
    const int err = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (err != 0) {
        if (errors >= 0) {
            ::close(errors);
        }
        if (ended) {
            ProgramEnd end;
            end.errors = bytes[0] + ": cannot be started: " + std::strerror(err);
            ended(end);
        }
        return false;
    }
    // Collect the child when it ends so it does not linger as a zombie.
    std::thread([pid, errors, ended = std::move(ended)] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (ended) {
            ProgramEnd end;
            end.started = true;
            end.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (errors >= 0) {
                end.errors = read_errors(errors);
            }
            ended(end);
        }
        if (errors >= 0) {
            ::close(errors);
        }
    }).detach();
    return true;
}

}  // namespace

bool spawn_program(const std::vector<std::wstring>& argv) {
    return spawn(argv, false);
}

bool spawn_detached_program(const std::vector<std::wstring>& argv) {
    return spawn(argv, true);
}

bool open_with_desktop(const std::wstring& target) {
    return spawn_program({program_from("TAMBERLIVOXEN_OPENER", L"xdg-open"), target});
}

void open_with_desktop_watched(const std::wstring& target, std::function<void(const ProgramEnd&)> ended) {
    spawn({program_from("TAMBERLIVOXEN_OPENER", L"xdg-open"), target}, false, std::move(ended));
}

bool mail_with_attachment(const std::wstring& file) {
    return spawn_program({program_from("TAMBERLIVOXEN_MAILER", L"xdg-email"), L"--attach", file});
}

}  // namespace device
