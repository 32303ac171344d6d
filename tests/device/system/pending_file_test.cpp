// New files that take their name only when whole, replacing moves, link copies and entry identity; the
// roads a pending file's bytes take and what guards it meanwhile: the lock that keeps a save's clean-up
// away from a large copy still growing (a small one goes out at once and needs none), the facts an open
// file handle keeps from its one look, and the kernel copy whose refusal between two file systems is
// remembered so that later files go through the buffer without asking again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "device/system/file_handle.h"
#include "device/system/file_identity.h"
#include "device/system/kernel_copy_refusals.h"
#include "device/system/pending_file.h"
#include "device/system/replacing_move.h"
#include "device/system/system_error.h"
#include "device/system/unfinished_saves.h"
#include "tests/support/temp_dir.h"

namespace {

// Each byte becomes one wide character, which gives the right name as long as the path is plain
// ASCII.
std::wstring w(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A directory iterator also reports hidden names and leaves out `.` and `..`, so a temporary file
// counts whatever it is called.
size_t entries(const std::filesystem::path& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(PendingFile, AnAbandonedFileLeavesNothingAndTheOldFileStands) {
    testing_support::TempDir dir;
    write(dir.file("t"), "old");
    {
        device::PendingFile file;
        ASSERT_TRUE(file.create(w(dir.file("t")), 10, L""));
        ASSERT_TRUE(file.write_all("new", 3));
        // The second entry is the temporary file. It lies in the target's own folder, so a rename
        // within one file system can put it in place.
        EXPECT_EQ(entries(dir.path()), 2u);
    }  // destroyed without a commit
    EXPECT_EQ(read(dir.file("t")), "old");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(PendingFile, CommitEndsTheFileAtItsBytesAndPlacesIt) {
    testing_support::TempDir dir;
    write(dir.file("t"), "old");
    device::PendingFile file;
    // The announced size is 100 bytes but three are written. The commit has to cut the file to
    // what was written, or the final read would find more than `new`.
    ASSERT_TRUE(file.create(w(dir.file("t")), 100, L""));
    ASSERT_TRUE(file.write_all("new", 3));
    EXPECT_FALSE(file.commit(device::PendingFile::Placing::NeverReplace, false));
    EXPECT_EQ(device::last_error(), device::error_code::already_exists);
    EXPECT_EQ(read(dir.file("t")), "old");
    // A failed commit removes its temporary file at once, while the object still lives. The same
    // object can then start again with another `create`.
    EXPECT_EQ(entries(dir.path()), 1u);
    ASSERT_TRUE(file.create(w(dir.file("t")), 100, L""));
    ASSERT_TRUE(file.write_all("new", 3));
    ASSERT_TRUE(file.commit(device::PendingFile::Placing::Replace, true));
    EXPECT_EQ(read(dir.file("t")), "new");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(ReplacingMove, ReplacesAFileButNeverAFolder) {
    testing_support::TempDir dir;
    write(dir.file("a"), "a");
    write(dir.file("b"), "b");
    std::filesystem::create_directory(dir.file("d"));
    // The folder is empty, and still it is not replaced. The source keeps its name, so nothing is
    // lost by the refusal.
    EXPECT_FALSE(device::move_entry_replacing(w(dir.file("a")), w(dir.file("d"))));
    EXPECT_EQ(read(dir.file("a")), "a");
    EXPECT_TRUE(device::move_entry_replacing(w(dir.file("a")), w(dir.file("b"))));
    EXPECT_EQ(read(dir.file("b")), "a");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a")));
}

TEST(CopyLink, MakesTheSameLinkAndReplacesOnlyWhenAsked) {
    testing_support::TempDir dir;
    std::filesystem::create_symlink("some/where", dir.file("l"));
    write(dir.file("m"), "m");
    // `some/where` does not exist, so the link's text is copied without being followed. Without
    // leave to replace, the existing file `m` stands.
    EXPECT_FALSE(device::copy_link(w(dir.file("l")), w(dir.file("m")), false));
    EXPECT_EQ(read(dir.file("m")), "m");
    EXPECT_TRUE(device::copy_link(w(dir.file("l")), w(dir.file("m")), true));
    EXPECT_EQ(std::filesystem::read_symlink(dir.file("m")).string(), "some/where");
    // The link and its copy are the two entries, so replacing `m` left no temporary name behind.
    EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(FileIdentity, SeesThroughOtherNamesOfAnEntry) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.file("A/B"));
    write(dir.file("A/f"), "f");
    ASSERT_EQ(::link(dir.file("A/f").c_str(), dir.file("hard").c_str()), 0);
    std::filesystem::create_symlink(dir.file("A"), dir.file("toA"));
    // Two hard links are two names of one inode, so comparing the paths as text would miss that
    // they are the same.
    EXPECT_TRUE(device::same_entry(w(dir.file("A/f")), w(dir.file("hard"))));
    EXPECT_TRUE(device::same_entry(w(dir.file("A/f")), w(dir.file("toA/f"))));
    EXPECT_FALSE(device::same_entry(w(dir.file("A")), w(dir.file("toA"))));  // a link is its own entry
    // The outer folder is the first argument. The last part of the inner path need not exist yet:
    // `toA/B` leads through the link to `A/B`, which lies in `A`. This lets a caller ask before it
    // creates a target inside its own source.
    EXPECT_TRUE(device::is_inside(w(dir.file("A")), w(dir.file("toA/B/not-yet"))));
    // A folder counts as inside itself, so one question covers both the folder and what lies below
    // it.
    EXPECT_TRUE(device::is_inside(w(dir.file("A")), w(dir.file("A"))));
    EXPECT_FALSE(device::is_inside(w(dir.file("A/B")), w(dir.file("A"))));
    // An outer folder that does not exist contains nothing, so the answer is no.
    EXPECT_FALSE(device::is_inside(w(dir.file("missing")), w(dir.file("A"))));
}

// The one temporary file in `folder` (its path), or empty.
std::string temporary_in(const std::filesystem::path& folder) {
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (device::is_unfinished_save_name(e.path().filename().string())) {
            return e.path().string();
        }
    }
    return {};
}

// The path must exist. `flock` belongs to the open file, not to the process, so a second open
// meets the lock even though this same process holds it. `LOCK_NB` makes the attempt return at
// once instead of waiting, and a lock gained here goes away with the close.
bool locked_by_someone(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

// Moves both the access and the modification time back by 3600 seconds. Later writes would set the
// modification time to now again, so call it after them.
void make_old(const std::string& path) {
    const struct timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), old, 0);
}

TEST(PendingFileLock, OnlyAFileAboveTheUnreservedSizeIsLockedWhileItGrows) {
    // The sizes sit on both sides of the limit: a file of exactly `kUnreservedSize` stays
    // unlocked, and one byte more brings the lock. The size announced to `create` decides this,
    // since no bytes are written here.
    for (const uint64_t size : {uint64_t{0}, uint64_t{10}, device::PendingFile::kUnreservedSize,
                                device::PendingFile::kUnreservedSize + 1, uint64_t{1} << 20}) {
        SCOPED_TRACE(size);
        testing_support::TempDir dir;
        // Declared after `dir`, so it is destroyed first and can remove its temporary file while
        // the folder still exists.
        device::PendingFile file;
        ASSERT_TRUE(file.create(w(dir.file("t")), size, 0644u));
        const std::string temp = temporary_in(dir.path());
        ASSERT_FALSE(temp.empty());
        EXPECT_EQ(locked_by_someone(temp), size > device::PendingFile::kUnreservedSize);
    }
}

TEST(PendingFileLock, TheCleanUpLeavesAYoungSmallFileAndALockedLargeOne) {
    testing_support::TempDir dir;
    device::PendingFile small;
    device::PendingFile large;
    ASSERT_TRUE(small.create(w(dir.file("small")), 3, 0644u));
    ASSERT_TRUE(small.write_all("abc", 3));
    ASSERT_TRUE(large.create(w(dir.file("large")), 1 << 20, 0644u));
    ASSERT_TRUE(large.write_all("xyz", 3));
    // Each file is now protected in one way: the small one has no lock but is young, the large one
    // looks old but is locked. A clean-up that ignored either sign would make one of the commits
    // below fail.
    make_old(large.temporary_path());  // a copy that has been growing for an hour, still locked
    device::remove_unfinished_saves(dir.path().string());
    EXPECT_TRUE(small.commit(device::PendingFile::Placing::NeverReplace, false));
    EXPECT_TRUE(large.commit(device::PendingFile::Placing::NeverReplace, false));
    EXPECT_EQ(read(dir.file("small")), "abc");
    EXPECT_EQ(read(dir.file("large")), "xyz");
}

TEST(PendingFileLock, ASmallFileHeldOpenPastTheCleanUpsAgeFailsItsCommitAndLosesNothing) {
    testing_support::TempDir dir;
    write(dir.file("t"), "old");
    device::PendingFile file;
    ASSERT_TRUE(file.create(w(dir.file("t")), 3, 0644u));
    ASSERT_TRUE(file.write_all("new", 3));
    make_old(file.temporary_path());
    device::remove_unfinished_saves(dir.path().string());
    // The file has no lock and looks an hour old, so the clean-up has removed it and the commit
    // has nothing to put in place. It must report this and leave the old target as it was, because
    // the rename is what replaces it.
    EXPECT_FALSE(file.commit(device::PendingFile::Placing::Replace, true));
    EXPECT_EQ(read(dir.file("t")), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileHandleOpened, KeepsWhatItsOneLookSaw) {
    testing_support::TempDir dir;
    write(dir.file("f"), "twelve bytes");
    // The mode is set explicitly because a new file's permissions depend on the process's umask.
    ASSERT_EQ(::chmod(dir.file("f").c_str(), 0640), 0);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("f").c_str(), &st), 0);
    device::FileHandle read_handle;
    ASSERT_TRUE(read_handle.open(w(dir.file("f")), device::FileOpenMode::Read));
    EXPECT_EQ(read_handle.opened().size, 12);
    EXPECT_EQ(read_handle.opened().mode, 0640u);
    EXPECT_EQ(read_handle.opened().device, static_cast<uint64_t>(st.st_dev));
    // The facts travel with the handle when it is moved, so the new owner need not ask the system
    // again.
    device::FileHandle moved = std::move(read_handle);
    EXPECT_EQ(moved.opened().size, 12);
    device::FileHandle truncating;
    ASSERT_TRUE(truncating.open(w(dir.file("f")), device::FileOpenMode::WriteTruncate));
    // The file held twelve bytes before this open. The facts give the size after truncation, so a
    // caller does not reckon with content that is already gone.
    EXPECT_EQ(truncating.opened().size, 0);
    EXPECT_EQ(truncating.size(), 0);
}

class KernelCopyRefusals : public ::testing::Test {
  protected:
    // The record of refusals is shared by the whole process. It is cleared before and after each
    // test, so a planted refusal cannot steer the copies of another.
    void SetUp() override { device::forget_kernel_copy_refusals(); }
    void TearDown() override { device::forget_kernel_copy_refusals(); }

    // Copies `from` to `to` through a pending file as the explorer does; true when whole.
    static bool copy(const std::string& from, const std::string& to) {
        device::FileHandle source;
        device::PendingFile target;
        // The order matters: the source has to be open before its size and mode can be read, and
        // the first failing step ends the chain. The target is then destroyed without a commit and
        // leaves no file under the final name.
        return source.open(w(from), device::FileOpenMode::Read) &&
               target.create(w(to), static_cast<uint64_t>(source.opened().size), source.opened().mode) &&
               target.append_from(source, source.opened().size) &&
               target.commit(device::PendingFile::Placing::NeverReplace, false);
    }
};

TEST_F(KernelCopyRefusals, ARefusalIsKeptForItsPairOfFileSystemsOnly) {
    EXPECT_FALSE(device::any_kernel_copy_refusal());
    EXPECT_FALSE(device::kernel_copy_refused(1, 2));
    device::remember_kernel_copy_refusal(1, 2);
    // Recording the same pair twice is allowed and changes nothing in the answers.
    device::remember_kernel_copy_refusal(1, 2);
    EXPECT_TRUE(device::any_kernel_copy_refusal());
    EXPECT_TRUE(device::kernel_copy_refused(1, 2));
    // The pair has a direction, so a refusal from 1 to 2 says nothing about copies from 2 to 1.
    EXPECT_FALSE(device::kernel_copy_refused(2, 1));
    EXPECT_FALSE(device::kernel_copy_refused(1, 3));
}

TEST_F(KernelCopyRefusals, FilesBetweenAPairOnRecordGoThroughTheBufferWhole) {
    // A refusal planted for the test folder's own file system: the copies must come out the same.
    testing_support::TempDir dir;
    struct stat st {};
    ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
    // Both files of the copy lie in this one folder, so source and target have the same device
    // number.
    device::remember_kernel_copy_refusal(st.st_dev, st.st_dev);
    std::string big(200000, 'x');
    for (size_t i = 0; i < big.size(); ++i) {
        // The pattern repeats after 1792 bytes, which is 7 times 256. No power of two is a
        // multiple of that, so buffers of such a size written twice or in the wrong order change
        // the content.
        big[i] = static_cast<char>(i * 31 / 7);
    }
    for (const std::string& content : {std::string("small"), big}) {
        write(dir.file("from"), content);
        // `copy` commits without leave to replace, so the result of the first round has to go
        // before the second. Removing a file that is not there is no error.
        std::filesystem::remove(dir.file("to"));
        ASSERT_TRUE(copy(dir.file("from"), dir.file("to")));
        EXPECT_EQ(read(dir.file("to")), content);
    }
}

TEST_F(KernelCopyRefusals, ACopyBetweenFileSystemsThatRefuseIsWholeAndTheRefusalRemembered) {
    // tmpfs to the test folder's file system: the kernel copies only within one file system type.
    testing_support::TempDir dir;
    const std::filesystem::path shm = "/dev/shm";
    struct stat in_shm {};
    struct stat in_dir {};
    if (::stat(shm.c_str(), &in_shm) != 0 || ::stat(dir.path().c_str(), &in_dir) != 0 ||
        in_shm.st_dev == in_dir.st_dev) {
        GTEST_SKIP() << "no /dev/shm on a file system of its own";
    }
    // The process number keeps test programs running at the same time from using the same file.
    const std::string from = (shm / ("tlx-refusal-" + std::to_string(::getpid()))).string();
    write(from, "across file systems");
    // The record is read between the two copies, so where the kernel refuses, the first copy meets
    // the refusal and the second starts with it on record. The source is removed before any
    // assertion can return early and leave it behind.
    const bool first = copy(from, dir.file("first"));
    const bool refused = device::kernel_copy_refused(in_shm.st_dev, in_dir.st_dev);
    const bool second = copy(from, dir.file("second"));
    std::filesystem::remove(from);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(read(dir.file("first")), "across file systems");
    EXPECT_EQ(read(dir.file("second")), "across file systems");
    // Whether the kernel refuses depends on the running system. The contents are checked before
    // this skip, so both copies are proved whole either way.
    if (!refused) {
        GTEST_SKIP() << "this kernel copies between these file systems itself";
    }
    // The copies went one way, so the opposite direction must still be open to a first try.
    EXPECT_FALSE(device::kernel_copy_refused(in_dir.st_dev, in_shm.st_dev));
}

}  // namespace
