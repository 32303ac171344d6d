// Full volumes and moves across file systems, on small tmpfs volumes mounted in a private mount
// namespace: nothing of a source or of an old target is ever lost, a full volume fails a file at once,
// and no temporary file stays behind. Needs the right to mount (root, as in CI); skips otherwise.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cstring>
#include <filesystem>

#include "tests/explorer/file_operations/scripted_manager.h"
#include "tests/support/private_mounts.h"

namespace {

using namespace explorer_testing;

// The first byte of each 4096-byte block holds the block's number, so blocks that are swapped or
// missing show up in a comparison. Byte 8192 gets 2, for example. The number wraps after 256
// blocks, so the marks repeat every 1 MiB.
std::string pattern(size_t n, char c) {
    std::string s(n, c);
    for (size_t i = 0; i < n; i += 4096) {
        s[i] = static_cast<char>(i / 4096);
    }
    return s;
}

// The count of available blocks is in units of f_frsize, and it is widened before the
// multiplication so that the product cannot overflow a narrower type.
uint64_t free_bytes(const std::string& path) {
    struct statvfs v {};
    ::statvfs(path.c_str(), &v);
    return static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
}

// The listing includes hidden names, so a leftover temporary file appears in it. It is sorted
// because a directory is read in no fixed order.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SmallVolumes : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty string means that the mounts are private to this process and the test may go
        // on; otherwise it holds the reason for the skip.
        const std::string reason = testing_support::private_mounts();
        if (!reason.empty()) {
            std::printf("skipping the tmpfs cases: %s\n", reason.c_str());
            GTEST_SKIP() << reason;
        }
        mount_tmpfs("small", "2m");
        mount_tmpfs("other", "16m");
    }
    // This also runs after a skip, when the list is empty. The volumes are detached here, before
    // the members are destroyed and the temporary folder with them.
    void TearDown() override {
        for (const auto& m : m_mounts) {
            ::umount2(m.c_str(), MNT_DETACH);
        }
    }
    void mount_tmpfs(const std::string& name, const std::string& size) {
        trees.folder(name);
        const std::string options = "size=" + size;
        ASSERT_EQ(::mount("tmpfs", trees.at(name).c_str(), "tmpfs", 0, options.c_str()), 0)
            << std::strerror(errno);
        // A failed mount leaves the function at the assertion, so only volumes that are really
        // mounted are listed for unmounting.
        m_mounts.push_back(trees.at(name));
    }
    Trees trees;
    ScriptedManager engine;

  private:
    std::vector<std::string> m_mounts;
};

// The source has 3 MiB and the volume 2 MiB, so the copy can be refused from the size alone,
// before anything is written.
TEST_F(SmallVolumes, AFullVolumeFailsTheFileAtOnceAndKeepsTheOldTarget) {
    trees.file("disk/big", pattern(3 << 20, 'b'));
    trees.file("small/big", "the old big");
    // This is measured with the old target already in place, so an equal value at the end shows
    // that no reserved space was left behind.
    const uint64_t free_before = free_bytes(trees.at("small"));
    engine.fallback[Question::Overwrite] = Yes;
    EXPECT_FALSE(engine.copy({trees.wat("disk/big")}, trees.wat("small")));
    ASSERT_EQ(engine.reports.size(), 1u);
    EXPECT_EQ(engine.reports[0], "copy " + trees.at("disk/big"));
    // Progress calls for the source are allowed, but only with its share still at zero.
    for (const auto& p : engine.progress) {
        EXPECT_TRUE(p.path != trees.wat("disk/big") || p.file == 0.0)
            << "no chunk may be written: " << p.file;
    }
    EXPECT_EQ(trees.content("small/big"), "the old big");
    EXPECT_EQ(names_in(trees.at("small")), std::vector<std::string>{"big"}) << "no temporary file";
    EXPECT_EQ(free_bytes(trees.at("small")), free_before);
}

// Each file has 1,228,800 bytes and the volume 2,097,152, so one fits and two do not. The report
// must name the second, which means the files are taken in name order.
TEST_F(SmallVolumes, ATreeThatDoesNotFitKeepsWhatFitAndLosesNothing) {
    trees.file("disk/A/1", pattern(1200 << 10, '1'));
    trees.file("disk/A/2", pattern(1200 << 10, '2'));
    trees.snapshot("disk/A", "disk/before");
    EXPECT_FALSE(engine.copy({trees.wat("disk/A")}, trees.wat("small")));
    ASSERT_EQ(engine.reports.size(), 1u);
    EXPECT_EQ(engine.reports[0], "copy " + trees.at("disk/A/2"));
    EXPECT_TRUE(cmp(trees.at("small/A/1"), trees.at("disk/before/1")));
    EXPECT_EQ(names_in(trees.at("small/A")), std::vector<std::string>{"1"})
        << "no partial file, no temporary";
    EXPECT_EQ(diff_r(trees.at("disk/A"), trees.at("disk/before")), "");
}

TEST_F(SmallVolumes, AMoveAcrossFileSystemsThatDoesNotFitKeepsTheSource) {
    trees.file("disk/A/1", pattern(1200 << 10, '1'));
    trees.file("disk/A/2", pattern(1200 << 10, '2'));
    // The target folder already exists and holds a file of the same name, so the move has to merge
    // into it and ask about that file.
    trees.file("small/A/2", "old second");
    trees.snapshot("disk/A", "disk/before");
    engine.fallback[Question::Overwrite] = Yes;
    EXPECT_FALSE(engine.move({trees.wat("disk/A")}, trees.wat("small")));
    ASSERT_EQ(engine.reports.size(), 1u);
    EXPECT_EQ(engine.reports[0], "move " + trees.at("disk/A/2"));
    // The first file moved whole; the second stays at its source, and the old target as it was.
    EXPECT_TRUE(cmp(trees.at("small/A/1"), trees.at("disk/before/1")));
    // A source file goes as soon as its own copy is complete, not when the whole tree has arrived,
    // so a move that fails halfway leaves the tree split between the two places.
    EXPECT_FALSE(trees.exists("disk/A/1"));
    EXPECT_TRUE(cmp(trees.at("disk/A/2"), trees.at("disk/before/2")));
    EXPECT_EQ(trees.content("small/A/2"), "old second");
    EXPECT_EQ(names_in(trees.at("small/A")), (std::vector<std::string>{"1", "2"}));
}

TEST_F(SmallVolumes, ATreeMovesAcrossFileSystemsWhole) {
    trees.file("small/A/one", pattern(300 << 10, 'o'));
    trees.file("small/A/B/two", "two");
    trees.folder("small/A/B/empty");
    // The link's text is relative, and it must arrive exactly as written, not resolved to a full
    // path or replaced by the file it leads to.
    trees.link("small/A/link", "B/two");
    // The snapshot does not create the folder it is copied into, so that has to exist first.
    trees.folder("disk");
    trees.snapshot("small/A", "disk/before");
    trees.folder("other/dst");
    EXPECT_TRUE(engine.move({trees.wat("small/A")}, trees.wat("other/dst")));
    EXPECT_TRUE(engine.reports.empty());
    EXPECT_FALSE(trees.exists("small/A"));
    EXPECT_EQ(diff_r(trees.at("other/dst/A"), trees.at("disk/before")), "");
    EXPECT_EQ(std::filesystem::read_symlink(trees.at("other/dst/A/link")).string(), "B/two");
}

TEST_F(SmallVolumes, AMoveAcrossFileSystemsReplacesAnAgreedTarget) {
    trees.file("small/a", "new a");
    // The old target is read-only, so both overwrite questions are given a Yes. One without a
    // scripted answer would get Cancel and stop the move.
    trees.file("other/a", "old a", true);
    engine.fallback[Question::Overwrite] = Yes;
    engine.fallback[Question::OverwriteReadOnly] = Yes;
    EXPECT_TRUE(engine.move({trees.wat("small/a")}, trees.wat("other")));
    EXPECT_EQ(trees.content("other/a"), "new a");
    EXPECT_FALSE(trees.exists("small/a"));
    EXPECT_EQ(names_in(trees.at("other")), std::vector<std::string>{"a"});
}

TEST_F(SmallVolumes, AMoveAcrossFileSystemsIntoAFullVolumeKeepsSourceAndOldTarget) {
    trees.file("other/big", pattern(3 << 20, 'b'));
    trees.file("small/big", "old big");
    engine.fallback[Question::Overwrite] = Yes;
    EXPECT_FALSE(engine.move({trees.wat("other/big")}, trees.wat("small")));
    EXPECT_EQ(trees.content("small/big"), "old big");
    EXPECT_EQ(trees.content("other/big"), pattern(3 << 20, 'b'));
    EXPECT_EQ(names_in(trees.at("small")), std::vector<std::string>{"big"});
}

TEST_F(SmallVolumes, SmallFilesThatDoNotFitFailOneByOneAndLeaveNothingHalf) {
    // Small files are not reserved ahead: each meets the full volume at its one write. The files that
    // fit arrive whole, the one that does not is reported, and neither it nor a temporary file stays.
    // From the test's disk into tmpfs the kernel refuses to copy itself, so this is the buffer's road.
    for (int i = 0; i < 48; ++i) {
        // The 48 files of 60 KiB need 2880 KiB and the volume has 2048, so about 34 fit. Counting
        // from 100 keeps the numbers at three digits, so name order is also number order.
        trees.file("disk/T/f" + std::to_string(100 + i), pattern(60 << 10, static_cast<char>('a' + i % 26)));
    }
    trees.snapshot("disk/T", "disk/before");
    EXPECT_FALSE(engine.copy({trees.wat("disk/T")}, trees.wat("small")));
    // Several files would not fit, but the scripted report answers false and the copy ends at the
    // first of them.
    ASSERT_EQ(engine.reports.size(), 1u);
    const std::vector<std::string> copied = names_in(trees.at("small/T"));
    // The bounds are loose because the volume's own bookkeeping takes some space. They only make
    // sure that a fair number fitted and that not all did.
    ASSERT_GT(copied.size(), 10u);
    ASSERT_LT(copied.size(), 48u);
    for (const std::string& name : copied) {
        ASSERT_EQ(name[0], 'f') << "a temporary file stayed: " << name;
        EXPECT_TRUE(cmp(trees.at("small/T/" + name), trees.at("disk/before/" + name))) << name;
    }
    // The copied files are the first ones in order, so their count gives the one that failed:
    // after 34 copies, f100 to f133, the report must name f134.
    EXPECT_EQ(engine.reports[0], "copy " + trees.at("disk/T/f" + std::to_string(100 + copied.size())));
    EXPECT_EQ(diff_r(trees.at("disk/T"), trees.at("disk/before")), "");
}

}  // namespace
