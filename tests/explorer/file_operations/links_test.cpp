// Symbolic links are entries of their own: deleted, copied and moved as links, never walked into, so a
// delete cannot empty what a link points to and a link loop cannot make a copy endless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/explorer/file_operations/scripted_manager.h"

namespace {

using namespace explorer_testing;

// The error_code overload keeps a missing path or a plain file from throwing: the result is then
// an empty string, and the comparison in the test fails with a readable message.
std::string link_text(const std::string& path) {
    std::error_code ec;
    return std::filesystem::read_symlink(path, ec).string();
}

class Links : public ::testing::Test {
  protected:
    // The copy of data is taken before a test creates its links, so it is the reference for every
    // later check that nothing was changed through a link.
    void SetUp() override {
        trees.file("data/keep1", "one");
        trees.file("data/sub/keep2", "two");
        trees.snapshot("data", "data-before");
    }
    void expect_data_intact() { EXPECT_EQ(diff_r(trees.at("data"), trees.at("data-before")), ""); }
    Trees trees;
    ScriptedManager engine;
};

TEST_F(Links, DeletingALinkToAFolderDeletesOnlyTheLink) {
    trees.link("work/L", trees.at("data"));
    EXPECT_TRUE(engine.remove({trees.wat("work/L")}));
    EXPECT_FALSE(trees.exists("work/L"));
    expect_data_intact();
}

// One link points to a folder and one to a file, because a recursive delete could follow either
// kind. The plain file beside them shows that the folder's own content does go.
TEST_F(Links, DeletingAFolderThatHoldsALinkLeavesWhatTheLinkPointsTo) {
    trees.file("work/A/own", "x");
    trees.link("work/A/L", trees.at("data"));
    trees.link("work/A/F", trees.at("data/keep1"));
    EXPECT_TRUE(engine.remove({trees.wat("work/A")}));
    EXPECT_FALSE(trees.exists("work/A"));
    expect_data_intact();
}

// The link's target never existed, so a delete that first looked through the link would find
// nothing to remove. It has to act on the link's own entry.
TEST_F(Links, ADanglingLinkCanBeDeleted) {
    trees.link("work/gone", trees.at("nowhere"));
    EXPECT_TRUE(engine.remove({trees.wat("work/gone")}));
    EXPECT_FALSE(trees.exists("work/gone"));
}

TEST_F(Links, CopyingAFolderWithALinkLoopEndsAndCopiesTheLinks) {
    trees.file("work/A/f", "f");
    // From work/A the text ".." leads to work, which holds A again as well as dst, the copy's own
    // destination. The copied link must keep this relative text as it is, not a resolved path.
    trees.link("work/A/loop", "..");
    trees.link("work/A/out", trees.at("data"));
    trees.folder("work/dst");
    EXPECT_TRUE(engine.copy({trees.wat("work/A")}, trees.wat("work/dst")));
    EXPECT_EQ(link_text(trees.at("work/dst/A/loop")), "..");
    EXPECT_EQ(link_text(trees.at("work/dst/A/out")), trees.at("data"));
    EXPECT_EQ(diff_r(trees.at("work/A"), trees.at("work/dst/A")), "");
    expect_data_intact();
}

TEST_F(Links, MovingALinkMovesTheLink) {
    trees.link("work/L", trees.at("data"));
    trees.folder("work/dst");
    EXPECT_TRUE(engine.move({trees.wat("work/L")}, trees.wat("work/dst")));
    EXPECT_FALSE(trees.exists("work/L"));
    EXPECT_EQ(link_text(trees.at("work/dst/L")), trees.at("data"));
    expect_data_intact();
}

TEST_F(Links, CopyingIntoAFolderThatIsALinkInsideTheTreeIsRefused) {
    // dst/A already stands as a link into data: the copy must not write through it.
    trees.file("work/A/f", "f");
    trees.link("work/dst/A", trees.at("data"));
    // Every overwrite question would get a yes here, so the refusal cannot come from an answer.
    // The copy fails with a single report, which names the source folder and not the file in it.
    engine.fallback[Question::Overwrite] = YesToAll;
    EXPECT_FALSE(engine.copy({trees.wat("work/A")}, trees.wat("work/dst")));
    ASSERT_EQ(engine.reports.size(), 1u);
    EXPECT_EQ(engine.reports[0], "copy " + trees.at("work/A"));
    expect_data_intact();
}

}  // namespace
