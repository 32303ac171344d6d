// The play-list list over the four formats: what it shows, that opening never rewrites the file, and that
// an edit is written back in the format read, with items it does not show kept at their places. The
// written files are read back by other readers: xmllint for the XML forms, a python M3U reader.
#include <cstdio>
#include <memory>

#include "document/playlist/list_asx.h"
#include "document/playlist/list_m3u.h"
#include "document/playlist/list_multi_tracker.h"
#include "document/playlist/list_offline_radio.h"
#include "document/playlist/open_playlist.h"
#include "explorer/lists/control_list_playlist.h"
#include "foundation/path_text.h"
#include "tests/explorer/explorer_panel_fixture.h"
#include "tests/support/outside_tool.h"

namespace explorer_testing {
namespace {

// Takes play lists through the control from file to rows and back to the file. Each test saves a
// sample list with the playlist classes, loads it into a ControlListPlaylist, edits or refuses
// something, and then looks at the file or the control. The sample holds an item the control does
// not show, so row numbers and item numbers differ, and the tests check that edits by row still
// reach the right items. Results are read again through open_playlist and, where possible, by
// programs outside the project.
class PlaylistList : public ExplorerPanelFixture {
  protected:
    // The types are registered before any load, as they decide which items get a row. The list is
    // built on a pointer to the form, so the form must outlive it; the tests declare the form
    // first, and it is destroyed last.
    std::unique_ptr<ControlListPlaylist> make_list(skinner::Form& form) {
        auto list = std::make_unique<ControlListPlaylist>(&form, L"lstPlaylist");
        show_sound_files(*list);
        show_playlist_files(*list);
        return list;
    }
    // A list of the format with a wav, an MP3 in capitals, a text file and an ogg, saved at `path`.
    void save_sample(playlist::List& list, const std::wstring& path) {
        // The text file stands third, between shown items, so that a mix-up of row and item
        // numbers would show. Only the list is saved: the files it names are not created here, and
        // their items get rows all the same.
        for (const wchar_t* name : {L"one.wav", L"TWO.MP3", L"notes.txt", L"three.ogg"}) {
            PlaylistItem item;
            item.path = join_path(folder(), name);
            item.duration = 12.0;
            item.metadata[L"title"] = std::wstring(L"Title of ") + name;
            list.items().push_back(item);
        }
        // A fatal assertion works only in a function returning void, and it leaves this helper,
        // not the test that called it.
        ASSERT_TRUE(list.save(path));
    }
    // Reads the file without the control, so items that get no row are seen as well. A file that
    // cannot be opened gives an empty result, which then fails the caller's comparison.
    std::vector<std::wstring> paths_in(const std::wstring& path) {
        std::vector<std::wstring> out;
        auto list = playlist::open_playlist(path);
        if (list) {
            for (const auto& item : list->items()) {
                out.push_back(file_name_of(item.path));
            }
        }
        return out;
    }
    int run(const std::string& command) { return std::system(command.c_str()); }
};

TEST_F(PlaylistList, EveryFormatLoadsEditsAndWritesBackInItsOwnFormat) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<playlist::List>()> make;
        const wchar_t* format;
        bool xml;
    };
    const std::vector<Case> cases = {
        {"m3u", [] { return std::make_unique<playlist::ListM3U>(); }, L"M3U", false},
        {"asx", [] { return std::make_unique<playlist::ListASX>(); }, L"ASX", true},
        {"mtr", [] { return std::make_unique<playlist::ListMultiTracker>(); }, L"mtr", true},
        {"log", [] { return std::make_unique<playlist::ListOfflineRadio>(); }, L"log", true},
    };
    // An empty path means the tool was not found; the XML check below is then skipped and the
    // other checks still run.
    const std::string xmllint = testing_support::find_tool("xmllint");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every format under the explorer's extension: the content decides.
        const std::wstring path =
            join_path(folder(), device::decode_ansi(std::string("list-") + c.name + ".m3u"));
        auto original = c.make();
        save_sample(*original, path);
        // The whole content is kept, so that a write_back without an edit can be shown to leave
        // the file the same byte for byte.
        const std::string before = read(path);

        skinner::Form form(nullptr, m_properties.get(), L"TplExplorer");
        auto list = make_list(form);
        ASSERT_TRUE(list->load(path));
        EXPECT_EQ(list->get_playlist()->format_name(), c.format);
        ASSERT_EQ(list->get_row_count(), 3) << "the text file gets no row";
        EXPECT_EQ(list->rows()[1].name, L"TWO.MP3");
        EXPECT_TRUE(list->write_back());
        EXPECT_EQ(read(path), before) << "no edit, no write";

        // The items are one, TWO, notes, three and the rows one, TWO, three. The swap exchanges
        // the first two items, four.wav is added at the end, and skip.txt is not taken in because
        // its type is not registered.
        list->swap_rows(0, 1);
        list->add_file(write("four.wav", 4));
        list->add_file(write("skip.txt", 4));
        ASSERT_TRUE(list->write_back());
        EXPECT_EQ(paths_in(path), (std::vector<std::wstring>{L"TWO.MP3", L"one.wav", L"notes.txt",
                                                             L"three.ogg", L"four.wav"}))
            << "the hidden item stays where it was; the new sound file goes last";
        auto again = playlist::open_playlist(path);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->format_name(), c.format) << "written back in the format it was read in";
        if (c.xml && !xmllint.empty()) {
            EXPECT_EQ(run(xmllint + " --noout '" + device::encode_file_name(path) + "'"), 0);
        }
        if (!c.xml) {
            // Another reader of ours: a plain python M3U reader that skips comments.
            const std::string script = TLX_SOURCE_DIR "/tests/explorer/lists/read_m3u.py";
            FILE* pipe =
                popen(("python3 " + script + " '" + device::encode_file_name(path) + "'").c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string out;
            char buffer[512];
            // The output is collected up to its end before pclose, which waits for the script and
            // returns its status; 0 means it ran without an error.
            while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
                out += buffer;
            }
            EXPECT_EQ(pclose(pipe), 0);
            EXPECT_EQ(out, "TWO.MP3\none.wav\nnotes.txt\nthree.ogg\nfour.wav\n");
        }
    }
}

TEST_F(PlaylistList, RemovingRowsKeepsTheOthersAndTheHiddenItems) {
    const std::wstring path = join_path(folder(), L"list.m3u");
    playlist::ListM3U original;
    save_sample(original, path);
    skinner::Form form(nullptr, m_properties.get(), L"TplExplorer");
    auto list = make_list(form);
    ASSERT_TRUE(list->load(path));
    list->set_row_selected(0, true);
    // Row 2 is three.ogg, which is item 3 in the file because notes.txt has no row. Taking the row
    // number for the item number would remove notes.txt instead.
    list->set_row_selected(2, true);
    list->remove_selected_rows();
    EXPECT_EQ(list->get_row_count(), 1);
    // The selection must not outlive the removed rows, or its indexes would point at other rows or
    // past the end.
    EXPECT_TRUE(list->get_selected_rows().empty());
    ASSERT_TRUE(list->write_back());
    EXPECT_EQ(paths_in(path), (std::vector<std::wstring>{L"TWO.MP3", L"notes.txt"}));
}

TEST_F(PlaylistList, RefusalsChangeNothing) {
    skinner::Form form(nullptr, m_properties.get(), L"TplExplorer");
    auto list = make_list(form);
    EXPECT_FALSE(list->write_back()) << "no list held";
    const std::wstring path = join_path(folder(), L"list.m3u");
    playlist::ListM3U original;
    save_sample(original, path);
    ASSERT_TRUE(list->load(path));
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    const std::wstring garbage = write("garbage.m3u", 0, std::string("\x01\x02not a play list\x00", 19));
    // The refused file must not cost the list already loaded: its path and its three rows are
    // checked after the failure.
    EXPECT_FALSE(list->load(garbage));
    EXPECT_EQ(list->get_playlist_path(), path) << "the list stays as it was";
    EXPECT_EQ(list->get_row_count(), 3);
}

}  // namespace
}  // namespace explorer_testing
