// Copies and moves that would land on themselves or inside themselves are refused before any work, by
// name and by identity (links on the way, hard links); a name that only begins like the source is fine.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/explorer/file_operations/scripted_manager.h"

namespace {

using namespace explorer_testing;

// The paths are relative to the temporary root, and the report is the first word of the expected
// entry in the engine's record. The setup is a plain function pointer, so its lambdas cannot
// capture anything.
struct RefusalCase {
    const char* name;
    void (*setup)(const Trees&);
    const char* item;
    const char* target;
    const char* report;
};

void tree_a(const Trees& t) {
    t.file("work/A/f", "f");
    t.file("work/A/B/g", "g");
}

// The target is the folder that receives the item. Moving work/A into work would give work/A
// again, which is "self", while moving it into work/A would give work/A/A, which is "recursive".
const RefusalCase kRefusals[] = {
    {"FileIntoItsOwnFolder", tree_a, "work/A/f", "work/A", "self"},
    {"FolderIntoItsParent", tree_a, "work/A", "work", "self"},
    {"FolderIntoItself", tree_a, "work/A", "work/A", "recursive"},
    {"FolderIntoItsSubfolder", tree_a, "work/A", "work/A/B", "recursive"},
    {"FolderIntoALinkToItsParent",
     [](const Trees& t) {
         tree_a(t);
         t.link("work/L", t.at("work"));
     },
     "work/A", "work/L", "self"},
    {"FolderIntoALinkThatLeadsInsideIt",
     [](const Trees& t) {
         tree_a(t);
         // By name, work/L/A lies outside work/A. Only following the link shows that it would land
         // in work/A/B/A.
         t.link("work/L", t.at("work/A/B"));
     },
     "work/A", "work/L", "recursive"},
    {"FileIntoALinkToItsFolder",
     [](const Trees& t) {
         tree_a(t);
         t.link("work/L", t.at("work/A"));
     },
     "work/A/f", "work/L", "self"},
    {"FileOntoAHardLinkOfItself",
     [](const Trees& t) {
         tree_a(t);
         t.folder("work/C");
         // The two names differ and neither path has a link in it, so only the identity of the
         // file shows that source and target are one.
         ASSERT_EQ(::link(t.at("work/A/f").c_str(), t.at("work/C/f").c_str()), 0);
     },
     "work/A/f", "work/C", "self"},
};

class Refusals : public ::testing::TestWithParam<std::tuple<RefusalCase, bool>> {};

TEST_P(Refusals, ReportOnceAndTouchNothing) {
    const auto& [c, moving] = GetParam();
    Trees trees;
    c.setup(trees);
    // The snapshot lies beside the work folder and not in it, so it does not show up in the
    // comparison.
    trees.snapshot("work", "before");
    ScriptedManager engine;
    // An engine that asked instead of refusing would be told to go ahead, and the damage would
    // show below. The default answer, Cancel, could hide it.
    engine.fallback[Question::Overwrite] = YesToAll;
    const std::vector<std::wstring> list{trees.wat(c.item)};
    const bool result =
        moving ? engine.move(list, trees.wat(c.target)) : engine.copy(list, trees.wat(c.target));
    EXPECT_FALSE(result);
    ASSERT_EQ(engine.reports.size(), 1u);
    EXPECT_EQ(engine.reports[0], std::string(c.report) + " " + trees.at(c.item));
    EXPECT_TRUE(engine.progress.empty()) << "no work may start";
    EXPECT_EQ(diff_r(trees.at("work"), trees.at("before")), "");
}

// Each case runs twice, as a copy and as a move, and both must give the same report.
INSTANTIATE_TEST_SUITE_P(CopyAndMove, Refusals,
                         ::testing::Combine(::testing::ValuesIn(kRefusals), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Move" : "_Copy");
                         });

// The text "work/A" is a prefix of "work/AB", so a check for nesting must compare whole path
// components and not just leading characters.
TEST(RefusalsNot, AFolderIntoANameThatOnlyBeginsLikeIt) {
    Trees trees;
    trees.file("work/A/f", "f");
    trees.folder("work/AB");
    ScriptedManager engine;
    EXPECT_TRUE(engine.copy({trees.wat("work/A")}, trees.wat("work/AB")));
    EXPECT_TRUE(engine.reports.empty());
    EXPECT_EQ(diff_r(trees.at("work/A"), trees.at("work/AB/A")), "");
}

}  // namespace
