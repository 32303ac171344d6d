// The list operations over whole trees, their progress and work units, a cancel in the middle of a file,
// replacing targets and renaming.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/explorer/file_operations/scripted_manager.h"

namespace {

using namespace explorer_testing;

// The pattern repeats every 251 bytes, since 251 is prime and 7 steps through all its remainders:
// from 'a' (97) the bytes go 104, 111 and so on, and byte 36 is 98 because 252 % 251 is 1. A block
// of a file put at a wrong offset therefore shows in a comparison unless the shift is a multiple
// of 251.
std::string bytes(size_t n, char first) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>(first + static_cast<char>(i * 7 % 251));
    }
    return s;
}

// The empty folder and the dot file are there because a tree walk can easily miss them. The sizes
// matter too: the work total in CopyAndMoveWholeTrees is computed from them, so a change here must
// be made there as well.
void make_tree(const Trees& t, const std::string& at) {
    t.file(at + "/A/one.wav", bytes(70000, 'a'));
    t.file(at + "/A/two.mp3", "two");
    t.file(at + "/A/B/three", bytes(100, 'c'));
    t.folder(at + "/A/B/empty");
    t.file(at + "/A/.hidden", "h");
}

TEST(ListOperations, AnEmptyListReportsTheStartAndTheEndOnly) {
    ScriptedManager engine;
    // The destination need not exist, since no item is there to be put into it. With no work at
    // all the fractions still go from 0.0 to 1.0, without a division by the zero total.
    EXPECT_TRUE(engine.copy({}, L"/nowhere"));
    ASSERT_EQ(engine.progress.size(), 2u);
    EXPECT_EQ(engine.progress[0].file, 0.0);
    EXPECT_EQ(engine.progress[0].total, 0.0);
    EXPECT_EQ(engine.progress[1].file, 1.0);
    EXPECT_EQ(engine.progress[1].total, 1.0);
    EXPECT_EQ(engine.work_total(), 0);
}

TEST(ListOperations, CopyAndMoveWholeTrees) {
    Trees trees;
    make_tree(trees, "work");
    // The move below takes work/A away, so both results are compared with this snapshot and not
    // with the source.
    trees.snapshot("work/A", "before");
    trees.folder("work/copied");
    trees.folder("work/moved");
    ScriptedManager engine;
    ASSERT_TRUE(engine.copy({trees.wat("work/A")}, trees.wat("work/copied")));
    EXPECT_EQ(diff_r(trees.at("work/copied/A"), trees.at("before")), "");
    EXPECT_TRUE(cmp(trees.at("work/copied/A/one.wav"), trees.at("before/one.wav")));
    // Work: the bytes of the files plus 1000 per folder (A, B, empty).
    EXPECT_EQ(engine.work_total(), 70000 + 3 + 100 + 1 + 3000);
    // Here 73104 units are planned, and the work done must arrive at exactly that number: a folder
    // or file counted in only one of the two sums would break the equality.
    EXPECT_EQ(engine.work_done(), engine.work_total());
    ASSERT_TRUE(engine.move({trees.wat("work/A")}, trees.wat("work/moved")));
    EXPECT_FALSE(trees.exists("work/A"));
    EXPECT_EQ(diff_r(trees.at("work/moved/A"), trees.at("before")), "");
    ASSERT_TRUE(engine.remove({trees.wat("work/moved/A"), trees.wat("work/copied/A")}));
    EXPECT_FALSE(trees.exists("work/moved/A") || trees.exists("work/copied/A"));
}

TEST(ListOperations, TheTotalFractionRisesAndStaysBelowOneUntilTheEnd) {
    Trees trees;
    make_tree(trees, "work");
    trees.folder("dst");
    ScriptedManager engine;
    ASSERT_TRUE(engine.copy({trees.wat("work/A")}, trees.wat("dst")));
    double last = 0.0;
    // The last report is left out because only it may reach 1.0. Writing the bound as i + 1 < size
    // also avoids size - 1, which would wrap round for an empty list.
    for (size_t i = 0; i + 1 < engine.progress.size(); ++i) {
        EXPECT_LE(engine.progress[i].total, 0.99);
        EXPECT_GE(engine.progress[i].total, last);
        last = engine.progress[i].total;
    }
    EXPECT_EQ(engine.progress.back().total, 1.0);
}

TEST(ListOperations, ProgressComesPerChunkOfTheFile) {
    Trees trees;
    constexpr int64_t chunk = FileManager::kCopyChunk;
    // The extra 1000 bytes make the last chunk a short one, so the test also covers a read that
    // does not fill the chunk.
    const int64_t size = 3 * chunk + 1000;
    trees.file("src/big", bytes(static_cast<size_t>(size), 'x'));
    trees.folder("dst");
    ScriptedManager engine;
    ASSERT_TRUE(engine.copy({trees.wat("src/big")}, trees.wat("dst")));
    EXPECT_TRUE(cmp(trees.at("src/big"), trees.at("dst/big")));
    std::vector<double> fractions, totals;
    for (const auto& p : engine.progress) {
        // Reports that carry another path than the source file are dropped, which leaves the six
        // that belong to the file itself.
        if (p.path == trees.wat("src/big")) {
            fractions.push_back(p.file);
            totals.push_back(p.total);
        }
    }
    // The whole operation moves with the one file's chunks, short of 1.0 until the list's end.
    ASSERT_EQ(totals.size(), 6u);
    // A single file without folders is the whole work, so after the first chunk both fractions are
    // chunk / size. They part at index 4: the file is at 1.0 there while the total is held at
    // 0.99.
    EXPECT_DOUBLE_EQ(totals[1], fractions[1]);
    EXPECT_GT(totals[2], totals[1]);
    EXPECT_DOUBLE_EQ(totals[4], 0.99);
    // Start, four chunks (the last one short), end.
    const double s = static_cast<double>(size);
    const std::vector<double> expected{0.0, chunk / s, 2 * chunk / s, 3 * chunk / s, 1.0, 1.0};
    ASSERT_EQ(fractions.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(fractions[i], expected[i]) << i;
    }
}

struct CancelCase {
    const char* name;
    bool old_target;  // the file being copied replaces one that was there
    size_t size = 1 << 20;
    // The cancel comes at the first progress of the file within these fractions: mid-file for a large
    // one, and for a small one (a single chunk) once its bytes are in the temporary file.
    double from = 0.5;
    // The default stops short of 1.0, so a large file must be cancelled before its last byte. The
    // small cases set both limits to 1.0, because a file of one chunk reports nothing between 0.0
    // and 1.0.
    double until = 0.99;
};

class CancelMidFile : public ::testing::TestWithParam<CancelCase> {};

// Three files give the cancel a before and an after: the first must stay copied, the second must
// leave no trace, and the third must not be started.
TEST_P(CancelMidFile, LeavesNoPartialTargetNoTemporaryAndTheOldTargetAsItWas) {
    Trees trees;
    trees.file("src/first", "done before the cancel");
    trees.file("src/big", bytes(GetParam().size, 'b'));
    trees.file("src/last", "never reached");
    trees.folder("dst");
    if (GetParam().old_target) {
        trees.file("dst/big", "the old big");
    }
    trees.snapshot("dst", "dst-before");
    ScriptedManager engine;
    // Only the cases with an old target need this yes. It lets the copy get as far as writing the
    // new bytes, so that the cancel comes while a replacement is under way.
    engine.fallback[Question::Overwrite] = Yes;
    engine.cancel_when = [&](const ScriptedManager::Progress& p) {
        return p.path == trees.wat("src/big") && p.file >= GetParam().from && p.file <= GetParam().until;
    };
    EXPECT_FALSE(
        engine.copy({trees.wat("src/first"), trees.wat("src/big"), trees.wat("src/last")}, trees.wat("dst")));
    EXPECT_TRUE(cmp(trees.at("src/first"), trees.at("dst/first"))) << "items done before stay done";
    // Once the finished first file is taken out, dst must equal its snapshot. That one comparison
    // covers a partial big, a leftover temporary file, a changed old target and a copied last.
    std::filesystem::remove(trees.at("dst/first"));
    EXPECT_EQ(diff_r(trees.at("dst"), trees.at("dst-before")), "");
    // A cancel is the user's choice and not an error, so the call returns false but nothing is
    // reported.
    EXPECT_TRUE(engine.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelMidFile,
                         ::testing::Values(CancelCase{"FreshTarget", false},
                                           CancelCase{"OverAnOldTarget", true},
                                           CancelCase{"SmallFileFreshTarget", false, 3000, 1.0, 1.0},
                                           CancelCase{"SmallFileOverAnOldTarget", true, 3000, 1.0, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Replacing, AMoveOntoAnExistingTargetReplacesItAfterYes) {
    Trees trees;
    trees.file("src/a", "new");
    trees.file("dst/a", "old", true);
    ScriptedManager engine;
    engine.answers[Question::Overwrite] = {Yes};
    // The read-only target needs a second yes after the ordinary one, and the count below shows
    // that this question was asked once.
    engine.answers[Question::OverwriteReadOnly] = {Yes};
    EXPECT_TRUE(engine.move({trees.wat("src/a")}, trees.wat("dst")));
    EXPECT_EQ(trees.content("dst/a"), "new");
    EXPECT_FALSE(trees.exists("src/a"));
    EXPECT_EQ(engine.asked[Question::OverwriteReadOnly], 1);
}

TEST(Replacing, AFileNeverReplacesAFolderOfItsName) {
    Trees trees;
    trees.file("src/a", "new");
    trees.file("dst/a/inside", "kept");
    trees.snapshot("dst", "dst-before");
    for (bool moving : {false, true}) {
        // A new manager for each pass starts with an empty report list, so the count of one holds
        // for the copy and for the move. The trees are shared, which works because neither pass
        // may change them.
        ScriptedManager engine;
        engine.fallback[Question::Overwrite] = Yes;
        const bool ok = moving ? engine.move({trees.wat("src/a")}, trees.wat("dst"))
                               : engine.copy({trees.wat("src/a")}, trees.wat("dst"));
        EXPECT_FALSE(ok);
        ASSERT_EQ(engine.reports.size(), 1u);
        EXPECT_EQ(engine.reports[0], std::string(moving ? "move " : "copy ") + trees.at("src/a"));
        EXPECT_EQ(diff_r(trees.at("dst"), trees.at("dst-before")), "");
        EXPECT_EQ(trees.content("src/a"), "new");
    }
}

TEST(Replacing, ACopyIntoAFileOfTheFolderNameIsAnError) {
    Trees trees;
    trees.file("src/A/f", "f");
    trees.file("dst/A", "a file");
    ScriptedManager engine;
    EXPECT_FALSE(engine.copy({trees.wat("src/A")}, trees.wat("dst")));
    ASSERT_EQ(engine.reports.size(), 1u);
    EXPECT_EQ(trees.content("dst/A"), "a file");
}

struct RenameCase {
    const char* name;
    // A plain function pointer keeps the table simple, but the lambdas in it cannot capture
    // anything: all they work on comes in through the Trees argument.
    void (*setup)(const Trees&);
    FileOperationAnswer answer;
    bool result;
    const char* expect_tree;  // "name=content;..." of the folder after the rename ("/" marks a folder)
};

// Only the folder's direct entries are listed, sorted because directory_iterator gives them in no
// fixed order. Two files give "new=n;old=o;", while a folder appears as "new/;" without its
// content.
std::string listing(const Trees& t, const std::string& folder) {
    std::string out;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(t.at(folder))) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        const std::string rel = folder + "/" + n;
        out += n + (std::filesystem::is_directory(t.at(rel)) ? "/" : "=" + t.content(rel)) + ";";
    }
    return out;
}

const RenameCase kRenames[] = {
    {"ToAFreeName", [](const Trees& t) { t.file("f/old", "o"); }, Yes, true, "new=o;"},
    {"OntoAFileYes",
     [](const Trees& t) {
         t.file("f/old", "o");
         t.file("f/new", "n");
     },
     Yes, true, "new=o;"},
    {"OntoAFileNo",
     [](const Trees& t) {
         t.file("f/old", "o");
         t.file("f/new", "n");
     },
     No, true, "new=n;old=o;"},
    {"OntoAFileCancel",
     [](const Trees& t) {
         // Cancel leaves the same two files as No; only the return value tells them apart. No
         // counts as a rename carried out as answered and gives true, Cancel gives false.
         t.file("f/old", "o");
         t.file("f/new", "n");
     },
     Cancel, false, "new=n;old=o;"},
    {"OntoAFolderWithContentYes",
     [](const Trees& t) {
         // A yes to a rename replaces even a folder with content by the file, whereas a copy or
         // move of a file onto a folder fails despite the yes (see
         // AFileNeverReplacesAFolderOfItsName).
         t.file("f/old", "o");
         t.file("f/new/deep/x", "x");
     },
     Yes, true, "new=o;"},
    {"AFolderOntoAFileYes",
     [](const Trees& t) {
         t.file("f/old/x", "x");
         t.file("f/new", "n");
     },
     Yes, true, "new/;"},
    {"ToItsOwnName", [](const Trees& t) { t.file("f/new", "n"); }, Yes, true, "new=n;"},
};

class Rename : public ::testing::TestWithParam<RenameCase> {};

TEST_P(Rename, ReplacesOnlyWhatTheAnswerAllows) {
    const RenameCase& c = GetParam();
    Trees trees;
    c.setup(trees);
    ScriptedManager engine;
    engine.fallback[Question::Overwrite] = c.answer;
    // ToItsOwnName creates no f/old, so there the file f/new is renamed to the name it already has
    // and must survive with its content.
    const std::wstring path = trees.exists("f/old") ? trees.wat("f/old") : trees.wat("f/new");
    EXPECT_EQ(engine.rename(path, L"new"), c.result);
    EXPECT_EQ(listing(trees, "f"), c.expect_tree);
    EXPECT_TRUE(engine.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, Rename, ::testing::ValuesIn(kRenames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenameFailure, IsReportedAndKeepsBothItems) {
    Trees trees;
    trees.file("f/old", "o");
    ScriptedManager engine;
    // The new name leads into a folder that does not exist, so the rename cannot succeed although
    // nothing stands in its way. The failure is reported as a move, with the path of the item that
    // was to be renamed.
    EXPECT_FALSE(engine.rename(trees.wat("f/old"), L"missing-folder/new"));
    ASSERT_EQ(engine.reports.size(), 1u);
    EXPECT_EQ(engine.reports[0], "move " + trees.at("f/old"));
    EXPECT_EQ(trees.content("f/old"), "o");
}

}  // namespace
