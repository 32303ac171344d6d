// Small files take the copy's short road (one look at the source, one kernel copy, no lock): the copies
// must still be whole and keep the source's permission bits, an error at a small file leaves neither
// that file nor a temporary one, and an existing target is asked about and replaced only when agreed,
// for sizes on both sides of the size below which nothing is reserved ahead or locked (a cancel at a
// small file: CancelMidFile's small cases).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "device/system/pending_file.h"
#include "tests/explorer/file_operations/scripted_manager.h"

namespace {

using namespace explorer_testing;

constexpr size_t kSmall = device::PendingFile::kUnreservedSize;

std::string bytes_of(size_t n, char salt) {
    std::string s(n, salt);
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>(salt + i * 7);
    }
    return s;
}

// Every name in the tree below `folder`, folders included, relative to it.
std::vector<std::string> all_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        names.push_back(std::filesystem::relative(e.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(SmallFiles, ATreeCopiesWholeWithItsPermissionBits) {
    Trees trees;
    const struct {
        const char* name;
        size_t size;
        mode_t mode;
    } files[] = {
        {"src/T/empty", 0, 0644},
        {"src/T/one", 1, 0600},
        {"src/T/sub/at-the-limit", kSmall, 0640},
        {"src/T/sub/past-the-limit", kSmall + 1, 0755},
        {"src/T/sub/deeper/odd", 4097, 0444},
    };
    for (const auto& f : files) {
        trees.file(f.name, bytes_of(f.size, f.name[6]));
        ASSERT_EQ(::chmod(trees.at(f.name).c_str(), f.mode), 0);
    }
    trees.folder("dst");
    ScriptedManager engine;
    ASSERT_TRUE(engine.copy({trees.wat("src/T")}, trees.wat("dst")));
    EXPECT_TRUE(engine.reports.empty());
    EXPECT_EQ(diff_r(trees.at("src/T"), trees.at("dst/T")), "");
    for (const auto& f : files) {
        const std::string copy = "dst/" + std::string(f.name).substr(4);
        EXPECT_EQ(mode_of(trees.at(copy)), f.mode) << copy;
    }
    EXPECT_EQ(all_names(trees.at("dst")), all_names(trees.at("src"))) << "no temporary file";
}

TEST(SmallFiles, AnUnreadableSmallFileIsAnErrorAndLeavesNothing) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads a file without read permission";
    }
    Trees trees;
    trees.file("src/a", "readable");
    trees.file("src/b", "unreadable");
    ASSERT_EQ(::chmod(trees.at("src/b").c_str(), 0200), 0);
    trees.folder("dst");
    ScriptedManager engine;
    EXPECT_FALSE(engine.copy({trees.wat("src/a"), trees.wat("src/b")}, trees.wat("dst")));
    ASSERT_EQ(engine.reports.size(), 1u);
    EXPECT_EQ(engine.reports[0], "copy " + trees.at("src/b"));
    EXPECT_EQ(all_names(trees.at("dst")), std::vector<std::string>{"a"});
}

TEST(SmallFiles, AnExistingTargetIsAskedAboutAndReplacedOnlyWhenAgreed) {
    for (const FileOperationAnswer answer : {No, Yes}) {
        SCOPED_TRACE(answer == Yes ? "yes" : "no");
        Trees trees;
        trees.file("src/a", "the new a");
        trees.file("dst/a", "the old a");
        ScriptedManager engine;
        engine.fallback[Question::Overwrite] = answer;
        EXPECT_TRUE(engine.copy({trees.wat("src/a")}, trees.wat("dst")));
        EXPECT_EQ(engine.asked[Question::Overwrite], 1);
        EXPECT_EQ(trees.content("dst/a"), answer == Yes ? "the new a" : "the old a");
        EXPECT_EQ(all_names(trees.at("dst")), std::vector<std::string>{"a"});
    }
}

}  // namespace
