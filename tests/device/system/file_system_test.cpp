/*
 * Exercises the file system layer on real files in temporary folders: handles and their sizes,
 * wildcards, listings and entry facts, removal, moves and copies, free space and path queries.
 * Paths are built as byte strings and pass through `w` into the wide names the device functions
 * take. Results are mostly checked from outside, with plain streams, `stat` or command-line tools,
 * so that the layer does not merely confirm itself. Causes of failure come from
 * `device::last_error()`, which is read right after the call concerned. Each `FixtureTree` test
 * gets a fresh tree and may change it.
 */
#include "device/system/file_system.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "device/base/text_encoding.h"
#include "device/system/file_handle.h"
#include "device/system/system_error.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace {

using device::FileHandle;
using device::FileOpenMode;
using testing_support::TempDir;
namespace attr = device::file_attribute;

// Goes through the device's own decoding instead of widening characters, so a name with a byte
// such as `\xE9`, which is not valid UTF-8, still reaches the same file.
std::wstring w(const std::string& bytes) {
    return device::decode_file_name(bytes);
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A missing file and an empty one both read as an empty string, so a comparison with non-empty
// text also proves that the file exists.
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileHandle, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
    const struct {
        std::string path;
        FileOpenMode mode;
    } cases[] = {
        {dir.file("fifo"), FileOpenMode::Read},       // would block for ever without O_NONBLOCK
        {dir.file("fifo"), FileOpenMode::ReadWrite},  // would open a pipe
        {dir.file("folder"), FileOpenMode::Read},
        {dir.file("missing"), FileOpenMode::Read},
        {dir.file("no/such/folder/file"), FileOpenMode::WriteTruncate},
    };
    for (const auto& c : cases) {
        FileHandle file;
        EXPECT_FALSE(file.open(w(c.path), c.mode)) << c.path;
        EXPECT_NE(device::last_error(), 0u) << c.path;
    }
    // The error belongs to the last row of the table, the file whose parent folders do not exist,
    // so that row has to stay last.
    EXPECT_EQ(device::last_error(), device::error_code::path_not_found);
}

TEST(FileHandle, ReadsWritesAndSeeksWith64BitPositions) {
    TempDir dir;
    FileHandle file;
    ASSERT_TRUE(file.open(w(dir.file("big")), FileOpenMode::ReadWrite));
    // A sparse file past 4 GiB: the size and positions must not wrap at 32 bits.
    const int64_t five_gib = int64_t{5} << 30;
    // Growing through the descriptor leaves a hole that takes up no disk space, so the test can
    // afford 5 GiB. A size cut to 32 bits would come out as 1 GiB, since 5 GiB minus 4 GiB
    // remains.
    ASSERT_EQ(ftruncate(file.descriptor(), five_gib), 0);
    EXPECT_EQ(file.size(), five_gib);
    EXPECT_EQ(file.seek(five_gib - 3, FileHandle::From::Start), five_gib - 3);
    EXPECT_EQ(file.write("xyz", 3), 3);
    EXPECT_EQ(file.position(), five_gib);
    EXPECT_EQ(file.seek(-3, FileHandle::From::End), five_gib - 3);
    char buffer[8] = {};
    // The handle stands three bytes before the end, so a request for eight returns three and no
    // error.
    EXPECT_EQ(file.read(buffer, 8), 3);  // short only at the end
    EXPECT_EQ(std::string(buffer, 3), "xyz");
    // A position before the start is refused with -1, the value a caller has to check for.
    EXPECT_EQ(file.seek(-1, FileHandle::From::Start), -1);
    const auto facts = device::entry_facts(w(dir.file("big")));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->size, static_cast<uint64_t>(five_gib));
}

TEST(FileHandle, GrowingReservesTheBlocks) {
    TempDir dir;
    FileHandle file;
    ASSERT_TRUE(file.open(w(dir.file("grown")), FileOpenMode::WriteTruncate));
    ASSERT_TRUE(file.resize(3 << 20));
    struct stat st {};
    ASSERT_EQ(fstat(file.descriptor(), &st), 0);
    EXPECT_EQ(st.st_size, 3 << 20);
    // `st_blocks` counts units of 512 bytes, so 3 MiB needs at least 6144 of them. The size alone
    // would look right for a sparse file too, whose later writes could still run out of disk.
    EXPECT_GE(int64_t{st.st_blocks} * 512, int64_t{3} << 20) << "growth left a sparse hole";
    ASSERT_TRUE(file.resize(10));
    EXPECT_EQ(file.size(), 10);
}

TEST(FileHandle, GrowingPastTheSizeLimitFailsAndKeepsTheFile) {
    TempDir dir;
    const std::string path = dir.file("limited");
    write_bytes(path, "0123456789");
    // In a child, so the limit does not reach the rest of the tests (the shell's `ulimit -f`).
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The default action of this signal ends the process. Once it is ignored, growing past the
        // limit comes back as an ordinary error that `resize` can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        FileHandle file;
        const bool opened = file.open(w(path), FileOpenMode::ReadWrite);
        // 4 MiB is asked for under a limit of 1 MiB. The failure must be reported as a full disk
        // and leave the ten bytes at their old size.
        const bool grown = file.resize(4 << 20);
        const uint32_t error = device::last_error();
        // Failed expectations in the child would not reach the parent's test result, so all the
        // conditions are folded into the exit status. `_exit` runs no destructors or exit
        // handlers, so the child's copies of `dir` and of the test framework's state do no work of
        // their own.
        _exit(opened && !grown && error == device::error_code::disk_full && file.size() == 10 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child ended by a signal has no exit status to read, so that case is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_bytes(path), "0123456789");
}

// The whole name has to match, without regard to case, also beyond ASCII. A closing `.*` accepts a
// name without a dot, so `x.*` matches `x`. `*a` against `banana` needs backtracking: the star
// first stops before the `a` at index 1, finds text left over, and must grow until the final `a`
// ends both.
TEST(Wildcards, FollowTheHandheldRules) {
    const struct {
        const wchar_t* pattern;
        const wchar_t* name;
        bool match;
    } cases[] = {
        {L"*", L"anything.txt", true},
        {L"*.*", L"no_dot", true},
        {L"*.*", L"a.b.c", true},
        {L"*.lng", L"English.LNG", true},
        {L"*.lng", L"English.lng.bak", false},
        {L"?.txt", L"a.txt", true},
        {L"?.txt", L"ab.txt", false},
        {L"a*b*c", L"aXXbYYc", true},
        {L"a*b*c", L"aXXbYY", false},
        {L"*.skin", L"Default.Skin", true},
        {L"x.*", L"x", true},
        {L"Ä*", L"äpfel", true},
        {L"", L"a", false},
        {L"*a", L"banana", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(device::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
    }
}

// A tree with every kind of entry a walker can meet.
class FixtureTree : public ::testing::Test {
  protected:
    // The links hold absolute targets, and `dangling` points to a name that is not created.
    // `b.txt` loses its write permission at the end, after its content has been written.
    void SetUp() override {
        root = m_dir.path().string();
        mkdir((root + "/Sub").c_str(), 0700);
        mkdir((root + "/sub2").c_str(), 0700);
        write_bytes(root + "/b.txt", "bb");
        write_bytes(root + "/A.txt", "a");
        write_bytes(root + "/.hidden", "h");
        write_bytes(root + "/Sub/inner.wav", "12345");
        write_bytes(root + "/caf\xE9.mp3", "latin1 name");  // not valid UTF-8
        symlink((root + "/Sub").c_str(), (root + "/link_to_sub").c_str());
        symlink((root + "/A.txt").c_str(), (root + "/link_to_file").c_str());
        symlink((root + "/nowhere").c_str(), (root + "/dangling").c_str());
        mkfifo((root + "/pipe").c_str(), 0600);
        chmod((root + "/b.txt").c_str(), 0444);
    }
    std::string root;

  private:
    TempDir m_dir;
};

TEST_F(FixtureTree, ListingIsSortedSkipsSpecialFilesAndMarksLinks) {
    std::vector<device::FolderEntry> entries;
    ASSERT_TRUE(device::list_folder(w(root), L"*", entries));
    std::vector<std::string> names;
    for (const auto& e : entries) {
        // Names are turned back into bytes for the comparison, so a listing that lost the `\xE9`
        // on the way would show here.
        names.push_back(device::encode_file_name(e.name));
    }
    // No pipe; names compared without case; the Latin-1 byte survives untouched.
    const std::vector<std::string> expected = {
        ".hidden", "A.txt", "b.txt", "caf\xE9.mp3", "dangling", "link_to_file", "link_to_sub", "Sub", "sub2"};
    // Comparing without case puts `Sub` after `link_to_sub`. Plain byte order would put it before
    // `b.txt`.
    EXPECT_EQ(names, expected);
    auto attributes = [&](const std::string& name) {
        for (const auto& e : entries) {
            if (device::encode_file_name(e.name) == name) {
                return e.facts.attributes;
            }
        }
        // A name missing from the listing gives all bits set, which equals none of the expected
        // combinations, so the comparison fails instead of passing by chance.
        return ~0u;
    };
    EXPECT_EQ(attributes(".hidden"), attr::archive | attr::hidden);
    EXPECT_EQ(attributes("b.txt"), attr::archive | attr::read_only);
    EXPECT_EQ(attributes("Sub"), attr::directory);
    // A link takes its kind from its target and adds the reparse bit for itself. A walker
    // therefore has to test that bit before it descends, or a link to a parent folder could lead
    // it round in circles.
    EXPECT_EQ(attributes("link_to_sub"), attr::directory | attr::reparse_point);
    EXPECT_EQ(attributes("link_to_file"), attr::archive | attr::reparse_point);
    // With no target to ask, a dangling link is still listed and counts as a plain file.
    EXPECT_EQ(attributes("dangling"), attr::archive | attr::reparse_point);
}

TEST_F(FixtureTree, FactsAgreeWithStat) {
    TLX_REQUIRE_TOOL("stat");
    for (const std::string name : {"A.txt", "b.txt", "Sub/inner.wav", "caf\xE9.mp3"}) {
        const std::string path = root + "/" + name;
        // `%s` is the size in bytes and `%Y` the modification time in seconds since 1970, so the
        // facts must use the same units. The tool ends its output with a newline, which the text
        // built below copies.
        const auto out = testing_support::run_tool({"stat", "-L", "-c", "%s %Y", path});
        ASSERT_EQ(out.exit_code, 0);
        const auto facts = device::entry_facts(w(path));
        ASSERT_TRUE(facts) << name;
        std::ostringstream ours;
        ours << facts->size << " " << facts->last_write_time.seconds << "\n";
        EXPECT_EQ(ours.str(), out.output) << name;
    }
    // A pipe exists but has no facts, in line with the listing, which leaves it out.
    EXPECT_FALSE(device::entry_facts(w(root + "/pipe")));
    EXPECT_FALSE(device::entry_facts(w(root + "/missing")));
    // When just the last part of the path is missing the error is file not found; when a folder on
    // the way is missing it is path not found. Callers can tell from this whether a file could be
    // created there.
    EXPECT_EQ(device::last_error(), device::error_code::file_not_found);
    EXPECT_FALSE(device::entry_facts(w(root + "/missing/deeper")));
    EXPECT_EQ(device::last_error(), device::error_code::path_not_found);
    // A trailing slash after a folder's name is accepted.
    EXPECT_TRUE(device::entry_facts(w(root + "/Sub/")));
}

TEST_F(FixtureTree, RemovingALinkKeepsItsTarget) {
    // A link to a folder is removed as a file, not as a folder, although its attributes include
    // the directory bit.
    EXPECT_FALSE(device::remove_folder(w(root + "/link_to_sub")));
    EXPECT_TRUE(device::remove_file(w(root + "/link_to_sub")));
    EXPECT_TRUE(device::entry_facts(w(root + "/Sub/inner.wav")));
    // The folder still holds `inner.wav`, so this refusal shows both that the link's target kept
    // its content and that removal is not recursive.
    EXPECT_FALSE(device::remove_folder(w(root + "/Sub")));
    EXPECT_EQ(device::last_error(), device::error_code::dir_not_empty);
}

TEST_F(FixtureTree, ReadOnlyBitComesAndGoes) {
    const std::wstring path = w(root + "/A.txt");
    // The bit is set and then cleared on one file, and the facts are asked for anew each time, so
    // the change must have reached the file itself.
    ASSERT_TRUE(device::set_read_only(path, true));
    EXPECT_TRUE(device::entry_facts(path)->attributes & attr::read_only);
    ASSERT_TRUE(device::set_read_only(path, false));
    EXPECT_FALSE(device::entry_facts(path)->attributes & attr::read_only);
}

TEST(Moves, NeverReplaceAnExistingTarget) {
    TempDir dir;
    write_bytes(dir.file("a"), "source");
    write_bytes(dir.file("b"), "target");
    // The refusal must leave the source in place too, because the next move still needs it.
    EXPECT_FALSE(device::move_entry(w(dir.file("a")), w(dir.file("b"))));
    EXPECT_EQ(device::last_error(), device::error_code::already_exists);
    EXPECT_EQ(read_bytes(dir.file("b")), "target");
    EXPECT_TRUE(device::move_entry(w(dir.file("a")), w(dir.file("c"))));
    EXPECT_EQ(read_bytes(dir.file("c")), "source");
    EXPECT_FALSE(device::entry_facts(w(dir.file("a"))));
    // Copying keeps the same rule as moving: an existing target is refused and its content stays.
    EXPECT_FALSE(device::copy_file(w(dir.file("c")), w(dir.file("b"))));
    EXPECT_EQ(read_bytes(dir.file("b")), "target");
}

TEST(Moves, AcrossFileSystemsCopySyncRenameAndDelete) {
    TempDir dir;
    struct stat here {
    }, shm{};
    // Between folders of one file system a rename does the whole job and the copying road would
    // not be tested. Hence the check for two different devices and for write access.
    if (stat(dir.path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
        access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "needs /dev/shm on a file system other than the temporary folder";
    }
    // `mkdtemp` writes the chosen name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/dev/shm/tlx-move-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string other = pattern;
    std::string payload(300000, 'x');
    for (size_t i = 0; i < payload.size(); ++i) {
        // Seven and 256 share no factor, so each run of 256 bytes holds every byte value once,
        // zero and newline included. A text-mode copy or a shift by one byte would show.
        payload[i] = static_cast<char>(i * 7);
    }
    write_bytes(dir.file("song.wav"), payload);
    chmod(dir.file("song.wav").c_str(), 0640);
    // The first entry is the access time, the second the modification time. They are set after the
    // content because writing would move the modification time to now; the second is the one
    // compared after the move.
    const struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    utimensat(AT_FDCWD, dir.file("song.wav").c_str(), times, 0);

    EXPECT_TRUE(device::move_entry(w(dir.file("song.wav")), w(other + "/song.wav")));
    EXPECT_EQ(read_bytes(other + "/song.wav"), payload);
    EXPECT_FALSE(device::entry_facts(w(dir.file("song.wav"))));
    struct stat moved {};
    ASSERT_EQ(stat((other + "/song.wav").c_str(), &moved), 0);
    EXPECT_EQ(moved.st_mode & 0777, 0640u);
    EXPECT_EQ(moved.st_mtim.tv_sec, 1200000000);
    // Back again onto an existing name: refused, both files kept.
    write_bytes(dir.file("song.wav"), "other");
    EXPECT_FALSE(device::move_entry(w(other + "/song.wav"), w(dir.file("song.wav"))));
    EXPECT_EQ(read_bytes(dir.file("song.wav")), "other");
    EXPECT_EQ(read_bytes(other + "/song.wav"), payload);
    // Folders do not move across.
    mkdir((other + "/folder").c_str(), 0700);
    EXPECT_FALSE(device::move_entry(w(other + "/folder"), w(dir.file("folder"))));
    EXPECT_EQ(device::last_error(), device::error_code::not_same_device);
    std::vector<device::FolderEntry> left;
    device::list_folder(w(dir.path().string()), L"*", left);
    // The refused moves leave just `song.wav` in the folder. A copy begun and not cleaned up would
    // make the count two.
    EXPECT_EQ(left.size(), 1u) << "no partial copy may stay behind";
    // This folder lies outside `dir`, so it has to be removed by hand.
    std::filesystem::remove_all(other);
}

TEST(FreeSpace, AgreesWithDf) {
    TLX_REQUIRE_TOOL("df");
    TempDir dir;
    const auto ours = device::free_space(w(dir.path().string()));
    ASSERT_TRUE(ours);
    // Available space is what an ordinary user may still fill, which can be less than the space
    // that is free. `-B1` gives it in bytes, the unit of `free_space`.
    const auto out = testing_support::run_tool({"df", "-B1", "--output=avail", dir.path().string()});
    ASSERT_EQ(out.exit_code, 0);
    const auto line = out.output.find('\n');
    // The first output line is the column heading, so the number starts after the first newline.
    const double theirs = std::stod(out.output.substr(line + 1));
    // Other programs may write between the two readings, so a difference of up to 64 MiB is
    // accepted.
    EXPECT_NEAR(static_cast<double>(*ours), theirs, 64.0 * 1024 * 1024);
    EXPECT_FALSE(device::free_space(L"/no/such/volume"));
}

}  // namespace

namespace {

TEST(FileSystem, ExecutableFilesAreRegularFilesThisUserMayRun) {
    TempDir dir;
    std::ofstream(dir.file("tool")) << "#!/bin/sh\n";
    std::ofstream(dir.file("text")) << "x";
    ASSERT_EQ(chmod(dir.file("tool").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
    EXPECT_TRUE(device::is_executable_file(w(dir.file("tool"))));
    EXPECT_FALSE(device::is_executable_file(w(dir.file("text"))));
    // The folder has its execute permission set, which for a folder means that it may be entered.
    // The permission alone is therefore not enough; the entry must also be a regular file.
    EXPECT_FALSE(device::is_executable_file(w(dir.file("folder"))));
    EXPECT_FALSE(device::is_executable_file(w(dir.file("missing"))));
}

TEST(FileSystem, AnExistingPathIsMadeAbsoluteAndNormal) {
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("a").c_str(), 0700), 0);
    std::ofstream(dir.file("a/b.wav")) << "x";
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory belongs to the whole process. Both lookups are made and the old
    // directory is restored before the first assertion, because a failing `ASSERT_TRUE` returns at
    // once and would leave later tests in this folder.
    std::filesystem::current_path(dir.path());
    const auto found = device::existing_absolute_path(L"./a/../a/b.wav");
    const auto missing = device::existing_absolute_path(L"a/none.wav");
    std::filesystem::current_path(before);
    ASSERT_TRUE(found);
    // `./a/../a/b.wav` must come out as the temporary folder followed by `a/b.wav`, with the dot
    // parts gone.
    EXPECT_EQ(*found, w((std::filesystem::absolute(dir.path()) / "a" / "b.wav").lexically_normal().string()));
    EXPECT_FALSE(missing);
}

}  // namespace
