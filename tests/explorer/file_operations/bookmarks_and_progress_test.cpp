// The explorer's file operations: an audio file's ".bm" bookmark file goes where the audio file goes
// (and stays where it stays), and Cancel in the progress form, or the program's closing, stops a copy
// within 0.1 s and leaves no partial file.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "explorer/file_operations/explorer_manager.h"
#include "skinner/forms/closing_request.h"
#include "skinner/forms/message_loop.h"
#include "tests/explorer/file_operations/explorer_forms_fixture.h"
#include "tests/explorer/file_operations/scripted_manager.h"

namespace {

using namespace explorer_testing;

class ExplorerOperations : public ExplorerForms {
  protected:
    void SetUp() override {
        ExplorerForms::SetUp();
        trees.file("src/a.mp3", "audio a");
        trees.file("src/a.mp3.bm", "<Bookmarks/>");
        trees.file("src/b.wav", "audio b");
        trees.folder("dst");
    }
    std::vector<std::wstring> audio() const { return {trees.wat("src/a.mp3"), trees.wat("src/b.wav")}; }
    Trees trees;
};

TEST_F(ExplorerOperations, TheBookmarkFileIsCopiedMovedAndDeletedWithItsAudioFile) {
    ExplorerManager manager(nullptr, m_properties.get(), L"Confirm5Way");
    ASSERT_TRUE(manager.copy(audio(), trees.wat("dst")));
    EXPECT_TRUE(cmp(trees.at("src/a.mp3.bm"), trees.at("dst/a.mp3.bm")));
    EXPECT_TRUE(cmp(trees.at("src/b.wav"), trees.at("dst/b.wav")));
    ASSERT_TRUE(manager.remove({trees.wat("dst/a.mp3")}));
    EXPECT_FALSE(trees.exists("dst/a.mp3") || trees.exists("dst/a.mp3.bm"));
    trees.folder("moved");
    ASSERT_TRUE(manager.move(audio(), trees.wat("moved")));
    EXPECT_EQ(trees.content("moved/a.mp3.bm"), "<Bookmarks/>");
    EXPECT_FALSE(trees.exists("src/a.mp3") || trees.exists("src/a.mp3.bm"));
    ASSERT_TRUE(manager.rename(trees.wat("moved/a.mp3"), L"c.mp3"));
    EXPECT_EQ(trees.content("moved/c.mp3.bm"), "<Bookmarks/>");
    EXPECT_FALSE(trees.exists("moved/a.mp3.bm"));
    EXPECT_FALSE(manager.progress_form().is_window_visible()) << "hidden again after each operation";
}

TEST_F(ExplorerOperations, ASkippedAudioFileKeepsItsBookmarksToItself) {
    trees.file("dst/a.mp3", "another a");
    ExplorerManager manager(nullptr, m_properties.get(), L"Confirm5Way");
    int questions = 0;
    script({[&] {
        ++questions;
        tap(*skinner::Form::get_modal_form(), L"btnNo");
    }});
    ASSERT_TRUE(manager.copy(audio(), trees.wat("dst")));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(trees.content("dst/a.mp3"), "another a");
    EXPECT_FALSE(trees.exists("dst/a.mp3.bm")) << "the other a.mp3 must not get these bookmarks";
    // A delete that keeps a read-only audio file keeps its bookmarks too.
    std::filesystem::permissions(trees.at("src/a.mp3"), std::filesystem::perms::owner_read);
    script({[&] { tap(*skinner::Form::get_modal_form(), L"btnNo"); }});
    ASSERT_TRUE(manager.remove({trees.wat("src/a.mp3")}));
    EXPECT_TRUE(trees.exists("src/a.mp3") && trees.exists("src/a.mp3.bm"));
}

TEST_F(ExplorerOperations, ARenameOntoAnotherFileTakesItsPlaceWithTheRightBookmarks) {
    trees.file("src/b.wav.bm", "bookmarks of the old b");
    trees.file("src/a.wav", "audio a.wav");
    ExplorerManager manager(nullptr, m_properties.get(), L"Confirm5Way");
    script({[&] { tap(*skinner::Form::get_modal_form(), L"btnYes"); }});
    ASSERT_TRUE(manager.rename(trees.wat("src/a.wav"), L"b.wav"));
    EXPECT_EQ(trees.content("src/b.wav"), "audio a.wav");
    EXPECT_FALSE(trees.exists("src/b.wav.bm")) << "the replaced file's bookmarks went with it";
    // A bookmark file that belongs to no file in the way is left alone.
    trees.file("src/d.wav.bm", "someone's bookmarks");
    ASSERT_TRUE(manager.rename(trees.wat("src/b.wav"), L"d.wav"));
    EXPECT_EQ(trees.content("src/d.wav.bm"), "someone's bookmarks");
}

// Takes the place of the pen: the test taps Cancel from inside a progress report, on a manual clock that
// moves 5 ms per report, as if every chunk took that long, and reads the form after a report.
class TimedManager : public ExplorerManager {
  public:
    using ExplorerManager::ExplorerManager;
    std::function<void(const std::wstring&, double)> before;
    std::function<void(const std::wstring&, double, double)> after;
    bool on_progress(const std::wstring& path, const std::wstring& target, double file,
                     double total) override {
        device::Clock::advance(5);
        if (before) {
            before(path, file);
        }
        const bool go_on = ExplorerManager::on_progress(path, target, file, total);
        if (after) {
            after(path, file, total);
        }
        return go_on;
    }
};

TEST_F(ExplorerOperations, CancelStopsTheCopyWithinATenthOfASecondAndLeavesNoPartialFile) {
    trees.file("src/big.wav", std::string(8 << 20, 'x'));
    trees.snapshot("dst", "dst-before");
    device::Clock::use_manual(1000);
    TimedManager manager(nullptr, m_properties.get(), L"Confirm5Way");
    uint64_t tapped_at = 0;
    int reports_after_tap = 0;
    bool shot = false;
    manager.before = [&](const std::wstring& path, double file) {
        if (tapped_at != 0) {
            ++reports_after_tap;
            return;
        }
        if (path == trees.wat("src/big.wav") && file >= 0.4) {
            if (!shot) {
                shot = true;
                shoot("explorer-FileProgress-480x640");
            }
            tap(manager.progress_form(), L"btnCancel");
            tapped_at = device::Clock::now_ms();
        }
    };
    EXPECT_FALSE(manager.copy({trees.wat("src/big.wav")}, trees.wat("dst")));
    ASSERT_NE(tapped_at, 0u);
    EXPECT_TRUE(manager.progress_form().is_cancelled());
    EXPECT_LE(device::Clock::now_ms() - tapped_at, 100u) << reports_after_tap << " reports after the tap";
    EXPECT_EQ(diff_r(trees.at("dst"), trees.at("dst-before")), "") << "no partial file, no temporary file";
}

// Ctrl-C or SIGTERM while the progress form is up: the request comes from the signal's own thread, and
// the copy stops as Cancel stops it, leaving no partial file; a question after it answers Cancel.
TEST_F(ExplorerOperations, AClosingRequestStopsTheCopyAsCancelWould) {
    trees.file("src/big.wav", std::string(8 << 20, 'x'));
    trees.file("src/small.wav", "small");
    trees.file("dst/small.wav", "old small");
    trees.snapshot("dst", "dst-before");
    device::Clock::use_manual(1000);
    const skinner::ClosingRequest closing;
    TimedManager manager(nullptr, m_properties.get(), L"Confirm5Way");
    uint64_t requested_at = 0;
    manager.before = [&](const std::wstring& path, double file) {
        if (requested_at == 0 && path == trees.wat("src/big.wav") && file >= 0.4) {
            std::thread signal_thread(
                [&] { EXPECT_TRUE(skinner::ClosingRequest::request(closing.window())); });
            signal_thread.join();
            requested_at = device::Clock::now_ms();
        }
    };
    EXPECT_FALSE(manager.copy({trees.wat("src/big.wav"), trees.wat("src/small.wav")}, trees.wat("dst")));
    ASSERT_NE(requested_at, 0u);
    EXPECT_TRUE(skinner::is_ending_every_loop());
    EXPECT_LE(device::Clock::now_ms() - requested_at, 100u);
    EXPECT_EQ(diff_r(trees.at("dst"), trees.at("dst-before")), "") << "no partial file, nothing replaced";
    EXPECT_FALSE(manager.progress_form().is_window_visible());
    // A question asked now ends at once and answers Cancel, whatever a closed form would answer.
    EXPECT_EQ(manager.ask_overwrite(trees.wat("src/small.wav"), trees.wat("dst/small.wav")), Cancel);
    skinner::stop_ending_every_loop();
}

// A report that shows (the first after kPumpInterval) puts its file's name and both fractions on the
// form; two files of different sizes keep the file's fraction apart from the total's.
TEST_F(ExplorerOperations, TheProgressFormShowsTheFileAndBothFractions) {
    trees.file("src/half.wav", std::string(1 << 19, 'z'));
    trees.file("src/long.wav", std::string(1 << 20, 'y'));
    device::Clock::use_manual(1000);
    TimedManager manager(nullptr, m_properties.get(), L"Confirm5Way");
    bool shown_once = false;
    std::wstring caption, message, name;
    double reported_file = -1, reported_total = -1, shown_file = -1, shown_total = -1;
    manager.before = [&](const std::wstring& path, double file) {
        if (path == trees.wat("src/long.wav") && file >= 0.5 && reported_file < 0) {
            device::Clock::advance(ExplorerManager::kPumpInterval);  // this report pumps and repaints
            reported_file = file;
        }
    };
    manager.after = [&](const std::wstring&, double file, double total) {
        if (reported_file >= 0 && !shown_once) {
            shown_once = true;
            reported_total = total;
            EXPECT_EQ(file, reported_file);
            caption = manager.progress_form().caption().get_text();
            message = manager.progress_form().message().get_text();
            name = manager.progress_form().file_name().get_text();
            shown_file = manager.progress_form().progress_file().get_position_value();
            shown_total = manager.progress_form().progress_total().get_position_value();
        }
    };
    ASSERT_TRUE(manager.copy({trees.wat("src/half.wav"), trees.wat("src/long.wav")}, trees.wat("dst")));
    ASSERT_TRUE(shown_once);
    EXPECT_EQ(caption, L"Copy");
    EXPECT_EQ(message, L"Copying...");
    EXPECT_EQ(name, L"long.wav");
    EXPECT_DOUBLE_EQ(shown_file, reported_file);
    EXPECT_DOUBLE_EQ(shown_total, reported_total);
    EXPECT_GT(reported_total, reported_file) << "the first file is done: the total is ahead";
    EXPECT_EQ(manager.progress_form().file_name().get_text(), L"");  // the list's final report
    EXPECT_DOUBLE_EQ(manager.progress_form().progress_total().get_position_value(), 1.0);
}

}  // namespace
