// The dialogs the main form opens for the explorer's commands and for File > About, run modally as the
// program runs them (in a program folder of the test's own with the built skins) and driven from inside
// their loops: each command on a selected file opens its form, and what the form answers comes back to
// the explorer (a mark to play from, a written tag, a converted file in the list, a chosen folder and
// chosen files in the play list). With TLX_SCREENSHOT_DIR set, the About box and the bookmarks form are
// saved over the main form (scripts/screenshots.sh).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "audio/formats/mp3/id3v1_tag.h"
#include "device/base/text_encoding.h"
#include "device/gdi/surface_png.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/window/virtual_keys.h"
#include "document/chains/create_play_chain.h"
#include "document/playlist/list_m3u.h"
#include "explorer/beam/beam_form.h"
#include "explorer/bookmarks/bookmarks_form.h"
#include "explorer/dialogs/convert_form.h"
#include "explorer/dialogs/form_about.h"
#include "explorer/dialogs/id3_tag_form.h"
#include "explorer/dialogs/properties_form.h"
#include "explorer/dialogs/select_file_form.h"
#include "explorer/dialogs/select_folder_form.h"
#include "foundation/path_macros.h"
#include "tests/app/main_form/dialog_script.h"
#include "tests/app/main_form/main_form_fixture.h"
#include "tests/support/mp3_streams.h"
#include "tests/support/scoped_env.h"

namespace app_testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so the text can be compared exactly. A file that cannot
// be opened gives an empty text.
std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Calls the form's handler directly with the named button, without a pen message, so it works
// wherever the button is on the screen.
void click(skinner::Form& form, const wchar_t* button) {
    form.on_click(form.find_control(button), {});
}

// Adds an installed program folder and the script runner to the main form's fixture. The commands
// run modal loops that return when their dialog has closed, so whatever is to happen inside a
// dialog is put in a DialogScript beforehand.
class MainFormDialogsTest : public MainFormTest {
  protected:
    // Set in the constructor to be in place before the base SetUp runs. The scripts wait on
    // timers, which need time that passes by itself.
    MainFormDialogsTest() { m_real_clock = true; }

    void SetUp() override {
        MainFormTest::SetUp();
        // The folder is asked for after the base SetUp, and the program files must be in it before
        // the dialog skin and the language are opened below.
        m_app = device::encode_file_name(expanded_path(L"%app_path%"));
        install_program_files();
        m_env.set("TAMBERLIVOXEN_RUNTIME_DIR", path("run"));  // no infrared peers but the test's own
        ASSERT_TRUE(dialog_properties().skin().is_valid());
        ASSERT_TRUE(dialog_properties().set_language(expanded_path(L"%app_path%/English.lng")));
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT can leave the file playing, so playback is ended
        // before the base takes the form down. A test that made no form has nothing to stop.
        if (m_form && document().is_playing()) {
            document().stop();
        }
        MainFormTest::TearDown();
    }

    // A selected file of the documents folder, shown in the explorer.
    std::wstring select(const std::string& name) {
        // The commands act on the explorer's selection, so it is checked here that the file really
        // became the one selected.
        const std::wstring file = wpath("Documents/" + name);
        form().explorer().select_path(file);
        EXPECT_EQ(form().explorer().file_list().get_single_selected_path(), file);
        return file;
    }
    // Runs the command with the script acting inside the form it opens; false when the script did not
    // run to its end (the form never opened, or it hung and was closed).
    bool run_with(const std::wstring& command, DialogScript& script) {
        // on_command comes back once the modal form is closed; the script's timer ticks in that
        // form's loop. The pump then handles what closing has left in the queue.
        form().on_command(command);
        skinner::pump_messages();
        // Both are needed: a script that runs out of time clears its steps, so done() alone would
        // be true for it too.
        return script.done() && !script.timed_out();
    }
    void keep_screen(const std::string& name) {
        // Without the variable this does nothing, so the steps can call it in ordinary runs. With
        // it, waiting paints are handled and the screen refreshed first, so the picture shows the
        // current state.
        if (const char* dir = std::getenv("TLX_SCREENSHOT_DIR")) {
            skinner::pump_messages();
            m_shell->refresh();
            EXPECT_TRUE(device::save_surface_png(m_screen->frame(), std::string(dir) + "/" + name + ".png"));
        }
    }

    std::string m_app;
    testing_support::ScopedEnv m_env;
};

TEST_F(MainFormDialogsTest, EachExplorerCommandOpensItsFormAndItsAnswerComesBack) {
    // Thirty seconds of 8 kHz mono: 16000 reader units (data bytes) a second.
    const testing_support::Bytes talk = write_pcm_wav("Documents/talk.wav", 8000 * 30, 1, 8000);
    // Frames without a tag, so the size before and after tagging can be compared.
    const auto mp3 = testing_support::repeat(testing_support::silent_frame_44k(), 40);
    testing_support::write_file(path("Documents/song.mp3"), mp3);
    fs::create_directories(path("Documents/more"));
    write_pcm_wav("Documents/more/a.wav", 800, 1, 8000);
    write_pcm_wav("Documents/more/b.wav", 800, 1, 8000);
    const std::string header = "#EXTM3U\n";
    // The play list starts with its header alone, so the entries found later are those the dialogs
    // added.
    testing_support::write_file(path("Documents/list.m3u"), {header.begin(), header.end()});
    // Marks are placed in reader units: 16000 * 20 = 320000 is 20 s into the file. They are saved
    // under the sound file's full name with .bm added.
    BookmarkList marks;
    marks.insert(0, L"Start", false);
    marks.insert(16000 * 20, L"Chorus", false);
    ASSERT_TRUE(marks.save(wpath("Documents/talk.wav.bm")));
    form();

    // The rows are run in order and build on each other: AddFile expects the two entries that
    // AddFolder has put in the list. Keep that order when adding a command.
    struct Case {
        const wchar_t* command;
        std::function<void()> prepare;             // selects the file or opens the play list
        std::function<bool(DialogScript&)> steps;  // adds the steps acting in the form
        std::function<void()> check;               // what came back
    };
    // Carries a text from a step to its check, since the form is gone by the time the check runs.
    std::wstring shown_name;
    const Case cases[] = {
        {L"Bookmarks", [&] { select("talk.wav"); },
         [&](DialogScript& s) {
             // The form may not be open at the first ticks. Returning false makes the script try
             // the step again on the next tick; the other rows wait for their forms in the same
             // way.
             s.then([&] {
                 auto* f = modal_form<BookmarksForm>();
                 if (f == nullptr) {
                     return false;
                 }
                 // Two rows show that the marks saved above were read, before the second one is
                 // chosen and played.
                 EXPECT_EQ(f->grid().get_row_count(), 2);
                 f->grid().select_only(1);  // "Chorus"
                 click(*f, L"btnGo");
                 return true;
             });
             return true;
         },
         [&] {
             ASSERT_TRUE(document().is_playing()) << "Go plays the file from the mark";
             EXPECT_EQ(document().get_current_file(), wpath("Documents/talk.wav"));
             // A chain of the test's own turns the units into seconds: 320000 / 16000 = 20.0. The
             // position may already be past that, as playback has started, so it is compared with
             // "at least".
             const auto chain = create_play_chain(wpath("Documents/talk.wav"), nullptr);
             const double mark = chain->get_reader()->units_to_seconds(16000 * 20);
             EXPECT_DOUBLE_EQ(mark, 20.0);
             EXPECT_GE(document().get_position_seconds(), mark);
             // What reaches the sound device starts with the samples at the mark.
             for (int i = 0; i < 500 && m_backend->played_size() < 1600; ++i) {
                 // The sound arrives while the test waits. 500 rounds of 10 ms allow about five
                 // seconds, and the wait ends as soon as 1600 bytes have been played.
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             }
             const auto played = m_backend->played();
             ASSERT_GE(played.size(), 1600u);
             // The units are data bytes, so the mark is also the index into the written samples.
             // The 1600 bytes compared are a tenth of a second.
             const size_t at = 16000 * 20;
             EXPECT_TRUE(std::equal(played.begin(), played.begin() + 1600, talk.begin() + at));
             // Stopped here so that the next command starts with a document at rest.
             document().stop();
             EXPECT_EQ(BookmarkList(wpath("Documents/talk.wav.bm")).mark_count(), 2) << "saved back";
         }},
        {L"Id3Tags", [&] { select("song.mp3"); },
         [&](DialogScript& s) {
             s.then([&] {
                 auto* f = modal_form<Id3TagForm>();
                 if (f == nullptr) {
                     return false;
                 }
                 f->edit_control(L"txtTitle").set_text(L"Wired in");
                 f->edit_control(L"txtArtist").set_text(L"The Panel");
                 click(*f, L"btnOk");
                 return true;
             });
             return true;
         },
         [&] {
             // The tag is read from the file again, so this checks what was written and not what
             // the form held.
             const audio::Id3v1Tag tag(wpath("Documents/song.mp3"));
             EXPECT_TRUE(tag.present);
             EXPECT_EQ(tag.title, L"Wired in");
             EXPECT_EQ(tag.artist, L"The Panel");
             // An ID3v1 tag takes 128 bytes at the end of a file, so exactly that growth means the
             // tag was added behind the frames.
             EXPECT_EQ(fs::file_size(path("Documents/song.mp3")), mp3.size() + 128) << "the audio is kept";
         }},
        {L"Properties", [&] { select("talk.wav"); },
         [&](DialogScript& s) {
             s.then([&] {
                 auto* f = modal_form<PropertiesForm>();
                 if (f == nullptr) {
                     return false;
                 }
                 // Read before the click, which closes the form.
                 shown_name = f->shown(L"frmFileName");
                 click(*f, L"btnOk");
                 return true;
             });
             return true;
         },
         [&] {
             EXPECT_NE(shown_name.find(L"talk.wav"), std::wstring::npos)
                 << device::encode_file_name(shown_name);
         }},
        {L"WavToMp3", [&] { select("talk.wav"); },
         [&](DialogScript& s) {
             // The conversion form closes by itself once the source is read.
             s.then([&] { return modal_form<ConvertForm>() != nullptr; });
             return true;
         },
         [&] {
             // The size shows that sound was written and not just an empty file; the exact length
             // is left open.
             EXPECT_GT(fs::file_size(path("Documents/talk.mp3")), 1000u);
             EXPECT_EQ(form().explorer().file_list().get_single_selected_path(), wpath("Documents/talk.mp3"))
                 << "the list was refreshed and the new file selected";
         }},
        {L"Infrared", [&] { select("talk.wav"); },
         [&](DialogScript& s) {
             s.then([&] {
                 // The search ends with no device: only the test's own peers could answer.
                 auto* f = modal_form<BeamForm>();
                 // Besides the form, the step waits for the end of the search, seen by the
                 // translated "no devices" text as the first row. While the list is empty or shows
                 // something else, it is tried again until the script's time limit.
                 if (f == nullptr || f->device_list().items().empty() ||
                     f->device_list().items()[0] != dialog_properties().translate(L"BEAM_NO_DEVICES")) {
                     return false;
                 }
                 shown_name = f->device_list().items()[0];
                 f->close();
                 return true;
             });
             return true;
         },
         [&] { EXPECT_EQ(shown_name, dialog_properties().translate(L"BEAM_NO_DEVICES")); }},
        {L"AddFolder", [&] { form().explorer().open_path(wpath("Documents/list.m3u"), true); },
         [&](DialogScript& s) {
             s.then([&] {
                 auto* f = modal_form<SelectFolderForm>();
                 if (f == nullptr) {
                     return false;
                 }
                 // The tree finds a node by its path but is moved by row, so the loop below looks
                 // for the row that holds this node.
                 const auto* node = f->tree().find_node(wpath("Documents/more"));
                 EXPECT_NE(node, nullptr);
                 for (int row = 0; row < f->tree().get_row_count(); ++row) {
                     if (f->tree().get_node_at_row(row) == node) {
                         f->tree().set_current_row(row);
                     }
                 }
                 click(*f, L"btnOk");
                 return true;
             });
             return true;
         },
         [&] {
             ControlListPlaylist& list = form().explorer().playlist_list();
             ASSERT_EQ(list.get_row_count(), 2);
             EXPECT_EQ(list.get_row_path(0), wpath("Documents/more/a.wav"));
             EXPECT_EQ(list.get_row_path(1), wpath("Documents/more/b.wav"));
             // The list is loaded from the disk as well, since the rows on the screen alone would
             // not prove that it was saved.
             const playlist::ListM3U written(wpath("Documents/list.m3u"));
             ASSERT_TRUE(written.is_loaded());
             ASSERT_EQ(written.items().size(), 2u) << "the play list was written back";
             EXPECT_EQ(written.items()[0].path, wpath("Documents/more/a.wav"));
             EXPECT_EQ(written.items()[1].path, wpath("Documents/more/b.wav"));
         }},
        {L"AddFile", [&] { form().explorer().open_path(wpath("Documents/list.m3u"), true); },
         [&](DialogScript& s) {
             s.then([&] {
                 auto* f = modal_form<SelectFileForm>();
                 if (f == nullptr) {
                     return false;
                 }
                 // Setting the text alone is not taken as a choice, so the handler is called as
                 // well; the file list is then searched for talk.wav in that folder.
                 f->folder_combo().get_path_frame().set_text(wpath("Documents"));
                 f->on_selection_changed(&f->folder_combo());
                 ControlListFiles& files = f->file_list();
                 for (int row = 0; row < files.get_row_count(); ++row) {
                     if (files.get_row_path(row) == wpath("Documents/talk.wav")) {
                         files.select_only(row);
                     }
                 }
                 click(*f, L"btnOk");
                 return true;
             });
             return true;
         },
         [&] {
             ControlListPlaylist& list = form().explorer().playlist_list();
             // Index 2 is the new entry: the two files of the folder keep their places in front.
             ASSERT_EQ(list.get_row_count(), 3) << "added behind the folder's two";
             EXPECT_EQ(list.get_row_path(2), wpath("Documents/talk.wav"));
             const playlist::ListM3U written(wpath("Documents/list.m3u"));
             ASSERT_EQ(written.items().size(), 3u);
             EXPECT_EQ(written.items()[2].path, wpath("Documents/talk.wav"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(device::encode_file_name(c.command));
        c.prepare();
        // A fresh script for each command, so each has its full time limit and no step is left
        // over from the one before.
        DialogScript script;
        c.steps(script);
        // Ends the test, as the check could not hold and later rows may need this one's result. An
        // ASSERT inside a check leaves just that check, and the loop goes on.
        ASSERT_TRUE(run_with(c.command, script)) << "the form did not open, or did not close";
        c.check();
    }
}

TEST_F(MainFormDialogsTest, ClosingTheBookmarksFormWithoutGoPlaysNothingAndKeepsAnUnreadableFile) {
    write_pcm_wav("Documents/memo.wav", 8000, 1, 8000);
    // The text breaks off inside an attribute, so no marks can be read from it.
    const std::string broken = "<Bookmarks><Bookmark Name=";
    testing_support::write_file(path("Documents/memo.wav.bm"), {broken.begin(), broken.end()});
    select("memo.wav");
    DialogScript script;
    script.then([&] {
        auto* f = modal_form<BookmarksForm>();
        if (f == nullptr) {
            return false;
        }
        click(*f, L"btnOk");
        return true;
    });
    ASSERT_TRUE(run_with(L"Bookmarks", script));
    EXPECT_FALSE(document().is_playing());
    // The comparison is byte for byte: OK without a change must not write an empty list over a
    // file that could not be read.
    EXPECT_EQ(text_of(path("Documents/memo.wav.bm")), broken) << "nothing the user made replaced it";
}

TEST_F(MainFormDialogsTest, AboutOpensTheAboutBoxWithTheVersion) {
    std::wstring product;
    DialogScript script;
    script.then([&] {
        auto* f = modal_form<dialogs::FormAbout>();
        if (f == nullptr) {
            return false;
        }
        // Kept in a variable outside the step, because the form no longer exists when the text is
        // compared.
        product = f->product().get_text();
        EXPECT_EQ(f->get_parent_form(), &form());
        return true;
    });
    // A second step runs on a later tick, so the form's loop has had a turn in between. It can use
    // the form without a check, as the first step has seen it open and did not close it.
    script.then([&] {
        keep_screen("main-about-480x640");
        click(*modal_form<dialogs::FormAbout>(), L"btnOk");
        return true;
    });
    ASSERT_TRUE(run_with(L"About", script));
    EXPECT_NE(product.find(L"WEXA Tamberlivoxen v1.75"), std::wstring::npos)
        << device::encode_file_name(product);
    // No form may stay modal behind the closed box, or the main form would remain blocked.
    EXPECT_EQ(skinner::Form::get_modal_form(), nullptr);
}

TEST_F(MainFormDialogsTest, AboutWithoutAUsableSkinSaysSoInAMessageBox) {
    // The copy in the test's program folder is the one spoiled, so the built skins stay whole for
    // other tests.
    const std::string skin = m_app + "/skins/settings/dialogs.skin";
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"missing", [&] { fs::remove(skin); }},
        {"damaged",
         [&] {
             testing_support::write_file(skin, {'T', 'L', 'X', 0, 1, 2, 3});
         }},
        {"without the About form",
         [&] {
             // A valid skin, but with other forms, so opening succeeds and the failure comes when
             // the form is looked for. The damaged file of the row before is still there, and
             // without overwrite_existing the copy would fail.
             fs::copy_file(m_app + "/skins/settings/settings.skin", skin,
                           fs::copy_options::overwrite_existing);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        std::wstring caption;
        DialogScript script;
        script.then([&] {
            // Here a message box is expected and not a skin form, so it is recognised as any
            // window in front other than the main form.
            const device::WindowId front = device::get_foreground_window();
            if (!front || front == form().get_window()) {
                return false;
            }
            caption = device::get_window_text(front);
            // The message is posted, so the step has returned before the box's own loop acts on
            // it.
            device::post_message(front, device::WM_CLOSE, 0, 0);
            return true;
        });
        ASSERT_TRUE(run_with(L"About", script));
        // The text comes from the main skin's properties, which are still usable when the About
        // skin is not.
        EXPECT_EQ(caption, m_properties->translate(L"on_about_skin_error_caption"));
        EXPECT_TRUE(form().is_window_visible()) << "the program goes on";
    }
}

TEST_F(MainFormDialogsTest, GalleryTheBookmarksFormOverTheMainForm) {
    // 90 seconds of sound, so that the last mark, at 71 s, still lies within the file.
    write_pcm_wav("Documents/Interview.wav", 8000 * 90, 1, 8000);
    BookmarkList marks;
    marks.insert(0, L"Start", false);
    marks.insert(16000 * 12, L"Question one", true);
    marks.insert(16000 * 40, L"Question two", true);
    marks.insert(16000 * 71, L"Thanks", false);
    ASSERT_TRUE(marks.save(wpath("Documents/Interview.wav.bm")));
    select("Interview.wav");
    DialogScript script;
    script.then([&] {
        auto* f = modal_form<BookmarksForm>();
        if (f == nullptr) {
            return false;
        }
        f->grid().select_only(1);
        // The handler is called by hand, so the form has followed the selected row before the
        // picture is taken in the next step.
        f->on_selection_changed(&f->grid());
        return true;
    });
    script.then([&] {
        keep_screen("main-bookmarks-480x640");
        click(*modal_form<BookmarksForm>(), L"btnOk");
        return true;
    });
    ASSERT_TRUE(run_with(L"Bookmarks", script));
}

// The checks are that the menu opens and that Escape ends it; the picture is saved when a folder
// for it is set.
TEST_F(MainFormDialogsTest, GalleryAFilesMenuOverTheMainForm) {
    // Fixed file times, so the picture stays the same where the file system keeps no birth times.
    fs::file_time_type when = std::chrono::file_clock::from_sys(
        std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::year{2026} / 12 / 20}});
    for (const char* name : {"Band rehearsal.wav", "Birdsong at dawn.wav", "Interview 26 dec 26 10-15-02.wav",
                             "Lecture notes.wav", "Voice memo 3.wav"}) {
        write_pcm_wav(std::string("Documents/") + name, 8000 * 5, 1, 8000);
        // 26 hours are a day and two hours, so each file gets another day and another time: 02:00,
        // 04:00, 06:00 and so on, in UTC.
        when += std::chrono::hours(26);
        // Set after the file is written, as writing would change the time again.
        fs::last_write_time(path(std::string("Documents/") + name), when);
    }
    // The explorer has to read the folder again before the new files can be selected.
    form().explorer().refresh();
    select("Interview 26 dec 26 10-15-02.wav");
    // The menu tracks in a loop of its own: a step shoots it once it is up and closes it.
    bool shown = false;
    int ticks = 0;
    DialogScript script;
    script.then([&] {
        // There is no form to look for here, so ticks are counted: the step answers false 19 times
        // and goes on at the 20th, about 100 ms in at 5 ms a tick.
        if (++ticks < 20) {
            return false;
        }
        keep_screen("main-file-menu-480x640");
        shown = true;
        // The key goes in through the screen backend, as from a keyboard, and ends the menu's
        // loop.
        device::MemoryScreenBackend::key(device::VK_ESCAPE);
        return true;
    });
    MainExplorerPanel& panel = form().explorer();
    skinner::GridCellEvent cell;
    // The event needs the row as well as a point, and the two must agree, so the point is worked
    // out from the row.
    cell.row = panel.file_list().get_current_row();
    const skinner::Point list_at = panel.file_list().get_position();
    // Held on the file's row, as a pen would.
    int y = panel.file_list().get_header_height();
    // Rows scrolled out above take up no room, so the sum starts at the first visible row and
    // stops before the wanted one. With a header of 20, rows of 18 and row 2 wanted from row 0, y
    // is 20 + 36, and half a row more gives 65.
    for (int row = panel.file_list().get_first_visible_row(); row < cell.row; ++row) {
        y += panel.file_list().get_row_height(row);
    }
    y += panel.file_list().get_row_height(cell.row) / 2;
    // The list's position is added to the panel's, which turns the offset within the list into a
    // point on the form.
    cell.point = {panel.get_position().x + list_at.x + 120, panel.get_position().y + list_at.y + y};
    // This call returns when the menu has closed, so the results can be checked right after it
    // without run_with.
    panel.on_item_context_menu(&panel.file_list(), cell);
    EXPECT_TRUE(shown) << "the menu ran its own loop until Escape";
    EXPECT_TRUE(script.done());
}

}  // namespace
}  // namespace app_testing
