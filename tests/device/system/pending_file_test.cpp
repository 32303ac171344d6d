// New files that take their name only when whole, replacing moves, link copies and entry identity.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "device/system/file_identity.h"
#include "device/system/pending_file.h"
#include "device/system/replacing_move.h"
#include "device/system/system_error.h"
#include "tests/support/temp_dir.h"

namespace {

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
        EXPECT_EQ(entries(dir.path()), 2u);
    }  // destroyed without a commit
    EXPECT_EQ(read(dir.file("t")), "old");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(PendingFile, CommitEndsTheFileAtItsBytesAndPlacesIt) {
    testing_support::TempDir dir;
    write(dir.file("t"), "old");
    device::PendingFile file;
    ASSERT_TRUE(file.create(w(dir.file("t")), 100, L""));
    ASSERT_TRUE(file.write_all("new", 3));
    EXPECT_FALSE(file.commit(device::PendingFile::Placing::NeverReplace, false));
    EXPECT_EQ(device::last_error(), device::error_code::already_exists);
    EXPECT_EQ(read(dir.file("t")), "old");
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
    EXPECT_FALSE(device::copy_link(w(dir.file("l")), w(dir.file("m")), false));
    EXPECT_EQ(read(dir.file("m")), "m");
    EXPECT_TRUE(device::copy_link(w(dir.file("l")), w(dir.file("m")), true));
    EXPECT_EQ(std::filesystem::read_symlink(dir.file("m")).string(), "some/where");
    EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(FileIdentity, SeesThroughOtherNamesOfAnEntry) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.file("A/B"));
    write(dir.file("A/f"), "f");
    ASSERT_EQ(::link(dir.file("A/f").c_str(), dir.file("hard").c_str()), 0);
    std::filesystem::create_symlink(dir.file("A"), dir.file("toA"));
    EXPECT_TRUE(device::same_entry(w(dir.file("A/f")), w(dir.file("hard"))));
    EXPECT_TRUE(device::same_entry(w(dir.file("A/f")), w(dir.file("toA/f"))));
    EXPECT_FALSE(device::same_entry(w(dir.file("A")), w(dir.file("toA"))));  // a link is its own entry
    EXPECT_TRUE(device::is_inside(w(dir.file("A")), w(dir.file("toA/B/not-yet"))));
    EXPECT_TRUE(device::is_inside(w(dir.file("A")), w(dir.file("A"))));
    EXPECT_FALSE(device::is_inside(w(dir.file("A/B")), w(dir.file("A"))));
    EXPECT_FALSE(device::is_inside(w(dir.file("missing")), w(dir.file("A"))));
}

}  // namespace
