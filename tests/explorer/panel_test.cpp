// The explorer panel on a fixture folder: navigation, the sort buttons, the document hand-off, and every
// command of its table that needs no dialog of its own.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "document/helpers/file_names.h"
#include "document/playlist/list_m3u.h"
#include "document/playlist/open_playlist.h"
#include "foundation/path_text.h"
#include "skinner/controls/grid/grid_cell_event.h"
#include "tests/explorer/panel_fixture.h"
#include "tests/support/outside_tool.h"
#include "tests/support/scoped_env.h"

namespace explorer_testing {
namespace {

// Only files the document has to read are made with wav(); the other tests get by with write(),
// whose content does not matter to them.
class Panel : public PanelFixture {
  protected:
    // A short PCM WAV the document can play.
    std::wstring wav(const std::string& name) {
        using namespace testing_support;
        // write() supplies the path inside the fixture folder, and the file is then overwritten
        // with a real RIFF file: mono, 16 bit, 800 samples at 8000 Hz, a tenth of a second.
        const std::wstring path = write(name);
        write_file(
            device::encode_file_name(path),
            riff_file({{"fmt ", pcm_fmt(1, 1, 8000, 16)}, {"data", to_bytes(test_signal(800, 1, 8000))}}));
        return path;
    }
};

TEST_F(Panel, GoingUpSelectsTheFolderJustLeft) {
    // A second folder beside Music makes the check meaningful: with Music alone, selecting any row
    // at all would pass.
    folder("Storage Card/Music");
    folder("Storage Card/Other");
    PanelFileExplorer& panel = open(folder("Storage Card/Music"));
    EXPECT_EQ(panel.get_current_folder(), folder("Storage Card/Music"));
    skinner::Control* up = panel.inner().find_control(L"btnFolderUp");
    ASSERT_NE(up, nullptr) << "the skin's folder-up button";
    // The handler is called directly with the button found by its name in the skin, so no pen
    // position is involved.
    panel.on_click(up, {});
    EXPECT_EQ(panel.get_current_folder(), folder("Storage Card"));
    EXPECT_EQ(panel.file_list().get_single_selected_path(), folder("Storage Card/Music"));
    EXPECT_EQ(m_document->settings().explorer_folder, folder("Storage Card")) << "every move is remembered";
}

TEST_F(Panel, SortButtonsShowTheOrder) {
    // The sizes are chosen so that the orders differ: by name a, b, c, by size a, c, b.
    write("b.wav", 30);
    write("a.wav", 10);
    write("c.wav", 20);
    PanelFileExplorer& panel = open(folder());
    const auto states = [&] {
        return std::vector<int>{panel.sort_button(0).get_state(), panel.sort_button(1).get_state(),
                                panel.sort_button(2).get_state()};
    };
    struct Step {
        int button;
        int order;
        std::vector<int> states;
        std::vector<std::wstring> names;
    };
    // A known starting order is needed, because a click on the column already sorted by reverses
    // it.
    panel.set_sort(SortName);
    // Each step starts from the order the last one left, so they cannot be rearranged. A click on
    // the active column turns its direction, and a click on another starts that one ascending. A
    // button's state is 0 when another column sorts, 1 for ascending and 2 for descending: from
    // SortName, button 0 gives {2, 0, 0}, then {1, 0, 0}.
    const Step steps[] = {
        {0, SortNameDesc, {2, 0, 0}, {L"c.wav", L"b.wav", L"a.wav"}},
        {0, SortName, {1, 0, 0}, {L"a.wav", L"b.wav", L"c.wav"}},
        {2, SortSize, {0, 0, 1}, {L"a.wav", L"c.wav", L"b.wav"}},
        {2, SortSizeDesc, {0, 0, 2}, {L"b.wav", L"c.wav", L"a.wav"}},
        {1, SortDate, {0, 1, 0}, {}},
    };
    for (const Step& step : steps) {
        panel.on_click(&panel.sort_button(step.button), {});
        EXPECT_EQ(panel.file_list().get_sort_order(), step.order);
        EXPECT_EQ(m_document->settings().sort, step.order);
        EXPECT_EQ(states(), step.states);
        // The step by date gives no names, as the three files are written right after each other
        // and their order by date is not settled.
        if (!step.names.empty()) {
            EXPECT_EQ(names(panel.file_list()), step.names);
        }
    }
}

TEST_F(Panel, EnterSelectsFirstThenOpensAndDoubleTapPlaysWithTheFolderAsPlayList) {
    folder("Sub");
    wav("one.wav");
    wav("two.wav");
    write("list.m3u", 0, "#EXTM3U\n");
    PanelFileExplorer& panel = open(folder());
    // The fixed order puts the folder at row 0, the play list at 1 and the sound files at 2 and 3;
    // the row numbers used below depend on it.
    panel.set_sort(SortName);
    EXPECT_EQ(names(panel.file_list()),
              (std::vector<std::wstring>{L"Sub", L"list.m3u", L"one.wav", L"two.wav"}));
    // The first Enter only selects. Opening a folder takes another Enter with the row selected, as
    // done further down.
    EXPECT_TRUE(panel.on_navigation_key(skinner::KEY_ENTER));
    EXPECT_EQ(panel.file_list().get_single_selected_row(), 0) << "Enter with nothing selected selects row 0";
    // A double tap on two.wav plays it, with the folder's sound files as the play list.
    panel.file_list().select_only(3);
    // Only the row and the double tap are filled in. The event goes straight to the handler, so it
    // has to name the row itself.
    skinner::GridCellEvent cell;
    cell.row = 3;
    cell.double_tap = true;
    panel.on_item_click(&panel.file_list(), cell);
    // Two of the four rows are taken over: the folder and the play list are left out. Playing
    // starts at the tapped file, although one.wav comes first in the list.
    ASSERT_EQ(m_document->playlist().size(), 2u);
    EXPECT_EQ(file_name_of(m_document->playlist()[0].path), L"one.wav");
    EXPECT_TRUE(m_document->is_playing());
    EXPECT_EQ(file_name_of(m_document->get_current_file()), L"two.wav");
    // The test passes the state change on by hand, both after the start and after the stop, before
    // it looks at the marked row.
    panel.notify(kStateChanged);
    EXPECT_EQ(panel.file_list().get_current_row(), 3) << "the playing row is marked";
    m_document->stop();
    panel.notify(kStateChanged);
    EXPECT_EQ(panel.file_list().get_current_row(), -1) << "nothing plays, no row marked";
    // Enter on the folder opens it; on the play list opens it as one.
    panel.file_list().select_only(0);
    EXPECT_TRUE(panel.on_navigation_key(skinner::KEY_ENTER));
    EXPECT_EQ(panel.get_current_folder(), folder("Sub"));
    // Back to the parent folder first, because list.m3u is not in Sub and could not be selected
    // there.
    panel.on_click(panel.inner().find_control(L"btnFolderUp"), {});
    panel.file_list().select_path(join_path(folder(), L"list.m3u"));
    EXPECT_TRUE(panel.on_navigation_key(skinner::KEY_ENTER));
    EXPECT_TRUE(panel.is_playlist_mode());
    EXPECT_TRUE(panel.playlist_list().is_visible());
    EXPECT_FALSE(panel.file_list().is_visible());
    EXPECT_FALSE(panel.sort_button(0).is_enabled()) << "no sorting of a play list";
}

TEST_F(Panel, CutAndPasteMoveFilesWithTheirBookmarks) {
    write("From/song.mp3", 100);
    // A file's bookmarks lie beside it under its full name with ".bm" added, so song.mp3 has
    // song.mp3.bm. Moving one without the other would lose them.
    write("From/song.mp3.bm", 0, "<Bookmarks/>");
    write("From/other.wav", 10);
    folder("To");
    PanelFileExplorer& panel = open(folder("From"));
    select(panel.file_list(), L"song.mp3");
    panel.execute_command(L"Cut");
    EXPECT_EQ(panel.clipboard_paths(), (std::vector<std::wstring>{join_path(folder("From"), L"song.mp3")}));
    // The menu rules are fed with the panel's live state here, not a made-up one, which ties the
    // clipboard's origin to the folder that is open.
    EXPECT_FALSE(file_list_menu(panel.menu_state(), [](const std::wstring& s) { return s; })
                     .children[L"Paste"]
                     .enabled)
        << "no Paste into the folder cut from";
    // Changing the folder leaves the clipboard as it is, and that alone enables Paste.
    panel.open_path(folder("To"), false);
    EXPECT_TRUE(file_list_menu(panel.menu_state(), [](const std::wstring& s) { return s; })
                    .children[L"Paste"]
                    .enabled);
    panel.execute_command(L"Paste");
    EXPECT_TRUE(exists("To/song.mp3"));
    EXPECT_TRUE(exists("To/song.mp3.bm")) << "the bookmarks go with the file";
    EXPECT_FALSE(exists("From/song.mp3"));
    EXPECT_FALSE(exists("From/song.mp3.bm"));
    // The bookmark file has arrived as well but gets no row of its own.
    EXPECT_EQ(names(panel.file_list()), (std::vector<std::wstring>{L"song.mp3"}));
    // A cut can be pasted once: the paths are dropped after the move, as the files are no longer
    // where they point.
    EXPECT_TRUE(panel.clipboard_paths().empty());
    panel.execute_command(L"Paste");  // a second paste finds nothing
    EXPECT_TRUE(exists("To/song.mp3"));
}

TEST_F(Panel, RenameKeepsTheExtensionAndRefusesBadNames) {
    struct Case {
        const wchar_t* typed;
        const char* result;  // the file afterwards; null: refused, unchanged
    };
    // A typed extension gives way to the file's own, so "tune.wav" makes tune.mp3, and blanks
    // around the name are trimmed. "Song" differs from the old name only in case and leaves
    // song.mp3 in place without an error. An empty name, "..", either kind of slash and a control
    // character are refused.
    const Case cases[] = {
        {L"tune", "tune.mp3"},
        {L"tune.wav", "tune.mp3"},
        {L"  spaced  ", "spaced.mp3"},
        {L"Song", "song.mp3"},
        {L"", nullptr},
        {L"a/b", nullptr},
        {L"..", nullptr},
        {L"x\\y", nullptr},
        {L"tab\there", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(device::encode_ansi(c.typed));
        // Every case starts from a folder holding nothing but song.mp3, so a file renamed in an
        // earlier case cannot satisfy a later check.
        std::filesystem::remove_all(m_dir.path() / "R");
        write("R/song.mp3", 5);
        errors.clear();
        PanelFileExplorer& panel = open(folder("R"));
        select(panel.file_list(), L"song.mp3");
        panel.execute_command(L"Rename");
        EXPECT_EQ(panel.file_list().rename_edit().get_text(), L"song") << "the name without its extension";
        type_and_commit(panel, c.typed);
        // An accepted name must raise no error, and a refused one exactly one, with the file still
        // under its old name.
        if (c.result != nullptr) {
            EXPECT_TRUE(exists(std::string("R/") + c.result));
            EXPECT_TRUE(errors.empty());
        } else {
            EXPECT_TRUE(exists("R/song.mp3"));
            EXPECT_EQ(errors.size(), 1u) << "a refused name is said so";
        }
        // The panel has to go before the next open(), which replaces the form that this panel was
        // given.
        m_panel.reset();
    }
    // A NUL inside the typed text (the table's texts end at one).
    EXPECT_EQ(PanelFileExplorer::checked_name(std::wstring(L"a\0b", 3)), L"");
    // An empty result stands for a refused name; an accepted one comes back trimmed.
    EXPECT_EQ(PanelFileExplorer::checked_name(L" ok "), L"ok");
}

TEST_F(Panel, RenameOfAFolderTakesTheNameAsTyped) {
    // The dot in the folder's name is the point: ".Music" is no extension to be kept, so typing
    // "Songs" gives Songs and not Songs.Music.
    folder("Q/My.Music");
    PanelFileExplorer& panel = open(folder("Q"));
    select(panel.file_list(), L"My.Music");
    panel.execute_command(L"Rename");
    type_and_commit(panel, L"Songs");
    EXPECT_TRUE(exists("Q/Songs"));
}

TEST_F(Panel, NewPlaylistHoldsTheSelection) {
    write("P/a.wav", 3);
    write("P/b.mp3", 3);
    // Takes the first number, so the name suggested for the new list has to be NewPlaylist2.
    write("P/NewPlaylist1.m3u", 0, "#EXTM3U\n");
    PanelFileExplorer& panel = open(folder("P"));
    select(panel.file_list(), L"a.wav");
    select(panel.file_list(), L"b.mp3");
    panel.execute_command(L"NewPlaylist");
    EXPECT_EQ(panel.file_list().rename_edit().get_text(), L"NewPlaylist2");
    // The suggestion is committed unchanged. Only then is the list there to open, and the panel
    // switches to it.
    type_and_commit(panel, panel.file_list().rename_edit().get_text());
    ASSERT_TRUE(panel.is_playlist_mode());
    EXPECT_EQ(panel.get_current_folder(), join_path(folder("P"), L"NewPlaylist2.m3u"));
    // Read again from the disk, so the check covers the written file and not just what the panel
    // shows; the files keep the order of the rows.
    auto list = playlist::open_playlist(join_path(folder("P"), L"NewPlaylist2.m3u"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items().size(), 2u);
    EXPECT_EQ(file_name_of(list->items()[0].path), L"a.wav");
    EXPECT_EQ(file_name_of(list->items()[1].path), L"b.mp3");
}

TEST_F(Panel, NewFolderAndDelete) {
    write("N/x.wav", 3);
    PanelFileExplorer& panel = open(folder("N"));
    // The new folder starts as a row with its name being edited. The suggested NewFolder1 is
    // overwritten before the commit.
    panel.execute_command(L"NewFolder");
    EXPECT_EQ(panel.file_list().rename_edit().get_text(), L"NewFolder1");
    type_and_commit(panel, L"Fresh");
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.path() / "N/Fresh"));
    // Fresh and x.wav make two; a leftover row from the edit would be a third.
    EXPECT_EQ(panel.file_list().get_row_count(), 2) << "the placeholder row is gone";
    select(panel.file_list(), L"x.wav");
    answer = false;
    panel.execute_command(L"Delete");
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(exists("N/x.wav")) << "No keeps the file";
    // Selected again, so the second Delete does not rely on the selection outliving the refused
    // one.
    select(panel.file_list(), L"x.wav");
    answer = true;
    panel.execute_command(L"Delete");
    EXPECT_FALSE(exists("N/x.wav"));
}

TEST_F(Panel, WavToMp3RefusesAnMp3) {
    write("W/song.mp3", 3);
    PanelFileExplorer& panel = open(folder("W"));
    int conversions = 0;
    // Counts calls instead of converting. The menu disables this entry for an mp3, but
    // execute_command is called past the menu, so the command itself has to refuse the file.
    panel.hooks().convert = [&](const std::wstring&, const std::wstring&) { ++conversions; };
    select(panel.file_list(), L"song.mp3");
    panel.execute_command(L"WavToMp3");
    EXPECT_EQ(conversions, 0);
    EXPECT_TRUE(exists("W/song.mp3")) << "the source is never its own target";
    EXPECT_TRUE(questions.empty());
}

// What a stand-in mailer wrote: it writes a part file and renames it, so the file appears whole. The
// mailer runs detached; on a busy machine it may take a while to start.
std::string written_whole(const std::string& path) {
    // Looks every 10 milliseconds for up to 60 seconds. If the file never appears, the stream does
    // not open and the result is empty, which fails the caller's comparison. The steady clock
    // keeps the limit unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Panel, MailHandsThePathToTheMailer) {
    // A blank, an apostrophe and double quotes in one name: a path put through a shell without
    // quoting would be split or changed on its way.
    const std::wstring file = write("M/it's a \"memo\".wav", 3);
    const std::string log = m_dir.file("mailer.log");
    const std::string mailer = m_dir.file("mailer.sh");
    {
        // The inner block closes the script before it is run, so its text is completely on the
        // disk by then.
        std::ofstream script(mailer);
        // Writes one line per argument, which shows where one argument ends and the next begins.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log << ".part'\nmv '"
               << log << ".part' '" << log << "'\n";
    }
    std::filesystem::permissions(mailer, std::filesystem::perms::owner_all);
    testing_support::ScopedEnv env;
    env.set("TAMBERLIVOXEN_MAILER", mailer);
    PanelFileExplorer& panel = open(folder("M"));
    select(panel.file_list(), L"it's a \"memo\".wav");
    panel.execute_command(L"Mail");
    const std::string got = written_whole(log);
    // Exactly two arguments are expected, the option and the unchanged path; a path split at its
    // blank would give more lines.
    EXPECT_EQ(got, "--attach\n" + device::encode_file_name(file) + "\n");
}

TEST_F(Panel, MailReachesTheDesktopsMailHandler) {
    // This test needs the real tool, so it is skipped rather than failed on a machine without it.
    const std::string xdg_email = testing_support::find_tool("xdg-email");
    if (xdg_email.empty()) {
        GTEST_SKIP() << "xdg-email (xdg-utils) is not installed";
    }
    // A mail handler of our own, made the desktop's default for mailto: in temporary XDG folders.
    const std::string log = m_dir.file("handler.log");
    const std::string handler = m_dir.file("handler.sh");
    {
        // The shell's printf repeats its format for each argument, so every argument gets a line
        // here too.
        std::ofstream script(handler);
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << log << ".part'\nmv '" << log << ".part' '" << log
               << "'\n";
    }
    std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(m_dir.path() / "xdg-data/applications");
    std::filesystem::create_directories(m_dir.path() / "xdg-config");
    {
        // The desktop entry declares the handler for mailto: links, with %u standing for the link
        // in its command; the mimeapps list then makes it the default. Both are closed at the end
        // of the block, before the command runs.
        std::ofstream desktop(m_dir.path() / "xdg-data/applications/test-mail.desktop");
        desktop << "[Desktop Entry]\nType=Application\nName=Test mail\nExec=" << handler
                << " %u\nMimeType=x-scheme-handler/mailto;\n";
        std::ofstream mimeapps(m_dir.path() / "xdg-config/mimeapps.list");
        mimeapps << "[Default Applications]\nx-scheme-handler/mailto=test-mail.desktop\n";
    }
    testing_support::ScopedEnv env;
    // With a mailer set in the environment the command would use that one, as in the test before.
    // Without a desktop named, xdg-email takes its generic way instead of calling a desktop's own
    // mail tool.
    env.unset("TAMBERLIVOXEN_MAILER");
    env.unset("XDG_CURRENT_DESKTOP");
    env.unset("DESKTOP_SESSION");
    env.set("DISPLAY", ":99");
    env.set("XDG_DATA_HOME", m_dir.file("xdg-data"));
    // The search path for applications is narrowed to the same temporary folder as the user's
    // data, so the mail programs installed on the machine are not found.
    env.set("XDG_DATA_DIRS", m_dir.file("xdg-data"));
    env.set("XDG_CONFIG_HOME", m_dir.file("xdg-config"));
    const std::wstring file = write("M/a \"memo\".wav", 3);
    PanelFileExplorer& panel = open(folder("M"));
    select(panel.file_list(), L"a \"memo\".wav");
    panel.execute_command(L"Mail");
    const std::string got = written_whole(log);
    // The path travels inside a link, so the blank becomes %20 and each double quote %22, while
    // the slashes stay as they are.
    EXPECT_EQ(got, "mailto:?attach=" + m_dir.file("M") + "/a%20%22memo%22.wav\n");
}

TEST_F(Panel, PlayListModeEditsAndWritesBack) {
    for (const char* name : {"L/a.wav", "L/b.wav", "L/c.wav"}) {
        write(name, 3);
    }
    // Saved through the play list class, with full paths, so the panel opens a file in the format
    // it writes itself.
    playlist::ListM3U list;
    for (const wchar_t* name : {L"a.wav", L"b.wav", L"c.wav"}) {
        PlaylistItem item;
        item.path = join_path(folder("L"), name);
        list.items().push_back(item);
    }
    const std::wstring path = join_path(folder("L"), L"list.m3u");
    ASSERT_TRUE(list.save(path));
    // A play list can be the stored location; the panel then starts with the list open instead of
    // a folder.
    PanelFileExplorer& panel = open(path);
    ASSERT_TRUE(panel.is_playlist_mode()) << "the saved location was a play list";
    panel.update_menu_bar(nullptr);
    ControlListPlaylist& rows = panel.playlist_list();
    rows.select_only(0);
    panel.execute_command(L"MoveDown");
    EXPECT_EQ(names(rows), (std::vector<std::wstring>{L"b.wav", L"a.wav", L"c.wav"}));
    // The selection goes with the moved row. Without that, the MoveUp that follows would act on a
    // different item.
    EXPECT_EQ(rows.get_single_selected_row(), 1);
    panel.execute_command(L"MoveUp");
    panel.execute_command(L"MoveUp");  // at the top: nothing
    EXPECT_EQ(names(rows), (std::vector<std::wstring>{L"a.wav", L"b.wav", L"c.wav"}));
    EXPECT_EQ(rows.get_single_selected_row(), 0);
    rows.select_only(2);
    // The file is removed so that a write becomes visible: a MoveDown that changes nothing must
    // not bring it back. Its text is kept and restored below for the Delete.
    const std::string written = read(path);
    std::filesystem::remove(path);
    panel.execute_command(L"MoveDown");  // at the bottom: nothing either
    EXPECT_EQ(names(rows), (std::vector<std::wstring>{L"a.wav", L"b.wav", L"c.wav"}));
    EXPECT_EQ(rows.get_single_selected_row(), 2);
    EXPECT_FALSE(std::filesystem::exists(device::encode_file_name(path))) << "not written again";
    write("L/list.m3u", 0, written);
    panel.execute_command(L"SelectAll");
    EXPECT_EQ(rows.get_selected_count(), 3);
    // Row 1 is b.wav, so a.wav and c.wav are left, and the reopened file must have c.wav at index
    // 1.
    rows.select_only(1);
    panel.execute_command(L"Delete");
    EXPECT_TRUE(questions.empty()) << "rows of a play list go without a question";
    auto again = playlist::open_playlist(path);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->items().size(), 2u);
    EXPECT_EQ(file_name_of(again->items()[1].path), L"c.wav");
    // Up from a play list leads to the folder holding it, L, and not to the parent of L.
    panel.on_click(panel.inner().find_control(L"btnFolderUp"), {});
    EXPECT_FALSE(panel.is_playlist_mode());
    EXPECT_EQ(panel.get_current_folder(), folder("L"));
}

TEST_F(Panel, APlayListInsideAPlayListOpensByItsOwnPath) {
    // The inner list lies in a different folder from the outer one, so looking for its bare name
    // beside the outer list would not find it.
    write("Other/inner.m3u", 0, "#EXTM3U\n");
    wav("Lists/a.wav");
    playlist::ListM3U outer;
    // The third path is put into the list without its file ever being written; that is the entry
    // that cannot be opened.
    for (const std::wstring& path :
         {join_path(folder("Other"), L"inner.m3u"), join_path(folder("Lists"), L"a.wav"),
          join_path(folder("Gone"), L"missing.m3u")}) {
        PlaylistItem item;
        item.path = path;
        outer.items().push_back(item);
    }
    const std::wstring outer_path = join_path(folder("Lists"), L"outer.m3u");
    ASSERT_TRUE(outer.save(outer_path));
    PanelFileExplorer& panel = open(folder("Lists"));
    panel.file_list().select_path(outer_path);
    ASSERT_TRUE(panel.on_navigation_key(skinner::KEY_ENTER));
    ASSERT_TRUE(panel.is_playlist_mode());
    ASSERT_EQ(names(panel.playlist_list()),
              (std::vector<std::wstring>{L"inner.m3u", L"a.wav", L"missing.m3u"}));
    // A play list that cannot be opened changes nothing: the open list stays, and acts.
    panel.playlist_list().select_only(2);
    // Enter counts as handled even when opening fails; the failure shows in the one error
    // recorded.
    EXPECT_TRUE(panel.on_navigation_key(skinner::KEY_ENTER));
    EXPECT_EQ(errors.size(), 1u) << "said so";
    EXPECT_TRUE(panel.is_playlist_mode());
    // The location must still be the outer list. Had it changed with the failed opening, the
    // Delete below would act in the wrong place.
    EXPECT_EQ(panel.get_current_folder(), outer_path);
    EXPECT_TRUE(panel.playlist_list().is_visible());
    EXPECT_FALSE(panel.file_list().is_visible());
    panel.execute_command(L"Delete");  // the selected row of the open list, never the list's own file
    EXPECT_TRUE(exists("Lists/outer.m3u"));
    EXPECT_EQ(names(panel.playlist_list()), (std::vector<std::wstring>{L"inner.m3u", L"a.wav"}));
    // One that can be opened opens where it lies.
    panel.playlist_list().select_only(0);
    EXPECT_TRUE(panel.on_navigation_key(skinner::KEY_ENTER));
    EXPECT_TRUE(panel.is_playlist_mode());
    EXPECT_EQ(panel.get_current_folder(), join_path(folder("Other"), L"inner.m3u"));
    // Read from the disk after the panel has moved on to the inner list: three entries were saved
    // and one deleted, so two must be left.
    auto again = playlist::open_playlist(outer_path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->items().size(), 2u) << "the outer list was written back before leaving it";
}

// Each recording command reaches its own hook with the one selected file (Insert with none); without
// exactly one selected file, Overwrite and Append do nothing.
TEST_F(Panel, RecordingCommandsHandTheSelectedFileToTheirOwnHook) {
    const std::wstring a = wav("a.wav");
    const std::wstring b = wav("b.wav");
    PanelFileExplorer& panel = open(folder());
    std::vector<std::wstring> calls;
    // The hooks are replaced on the open panel. Each writes its own word before the path, so a
    // command that reaches the wrong hook shows in the comparison.
    panel.hooks().record_overwrite = [&](const std::wstring& path) { calls.push_back(L"overwrite " + path); };
    panel.hooks().record_append = [&](const std::wstring& path) { calls.push_back(L"append " + path); };
    panel.hooks().record_insert = [&] { calls.push_back(L"insert"); };
    // Each case gives the command, the files selected for it and the calls expected. Two files for
    // Overwrite and none for Append both expect no call, while Insert is called without any file.
    const struct {
        const wchar_t* command;
        std::vector<std::wstring> selected;
        std::vector<std::wstring> calls;
    } cases[] = {
        {L"Overwrite", {a}, {L"overwrite " + a}},
        {L"Append", {b}, {L"append " + b}},
        {L"Insert", {}, {L"insert"}},
        {L"Overwrite", {a, b}, {}},
        {L"Append", {}, {}},
    };
    for (const auto& c : cases) {
        // Row -1 clears the selection. This is needed because select() only adds rows, and the
        // files of the case before would still count.
        panel.file_list().select_only(-1);
        for (const std::wstring& path : c.selected) {
            select(panel.file_list(), file_name_of(path));
        }
        calls.clear();
        panel.execute_command(c.command);
        EXPECT_EQ(calls, c.calls) << device::encode_ansi(c.command) << " with " << c.selected.size()
                                  << " selected";
    }
    EXPECT_FALSE(m_document->is_recording()) << "the hooks took every call";
}

}  // namespace
}  // namespace explorer_testing
