#include "device/ipc/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace device {
namespace {

// Makes the folder when missing; true when it is then a real folder of ours that others cannot enter.
bool private_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat facts {};
    if (::lstat(path.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode) || facts.st_uid != ::getuid()) {
        return false;
    }
    if ((facts.st_mode & 077) != 0) {
        return ::chmod(path.c_str(), 0700) == 0;
    }
    return true;
}

}  // namespace

std::string runtime_folder() {
    if (const char* override_dir = std::getenv("TAMBERLIVOXEN_RUNTIME_DIR"); override_dir && *override_dir) {
        return private_folder(override_dir) ? std::string(override_dir) : std::string();
    }
    std::string base;
    std::string name = "tamberlivoxen";
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        base = xdg;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        base = (tmp && *tmp) ? tmp : "/tmp";
        name += "-" + std::to_string(::getuid());
    }
    const std::string path = base + "/" + name;
    return private_folder(path) ? path : std::string();
}

}  // namespace device
