#include "device/ipc/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace device {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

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

// The cache folder's "tamberlivoxen-runtime", made with its parents when missing; empty without a home.
std::string fallback_folder() {
    std::string cache = env("XDG_CACHE_HOME");
    if (cache.empty() || cache.front() != '/') {
        const std::string home = env("HOME");
        if (home.empty()) {
            return {};
        }
        cache = home + "/.cache";
    }
    for (std::size_t slash = cache.find('/', 1); slash != std::string::npos;
         slash = cache.find('/', slash + 1)) {
        ::mkdir(cache.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(cache.c_str(), 0700);
    const std::string path = cache + "/tamberlivoxen-runtime";
    return private_folder(path) ? path : std::string();
}

}  // namespace

RuntimeFolder find_runtime_folder() {
    if (const std::string chosen = env("TAMBERLIVOXEN_RUNTIME_DIR"); !chosen.empty()) {
        return {private_folder(chosen) ? chosen : std::string(), {}};
    }
    std::string path;
    if (const std::string xdg = env("XDG_RUNTIME_DIR"); !xdg.empty()) {
        path = xdg + "/tamberlivoxen";
    } else {
        const std::string tmp = env("TMPDIR");
        path = (tmp.empty() ? "/tmp" : tmp) + "/tamberlivoxen-" + std::to_string(::getuid());
    }
    if (private_folder(path)) {
        return {path, {}};
    }
    RuntimeFolder fallback{fallback_folder(), "the runtime folder " + path +
                                                  " cannot be had as a private folder of this user "
                                                  "(another user's, say)"};
    fallback.problem += fallback.path.empty()
                            ? "; no other could be made, so a second start will not find this one"
                            : "; using " + fallback.path + " instead";
    return fallback;
}

std::string runtime_folder() {
    return find_runtime_folder().path;
}

}  // namespace device
