// The folder combo box and a string list in the default skin's explorer panel, over a temporary folder,
// saved as screenshots when TLX_SCREENSHOT_DIR is set (scripts/grid-controls-screenshots.sh): the panel
// with a scrolled list, then the combo box's folder tree dropped down.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "device/base/text_encoding.h"
#include "device/gdi/surface_png.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/controls/grid/control_combo_box_folder_tree.h"
#include "skinner/controls/grid/control_list.h"
#include "tests/skinner/controls/control_test_form.h"
#include "tests/support/temp_dir.h"

namespace skinner::testing {
namespace {

// The test builds the default skin's explorer panel over a temporary folder and checks how the
// list scrolls and how the folder drop-down follows a path. It needs the skin already built on
// disk. The drop-down is driven by steps queued before it is opened, since the opening call comes
// back only once the window is closed. Screenshots are an extra, written along the way when a
// folder for them is given.
class ExplorerControlsDemo : public ControlsFixture {};

TEST_F(ExplorerControlsDemo, Screenshots) {
    const std::filesystem::path folder_of_skin = std::filesystem::path(TLX_BINARY_DIR) / "skins" / "Default";
    ASSERT_TRUE(std::filesystem::is_directory(folder_of_skin))
        << folder_of_skin << " is missing: build the default skins first (the skins target)";
    // The skin's pictures lie beside it; the fixture's picture files serve them from memory.
    for (const auto& entry : std::filesystem::directory_iterator(folder_of_skin)) {
        if (entry.path().extension() == ".png") {
            std::ifstream in(entry.path(), std::ios::binary);
            // The pictures are stored under their bare file names, without the folder.
            files.folder[device::decode_file_name(entry.path().filename().string())] =
                PictureBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    const std::wstring skin = device::decode_file_name((folder_of_skin / "Default.skin").string());
    PropertiesImplOptions options;
    options.workarea = ScreenSize{240, 268};
    // This replaces the fixture's own properties, and it must come before the form is made,
    // because the form is given a plain pointer to them.
    m_properties =
        std::make_unique<Properties>(std::make_unique<PropertiesImpl>(skin, ScreenSize{240, 320}, options));
    ASSERT_TRUE(m_properties->skin().is_valid()) << "build the default skins first";
    testing_support::TempDir dir;
    for (const char* name : {"Music", "Notes", "Recordings", "Recordings/2026", "Recordings/Interviews",
                             "Storage Card", "Storage Card/Music"}) {
        std::filesystem::create_directories(dir.path() / "Documents" / name);
    }
    const std::wstring root = device::decode_file_name((dir.path() / "Documents").string());

    // Declared before the form, so it is in place while the form is built and goes only after it.
    AutoControlsInstalled autos;
    Form form(nullptr, m_properties.get(), L"TplExplorer", &owner);
    ControlComboBoxFolderTree folder(&form, L"cmbFolder");
    ControlListStringSelectionStrategySingleRow list(&form, L"lstFilelist");
    folder.set_path(root);
    folder.get_path_frame().set_text(root + L"/Recordings/Interviews");  // as a choice leaves it
    for (int i = 1; i <= 12; ++i) {
        list.items().push_back(L"Interview " + std::to_wstring(i) + L" 2026-12-26.mp3");
    }
    list.refresh();
    // With twelve items and four rows in view, making row 6 current scrolls just far enough: rows
    // 3 to 6 show.
    list.set_current_row(6);
    activate(form);
    list.set_focus();
    paint_now();
    EXPECT_EQ(list.get_first_visible_row(), 3) << "four rows show; the current row is the last of them";
    const char* shots = std::getenv("TLX_SCREENSHOT_DIR");
    if (shots != nullptr) {
        device::save_surface_png(m_screen->frame(), std::string(shots) + "/explorer_controls.png");
    }
    // Filled in while the window is open, so that it holds the path as the key left it, before
    // Escape closes the window.
    std::wstring chosen;
    // A failed assertion in a step ends that step and not the whole test. The key sent at the end
    // of the first step has taken effect by the second, which is why the path is read there.
    script({[&] {
                ASSERT_NE(folder.get_dropdown_tree(), nullptr);
                EXPECT_EQ(folder.get_dropdown_tree()->get_current_node()->get_display_name(), L"Interviews");
                paint_now();
                if (shots != nullptr) {
                    device::save_surface_png(m_screen->frame(), std::string(shots) + "/folder_tree_open.png");
                }
                device::MemoryScreenBackend::key(device::VK_LEFT);
            },
            [&] {
                chosen = folder.get_path();
                device::MemoryScreenBackend::key(device::VK_ESCAPE);
            }});
    folder.open_dropdown_window();
    EXPECT_FALSE(folder.is_dropped_down());
    // Interviews is a closed folder, so Left has nothing to close and goes up to Recordings. The
    // path follows the move at once, while the root set at the start stays as it was.
    EXPECT_EQ(chosen, root + L"/Recordings") << "left moves to the parent folder";
    EXPECT_EQ(folder.get_root_path(), root);
}

}  // namespace
}  // namespace skinner::testing
