// A file renamed in the explorer on Smartphone with the keyboard only: the in-place rename edit is a
// native edit window over the name's cell, the name without its extension selected in it; the typed name
// replaces it, Backspace mends it, Enter in the window ends the edit and the file has the new name (its
// extension kept). With TLX_SCREENSHOT_DIR set, the open edit is saved there as
// explorer-rename-smartphone-240x320.png (scripts/explorer-screenshots.sh). The platform is chosen once
// per process: these tests have an executable of their own.
#include "device/gdi/colour.h"
#include "device/widgets/edit_window.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"
#include "skinner/forms/message_loop.h"
#include "skinner/forms/platform.h"
#include "skinner/skin/skin_platform.h"
#include "tests/explorer/panel/panel_fixture.h"

namespace explorer_testing {
namespace {

class SmartphoneRename : public PanelFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(skinner::set_platform_for_tests(true, false) || skinner::is_smartphone());
        PanelFixture::SetUp();
    }
    static void type(const std::wstring& text) {
        for (wchar_t c : text) {
            device::MemoryScreenBackend::type_character(static_cast<uint32_t>(c));
        }
        skinner::pump_messages();
    }
    static void press(uint32_t key) {
        device::MemoryScreenBackend::key(key);
        skinner::pump_messages();
    }
    // The default skins are made for Pocket PC: their forms are looked up as Pocket PC forms.
    skinner::ScopedSmartphoneSkin m_pocket_pc_skin{false};
};

TEST_F(SmartphoneRename, TheKeyboardRenamesAFileThroughTheNativeEdit) {
    write("Recordings/Memo 05 mar 07 14-03-09.wav", 48000);
    write("Recordings/Lecture.mp3", 2000);
    PanelFileExplorer& panel = open(folder("Recordings"));
    m_form->show(true);
    device::set_foreground_window(m_form->get_window());
    skinner::pump_messages();
    if (!m_form->is_active()) {
        m_form->set_active(true);  // made in front before its window was hooked: its activation passed by
    }
    panel.set_visible(true);
    panel.set_focus();
    panel.file_list().set_focus();
    select(panel.file_list(), L"Memo 05 mar 07 14-03-09.wav");
    skinner::pump_messages();

    panel.execute_command(L"Rename");
    skinner::pump_messages();
    const device::WindowId native = device::get_focus();
    ASSERT_EQ(device::get_class_name(native), device::kEditClass) << "the rename edit's window has the keys";
    const auto view = [&] { return device::inspect_edit_window(native).value_or(device::EditWindowView{}); };
    EXPECT_EQ(view().text, L"Memo 05 mar 07 14-03-09");
    EXPECT_EQ(view().anchor, 0);
    EXPECT_EQ(view().caret, 23) << "the whole name selected";
    EXPECT_TRUE(device::is_window_visible(native));

    type(L"Interviews");
    press(device::VK_BACK);
    skinner::pump_messages();
    EXPECT_EQ(panel.file_list().rename_edit().get_text(), L"Interview") << "copied back from the window";
    if (const char* dir = std::getenv("TLX_SCREENSHOT_DIR")) {
        m_shell->refresh();
        device::save_surface_png(m_screen->frame(),
                                 std::string(dir) + "/explorer-rename-smartphone-240x320.png");
    }
    press(device::VK_RETURN);
    EXPECT_TRUE(exists("Recordings/Interview.wav"));
    EXPECT_FALSE(exists("Recordings/Memo 05 mar 07 14-03-09.wav"));
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(device::is_window_visible(native)) << "the edit ended";
    EXPECT_NE(device::get_focus(), native);
}

}  // namespace
}  // namespace explorer_testing
