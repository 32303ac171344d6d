#include "device/system/desktop_opener.h"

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

}  // namespace

bool spawn_program(const std::vector<std::wstring>& argv) {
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
    const int err = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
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

bool open_with_desktop(const std::wstring& target) {
    return spawn_program({program_from("TAMBERLIVOXEN_OPENER", L"xdg-open"), target});
}

bool mail_with_attachment(const std::wstring& file) {
    return spawn_program({program_from("TAMBERLIVOXEN_MAILER", L"xdg-email"), L"--attach", file});
}

}  // namespace device
