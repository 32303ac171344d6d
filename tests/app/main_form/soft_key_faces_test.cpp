// The program's forms in the two soft-key faces, a Pocket PC with soft keys and a Smartphone, from the
// default skins: the main form's keys (Record on the left, the menu on the right, Stop in it), the
// settings dialog opened from that menu with OK on its left key, and, on a Smartphone, the pages in the
// dialog's right key. With TLX_SCREENSHOT_DIR set each is saved there as "main-<face>-<size>.png",
// "main-<face>-menu-<size>.png", "settings-<face>-<size>.png" and "settings-<face>-menu-<size>.png"
// (scripts/screenshots.sh).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/settings/settings_form.h"
#include "device/base/platform.h"
#include "device/base/text_encoding.h"
#include "device/gdi/surface_png.h"
#include "device/shell/menu.h"
#include "device/shell/shell_popups.h"
#include "device/window/virtual_keys.h"
#include "foundation/path_macros.h"
#include "tests/app/main_form/dialog_script.h"
#include "tests/app/main_form/main_form_fixture.h"
#include "tests/app/support/soft_keys.h"

namespace app_testing {
namespace {

// Puts the main form and its settings dialog through a run per platform and screen size, and
// compares soft-key labels and menu rows with what that platform should show. The fixture holds
// the platform and language in force, keep_screen takes a picture, and right_menu reads a menu
// from inside the popup listener while the menu is still open. That listener has to be set before
// the key that opens the menu is sent. The settings dialog is examined by a script step, which
// hands its findings out to the test to be checked once the dialog is closed.
struct Face {
    device::Platform platform;
    const char* name;
    device::Size screen;
};

// Gives for example "smartphone-240x320".
std::string face_name(const Face& face) {
    return std::string(face.name) + "-" + std::to_string(face.screen.width) + "x" +
           std::to_string(face.screen.height);
}

class SoftKeyFacesTest : public MainFormTest, public ::testing::WithParamInterface<Face> {
  protected:
    // m_platform is a member rather than a local of SetUp, so it lives from before SetUp until
    // after TearDown and the form is built and taken down on the same platform.
    SoftKeyFacesTest() : m_platform(GetParam().platform) {
        m_real_clock = true;
        m_screen_size = GetParam().screen;
    }
    void SetUp() override {
        MainFormTest::SetUp();
        install_program_files();
        // If one of these assertions fails, GoogleTest skips the test body but still runs
        // TearDown. The language is chosen explicitly because the tests compare English texts such
        // as "Record" and "Menu".
        ASSERT_TRUE(dialog_properties().skin().is_valid());
        ASSERT_TRUE(dialog_properties().set_language(expanded_path(L"%app_path%/English.lng")));
        write_pcm_wav("Documents/Interview.wav", 8000, 1, 8000);
        write_pcm_wav("Documents/Voice memo.wav", 8000, 1, 8000);
    }
    void TearDown() override {
        // Cleared before the base class takes the form down, so no popup can call into a test that
        // has already ended.
        device::set_shell_popup_listener({});
        MainFormTest::TearDown();
    }

    // Queued messages are handled and the shell refreshed before the frame is read, so the picture
    // shows the state the test has reached. Both happen even when nothing is saved.
    void keep_screen(const std::string& what) {
        skinner::pump_messages();
        m_shell->refresh();
        if (const char* dir = std::getenv("TLX_SCREENSHOT_DIR")) {
            const Face& face = GetParam();
            // "main" on the first face gives "main-softkeys-480x640", and with m_suffix set to
            // "menu" it gives "main-softkeys-menu-480x640".
            const std::string name = what + "-" + face.name + (m_suffix.empty() ? "" : "-" + m_suffix) + "-" +
                                     std::to_string(face.screen.width) + "x" +
                                     std::to_string(face.screen.height);
            EXPECT_TRUE(device::save_surface_png(m_screen->frame(), std::string(dir) + "/" + name + ".png"));
        }
    }
    // Opens the right key's menu, keeps its picture and its rows, and closes it again.
    std::vector<std::wstring> right_menu(const std::string& what) {
        std::vector<std::wstring> rows;
        device::set_shell_popup_listener([&](device::ShellPopup, device::WindowId menu) {
            for (const device::MenuEntry& e : device::popup_menu_entries(menu)) {
                // Only separators are left out. A grayed row is kept, since the callers ask
                // whether a row is there and not whether it can be chosen.
                if (!(e.flags & device::MF_SEPARATOR)) {
                    rows.push_back(e.text);
                }
            }
            // Set just for this one picture, so that the menu's file does not replace the one of
            // the form without its menu.
            m_suffix = "menu";
            keep_screen(what);
            m_suffix.clear();
            device::MemoryScreenBackend::key(device::VK_ESCAPE);
        });
        device::MemoryScreenBackend::key(device::VK_F2);
        skinner::pump_messages();
        // The lambda refers to locals of this call, so it must not stay installed after the
        // return.
        device::set_shell_popup_listener({});
        return rows;
    }
    // Compares whole texts: "Play mode" does not count as "Play", which the check for the
    // Smartphone's play entry relies on.
    static bool has(const std::vector<std::wstring>& rows, const std::wstring& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    }

    device::ScopedPlatform m_platform;
    std::string m_suffix;
};

TEST_P(SoftKeyFacesTest, TheMainFormsTransportStandsOnItsSoftKeys) {
    form().explorer().select_path(wpath("Documents/Interview.wav"));
    skinner::pump_messages();
    keep_screen("main");
    EXPECT_EQ(soft_key_texts(form()), (std::pair<std::wstring, std::wstring>{L"Record", L"Menu"}));
    const std::vector<std::wstring> rows = right_menu("main");
    for (const wchar_t* row : {L"File", L"Play mode", L"Cut", L"Stop"}) {
        EXPECT_TRUE(has(rows, row)) << device::encode_ansi(row) << " is not in the menu";
    }
    // Comparing the two truth values tests both directions: the row must be there on a Smartphone
    // and must be missing on a Pocket PC.
    EXPECT_EQ(has(rows, L"Play"), GetParam().platform == device::Platform::Smartphone)
        << "only a Smartphone's play button is a menu entry";
}

TEST_P(SoftKeyFacesTest, TheSettingsDialogHasOkOnItsLeftKey) {
    form();
    std::pair<std::wstring, std::wstring> keys;
    std::vector<std::wstring> rows;
    DialogScript script;
    // The step answers false while no settings form is the modal one. The form is reachable only
    // while it is open, so its labels and rows are copied into locals of the test before F1 closes
    // it.
    script.then([&] {
        auto* settings = modal_form<SettingsForm>();
        if (settings == nullptr) {
            return false;
        }
        keep_screen("settings");
        keys = soft_key_texts(*settings);
        if (GetParam().platform == device::Platform::Smartphone) {
            rows = right_menu("settings");
        }
        device::MemoryScreenBackend::key(device::VK_F1);  // OK
        return true;
    });
    form().on_command(L"Settings");
    skinner::pump_messages();
    // Without this check a step that never ran would show up below only as empty labels.
    ASSERT_TRUE(script.done() && !script.timed_out());
    EXPECT_EQ(keys.first, L"OK");
    if (GetParam().platform == device::Platform::Smartphone) {
        EXPECT_EQ(keys.second, L"Menu");
        for (const wchar_t* row : {L"Record", L"Play", L"Skin"}) {
            EXPECT_TRUE(has(rows, row)) << device::encode_ansi(row) << " is not a page in the menu";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, SoftKeyFacesTest,
                         ::testing::Values(Face{device::Platform::PocketPcSoftKeys, "softkeys", {480, 640}},
                                           Face{device::Platform::PocketPcSoftKeys, "softkeys", {240, 320}},
                                           Face{device::Platform::Smartphone, "smartphone", {480, 640}},
                                           Face{device::Platform::Smartphone, "smartphone", {240, 320}}),
                         [](const auto& info) {
                             std::string n = face_name(info.param);
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter's name, so "softkeys-480x640" becomes "softkeys_480x640".
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

}  // namespace
}  // namespace app_testing
