// A file renamed on a Smartphone as its user does it, with keys alone, in the main form of the default
// skin: Down selects the explorer's first file, the menu key (Apps) opens the file's menu, Rename is
// chosen with Down and Enter; the name without its extension stands selected in the native edit window
// over the row, typing replaces it, the Back key (Escape) deletes a character, and Enter ends the edit:
// the file has the new name and its extension. With TLX_SCREENSHOT_DIR set, the open edit is saved there
// as "main-smartphone-rename-<size>.png" (scripts/screenshots.sh).
#include <cstdlib>
#include <string>

#include "device/base/platform.h"
#include "device/gdi/surface_png.h"
#include "device/shell/menu.h"
#include "device/shell/shell_popups.h"
#include "device/widgets/edit_window.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"
#include "tests/app/main_form/main_form_fixture.h"

namespace app_testing {
namespace {

class SmartphoneRenameTest : public MainFormTest, public ::testing::WithParamInterface<device::Size> {
  protected:
    SmartphoneRenameTest() : m_platform(device::Platform::Smartphone) {
        m_real_clock = true;
        m_screen_size = GetParam();
    }
    void SetUp() override {
        MainFormTest::SetUp();
        install_program_files();
        write_pcm_wav("Documents/Voice memo.wav", 8000, 1, 8000);
    }
    void TearDown() override {
        device::set_shell_popup_listener({});
        MainFormTest::TearDown();
    }
    static void press(uint32_t key) {
        device::MemoryScreenBackend::key(key);
        skinner::pump_messages();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    device::ScopedPlatform m_platform;
};

TEST_P(SmartphoneRenameTest, TheKeyboardRenamesAFileThroughTheNativeEdit) {
    form();
    press(device::VK_DOWN);
    // The file's menu: Down to its Rename row (rows that cannot be chosen are passed over), then Enter.
    bool offered = false;
    device::set_shell_popup_listener([&](device::ShellPopup, device::WindowId menu) {
        int downs = 0;
        for (const device::MenuEntry& e : device::popup_menu_entries(menu)) {
            if ((e.flags & (device::MF_SEPARATOR | device::MF_GRAYED)) != 0) {
                continue;
            }
            ++downs;
            if (e.text == L"Rename") {
                offered = true;
                break;
            }
        }
        for (int i = 0; i < downs; ++i) {
            device::MemoryScreenBackend::key(device::VK_DOWN);
        }
        device::MemoryScreenBackend::key(device::VK_RETURN);
    });
    press(device::VK_APPS);
    device::set_shell_popup_listener({});
    ASSERT_TRUE(offered) << "the file's menu has no Rename";

    const device::WindowId native = device::get_focus();
    ASSERT_EQ(device::get_class_name(native), device::kEditClass) << "the rename edit's window has the keys";
    const auto shown = [&] { return device::inspect_edit_window(native).value_or(device::EditWindowView{}); };
    EXPECT_EQ(shown().text, L"Voice memo");
    EXPECT_EQ(shown().anchor, 0);
    EXPECT_EQ(shown().caret, 10) << "the whole name selected";

    for (wchar_t c : std::wstring(L"Interviews")) {
        device::MemoryScreenBackend::type_character(static_cast<uint32_t>(c));
    }
    skinner::pump_messages();  // typed before Back is pressed (the shell posts Back ahead of queued input)
    press(device::VK_ESCAPE);  // Back: one character less
    EXPECT_EQ(shown().text, L"Interview");
    m_shell->refresh();
    if (const char* dir = std::getenv("TLX_SCREENSHOT_DIR")) {
        const std::string size = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
        EXPECT_TRUE(device::save_surface_png(m_screen->frame(),
                                             std::string(dir) + "/main-smartphone-rename-" + size + ".png"));
    }
    press(device::VK_RETURN);
    EXPECT_TRUE(exists("Documents/Interview.wav"));
    EXPECT_FALSE(exists("Documents/Voice memo.wav"));
    EXPECT_FALSE(device::is_window_visible(native)) << "the edit ended";
}

INSTANTIATE_TEST_SUITE_P(Screens, SmartphoneRenameTest,
                         ::testing::Values(device::Size{480, 640}, device::Size{240, 320}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace app_testing
