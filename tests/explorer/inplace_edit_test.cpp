// The explorer's in-place edits (rename, new folder, new play list) against what may happen while a
// name is being typed: the folder listed again, the list sorted, the explorer sent elsewhere; the name
// proposed for a new folder; and the clipboard a new play list leaves alone.
#include <functional>

#include "document/playlist/open_playlist.h"
#include "foundation/path_text.h"
#include "tests/explorer/panel_fixture.h"

namespace explorer_testing {
namespace {

class InplaceEdit : public PanelFixture {
  protected:
    // The panel renaming b.wav of folder A (a.wav 30 bytes, b.wav 10, c.wav 20, sorted by name), the
    // name "renamed" typed but not yet confirmed.
    PanelFileExplorer& renaming() {
        write("A/a.wav", 30);
        write("A/b.wav", 10);
        write("A/c.wav", 20);
        write("C/x.wav", 5);
        write("C/y.wav", 5);
        PanelFileExplorer& panel = open(folder("A"));
        panel.set_sort(SortName);
        select(panel.file_list(), L"b.wav");
        panel.execute_command(L"Rename");
        EXPECT_EQ(panel.file_list().get_inplace_control(), &panel.file_list().rename_edit());
        panel.file_list().rename_edit().set_text(L"renamed");
        return panel;
    }
    // Nothing was renamed anywhere, and no edit is left running to be confirmed later.
    void expect_nothing_renamed(PanelFileExplorer& panel) {
        ControlListFiles& list = panel.file_list();
        EXPECT_EQ(list.get_inplace_control(), nullptr) << "the edit ended";
        EXPECT_FALSE(list.rename_edit().is_visible());
        list.end_inplace_edit(true);  // a late confirmation (focus lost) has nothing to confirm
        for (const char* name : {"A/a.wav", "A/b.wav", "A/c.wav", "C/x.wav", "C/y.wav"}) {
            EXPECT_TRUE(exists(name)) << name;
        }
        EXPECT_FALSE(exists("A/renamed.wav"));
        EXPECT_FALSE(exists("C/renamed.wav"));
    }
};

TEST_F(InplaceEdit, ARenameNeverReachesAnotherFile) {
    struct Case {
        const char* what;
        std::function<void(PanelFileExplorer&)> meanwhile;
    };
    const Case cases[] = {
        // A recording ended elsewhere: the document tells the explorer to go there and select it.
        {"a finished recording in another folder",
         [&](PanelFileExplorer& panel) {
             ChangeNotice finished;
             finished.text = join_path(folder("C"), L"x.wav");
             panel.notify(finished);
             EXPECT_EQ(panel.get_current_folder(), folder("C"));
         }},
        // The folder listed again with a new file in front of the one being renamed.
        {"the folder listed again",
         [&](PanelFileExplorer& panel) {
             write("A/0.wav", 1);
             panel.execute_command(L"Refresh");
         }},
        // Sorted by size the rows are b, c, a: another file stands where b.wav stood.
        {"the list sorted", [&](PanelFileExplorer& panel) { panel.on_click(&panel.sort_button(2), {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_dir.path() / "A");
        std::filesystem::remove_all(m_dir.path() / "C");
        PanelFileExplorer& panel = renaming();
        c.meanwhile(panel);
        expect_nothing_renamed(panel);
        m_panel.reset();
    }
}

TEST_F(InplaceEdit, ARenameConfirmedInPlaceRenamesItsFile) {
    PanelFileExplorer& panel = renaming();
    panel.file_list().end_inplace_edit(true);
    EXPECT_TRUE(exists("A/renamed.wav"));
    EXPECT_FALSE(exists("A/b.wav"));
    EXPECT_TRUE(exists("A/a.wav"));
    EXPECT_TRUE(exists("A/c.wav"));
}

TEST_F(InplaceEdit, NewFolderProposesAFreeNameThatCanBeTaken) {
    folder("N/NewFolder1");
    write("N/NewFolder2.", 1);  // a name with a trailing dot is another name on this system
    PanelFileExplorer& panel = open(folder("N"));
    panel.execute_command(L"NewFolder");
    EXPECT_EQ(panel.file_list().rename_edit().get_text(), L"NewFolder2");
    type_and_commit(panel, panel.file_list().rename_edit().get_text());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.path() / "N/NewFolder2"));
}

TEST_F(InplaceEdit, NewPlaylistLeavesTheClipboardAsItWas) {
    write("From/cut.wav", 3);
    write("P/a.wav", 3);
    folder("To");
    PanelFileExplorer& panel = open(folder("From"));
    select(panel.file_list(), L"cut.wav");
    panel.execute_command(L"Cut");
    panel.open_path(folder("P"), false);
    select(panel.file_list(), L"a.wav");
    panel.execute_command(L"NewPlaylist");
    type_and_commit(panel, L"songs");
    ASSERT_TRUE(panel.is_playlist_mode());
    const auto list = playlist::open_playlist(join_path(folder("P"), L"songs.m3u"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items().size(), 1u);
    EXPECT_EQ(list->items()[0].path, join_path(folder("P"), L"a.wav")) << "the selection went into it";
    // The cut still waits: pasting elsewhere moves what was cut, and nothing else.
    EXPECT_EQ(panel.clipboard_paths(), (std::vector<std::wstring>{join_path(folder("From"), L"cut.wav")}));
    panel.open_path(folder("To"), false);
    panel.execute_command(L"Paste");
    EXPECT_TRUE(exists("To/cut.wav"));
    EXPECT_FALSE(exists("From/cut.wav"));
    EXPECT_TRUE(exists("P/a.wav"));
    EXPECT_FALSE(exists("To/a.wav"));
}

}  // namespace
}  // namespace explorer_testing
