#include "device/system/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/base/text_encoding.h"
#include "device/system/unfinished_saves.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Sets a file's times an hour back, past the age a leftover must reach before it is removed.
void age(const fs::path& file) {
    const timespec an_hour_ago{time(nullptr) - 3600, 0};
    const timespec times[2] = {an_hour_ago, an_hour_ago};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

// A process that makes a temporary file as a save does (the template, then the lock) and writes into
// it until it is killed. Returns its pid once the file exists; `made` receives the file's path.
pid_t start_writer(const fs::path& target, fs::path& made) {
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        std::string temp = device::unfinished_save_template(target.string());
        const int fd = mkostemp(temp.data(), O_CLOEXEC);
        flock(fd, LOCK_EX);
        [[maybe_unused]] const ssize_t w1 = write(fd, "half of a play list", 19);
        [[maybe_unused]] const ssize_t w2 = write(ready[1], temp.c_str(), temp.size());
        close(ready[1]);
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char name[4096] = {};
    const ssize_t n = read(ready[0], name, sizeof name - 1);
    close(ready[0]);
    made = n > 0 ? fs::path(std::string(name, static_cast<size_t>(n))) : fs::path();
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(AtomicSave, NamesOfTemporaryFiles) {
    EXPECT_EQ(device::unfinished_save_template("/a/b/list.m3u"), "/a/b/.list.m3u.saving-XXXXXX");
    EXPECT_EQ(device::unfinished_save_template("list.m3u"), ".list.m3u.saving-XXXXXX");
    struct Case {
        const char* name;
        bool ours;
    };
    for (const Case& c : {Case{".list.m3u.saving-Ab12Z9", true}, Case{".x.saving-000000", true},
                          Case{".saving-Ab12Z9", false}, Case{"list.m3u.saving-Ab12Z9", false},
                          Case{".list.m3u.saving-Ab12Z", false}, Case{".list.m3u.saving-Ab12Z9x", false},
                          Case{".list.m3u.saving-Ab-2Z9", false}, Case{".list.m3u.tmp-Ab12Z9", false}}) {
        EXPECT_EQ(device::is_unfinished_save_name(c.name), c.ours) << c.name;
    }
}

// Writers killed in the middle of a save leave their temporary files; the next save in the folder
// removes those, and only those: a live writer's file, a fresh one, another user's, a link and any
// file of another name stay.
TEST(AtomicSave, LeftoversOfKilledWritersGoAtTheNextSave) {
    testing_support::TempDir dir;
    const fs::path list = dir.path() / "list.m3u";
    std::vector<fs::path> killed(3);
    for (fs::path& made : killed) {
        const pid_t writer = start_writer(list, made);
        ASSERT_GT(writer, 0);
        ASSERT_TRUE(fs::exists(made));
        stop(writer);
        age(made);
    }
    fs::path live;
    const pid_t live_writer = start_writer(list, live);
    ASSERT_GT(live_writer, 0);
    age(live);
    fs::path fresh;
    stop(start_writer(list, fresh));

    std::vector<fs::path> kept = {live, fresh};
    for (const char* name : {"notes.txt", ".list.m3u.saving-12345", "list.m3u.saving-ABCDEF"}) {
        kept.push_back(dir.path() / name);
        std::ofstream(kept.back()) << "x";
        age(kept.back());
    }
    kept.push_back(dir.path() / ".link.m3u.saving-LINKED");
    fs::create_symlink(dir.path() / "notes.txt", kept.back());
    age(kept.back());
    if (testing_support::why_no_other_user().empty()) {
        kept.push_back(dir.path() / ".theirs.m3u.saving-THEIRS");
        std::ofstream(kept.back()) << "x";
        ASSERT_EQ(
            chown(kept.back().c_str(), testing_support::other_user_uid(), testing_support::other_user_gid()),
            0);
        age(kept.back());
    }

    ASSERT_TRUE(device::replace_file_atomically(device::decode_file_name((dir.path() / "other.m3u").string()),
                                                "#EXTM3U\n"));
    for (const fs::path& gone : killed) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone;
    }
    for (const fs::path& stays : kept) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(stays))) << stays;
    }
    stop(live_writer);
    // Once its writer is gone, the live one's file goes at the next save too (the registry's included).
    ASSERT_TRUE(device::replace_private_file_atomically((dir.path() / "registry.reg").string(), "x"));
    EXPECT_FALSE(fs::exists(live));
    EXPECT_EQ(fs::status(dir.path() / "registry.reg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
