/*
 * Builds and recognises the names of temporary save files, and sweeps a folder for abandoned ones.
 * The sweep filters directory entries by name first, then opens each candidate and checks its
 * facts and its lock before unlinking it. The builder and the recogniser share kMarker and
 * kRandomPart, so the two must change together.
 */
#include "device/system/unfinished_saves.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace device {
namespace {

constexpr std::string_view kMarker = ".saving-";
constexpr std::size_t kRandomPart = 6;  // the XXXXXX that mkostemp fills

bool is_template_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes one candidate when it is ours, old enough and nobody holds its lock.
void remove_if_abandoned(int folder_fd, const char* name, std::time_t older_than) {
    // O_NONBLOCK keeps the open from hanging on a FIFO with such a name, and O_NOFOLLOW makes it
    // fail on a symbolic link.
    const int fd = ::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat facts {};
    struct stat named {};
    // The name is looked up again only once the lock is held: between the open and the lock a
    // writer may have renamed its file, and the name may now belong to a different one.
    if (::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode) && facts.st_uid == ::geteuid() &&
        facts.st_mtime < older_than && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(facts, named)) {
        ::unlinkat(folder_fd, name, 0);
    }
    ::close(fd);  // drops the lock
}

}  // namespace

std::string unfinished_save_template(const std::string& target) {
    std::string temp = target;
    const auto slash = temp.rfind('/');
    // "/a/notes.txt" becomes "/a/.notes.txt.saving-XXXXXX"; without a slash the dot goes to the
    // very front.
    temp.insert(slash == std::string::npos ? 0 : slash + 1, ".");
    temp += kMarker;
    temp.append(kRandomPart, 'X');
    return temp;
}

bool is_unfinished_save_name(std::string_view name) {
    // 8 + 6 = 14, so the shortest name accepted has 16 characters.
    const std::size_t tail = kMarker.size() + kRandomPart;
    // "." + at least one character of the target's name + ".saving-" + six letters or digits.
    if (name.size() < 2 + tail || name.front() != '.' ||
        name.substr(name.size() - tail, kMarker.size()) != kMarker) {
        return false;
    }
    for (char c : name.substr(name.size() - kRandomPart)) {
        if (!is_template_char(c)) {
            return false;
        }
    }
    return true;
}

void remove_unfinished_saves(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        return;
    }
    const std::time_t older_than =
        std::time(nullptr) - std::chrono::duration_cast<std::chrono::seconds>(kUnfinishedSaveAge).count();
    while (const dirent* entry = ::readdir(dir)) {
        // Some file systems report DT_UNKNOWN for everything; the fstat in remove_if_abandoned
        // settles those.
        if (is_unfinished_save_name(entry->d_name) &&
            (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)) {
            remove_if_abandoned(::dirfd(dir), entry->d_name, older_than);
        }
    }
    ::closedir(dir);
}

}  // namespace device
