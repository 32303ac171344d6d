#include "device/ipc/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace device {
namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// A folder made here with a narrow umask lacks the owner's rights: it gets the 0700 asked for, through
// a descriptor of the very folder that was made (not a link or another folder put in its place).
std::string complete_new_folder(const std::string& path, const struct stat& made) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    struct stat facts {};
    const bool same = ::fstat(fd, &facts) == 0 && facts.st_dev == made.st_dev && facts.st_ino == made.st_ino;
    const bool done = same && ::fchmod(fd, 0700) == 0;
    const int error = errno;
    ::close(fd);
    return done ? std::string() : same ? std::strerror(error) : "it was replaced while it was made";
}

// Makes the folder with mode 0700 when missing, else checks it without changing it: an existing folder
// may be one the user or the system shares (a runtime or temporary folder named by mistake), so it is
// only used as it stands. Empty when it is then a real folder (not a link) of this user that no one else
// can enter; else why not. Checking takes no descriptor, so it works when a process has none left.
std::string private_folder(const std::string& path) {
    if (path.empty()) {
        return "it has no name";
    }
    const bool made_now = ::mkdir(path.c_str(), 0700) == 0;
    if (!made_now && errno != EEXIST) {
        return "it cannot be made: " + std::string(std::strerror(errno));
    }
    struct stat facts {};
    if (::lstat(path.c_str(), &facts) != 0) {
        return std::strerror(errno);
    }
    if (S_ISLNK(facts.st_mode)) {
        return "it is a link";  // never followed to a folder elsewhere
    }
    if (!S_ISDIR(facts.st_mode)) {
        return "it is not a folder";
    }
    if (facts.st_uid != ::getuid()) {
        return "it belongs to another user";
    }
    if (made_now) {
        return (facts.st_mode & 07777) == 0700 ? std::string() : complete_new_folder(path, facts);
    }
    if ((facts.st_mode & 077) != 0) {
        return "others may enter it (mode " + octal(facts.st_mode) + "); it is left as it is";
    }
    if ((facts.st_mode & 0700) != 0700) {
        return "its owner may not use it (mode " + octal(facts.st_mode) + "); it is left as it is";
    }
    return {};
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
    return private_folder(path).empty() ? path : std::string();
}

}  // namespace

RuntimeFolder find_runtime_folder() {
    if (const std::string chosen = env("TAMBERLIVOXEN_RUNTIME_DIR"); !chosen.empty()) {
        const std::string problem = private_folder(chosen);
        if (problem.empty()) {
            return {chosen, {}};
        }
        return {{},
                "the runtime folder " + chosen + " named by TAMBERLIVOXEN_RUNTIME_DIR is refused: " +
                    problem + "; a second start will not find this one"};
    }
    std::string path;
    if (const std::string xdg = env("XDG_RUNTIME_DIR"); !xdg.empty()) {
        path = xdg + "/tamberlivoxen";
    } else {
        const std::string tmp = env("TMPDIR");
        path = (tmp.empty() ? "/tmp" : tmp) + "/tamberlivoxen-" + std::to_string(::getuid());
    }
    const std::string problem = private_folder(path);
    if (problem.empty()) {
        return {path, {}};
    }
    RuntimeFolder fallback{
        fallback_folder(),
        "the runtime folder " + path + " cannot be had as a private folder of this user: " + problem};
    fallback.problem += fallback.path.empty()
                            ? "; no other could be made, so a second start will not find this one"
                            : "; using " + fallback.path + " instead";
    return fallback;
}

std::string runtime_folder() {
    return find_runtime_folder().path;
}

}  // namespace device
