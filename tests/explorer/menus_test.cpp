// The enable and show rules of the two context menus and the eleven menu-bar entries, as tables over the
// explorer's state; and the panel applying them to its menu-bar entries.
#include <map>

#include "device/screen/memory/memory_screen_backend.h"
#include "device/shell/menu.h"
#include "device/shell/shell_popups.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"
#include "skinner/forms/message_loop.h"

#include "explorer/explorer_menus.h"
#include "tests/explorer/panel_fixture.h"

namespace explorer_testing {
namespace {

// Passed to the menu builders where they take a caption lookup, so these tests need no language
// file. They compare ids, so the captions it yields do not matter to them.
std::wstring same(const std::wstring& id) {
    return id;
}

// The enabled entries of a menu, sub-menu entries as "Beam/Infrared".
std::vector<std::wstring> enabled(const skinner::MenuItem& root) {
    std::vector<std::wstring> out;
    // Visits the direct children of the root and no deeper: Beam counts as one entry, and the
    // tables below do not see whether Infrared and Mail are enabled.
    for (const auto& item : root.children) {
        if (item.enabled) {
            out.push_back(item.id);
        }
    }
    return out;
}

// Sets the count and the extension together, since the single-file rules read both. The extension
// is written without its dot, as in "wav"; the other fields keep their defaults.
ExplorerMenuState one_file(const std::wstring& extension) {
    ExplorerMenuState s;
    s.files_selected = 1;
    s.single_file_extension = extension;
    return s;
}

TEST(ExplorerMenus, FileListMenuOrderAndSeparators) {
    skinner::MenuItem root = file_list_menu(ExplorerMenuState{}, same);
    std::vector<std::wstring> ids;
    std::vector<std::wstring> separated;
    // Collects ids and separators in one walk, so the entries are checked in the order in which
    // they would be drawn.
    for (const auto& item : root.children) {
        ids.push_back(item.id);
        if (item.separator_after) {
            separated.push_back(item.id);
        }
    }
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"Cut", L"Copy", L"Paste", L"Delete", L"Rename", L"NewFolder",
                                              L"NewPlaylist", L"Beam", L"Bookmarks", L"Id3Tags", L"WavToMp3",
                                              L"Route", L"Properties", L"Refresh"}));
    // Six marks cut the fourteen entries into groups of 5, 2, 4, 1, 1 and 1. Refresh carries the
    // mark too, although no entry follows it at this level.
    EXPECT_EQ(separated, (std::vector<std::wstring>{L"Rename", L"NewPlaylist", L"WavToMp3", L"Route",
                                                    L"Properties", L"Refresh"}));
    // The children can be reached by id, as here, or by position, as in the two checks below; Beam
    // is copied out together with its own children.
    const skinner::MenuItem beam = root.children[L"Beam"];
    ASSERT_EQ(beam.children.size(), 2);
    EXPECT_EQ(beam.children[0].id, L"Infrared");
    EXPECT_EQ(beam.children[1].id, L"Mail");
}

TEST(ExplorerMenus, FileListMenuRules) {
    struct Case {
        const char* what;
        ExplorerMenuState state;
        std::vector<std::wstring> enabled;
    };
    // The default state has the folders shown: NewFolder is expected for it, and is missing from
    // the next case, where show_folders alone is turned off.
    ExplorerMenuState nothing;
    ExplorerMenuState nothing_hidden_folders;
    nothing_hidden_folders.show_folders = false;
    // Paste in the file list needs both flags, paths on the clipboard and a source other than the
    // open folder. The same_folder case clears only the second one and loses Paste again.
    ExplorerMenuState waiting = nothing;
    waiting.clipboard_has_paths = true;
    waiting.clipboard_elsewhere = true;
    ExplorerMenuState same_folder = waiting;
    same_folder.clipboard_elsewhere = false;
    // A folder has no extension and sets its own flag. Rename stays enabled for it, while Beam,
    // Bookmarks, Route and Properties, which a single sound file gets, do not.
    ExplorerMenuState folder = one_file(L"");
    folder.single_file_is_folder = true;
    // With two files the entries that act on exactly one, such as Rename, Beam and Properties, go
    // off; Cut, Copy and Delete stay.
    ExplorerMenuState two;
    two.files_selected = 2;
    const std::vector<Case> cases = {
        {"nothing selected", nothing, {L"NewFolder", L"NewPlaylist", L"Refresh"}},
        {"folders hidden", nothing_hidden_folders, {L"NewPlaylist", L"Refresh"}},
        {"a clipboard from elsewhere", waiting, {L"Paste", L"NewFolder", L"NewPlaylist", L"Refresh"}},
        {"a clipboard from here", same_folder, {L"NewFolder", L"NewPlaylist", L"Refresh"}},
        {"one wav",
         one_file(L"wav"),
         {L"Cut", L"Copy", L"Delete", L"Rename", L"NewFolder", L"NewPlaylist", L"Beam", L"Bookmarks",
          L"WavToMp3", L"Route", L"Properties", L"Refresh"}},
        {"one mp3",
         one_file(L"mp3"),
         {L"Cut", L"Copy", L"Delete", L"Rename", L"NewFolder", L"NewPlaylist", L"Beam", L"Bookmarks",
          L"Id3Tags", L"Route", L"Properties", L"Refresh"}},
        {"one folder",
         folder,
         {L"Cut", L"Copy", L"Delete", L"Rename", L"NewFolder", L"NewPlaylist", L"Refresh"}},
        {"two files", two, {L"Cut", L"Copy", L"Delete", L"NewFolder", L"NewPlaylist", L"Refresh"}},
    };
    // The whole list of enabled ids is compared, so an entry enabled by mistake fails a case just
    // as a missing one does. The case's text names the failing row of the table.
    for (const Case& c : cases) {
        EXPECT_EQ(enabled(file_list_menu(c.state, same)), c.enabled) << c.what;
    }
}

TEST(ExplorerMenus, PlaylistMenuRules) {
    // No row is selected and playlist_rows keeps its default, yet SelectAll is expected, so that
    // entry does not depend on a selection.
    ExplorerMenuState none;
    none.playlist_mode = true;
    EXPECT_EQ(enabled(playlist_menu(none, same)),
              (std::vector<std::wstring>{L"AddFile", L"AddFolder", L"SelectAll"}));
    // One mp3 row is selected and paths wait on the clipboard. Unlike the file list cases,
    // clipboard_elsewhere is not set here and Paste is still expected. Id3Tags comes with the mp3
    // extension.
    ExplorerMenuState one = none;
    one.playlist_selected = 1;
    one.playlist_single_row = 0;
    one.playlist_single_extension = L"mp3";
    one.clipboard_has_paths = true;
    EXPECT_EQ(enabled(playlist_menu(one, same)),
              (std::vector<std::wstring>{L"Paste", L"AddFile", L"AddFolder", L"Delete", L"SelectAll",
                                         L"Bookmarks", L"Id3Tags", L"Properties"}));
}

// "id:image" of each shown entry, "-" after it when disabled, "|" when a separator follows.
std::vector<std::wstring> shown(const ExplorerMenuState& s) {
    std::vector<std::wstring> out;
    // Hidden entries are dropped, so one comparison covers visibility, order, image, enabled state
    // and separator. "ShowFolder:9|" is shown with image 9, enabled and followed by a separator;
    // "Paste:13-" is shown but disabled.
    for (const auto& e : menu_bar_entries(s)) {
        if (e.shown) {
            out.push_back(e.id + L":" + std::to_wstring(e.image) + (e.enabled ? L"" : L"-") +
                          (e.separator ? L"|" : L""));
        }
    }
    return out;
}

TEST(ExplorerMenus, MenuBarEntries) {
    // One file is selected and nothing is on the clipboard, which is why only Paste is disabled.
    // The states below are copies of this one with a few fields changed.
    ExplorerMenuState folder_mode;
    folder_mode.files_selected = 1;
    EXPECT_EQ(shown(folder_mode),
              (std::vector<std::wstring>{L"ShowFolder:9|", L"RecordOperation:5", L"Cut:11", L"Copy:12",
                                         L"Paste:13-", L"Delete:16"}));
    // Two changes at once: hiding the folders turns the ShowFolder image from 9 to 10, and
    // dropping the selection disables Cut, Copy and Delete.
    ExplorerMenuState hidden = folder_mode;
    hidden.show_folders = false;
    hidden.files_selected = 0;
    EXPECT_EQ(shown(hidden), (std::vector<std::wstring>{L"ShowFolder:10|", L"RecordOperation:5", L"Cut:11-",
                                                        L"Copy:12-", L"Paste:13-", L"Delete:16-"}));
    // Record operations replace the four file entries with Overwrite, Append and Insert; the two
    // leading entries stay. With one file selected and nothing playing, Insert is the disabled
    // one.
    ExplorerMenuState record = folder_mode;
    record.record_operations = true;
    EXPECT_EQ(shown(record), (std::vector<std::wstring>{L"ShowFolder:9|", L"RecordOperation:5",
                                                        L"Overwrite:6", L"Append:8", L"Insert:7-"}));
    // Playing reverses the three: Insert becomes available, and Overwrite and Append are disabled
    // although the file is still selected.
    record.playing = true;
    EXPECT_EQ(shown(record), (std::vector<std::wstring>{L"ShowFolder:9|", L"RecordOperation:5",
                                                        L"Overwrite:6-", L"Append:8-", L"Insert:7"}));
    // In play list mode only Delete and the two moves are shown. Of three rows, row 0 has nothing
    // above it, so MoveUp is disabled; row 2 is the last, so MoveDown is.
    ExplorerMenuState list;
    list.playlist_mode = true;
    list.playlist_rows = 3;
    list.playlist_selected = 1;
    list.playlist_single_row = 0;
    EXPECT_EQ(shown(list), (std::vector<std::wstring>{L"Delete:16", L"MoveUp:14-", L"MoveDown:15"}));
    list.playlist_single_row = 2;
    EXPECT_EQ(shown(list), (std::vector<std::wstring>{L"Delete:16", L"MoveUp:14", L"MoveDown:15-"}));
    // Taken unfiltered, so hidden entries have their place too: the z-order is the index plus 3,
    // which gives the first entry 3 and the second 4, whatever the state shows.
    const auto entries = menu_bar_entries(list);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].z_order, static_cast<int>(i) + 3);
    }
}

// A name of its own is needed because googletest does not let TEST and TEST_F share one suite, and
// ExplorerMenus is built with TEST.
class PanelMenus : public PanelFixture {};

TEST_F(PanelMenus, PanelAppliesTheRulesAndRunsTheChosenEntry) {
    write("a.wav", 3);
    PanelFileExplorer& panel = open(folder());
    panel.set_visible(true);
    // The entries are read only after update_menu_bar has applied the panel's state to them, so it
    // is called again after the command below.
    panel.update_menu_bar(nullptr);
    EXPECT_TRUE(panel.menu_entry(L"Cut").is_visible());
    EXPECT_FALSE(panel.menu_entry(L"Cut").is_enabled()) << "nothing selected";
    EXPECT_FALSE(panel.menu_entry(L"MoveUp").is_visible());
    // Switches the bar to the recording entries: Cut disappears rather than being disabled, and
    // Overwrite takes its place.
    panel.execute_command(L"RecordOperation");
    panel.update_menu_bar(nullptr);
    EXPECT_FALSE(panel.menu_entry(L"Cut").is_visible());
    EXPECT_TRUE(panel.menu_entry(L"Overwrite").is_visible());
    // A tap-and-hold: the menu the hook was shown, and the entry chosen runs.
    chosen = L"ShowFolder";
    // Kept from before the command, so the last check holds whichever way the setting starts.
    const bool folders = m_document->settings().show_folders;
    skinner::GridCellEvent cell;
    // Called directly, without a pen. The fixture's popup hook stores the menu and returns
    // `chosen`, and the panel runs that entry before this call returns.
    panel.on_item_context_menu(&panel.file_list(), cell);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].children[0].caption, L"Cut") << "captions from the language file";
    EXPECT_EQ(menus[0].children[L"NewPlaylist"].caption, L"New Play List");
    EXPECT_NE(m_document->settings().show_folders, folders);
}

// On a landscape screen the file menu is taller than the screen.
class LandscapePanelMenus : public PanelFixture {
  protected:
    // Set in the constructor because googletest calls SetUp after it, and the screen size has to
    // be in place by then.
    LandscapePanelMenus() { m_screen_size = {640, 480}; }
    // The screen point over the middle of a row of the list.
    device::Point row_on_screen(ControlListFiles& list, int row) {
        const skinner::Point at = list.get_position();
        const skinner::Point size = list.get_size();
        // Searches downwards, so the first match is the top line of the row; half the row height
        // then leads to its middle. A row 20 high found at y 50 gives 60.
        for (int y = at.y; y < at.y + size.y; ++y) {
            const auto place = list.locate({at.x + size.x / 3, y});
            if (place.zone == 1 && place.row == row) {
                const int middle = y + list.get_row_height(row) / 2;
                return device::client_to_screen(m_form->get_window(), {at.x + size.x / 3, middle});
            }
        }
        // ADD_FAILURE is used because ASSERT macros cannot stand in a function that returns a
        // value. The caller goes on with a default point, and the test is already marked as
        // failed.
        ADD_FAILURE() << "row " << row << " not shown";
        return {};
    }
};

TEST_F(LandscapePanelMenus, ATapAndHoldOnAFileOffersEveryEntryOnTheScreen) {
    const std::wstring file = write("memo.wav", 3);
    PanelFileExplorer& panel = open(folder());
    std::vector<std::wstring> shown_for;
    panel.hooks().popup = nullptr;  // the real menu
    panel.hooks().properties = [&](const std::wstring& path) { shown_for.push_back(path); };
    // The form must be up and in front, and its pending messages handled, before the rows can be
    // located and tapped.
    m_form->show(true);
    device::set_foreground_window(m_form->get_window());
    panel.set_visible(true);
    skinner::pump_messages();
    ASSERT_EQ(panel.file_list().get_row_count(), 1);
    // Properties is enabled for a single selected file, so the row is selected before the menu is
    // asked for.
    panel.file_list().select_only(0);
    std::vector<std::wstring> offered;
    // Runs while the menu is open, before control is back in the test body, so whatever should
    // happen to the menu has to be sent from in here.
    device::set_shell_popup_listener([&](device::ShellPopup, device::WindowId menu) {
        const device::Rect window = device::get_window_rect(menu);
        EXPECT_GE(window.top, 0);
        EXPECT_LE(window.bottom, 480) << "the menu ends on the screen";
        EXPECT_LE(window.right, 640);
        const auto entries = device::popup_menu_entries(menu);
        int properties = -1;
        for (size_t i = 0; i < entries.size(); ++i) {
            // Separators are not offered entries, but they still count in the index `i`, because
            // the item rectangles are asked for by position in the full list.
            if ((entries[i].flags & device::MF_SEPARATOR) == 0) {
                offered.push_back(entries[i].text);
                EXPECT_LE(device::popup_menu_item_rect(menu, static_cast<int>(i)).bottom, window.bottom)
                    << device::encode_ansi(entries[i].text);
            }
            if (entries[i].text == L"Properties") {
                properties = static_cast<int>(i);
            }
        }
        // Still -1 if no entry had that text. The macro leaves only this listener, not the test.
        ASSERT_GE(properties, 0);
        // A pen reaches only what is on the screen.
        const device::Rect r = device::popup_menu_item_rect(menu, properties);
        // If the entry lies off the screen, Escape closes the menu instead, so the test reaches
        // its end and fails there with no path recorded.
        if (r.bottom <= 480 && r.right <= 640) {
            device::MemoryScreenBackend::tap({r.left + 4, (r.top + r.bottom) / 2});
        } else {
            device::MemoryScreenBackend::key(device::VK_ESCAPE);
        }
    });
    device::MemoryScreenBackend::secondary_tap(row_on_screen(panel.file_list(), 0));
    skinner::pump_messages();
    // The listener refers to local variables of this test, so it is removed before they go out of
    // scope.
    device::set_shell_popup_listener({});
    ASSERT_FALSE(offered.empty()) << "the menu came up";
    // The last entry having been offered shows that the menu was not cut short; the check before
    // it keeps back() off an empty vector.
    EXPECT_EQ(offered.back(), L"Refresh");
    EXPECT_EQ(shown_for, (std::vector<std::wstring>{file})) << "Properties was within reach and chosen";
}

}  // namespace
}  // namespace explorer_testing
