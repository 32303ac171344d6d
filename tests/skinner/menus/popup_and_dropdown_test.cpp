// Popup menus at a point return the chosen id and listener; drop-down forms close on a tap outside them
// and when the capture moves elsewhere.
#include <cstdlib>

#include "device/gdi/surface_png.h"
#include "device/shell/menu.h"
#include "device/shell/shell_popups.h"
#include "device/window/virtual_keys.h"
#include "skinner/forms/form_combo.h"
#include "skinner/forms/message_loop.h"
#include "skinner/menus/menu_item.h"
#include "tests/skinner/forms/form_fixture.h"

namespace skinner::testing {
namespace {

// Opens popup menus and drop-down forms and drives them with simulated taps and keys. Both block
// the test until they close, so the input is arranged beforehand: a shell popup listener acts when
// a menu appears, and script() queues the steps for a drop-down. Most popup tests share the tree
// that record() builds, and look at the returned id and at the listener handed back through the
// out pointer. TearDown removes the popup listener, which refers to locals of the test.
class PopupTest : public FormFixture {
  protected:
    void TearDown() override {
        device::set_shell_popup_listener({});
        FormFixture::TearDown();
    }
    // A record with three entries; the second has a listener of its own, the third a shortcut.
    MenuItem record() {
        MenuItem item(L"root", L"");
        item.children.push_back(MenuItem(L"cmdOpen", L"Open"));
        MenuItem save(L"cmdSave", L"Save");
        save.listener = &m_listener;
        save.separator_after = true;
        // Adds a copy, so the listener and the separator flag have to be set before this line.
        item.children.push_back(save);
        MenuItem quit(L"cmdQuit", L"Quit");
        quit.shortcut = L"Ctrl+Q";
        quit.separator_after = true;  // the last entry never gets one
        item.children.push_back(quit);
        return item;
    }
    Recorder m_listener;
};

TEST_F(PopupTest, ChoosingAnEntryReturnsItsIdAndListener) {
    Form form(nullptr, m_properties.get(), L"Main");
    std::vector<device::MenuEntry> entries;
    device::set_shell_popup_listener([&](device::ShellPopup kind, device::WindowId window) {
        ASSERT_EQ(kind, device::ShellPopup::Menu);
        // Pictures are written only when the variable is set; the refresh brings the frame up to
        // date before it is saved.
        if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
            m_shell->refresh();
            device::save_surface_png(m_screen->frame(), std::string(shots) + "/popup_menu.png");
        }
        // Entry 1, counted from zero, is Save; the separator comes after it and does not shift its
        // position.
        const device::Rect r = device::popup_menu_item_rect(window, 1);
        tap({r.left + 2, r.top + 2});
    });
    Listener* chosen = nullptr;
    EXPECT_EQ(record().popup(&form, {30, 40}, &chosen), L"cmdSave");
    EXPECT_EQ(chosen, &m_listener);
}

TEST_F(PopupTest, EntriesCarryShortcutsAndSeparatorsButNotAfterTheLast) {
    const device::MenuId menu = device::create_popup_menu();
    CommandTable commands;
    record().append_children(menu, commands, true);
    const auto entries = device::get_menu_entries(menu);
    // Open, Save, the separator after Save, and Quit make four; the separator asked for after Quit
    // is dropped. The table starts empty, so commands count from 0 here and not from 100 as on a
    // menu bar.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].command, 0u);
    EXPECT_EQ(entries[2].flags, device::MF_SEPARATOR);
    EXPECT_EQ(entries[3].text, L"Quit\tCtrl+Q");
    EXPECT_EQ(commands.ids, (std::vector<std::wstring>{L"cmdOpen", L"cmdSave", L"cmdQuit"}));
    device::destroy_menu(menu);
}

TEST_F(PopupTest, CancelledMenusAnswerNothing) {
    Form form(nullptr, m_properties.get(), L"Main");
    const std::vector<std::function<void(device::WindowId)>> cancels = {
        [&](device::WindowId w) {
            const device::Rect r = device::get_window_rect(w);
            // Taps 5 pixels right of the menu if that is still on the 240-pixel screen, else near
            // the left edge: a right edge of 120 gives 125, while 238 would give 243 and so
            // becomes 2.
            tap({r.right + 5 < 240 ? r.right + 5 : 2, 300});  // outside the menu
        },
        [&](device::WindowId) { device::MemoryScreenBackend::key(device::VK_ESCAPE); },
    };
    for (const auto& cancel : cancels) {
        device::set_shell_popup_listener([&](device::ShellPopup, device::WindowId w) { cancel(w); });
        // Starts as a real listener, so the null afterwards shows that the call cleared it.
        Listener* chosen = &m_listener;
        EXPECT_EQ(record().track_popup_menu(&form, {10, 10}, HAlignment::Left, VAlignment::Top, &chosen),
                  L"");
        EXPECT_EQ(chosen, nullptr);
    }
    // An empty record shows an empty menu.
    device::set_shell_popup_listener([&](device::ShellPopup, device::WindowId) {
        // Return finds no entry to choose, and Escape follows it so that the menu is sure to get a
        // cancel.
        device::MemoryScreenBackend::key(device::VK_RETURN);
        device::MemoryScreenBackend::key(device::VK_ESCAPE);
    });
    EXPECT_EQ(MenuItem(L"empty", L"").popup(&form, {10, 10}), L"");
}

TEST_F(PopupTest, KeysMoveTheHighlightAndEnterChooses) {
    Form form(nullptr, m_properties.get(), L"Main");
    device::set_shell_popup_listener([&](device::ShellPopup, device::WindowId) {
        // Three presses of Down reach Quit, the third entry, although a separator stands between
        // it and Save.
        for (uint32_t vk : {device::VK_DOWN, device::VK_DOWN, device::VK_DOWN, device::VK_RETURN}) {
            device::MemoryScreenBackend::key(vk);
        }
    });
    Listener* chosen = &m_listener;
    EXPECT_EQ(record().popup(&form, {10, 10}, &chosen), L"cmdQuit");
    EXPECT_EQ(chosen, nullptr);  // an entry without a listener
}

class DropdownTest : public FormFixture {};

TEST_F(DropdownTest, ClosesOnATapOutsideIt) {
    Form form(nullptr, m_properties.get(), L"Main");
    Swatch under(&form, L"swA", device::rgb(1, 2, 3));
    FormCombo drop(&form, m_properties.get(), L"Drop", nullptr, {40, 60}, {100, 80});
    Swatch item(&drop, L"swItem", device::rgb(4, 5, 6));
    // The position passed in is relative to the form, which starts 26 pixels down the screen, so y
    // becomes 86.
    EXPECT_EQ(drop.get_window_position(), (Point{40, 26 + 60}));
    script({
        [&] {
            tap(on_screen(drop, {10, 10}));
        },  // inside: reaches the list
        [&] {
            tap(on_screen(form, {200, 200}));
        },
    });
    // No step closes the drop-down itself, so the loop returns only because the second tap did.
    run_message_loop(&drop);
    EXPECT_EQ(item.taps, 1);
    EXPECT_EQ(under.taps, 0);  // the closing press goes no further
    EXPECT_EQ(device::get_focus(), form.get_window());
}

TEST_F(DropdownTest, ClosesWhenTheCaptureMovesElsewhere) {
    Form form(nullptr, m_properties.get(), L"Main");
    FormCombo drop(&form, m_properties.get(), L"Drop", nullptr, {40, 60}, {100, 80});
    // The drop-down holds the capture as soon as it is constructed; losing it is what ends the
    // loop below.
    EXPECT_EQ(device::get_capture(), drop.get_window());
    script({[&] { device::set_capture(form.get_window()); }});
    run_message_loop(&drop);
    // Shows that the loop ended after the step had run and not before it.
    EXPECT_TRUE(script_done());
    // The step left the capture with the form's window, so it is released before the next test.
    device::release_capture();
}

}  // namespace
}  // namespace skinner::testing
