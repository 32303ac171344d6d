#include "device/system/desktop_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "device/base/text_encoding.h"

extern char** environ;

namespace device {
namespace {

std::wstring program_from(const char* variable, const wchar_t* fallback) {
    const char* over = std::getenv(variable);
    return (over && *over) ? decode_file_name(over) : std::wstring(fallback);
}

bool spawn(const std::vector<std::wstring>& argv, bool detached) {
    if (argv.empty() || argv[0].empty()) {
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
    const int err = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (err != 0) {
        return false;
    }
    // Collect the child when it ends so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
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

bool mail_with_attachment(const std::wstring& file) {
    return spawn_program({program_from("TAMBERLIVOXEN_MAILER", L"xdg-email"), L"--attach", file});
}

}  // namespace device
