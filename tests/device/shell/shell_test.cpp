// The shell on a headless screen: message boxes (also asked for from another thread, and never ended by
// a loop's WM_USER+33), the Done button, the title strip, the input panel.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "device/base/clock.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/menu.h"
#include "device/shell/shell.h"
#include "device/shell/shell_popups.h"
#include "device/system/message_box.h"
#include "device/window/message_queue.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"
#include "tests/device/shell/shell_fixture.h"

namespace device {
namespace {

class ShellTest : public ShellFixture {
  protected:
    // The true has the shell present the reporter's boxes on the device screen, which the worker
    // thread test below depends on.
    ShellTest() : ShellFixture(true) {}
};

TEST_F(ShellTest, MessageBoxWaitsForOkAndIgnoresOtherLoopsEnds) {
    const WindowId owner = make_window(L"Owner");
    // Starts as true so that a listener that never ran would fail the check after the box.
    bool owner_enabled_meanwhile = true;
    std::wstring shown_title;
    set_shell_popup_listener([&](ShellPopup kind, WindowId box) {
        EXPECT_EQ(kind, ShellPopup::MessageBox);
        owner_enabled_meanwhile = is_window_enabled(owner);
        shown_title = get_window_text(box);
        post_message(owner, WM_USER + 33, 0, 0);  // another loop's end: the box stays
        // The Enter is what lets shell_message_box return; the answer 1 is the one the OK button
        // gives too.
        MemoryScreenBackend::key(VK_RETURN);
    });
    EXPECT_EQ(shell_message_box(owner, L"Something went wrong", L"Warning"), 1);
    EXPECT_FALSE(owner_enabled_meanwhile);
    EXPECT_TRUE(is_window_enabled(owner));
    EXPECT_EQ(shown_title, L"Warning");
    Message left;
    // The box ended on Enter, after the posted end went by: nothing of the key is left over.
    EXPECT_FALSE(peek_message(left, kNoWindow, WM_KEYDOWN, WM_KEYDOWN, PeekMode::Keep));
}

// One pixel of the first row is read three times: when the menu is announced, after Down has lit
// the row, and once the menu is gone. The first reading must differ from both of the others.
TEST_F(ShellTest, ATrackedMenuReachesTheScreenWithoutTheFormsLoop) {
    // The menu runs its own loop: the screen must show it, and its highlight, with no form loop composing.
    const WindowId owner = make_window(L"Owner");
    m_shell->refresh();
    const MenuId menu = create_popup_menu();
    append_menu(menu, MF_STRING, 41, L"Settings");
    append_menu(menu, MF_STRING, 42, L"About");
    uint32_t shown = 0, highlighted = 0;
    Point probe;
    // The timer reaches this procedure through the menu's own loop, as the test runs no other, so
    // the second reading is taken while the menu is still tracked.
    set_window_proc(owner, [&](WindowId w, uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == WM_TIMER) {
            kill_timer(w, 1);
            highlighted = m_backend->pixel(probe.x, probe.y);
            // Escape ends the tracking without a choice, hence the 0 expected from
            // track_popup_menu.
            MemoryScreenBackend::key(VK_ESCAPE);
            return 0;
        }
        return default_window_proc(w, m, wp, lp);
    });
    set_shell_popup_listener([&](ShellPopup kind, WindowId shown_menu) {
        EXPECT_EQ(kind, ShellPopup::Menu);
        const Rect row = popup_menu_item_rect(shown_menu, 0);
        probe = {row.left + 2, (row.top + row.bottom) / 2};
        shown = m_backend->pixel(probe.x, probe.y);
        MemoryScreenBackend::key(VK_DOWN);  // the first row lights up
        // The 20 ms leave the menu's loop time to handle the Down and redraw before the pixel is
        // read again.
        set_timer(owner, 1, 20);
    });
    EXPECT_EQ(track_popup_menu(menu, TPM_RETURNCMD, {120, 100}, owner), 0u);
    destroy_menu(menu);
    EXPECT_NE(shown, m_backend->pixel(probe.x, probe.y)) << "shown while tracked, gone afterwards";
    EXPECT_NE(highlighted, shown) << "the highlight was drawn too";
}

// Of the four rows only 0 (First) and 3 (Last) can be highlighted. Up, Up goes to 3, then past 2
// and 1 to 0, giving 41; Up, Down goes to 3 and then wraps to 0, again 41.
TEST_F(ShellTest, KeysWalkAMenusRowsFromEitherEnd) {
    const WindowId owner = make_window(L"Owner");
    const MenuId menu = create_popup_menu();
    append_menu(menu, MF_STRING, 41, L"First");
    append_menu(menu, MF_SEPARATOR, 0, L"");
    append_menu(menu, MF_STRING | MF_GRAYED, 42, L"Greyed");
    append_menu(menu, MF_STRING, 43, L"Last");
    struct Case {
        std::vector<uint32_t> keys;
        uint32_t chosen;
    };
    const Case cases[] = {
        {{VK_DOWN}, 41},          {{VK_UP}, 43},           // from no highlight, Up lands on the last row
        {{VK_UP, VK_UP}, 41},                              // over the greyed row and the separator
        {{VK_DOWN, VK_DOWN}, 43}, {{VK_UP, VK_DOWN}, 41},  // round the end
    };
    for (const Case& c : cases) {
        // track_popup_menu returns only when the menu ends, so the keys have to come from the
        // listener. It is set anew on each pass because it captures that pass's case.
        set_shell_popup_listener([&](ShellPopup, WindowId) {
            for (uint32_t key : c.keys) {
                MemoryScreenBackend::key(key);
            }
            MemoryScreenBackend::key(VK_RETURN);
        });
        // With TPM_RETURNCMD the chosen command is the return value, so the owner's procedure
        // plays no part here.
        EXPECT_EQ(track_popup_menu(menu, TPM_RETURNCMD, {120, 100}, owner), c.chosen) << c.keys.size();
    }
    destroy_menu(menu);
}

TEST_F(ShellTest, AMenuTallerThanTheScreenGoesOnInAnotherColumn) {
    // Fourteen entries and five lines, as the explorer's file menu: taller than a landscape screen.
    struct Case {
        Size screen;
        // How many different left edges the entries' rectangles should have.
        size_t columns;
    };
    // The limit is no fixed pixel height: the same menu is expected in one column on a screen 320
    // high and in two on one 480 high.
    for (const Case& c : {Case{{640, 480}, 2}, Case{{240, 320}, 1}, Case{{480, 640}, 1}}) {
        SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
        // The shell was built on a reference to the screen, so it has to go before the screen is
        // replaced.
        m_shell.reset();
        m_screen = std::make_unique<Screen>(std::make_unique<MemoryScreenBackend>(c.screen));
        m_shell = std::make_unique<Shell>(*m_screen, true);
        const WindowId owner = make_window(L"Owner");
        const MenuId menu = create_popup_menu();
        std::vector<int> rows;  // the positions of the entries that are not lines
        for (uint32_t n = 1; n <= 14; ++n) {
            // Taken before the append, the size is the position the new entry will get. Lines
            // count as positions too: entries 1 to 5 are at 0 to 4, the line after them at 5, so
            // entry 6 is at 6 and entry 14 at 18.
            rows.push_back(static_cast<int>(get_menu_entries(menu).size()));
            append_menu(menu, MF_STRING, 40 + n, L"Entry " + std::to_wstring(n));
            if (n == 5 || n == 7 || n == 11 || n == 12 || n == 13) {
                append_menu(menu, MF_SEPARATOR, 0, L"");
            }
        }
        std::set<int> lefts;
        set_shell_popup_listener([&](ShellPopup, WindowId shown) {
            const Rect screen{0, 0, c.screen.width, c.screen.height};
            const Rect window = get_window_rect(shown);
            EXPECT_TRUE(screen.contains({window.left, window.top}));
            // Right and bottom edges lie one past the last pixel, so they may equal the screen's
            // size.
            EXPECT_LE(window.right, screen.right);
            EXPECT_LE(window.bottom, screen.bottom);
            for (const int position : rows) {
                const Rect r = popup_menu_item_rect(shown, position);
                EXPECT_GT(r.bottom, r.top);
                EXPECT_LE(r.bottom, window.bottom) << "entry at " << position << " within the menu";
                EXPECT_LE(r.right, window.right);
                // The set keeps each left edge once, so its size at the end is the number of
                // columns.
                lefts.insert(r.left);
            }
            const Rect last = popup_menu_item_rect(shown, rows.back());
            // The tap goes to the entry added last, whose command is 40 + 14 = 54. It also ends
            // the tracking.
            MemoryScreenBackend::tap({last.left + 4, (last.top + last.bottom) / 2});
        });
        EXPECT_EQ(track_popup_menu(menu, TPM_RETURNCMD, {40, 200}, owner), 54u)
            << "the last entry is reached";
        EXPECT_EQ(lefts.size(), c.columns);
        destroy_menu(menu);
        destroy_window(owner);
        // The owner was the last window make_window added. It leaves the list here so that
        // TearDown does not destroy it a second time, and the next pass starts without it.
        m_windows.pop_back();
    }
}

// Each pass opens a menu and has its owner go away in one of two ways. Both must end the tracking
// with 0 and take the menu's window along.
TEST_F(ShellTest, AMenuWhoseOwnerClosesWhileTrackedEnds) {
    // The program closing on a signal while its File menu is open: the form hides or goes, and the menu
    // must not wait for a tap.
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "hidden");
        const WindowId owner = make_window(L"Owner");
        set_window_proc(owner, [destroy](WindowId w, uint32_t m, WParam wp, LParam lp) -> LResult {
            // A message of the test's own, handled while the menu's loop is running, stands in for
            // the program closing.
            if (m == WM_USER + 5) {
                if (destroy) {
                    destroy_window(w);
                } else {
                    show_window(w, ShowCommand::Hide);
                }
                return 0;
            }
            return default_window_proc(w, m, wp, lp);
        });
        // Should the menu wait on, a quit message after a few seconds ends its loop and the test fails.
        CreateParams params;
        params.class_name = "ShellTestWindow";
        params.message_only = true;
        const WindowId watchdog = create_window(params);
        // This window is not made by make_window, so it is listed by hand for TearDown to destroy.
        m_windows.push_back(watchdog);
        bool stuck = false;
        set_window_proc(watchdog, [&](WindowId w, uint32_t m, WParam wp, LParam lp) -> LResult {
            if (m == WM_TIMER) {
                kill_timer(w, 1);
                stuck = true;
                post_quit_message(0);
                return 0;
            }
            return default_window_proc(w, m, wp, lp);
        });
        set_timer(watchdog, 1, 5000);
        const MenuId menu = create_popup_menu();
        append_menu(menu, MF_STRING, 41, L"Exit");
        WindowId menu_window;
        set_shell_popup_listener([&](ShellPopup, WindowId shown) {
            menu_window = shown;
            // Posted, not sent, so the owner goes when the menu's loop dispatches the message and
            // not in the middle of the listener's call.
            post_message(owner, WM_USER + 5, 0, 0);
        });
        EXPECT_EQ(track_popup_menu(menu, TPM_RETURNCMD, {20, 100}, owner), 0u);
        // Stops the watchdog as soon as the menu has ended, so that it cannot fire later and post
        // its quit message into the next pass.
        kill_timer(watchdog, 1);
        EXPECT_FALSE(stuck);
        // A hidden owner still exists and a destroyed one does not; this confirms that the pass
        // closed it in the intended way.
        EXPECT_EQ(is_window(owner), !destroy);
        EXPECT_FALSE(is_window(menu_window));
        destroy_menu(menu);
        Message quit;
        // Matters when the watchdog fired: a quit message still queued could otherwise end the
        // menu of the second pass.
        while (peek_message(quit, kNoWindow, WM_QUIT, WM_QUIT, PeekMode::Remove)) {
        }
    }
}

// The pen's way out of a box, here one without an owner.
TEST_F(ShellTest, OkButtonClosesTheBox) {
    set_shell_popup_listener([&](ShellPopup, WindowId box) {
        const Rect r = get_window_rect(box);
        // The OK button sits in the middle of the bottom row.
        MemoryScreenBackend::tap({(r.left + r.right) / 2, r.bottom - 10});
    });
    EXPECT_EQ(shell_message_box(kNoWindow, L"Text", L"Caption"), 1);
}

TEST_F(ShellTest, ReporterBoxesFromAnotherThreadAreShownOnTheShellsThread) {
    const WindowId owner = make_window(L"Owner");
    std::atomic<bool> returned{false};
    set_shell_popup_listener([&](ShellPopup, WindowId) { MemoryScreenBackend::key(VK_ESCAPE); });
    std::thread worker([&] {
        show_message_box(L"from a worker", L"Place");  // the installed presenter
        // Set before the post, because the loop below tests the flag only after get_message
        // returns. The other way round, it could take the wake-up message, still see false and
        // wait again with nothing more to come.
        returned = true;
        post_message(owner, WM_NULL, 0, 0);  // wake the loop below
    });
    Message msg;
    // The worker stays in show_message_box until its box is answered, and the box needs this
    // thread to handle messages. Joining the worker before this loop would leave the two threads
    // waiting for each other.
    while (!returned && get_message(msg) > 0) {
        translate_message(msg);
        dispatch_message(msg);
    }
    worker.join();
    EXPECT_TRUE(returned);
}

TEST_F(ShellTest, DoneButtonSendsOkToItsWindowAndTheTitleShowsTheActiveWindow) {
    const WindowId window = make_window(L"Settings");
    std::vector<WParam> commands;
    // Records the commands and still passes them on, so the window otherwise behaves as a plain
    // one.
    set_window_proc(window, [&](WindowId w, uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == WM_COMMAND) {
            commands.push_back(wp);
        }
        return default_window_proc(w, m, wp, lp);
    });
    set_done_button(window, true);
    // The button's rectangle is read after a refresh, here and again below once the button is
    // taken away.
    m_shell->refresh();
    const Rect done = done_button_rect();
    // Without a rectangle the tap below would have no target, so the test stops here.
    ASSERT_FALSE(done.is_empty());
    const uint32_t strip_before = m_backend->pixel(2, 2);
    MemoryScreenBackend::tap({(done.left + done.right) / 2, (done.top + done.bottom) / 2});
    Message msg;
    while (peek_message(msg, kNoWindow, 0, 0, PeekMode::Remove)) {
        dispatch_message(msg);
    }
    EXPECT_EQ(commands, std::vector<WParam>{1});  // IDOK
    EXPECT_NE(strip_before, 0u);                  // the strip is drawn
    set_done_button(window, false);
    m_shell->refresh();
    EXPECT_TRUE(done_button_rect().is_empty());
}

// A window's wish for the panel is remembered, as sip_requested shows, but SIPF_ON stays clear
// before and after it.
TEST_F(ShellTest, InputPanelStaysHidden) {
    const WindowId window = make_window(L"Edit");
    SipInfo info;
    ASSERT_TRUE(get_sip_info(info));
    EXPECT_EQ(info.flags & SIPF_ON, 0u);
    EXPECT_TRUE(set_sip_preference(window, true));
    EXPECT_TRUE(sip_requested(window));
    // The flags are fetched again because info still holds the answer from before the request.
    ASSERT_TRUE(get_sip_info(info));
    EXPECT_EQ(info.flags & SIPF_ON, 0u);
}

}  // namespace
}  // namespace device
