// The file chooser on the default dialog skin over a temporary tree: what it shows at first, the type
// filter chosen in its drop-down, Up (to the parent with its trailing separator; nothing at the device
// root), several files chosen with the pen, and the answers of OK, Cancel and any other close.
#include "explorer/dialogs/select_file_form.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "device/window/virtual_keys.h"
#include "foundation/c_active_scheduler.h"
#include "foundation/path_text.h"
#include "tests/explorer/dialogs/explorer_forms_fixture.h"
#include "tests/support/temp_dir.h"

namespace explorer_testing {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::wstring>;

class SelectFileFormTest : public ExplorerFormsTest {
  protected:
    void SetUp() override {
        ExplorerFormsTest::SetUp();
        m_scheduler = std::make_unique<CActiveScheduler>();  // grids hold the action key on its timers
        use_screen({480, 640}, "skins/settings/settings.skin");
        // Storage Card/Music holds one file of each sound type, one in upper case, a text file and a
        // folder; Storage Card holds one MP3 of its own.
        // Deep enough that the folder frame, which keeps a path's end, never shows the random part.
        const fs::path card = m_tree.path() / "home" / "Field recordings" / "Storage Card";
        const fs::path music = card / "Music";
        fs::create_directories(music / "Live sets");
        // Sizes like real recordings' (sparse, so they cost no disk), for the gallery's picture.
        const std::pair<const char*, uintmax_t> files[] = {
            {"Concert.wav", 5300000},     {"Interview.mp3", 1900000}, {"Lecture.ogg", 3100000},
            {"Podcast.wma", 12400000},    {"SHOUT.WAV", 88200},       {"notes.txt", 900},
            {"Live sets/inside.wav", 100}};
        for (const auto& [name, size] : files) {
            std::ofstream(music / name, std::ios::binary) << "RIFF0000WAVE";
            fs::resize_file(music / name, size);
        }
        std::ofstream(card / "Card memo.mp3", std::ios::binary) << "ID3";
        m_card = device::decode_file_name(card.string());
        m_music = join_path(m_card, L"Music");
    }
    void TearDown() override {
        skinner::pump_messages();
        m_scheduler.reset();
        ExplorerFormsTest::TearDown();
    }
    static void click(SelectFileForm& form, const wchar_t* name) {
        form.on_click(form.find_control(name), {});
    }
    // What choosing a folder in the folder combo's drop-down does: the frame shows it, the form hears.
    static void choose_folder(SelectFileForm& form, const std::wstring& folder) {
        form.folder_combo().get_path_frame().set_text(folder);
        form.on_selection_changed(&form.folder_combo());
    }
    static Names listed(const SelectFileForm& form) {
        Names names;
        for (const FileItem& row : const_cast<SelectFileForm&>(form).file_list().rows()) {
            names.push_back(row.name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The form point at the middle of a row's name cell.
    static skinner::Point row_point(SelectFileForm& form, int row) {
        ControlListFilesWithHeader& list = form.file_list();
        const skinner::Point origin = list.get_painter().get_position();
        const int pitch = list.row_pitch();
        return {origin.x + list.get_column_edges()[ControlListFiles::kNameColumn] + 4,
                origin.y + list.get_header_height() + row * pitch + pitch / 2};
    }

    std::unique_ptr<CActiveScheduler> m_scheduler;
    testing_support::TempDir m_tree;
    std::wstring m_card;
    std::wstring m_music;
};

TEST_F(SelectFileFormTest, StartsAtTheDeviceRootWithEverySoundType) {
    SelectFileForm form(nullptr, m_properties.get());
    EXPECT_EQ(form.type_combo().get_selected_index(), 0);
    EXPECT_EQ(form.type_combo().get_frame().get_text(), L"Sound Files(*.mp3,*.wav,*.ogg,*.wma)");
    EXPECT_EQ(form.get_current_folder(), L"/");
    EXPECT_EQ(form.folder_combo().get_root_path(), L"/");
    ASSERT_EQ(form.folder_combo().get_path_frame().get_lines().size(), 1u);
    EXPECT_EQ(form.folder_combo().get_path_frame().get_lines()[0], L"My Device");
    EXPECT_EQ(form.file_list().get_folder(), L"/");
    for (const FileItem& row : form.file_list().rows()) {
        EXPECT_FALSE(row.is_folder) << row.name;
    }

    choose_folder(form, m_music);
    EXPECT_EQ(listed(form),
              (Names{L"Concert.wav", L"Interview.mp3", L"Lecture.ogg", L"Podcast.wma", L"SHOUT.WAV"}))
        << "sound files only: no text file, no folder";
}

TEST_F(SelectFileFormTest, TheTypeChosenInTheDropDownFiltersTheList) {
    const std::vector<FileType> types = sound_file_types();
    ASSERT_EQ(types.size(), 5u);
    EXPECT_EQ(types[4].caption, L"Wma files (*.wma)");
    struct Case {
        int row;
        std::wstring caption;
        Names names;
    };
    const Case cases[] = {
        {1, L"Mp3 files (*.mp3)", {L"Interview.mp3"}},
        {2, L"Wav files (*.wav)", {L"Concert.wav", L"SHOUT.WAV"}},
        {3, L"Ogg files (*.ogg)", {L"Lecture.ogg"}},
        {4, L"Wma files (*.wma)", {L"Podcast.wma"}},
        {0,
         L"Sound Files(*.mp3,*.wav,*.ogg,*.wma)",
         {L"Concert.wav", L"Interview.mp3", L"Lecture.ogg", L"Podcast.wma", L"SHOUT.WAV"}},
    };
    SelectFileForm form(nullptr, m_properties.get());
    choose_folder(form, m_music);
    int shown = 0;
    for (const Case& c : cases) {
        // Down or up to the row in the open drop-down, then Enter closes it.
        script({[&] {
            ASSERT_TRUE(form.type_combo().is_dropped_down());
            if (shown == 0 && c.row == 1) {
                paint_now();
                keep_screen("selectfiles-types-480x640");
            }
            for (; shown < c.row; ++shown)
                device::MemoryScreenBackend::key(device::VK_DOWN);
            for (; shown > c.row; --shown)
                device::MemoryScreenBackend::key(device::VK_UP);
            device::MemoryScreenBackend::key(device::VK_RETURN);
        }});
        form.type_combo().open_dropdown_window();
        EXPECT_EQ(form.type_combo().get_selected_index(), c.row);
        EXPECT_EQ(form.type_combo().get_frame().get_text(), c.caption);
        EXPECT_EQ(listed(form), c.names) << c.caption;
        EXPECT_EQ(form.get_current_folder(), m_music) << "the folder stays";
    }
    // The filter holds for the next folder too.
    script({[&] {
        device::MemoryScreenBackend::key(device::VK_DOWN);
        device::MemoryScreenBackend::key(device::VK_RETURN);
    }});
    form.type_combo().open_dropdown_window();
    choose_folder(form, m_card);
    EXPECT_EQ(listed(form), (Names{L"Card memo.mp3"}));
}

TEST_F(SelectFileFormTest, UpOpensTheParentAndDoesNothingAtTheDeviceRoot) {
    SelectFileForm form(nullptr, m_properties.get());
    choose_folder(form, m_music);
    click(form, L"btnUp");
    EXPECT_EQ(form.get_current_folder(), m_card + L"/") << "the parent with its trailing separator";
    EXPECT_EQ(form.file_list().get_folder(), m_card + L"/");
    EXPECT_EQ(listed(form), (Names{L"Card memo.mp3"}));
    EXPECT_EQ(form.get_selected_paths(), Names{});
    EXPECT_EQ(form.folder_combo().get_root_path(), L"/") << "the tree's root is not changed";

    // Up and up again reaches the device root, shown as "My Device"; one more does nothing.
    for (int guard = 0; form.get_current_folder() != L"/" && guard < 64; ++guard) {
        click(form, L"btnUp");
    }
    ASSERT_EQ(form.get_current_folder(), L"/");
    EXPECT_EQ(form.folder_combo().get_path_frame().get_lines()[0], L"My Device");
    const size_t rows = form.file_list().rows().size();
    click(form, L"btnUp");
    EXPECT_EQ(form.get_current_folder(), L"/");
    EXPECT_EQ(form.file_list().rows().size(), rows);
}

TEST_F(SelectFileFormTest, OkGivesTheFilesDraggedOverAsFullPaths) {
    SelectFileForm form(nullptr, m_properties.get());
    choose_folder(form, m_music);
    form.file_list().set_sort_order(SortName);
    form.file_list().sort();
    Names expected;
    script({[&] {
                // Rows 1 to 3 (by name: Interview, Lecture, Podcast) with one drag of the pen.
                device::MemoryScreenBackend::pen_down(on_screen(form, row_point(form, 1)));
                device::MemoryScreenBackend::pen_move(on_screen(form, row_point(form, 2)));
                device::MemoryScreenBackend::pen_move(on_screen(form, row_point(form, 3)));
                device::MemoryScreenBackend::pen_up(on_screen(form, row_point(form, 3)));
            },
            [&] {
                paint_now();
                keep_screen("selectfiles-480x640");
                for (int row : {1, 2, 3})
                    expected.push_back(form.file_list().get_row_path(row));
                click(form, L"btnOk");
            }});
    ASSERT_TRUE(form.run());
    EXPECT_EQ(expected, (Names{join_path(m_music, L"Interview.mp3"), join_path(m_music, L"Lecture.ogg"),
                               join_path(m_music, L"Podcast.wma")}));
    EXPECT_EQ(form.get_selected_paths(), expected);
    EXPECT_EQ(form.get_selected_files(), expected);
}

TEST_F(SelectFileFormTest, CancelAndAnyOtherCloseAnswerFalseWithFilesSelected) {
    for (bool cancel : {true, false}) {
        SelectFileForm form(nullptr, m_properties.get());
        choose_folder(form, m_music);
        script({[&] {
            form.file_list().select_only(0);
            ASSERT_EQ(form.get_selected_paths().size(), 1u);
            if (cancel)
                click(form, L"btnCancel");
            else
                form.close();
        }});
        EXPECT_FALSE(form.run()) << (cancel ? "btnCancel" : "close");
    }
}

TEST_F(SelectFileFormTest, TheHeaderNamesTheColumnsAndLeavesTheIconBlank) {
    SelectFileForm form(nullptr, m_properties.get());
    ControlListFilesWithHeader& list = form.file_list();
    EXPECT_EQ(list.get_header_height(), list.get_row_height(0));
    EXPECT_GT(list.get_header_height(), 0);
    EXPECT_EQ(list.header_text(0), L"");
    EXPECT_EQ(list.header_text(1), L"");
    EXPECT_EQ(list.header_text(ControlListFiles::kNameColumn),
              m_properties->translate(L"ControlListFilesHeaderName"));
    EXPECT_EQ(list.header_text(ControlListFiles::kNameColumn), L"Name");
    EXPECT_EQ(list.header_text(ControlListFiles::kDateColumn), L"Date");
    EXPECT_EQ(list.header_text(ControlListFiles::kSizeColumn), L"Size");
}

}  // namespace
}  // namespace explorer_testing
