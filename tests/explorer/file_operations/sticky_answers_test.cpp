// Every answer to each of the engine's four questions, over temporary trees compared with diff -r: which
// items are done, how often the question comes, and whether the operation goes on.
#include <gtest/gtest.h>

#include <set>

#include "tests/explorer/file_operations/scripted_manager.h"

namespace {

using namespace explorer_testing;

// Runs each of the engine's four questions against each of the five answers, over three items at a
// time. A table row gives the answer, the items it should leave done, the number of questions and
// the result. The parameterized test scripts a ScriptedManager from the row, builds a work tree
// and the expected tree beside it, runs remove, copy or move, and compares the trees. Two separate
// tests cover an answer that outlasts one operation and the answers of the plain base class.
struct AnswerCase {
    Question question;
    FileOperationAnswer answer;
    std::set<int> done;  // which of the items 1..3 the operation carried out
    int asked;
    bool result;
};

std::string name_of(Question q) {
    switch (q) {
        case Question::DeleteReadOnly:
            return "DeleteReadOnly";
        case Question::Overwrite:
            return "Overwrite";
        case Question::OverwriteReadOnly:
            return "OverwriteReadOnly";
        case Question::MoveReadOnly:
            return "MoveReadOnly";
    }
    return "";
}

std::string name_of(FileOperationAnswer a) {
    // The answer's value is the index, so the names must stand in the order of the enumerators,
    // and a new answer needs its entry here or the read goes past the end.
    const char* names[] = {"Yes", "No", "YesToAll", "NoToAll", "Cancel"};
    return names[a];
}

std::vector<AnswerCase> all_cases() {
    std::vector<AnswerCase> cases;
    for (Question q : {Question::DeleteReadOnly, Question::Overwrite, Question::OverwriteReadOnly,
                       Question::MoveReadOnly}) {
        // The first item gets the answer under test; later questions, if any come, get the other kind.
        cases.push_back({q, Yes, {1}, 3, true});
        // A refusal skips one item and is no failure: items 2 and 3 are still asked about, get Yes
        // from the fallback and are done, and the result stays true.
        cases.push_back({q, No, {2, 3}, 3, true});
        cases.push_back({q, YesToAll, {1, 2, 3}, 1, true});
        cases.push_back({q, NoToAll, {}, 1, true});
        cases.push_back({q, Cancel, {}, 1, false});
    }
    return cases;
}

class StickyAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(StickyAnswers, DoWhatTheAnswerSaysAndAskOnlyAsOftenAsNeeded) {
    const AnswerCase& c = GetParam();
    Trees trees;
    ScriptedManager engine;
    engine.answers[c.question] = {c.answer};
    // The fallback is the opposite of the answer under test, so an answer that failed to stick
    // shows up. With YesToAll a second question would get No, leaving item 2 undone and the count
    // above 1.
    engine.fallback[c.question] = (c.answer == No || c.answer == NoToAll) ? Yes : No;
    // A copy onto a read-only target also meets an existing file, so Overwrite gets Yes there and
    // cannot refuse the item before the question under test decides. When Overwrite is itself
    // under test it keeps the value set above.
    engine.fallback[Question::Overwrite] =
        c.question == Question::Overwrite ? engine.fallback[c.question] : Yes;
    trees.folder("work/dst");
    trees.folder("expect/dst");
    std::vector<std::wstring> list;
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        const std::string fresh = "new " + n, old = "old " + n;
        const bool done = c.done.count(i) > 0;
        switch (c.question) {
            case Question::DeleteReadOnly:
                trees.file("work/src/r" + n, fresh, true);
                // The expected copy is not made read-only, since diff -r compares contents and not
                // permissions.
                if (!done) {
                    trees.file("expect/src/r" + n, fresh);
                }
                list.push_back(trees.wat("work/src/r" + n));
                break;
            case Question::Overwrite:
            case Question::OverwriteReadOnly:
                trees.file("work/src/a" + n, fresh);
                trees.file("work/dst/a" + n, old, c.question == Question::OverwriteReadOnly);
                trees.file("expect/src/a" + n, fresh);
                trees.file("expect/dst/a" + n, done ? fresh : old);
                list.push_back(trees.wat("work/src/a" + n));
                break;
            case Question::MoveReadOnly:
                trees.file("work/src/r" + n, fresh, true);
                // A moved item must be gone from src as well as present in dst, so it is expected
                // in exactly one of the two.
                trees.file(done ? "expect/dst/r" + n : "expect/src/r" + n, fresh);
                list.push_back(trees.wat("work/src/r" + n));
                break;
        }
    }
    // Deleting or moving all three items leaves work/src empty but present. Without this folder
    // the expected tree would have no src at all, and diff -r would report the difference.
    trees.folder("expect/src");
    bool result = false;
    switch (c.question) {
        case Question::DeleteReadOnly:
            result = engine.remove(list);
            break;
        case Question::Overwrite:
        case Question::OverwriteReadOnly:
            result = engine.copy(list, trees.wat("work/dst"));
            break;
        case Question::MoveReadOnly:
            result = engine.move(list, trees.wat("work/dst"));
            break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(engine.asked[c.question], c.asked);
    EXPECT_TRUE(engine.reports.empty());
    EXPECT_EQ(diff_r(trees.at("work"), trees.at("expect")), "");
}

INSTANTIATE_TEST_SUITE_P(EveryQuestion, StickyAnswers, ::testing::ValuesIn(all_cases()),
                         [](const auto& info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores; question and answer together give one, such as
                             // MoveReadOnly_NoToAll.
                             return name_of(info.param.question) + "_" + name_of(info.param.answer);
                         });

TEST(StickyAnswersLast, ForTheEngineLifeAcrossListOperations) {
    Trees trees;
    ScriptedManager engine;
    engine.answers[Question::DeleteReadOnly] = {NoToAll};
    trees.file("a", "1", true);
    trees.file("b", "2", true);
    EXPECT_TRUE(engine.remove({trees.wat("a")}));
    // The second call is a new operation on the same engine, yet the NoToAll given for the first
    // file still holds: b is kept without a question, and the count stays at 1.
    EXPECT_TRUE(engine.remove({trees.wat("b")}));
    EXPECT_EQ(engine.asked[Question::DeleteReadOnly], 1);
    EXPECT_TRUE(trees.exists("a") && trees.exists("b"));
}

TEST(StickyAnswersBase, TheEngineAloneCancelsEveryQuestion) {
    Trees trees;
    trees.file("src/a", "new");
    trees.file("dst/a", "old");
    // Nothing is overridden here, so the existing target is met with the base class's own answer,
    // which must stop the copy and leave the old content.
    struct Plain : FileManager {
    } engine;
    EXPECT_FALSE(engine.copy({trees.wat("src/a")}, trees.wat("dst")));
    EXPECT_EQ(trees.content("dst/a"), "old");
}

}  // namespace
