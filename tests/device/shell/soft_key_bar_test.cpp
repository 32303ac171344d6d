// The soft-key bars along the bottom of the screen: two keys over half the bar each, tapped with the pen
// or pressed with F1 and F2 while their form is in front; the Smartphone's Back key (Escape) handed to
// the form as WM_HOTKEY once its bar takes it; the right key's menu opening from the bar's right edge.
#include <gtest/gtest.h>

#include "device/base/clock.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/menu.h"
#include "device/shell/menu_bar.h"
#include "device/shell/shell.h"
#include "device/shell/shell_popups.h"
#include "device/shell/shell_style.h"
#include "device/window/hot_keys.h"
#include "device/window/message_queue.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"
#include "tests/device/shell/shell_fixture.h"

namespace device {
namespace {

// One message as the owner's procedure received it. The defaulted comparison covers all three
// fields, so a test can compare a whole sequence at once, order included.
struct Seen {
    uint32_t message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    bool operator==(const Seen&) const = default;
};

class SoftKeyBarTest : public ShellFixture {
  protected:
    // The base goes first: it registers the window class and builds the shell that make_window
    // needs.
    void SetUp() override {
        ShellFixture::SetUp();
        m_owner = make_window(L"Owner");
        set_window_proc(m_owner, [this](WindowId w, uint32_t m, WParam wp, LParam lp) -> LResult {
            // Only these messages are recorded, so the expected sequences need not list painting,
            // activation and the like.
            if (m == WM_COMMAND || m == WM_HOTKEY || m == WM_KEYDOWN || m == WM_KEYUP ||
                m == WM_INITMENUPOPUP) {
                seen.push_back({m, wp, lp});
                if (m == WM_INITMENUPOPUP) {
                    // WM_INITMENUPOPUP carries the menu in wparam and comes before the menu is
                    // shown, so a menu created empty has its one entry by then. Each opening adds
                    // another, so a test that opens the same menu twice would find two.
                    append_menu(MenuId{static_cast<uint32_t>(wp)}, MF_STRING, 7, L"Seven");
                }
            }
            return default_window_proc(w, m, wp, lp);
        });
    }
    static Point centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    WindowId m_owner;
    // In order of arrival. Tests clear it between steps so that each comparison covers one step
    // only.
    std::vector<Seen> seen;
};

TEST_F(SoftKeyBarTest, TheSmartphonesKeysAreHalvesTappedOrPressedWithF1AndF2) {
    const WindowId bar = create_menu_bar(m_owner, kSmartphoneSoftKeyBar);
    ASSERT_TRUE(bar);
    ASSERT_EQ(menu_bar_button_count(bar), 2);
    EXPECT_EQ(menu_bar_buttons(bar)[0].command, kLeftSoftKey);
    EXPECT_EQ(menu_bar_buttons(bar)[1].command, kRightSoftKey);
    const int h = shell_style::strip_height();
    EXPECT_EQ(menu_bar_button_rect(bar, 0), (Rect{0, 320 - h, 120, 320}));
    EXPECT_EQ(menu_bar_button_rect(bar, 1), (Rect{120, 320 - h, 240, 320}));
    settle();
    // The middle of the left half, x = 60 of 0 to 120, read while the key has no text: the bare
    // colour that the search below compares with.
    const uint32_t empty_left = m_backend->pixel(60, 320 - h / 2);
    menu_bar_set_button_info(bar, kLeftSoftKey, L"Record", TBSTATE_ENABLED);
    menu_bar_set_button_info(bar, kRightSoftKey, L"Menu", TBSTATE_ENABLED);
    settle();
    // The text is drawn in the middle of its half.
    bool text_in_left_half = false;
    // Looks 20 pixels to either side of that middle over the bar's whole height; a single
    // differing pixel is enough.
    for (int x = 40; x < 80 && !text_in_left_half; ++x) {
        for (int y = 320 - h; y < 320; ++y) {
            text_in_left_half = text_in_left_half || m_backend->pixel(x, y) != empty_left;
        }
    }
    EXPECT_TRUE(text_in_left_half);

    MemoryScreenBackend::tap(centre(menu_bar_button_rect(bar, 0)));
    settle();
    // F2 comes before F1, so the expected right-then-left order shows that each key gives its own
    // command.
    MemoryScreenBackend::key(VK_F2);
    MemoryScreenBackend::key(VK_F1);
    settle();
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_COMMAND, kLeftSoftKey, 0},
                                       {WM_COMMAND, kRightSoftKey, 0},
                                       {WM_COMMAND, kLeftSoftKey, 0}}))
        << "the soft keys reach the form as its bar's commands, never as keys";

    seen.clear();
    // The new state lacks TBSTATE_ENABLED, which turns the key off for F1 and for the pen alike.
    menu_bar_set_button_info(bar, kLeftSoftKey, L"", TBSTATE_INDETERMINATE);
    MemoryScreenBackend::key(VK_F1);
    MemoryScreenBackend::tap(centre(menu_bar_button_rect(bar, 0)));
    settle();
    EXPECT_TRUE(seen.empty()) << "a key that is not enabled does nothing";
    // The bar was not made by make_window and so is not in the fixture's list; the test destroys
    // it itself.
    destroy_window(bar);
}

// Escape is pressed three times: with the bar present, after the bar has taken the key, and after
// the bar is destroyed. Only the second may arrive as WM_HOTKEY.
TEST_F(SoftKeyBarTest, BackReachesTheFormAsAHotKeyOnlyOnceTheBarTakesIt) {
    const WindowId bar = create_menu_bar(m_owner, kSmartphoneSoftKeyBar);
    ASSERT_TRUE(bar);
    settle();
    MemoryScreenBackend::key(VK_ESCAPE);
    settle();
    // In lparam the low word is the repeat count, 1. The release adds bit 30, the key was down
    // before, and bit 31, it is going up: 0xC0000001.
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_KEYDOWN, VK_ESCAPE, 1}, {WM_KEYUP, VK_ESCAPE, 0xC0000001}}));
    seen.clear();
    ASSERT_TRUE(menu_bar_override_back_key(bar));
    MemoryScreenBackend::key(VK_ESCAPE);
    settle();
    // A press and a release give one WM_HOTKEY each. The low word of lparam holds the modifiers,
    // where MOD_KEYUP marks the release, and the high word holds the key.
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_HOTKEY, VK_ESCAPE, make_lparam(0, VK_ESCAPE)},
                                       {WM_HOTKEY, VK_ESCAPE, make_lparam(MOD_KEYUP, VK_ESCAPE)}}));
    destroy_window(bar);
    seen.clear();
    MemoryScreenBackend::key(VK_ESCAPE);
    settle();
    // The two are the press and the release; the size is asserted first because seen[0] is read
    // next.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_KEYDOWN) << "the key is an ordinary one again once the bar is gone";
}

TEST_F(SoftKeyBarTest, KeysBelongToTheBarOfTheWindowInFront) {
    const WindowId bar = create_menu_bar(m_owner, kSmartphoneSoftKeyBar);
    ASSERT_TRUE(bar);
    // The key has to be enabled, or the empty list expected while the other window is in front
    // would prove nothing.
    menu_bar_set_button_info(bar, kLeftSoftKey, L"Record", TBSTATE_ENABLED);
    const WindowId other = make_window(L"Other");
    std::vector<WParam> other_keys;
    set_window_proc(other, [&](WindowId w, uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == WM_KEYDOWN) {
            other_keys.push_back(wp);
        }
        return default_window_proc(w, m, wp, lp);
    });
    set_foreground_window(other);
    settle();
    MemoryScreenBackend::key(VK_F1);
    settle();
    EXPECT_TRUE(seen.empty());
    // The other window has no bar, so F1 reaches it as an ordinary key press.
    EXPECT_EQ(other_keys, std::vector<WParam>{VK_F1});
    set_foreground_window(m_owner);
    settle();
    MemoryScreenBackend::key(VK_F1);
    settle();
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_COMMAND, kLeftSoftKey, 0}}));
    destroy_window(bar);
}

TEST_F(SoftKeyBarTest, ThePocketPcsSoftKeyMenusOpenAboveTheirHalves) {
    const WindowId bar = create_menu_bar(m_owner, 1117);
    ASSERT_TRUE(bar);
    // Removing the first button moves the rest down, so index 0 serves until the bar is empty.
    while (menu_bar_button_count(bar) > 0) {
        menu_bar_delete_button(bar, 0);
    }
    for (uint32_t command : {100u, 101u}) {
        ToolbarButton b;
        b.command = command;
        b.text = command == 100 ? L"Action" : L"Menu";
        b.has_text = true;
        b.style = TBSTYLE_DROPDOWN | BTNS_WHOLEDROPDOWN | TBSTYLE_AUTOSIZE;
        b.menu = create_popup_menu();
        // Inserting at the current count appends. The bar ends up with Action at 0, a separator at
        // 1, Menu at 2 and a separator at 3, which is why the second key is looked up at 2 below.
        menu_bar_insert_button(bar, menu_bar_button_count(bar), b);
        ToolbarButton separator;
        separator.style = TBSTYLE_SEP;
        menu_bar_insert_button(bar, menu_bar_button_count(bar), separator);
    }
    EXPECT_EQ(menu_bar_button_rect(bar, 2).left, 120) << "separators take no room between soft keys";
    settle();
    std::vector<Rect> menus;
    // Runs once for each menu, while it is open: notes where it stands, then Down and Enter choose
    // its only entry, command 7.
    set_shell_popup_listener([&](ShellPopup, WindowId menu) {
        menus.push_back(get_window_rect(menu));
        MemoryScreenBackend::key(VK_DOWN);
        MemoryScreenBackend::key(VK_RETURN);
    });
    MemoryScreenBackend::key(VK_F1);
    settle();
    MemoryScreenBackend::key(VK_F2);
    settle();
    ASSERT_EQ(menus.size(), 2u);
    const int bar_top = get_window_rect(bar).top;
    std::erase_if(seen, [](const Seen& s) { return s.message == WM_KEYUP; });  // Enter's, after its menu
    // Two messages for each menu, its opening and its command; the entries 0 and 2 read below must
    // exist.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(menus[0].left, 0);
    EXPECT_EQ(menus[0].bottom, bar_top);
    EXPECT_EQ(menus[1].right, 240) << "the right key's menu ends at the bar's right edge";
    EXPECT_EQ(menus[1].bottom, bar_top);
    // The menus' ids are not kept by the test, so wparam is compared with itself. The key is told
    // by the low word of lparam, its command 100 or 101.
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_INITMENUPOPUP, seen[0].wparam, make_lparam(100, 0)},
                                       {WM_COMMAND, 7, 0},
                                       {WM_INITMENUPOPUP, seen[2].wparam, make_lparam(101, 0)},
                                       {WM_COMMAND, 7, 0}}));
    destroy_window(bar);
}

}  // namespace
}  // namespace device
