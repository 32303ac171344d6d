/*
 * Checks the folder walk and FileInfo on a small real tree with mixed case, a name that is not
 * UTF-8, links to folders and a pipe. Finder calls on_file and on_folder in its subclasses; the
 * recording one keeps the calls as text to compare with an exact list, and the other compares the
 * facts handed over with a separate FileInfo. The same tree is then given to the find, stat and
 * date tools for a second opinion. FileInfo's changing calls are checked through new FileInfo
 * objects, so the disk is seen and not just the object.
 */
#include "foundation/finder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/file_info.h"
#include "foundation/path_text.h"
#include "tests/foundation/test_home.h"
#include "tests/support/outside_tool.h"

namespace {

using testing_support::TestHome;

// w and b are each other's way back, even for a name with the byte \xFF; the expected lists depend
// on this, as they are written in bytes.
std::wstring w(const std::string& s) {
    return device::decode_file_name(s);
}
std::string b(const std::wstring& s) {
    return device::encode_file_name(s);
}

// Records every callback in order; answers false for the paths it is told to stop at.
class Recorder : public os::Finder {
  public:
    // The path is kept just as it was handed over, so the lists also show whether a macro was
    // expanded. The answer is looked up after recording, so the entry that stops a level is still
    // listed.
    bool on_file(const std::wstring& path) override {
        calls.push_back("F " + b(path));
        return stop_at.count(b(path)) == 0;
    }
    bool on_folder(const std::wstring& path) override {
        calls.push_back("D " + b(path));
        return stop_at.count(b(path)) == 0;
    }
    std::vector<std::string> calls;
    std::set<std::string> stop_at;
};

class Tree : public ::testing::Test {
  protected:
    // mkdir makes one level at a time, so each parent stands before its children in the list.
    // Every file holds its own relative path, which lets a later test tell whose content it reads.
    void SetUp() override {
        root = home.file("tree");
        for (const char* d : {"tree", "tree/Beta", "tree/alpha", "tree/alpha/deep", "tree/x.dir"}) {
            mkdir(home.file(d).c_str(), 0700);
        }
        for (const char* f : {"tree/b.wav", "tree/A.mp3", "tree/c.txt", "tree/alpha/one.wav",
                              "tree/alpha/deep/two.mp3", "tree/Beta/three.WAV", "tree/x.dir/four"}) {
            TestHome::write(home.file(f), f);
        }
        TestHome::write(root + "/odd\xFF.wav", "not utf-8");
        symlink((root + "/alpha").c_str(), (root + "/loop").c_str());  // a link to a folder
        symlink(root.c_str(), (root + "/alpha/up").c_str());           // a loop back to the top
        // A pipe is neither file nor folder. Its name matches *.wav, so only its kind can keep it
        // out of the results.
        mkfifo((root + "/pipe.wav").c_str(), 0600);
    }
    TestHome home;
    std::string root;
};

TEST_F(Tree, FilesFirstThenFoldersDepthFirstInNameOrder) {
    Recorder r;
    EXPECT_TRUE(r.find(w(root), L"*", L"*", true));
    // Names sort without regard to case: alpha comes before Beta, though "B" is the smaller byte.
    // All files of a level come before its first folder, and a folder's content follows directly
    // after the folder itself.
    const std::vector<std::string> expected = {
        "F " + root + "/A.mp3",      "F " + root + "/b.wav",
        "F " + root + "/c.txt",      "F " + root + "/odd\xFF.wav",
        "D " + root + "/alpha",      "F " + root + "/alpha/one.wav",
        "D " + root + "/alpha/deep", "F " + root + "/alpha/deep/two.mp3",
        "D " + root + "/alpha/up",  // reported, never walked into
        "D " + root + "/Beta",       "F " + root + "/Beta/three.WAV",
        "D " + root + "/loop",       "D " + root + "/x.dir",
        "F " + root + "/x.dir/four",
    };
    EXPECT_EQ(r.calls, expected);
}

// Compares the listing's facts it is handed in every callback with FileInfo's own look at the path.
class FactsChecker : public os::Finder {
  public:
    bool on_file(const std::wstring& path) override { return check(path); }
    bool on_folder(const std::wstring& path) override { return check(path); }
    bool check(const std::wstring& path) {
        ++calls;
        const FileInfo info(path);
        // The facts are there only during a callback; outside_a_call() checks that the pointer is
        // null again once find has returned.
        const device::EntryFacts* facts = reported_facts();
        EXPECT_NE(facts, nullptr) << b(path);
        // EXPECT does not end the function, so this test keeps a missing pointer from being used.
        if (facts != nullptr) {
            EXPECT_EQ(facts->attributes, info.attributes()) << b(path);
            EXPECT_EQ(facts->size, info.size()) << b(path);
        }
        return true;
    }
    bool outside_a_call() const { return reported_facts() == nullptr; }
    int calls = 0;
};

TEST_F(Tree, EachCallbackIsHandedTheFactsOfItsEntry) {
    FactsChecker checker;
    EXPECT_TRUE(checker.find(w(root), L"*", L"*", true));
    // Eight files and six folders, with the two links to folders counted among the folders.
    EXPECT_EQ(checker.calls, 14);
    EXPECT_TRUE(checker.outside_a_call());
}

TEST_F(Tree, PatternsApplyToFilesAndFoldersApart) {
    Recorder r;
    r.find(w(root), L"*.wav", L"*.dir", true);
    // A folder that fails its pattern is not entered either, so alpha/one.wav is missing although
    // it fits *.wav. x.dir is entered, but "four" does not fit the file pattern.
    const std::vector<std::string> expected = {"F " + root + "/b.wav", "F " + root + "/odd\xFF.wav",
                                               "D " + root + "/x.dir"};
    EXPECT_EQ(r.calls, expected);
    Recorder macros;
    setenv("TAMBERLIVOXEN_HOME", home.folder().c_str(), 1);
    macros.find(L"%app_path%/tree/Beta", L"*.wav", L"*", false);
    // The macro is resolved to reach the disk, yet callbacks get the path with the macro still in
    // it. *.wav also finds three.WAV, so patterns ignore case.
    EXPECT_EQ(macros.calls, std::vector<std::string>{"F %app_path%/tree/Beta/three.WAV"});
}

TEST_F(Tree, AFalseAnswerEndsOnlyThatLevel) {
    Recorder r;
    // Refusing alpha/one.wav ends the level of alpha, so deep is never seen, but the top level
    // goes on to Beta. Refusing Beta ends the top level: Beta is not entered, and loop and x.dir
    // are not reported.
    r.stop_at = {root + "/alpha/one.wav", root + "/Beta"};
    EXPECT_TRUE(r.find(w(root), L"*", L"*", true));
    const std::vector<std::string> expected = {
        "F " + root + "/A.mp3",       "F " + root + "/b.wav", "F " + root + "/c.txt",
        "F " + root + "/odd\xFF.wav", "D " + root + "/alpha", "F " + root + "/alpha/one.wav",
        "D " + root + "/Beta",
    };
    EXPECT_EQ(r.calls, expected);
    Recorder first;
    first.stop_at = {root + "/A.mp3"};
    first.find(w(root), L"*", L"*", true);
    EXPECT_EQ(first.calls, std::vector<std::string>{"F " + root + "/A.mp3"}) << "no folder callback follows";
    Recorder none;
    // A folder that is not there counts as an empty one: find still answers true.
    EXPECT_TRUE(none.find(w(root + "/missing"), L"*", L"*", true));
    EXPECT_TRUE(none.calls.empty());
}

TEST_F(Tree, RecursiveWalkAgreesWithFind) {
    TLX_REQUIRE_TOOL("find");
    Recorder r;
    r.find(w(root), L"*", L"*", true);
    // The find tool lists in its own order, so only the content is compared; a multiset still
    // notices an entry reported twice.
    std::multiset<std::string> ours;
    for (const auto& c : r.calls) {
        ours.insert(c);
    }
    // find does not follow links either; -xtype f takes regular files and links to them, and links to
    // folders show as folders that are not entered.
    const auto files = testing_support::run_tool({"find", root, "-mindepth", "1", "-xtype", "f"});
    // -mindepth 1 leaves out the top folder, which Finder does not report either. The pipe is of
    // neither type and so falls out of both lists.
    const auto folders = testing_support::run_tool({"find", root, "-mindepth", "1", "-xtype", "d"});
    ASSERT_EQ(files.exit_code, 0);
    ASSERT_EQ(folders.exit_code, 0);
    std::multiset<std::string> theirs;
    for (const auto& [prefix, out] : {std::pair{"F ", files.output}, std::pair{"D ", folders.output}}) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            theirs.insert(prefix + line);
        }
    }
    EXPECT_EQ(ours, theirs);
}

TEST_F(Tree, FileInfoAgreesWithStat) {
    TLX_REQUIRE_TOOL("stat");
    for (const std::string name : {"b.wav", "alpha", "alpha/deep/two.mp3", "odd\xFF.wav", "loop"}) {
        const std::string path = root + "/" + name;
        const FileInfo info(w(path));
        // -L follows the link, so "loop" is compared as the folder it leads to, while is_link()
        // must still see the link itself. The output is kind, "|", then the last write in seconds.
        const auto out = testing_support::run_tool({"stat", "-L", "-c", "%F|%Y", path});
        const auto bytes = testing_support::run_tool({"stat", "-L", "-c", "%s", path});
        ASSERT_EQ(out.exit_code, 0);
        const bool folder = out.output.rfind("directory", 0) == 0;
        EXPECT_TRUE(info.exists()) << name;
        EXPECT_EQ(info.is_folder(), folder) << name;
        EXPECT_EQ(info.is_link(), name == "loop") << name;
        const std::string kind = out.output.substr(0, out.output.find('|'));
        EXPECT_EQ(kind, info.is_folder() ? "directory" : "regular file") << name;
        // The last write in local time, as date(1) prints it from stat's seconds.
        const std::string seconds = out.output.substr(out.output.find('|') + 1);
        // The line break that ends stat's output is cut off with size() - 1. date works in the
        // local zone, as last_write_time() does.
        const auto local = testing_support::run_tool(
            {"date", "-d", "@" + seconds.substr(0, seconds.size() - 1), "+%Y %m %d %H %M %S"});
        std::string ours;
        info.last_write_time().to_text(ours);
        EXPECT_EQ(ours + "\n", local.output) << name;
        // A folder's size is 0 for FileInfo, whatever stat gives for it.
        EXPECT_EQ(std::to_string(info.size()) + "\n", folder ? "0\n" : bytes.output) << name;
    }
    const FileInfo missing(w(root + "/nothing"));
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.is_folder());
    EXPECT_FALSE(missing.is_read_only());
    EXPECT_EQ(missing.attributes(), FileInfo::kMissing);
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_EQ(missing.last_error(), 2u);
    // A pipe counts as not existing, in line with the walk that passes it over. A slash at the end
    // of a folder's path does no harm.
    EXPECT_FALSE(FileInfo(w(root + "/pipe.wav")).exists());
    EXPECT_TRUE(FileInfo(w(root + "/alpha/")).is_folder());
}

TEST_F(Tree, FileInfoChanges) {
    FileInfo top(w(root));
    // The name is taken relative to the folder the object stands for.
    EXPECT_TRUE(top.create_folder(L"made"));
    EXPECT_TRUE(FileInfo(w(root + "/made")).is_folder());
    EXPECT_FALSE(top.create_folder(L"made"));
    EXPECT_EQ(top.last_error(), 183u);

    chmod((root + "/c.txt").c_str(), 0444);
    FileInfo locked(w(root + "/c.txt"));
    EXPECT_TRUE(locked.is_read_only());
    // Both the object's own view and the file on disk must change, so the second look goes through
    // a new FileInfo.
    EXPECT_TRUE(locked.set_read_only(false));
    EXPECT_FALSE(locked.is_read_only());
    EXPECT_FALSE(FileInfo(w(root + "/c.txt")).is_read_only());
    EXPECT_TRUE(locked.set_read_only(false)) << "already clear";

    // Removing the link to a folder removes the link, not the folder's content.
    EXPECT_TRUE(FileInfo(w(root + "/loop")).remove());
    EXPECT_TRUE(FileInfo(w(root + "/alpha/one.wav")).exists());
    FileInfo full(w(root + "/alpha"));
    // alpha still holds entries, and remove() does not clear a folder first.
    EXPECT_FALSE(full.remove());
    EXPECT_EQ(full.last_error(), 145u);

    FileInfo song(w(root + "/b.wav"));
    // The same error number as for create_folder above: the target name is taken. After the
    // refusal the object can still be used for the move that follows.
    EXPECT_FALSE(song.move_to(w(root + "/A.mp3"))) << "never replaces";
    EXPECT_EQ(song.last_error(), 183u);
    EXPECT_EQ(TestHome::read(root + "/A.mp3"), "tree/A.mp3");
    EXPECT_TRUE(song.move_to(w(root + "/made/b.wav")));
    EXPECT_TRUE(FileInfo(w(root + "/made/b.wav")).exists());
    // The file has to go first, as a folder with content cannot be removed.
    EXPECT_TRUE(FileInfo(w(root + "/made/b.wav")).remove());
    EXPECT_TRUE(FileInfo(w(root + "/made/")).remove());
    EXPECT_FALSE(FileInfo(w(root + "/made")).exists());
}

TEST(DiskFreeSpace, IsPositiveForARealFolderAndZeroOtherwise) {
    TestHome home;
    EXPECT_GT(os::disk_free_space(home.wfolder()), 0.0);
    EXPECT_EQ(os::disk_free_space(L"/no/such/volume"), 0.0);
}

}  // namespace
