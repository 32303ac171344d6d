/*
 * Checks the window system through the messages that windows log: creation and destruction,
 * coordinates, activation, focus, capture, and pen and key input. Tests usually clear the log,
 * act, and compare a filtered part of it with an exact list, so both the order and the parameters
 * of the notices are fixed. Tables run as sequences on shared windows, and in most of them a step
 * starts from the state the step before left. Pen and key calls only queue input, so it has to be
 * drained or fetched before its messages can be checked.
 */
#include "device/window/window.h"

#include <gtest/gtest.h>

#include "device/screen/memory/memory_screen_backend.h"
#include "device/window/virtual_keys.h"
#include "tests/device/window/window_fixture.h"

namespace device::testing {
namespace {

class WindowTest : public WindowFixture {};

using Pen = MemoryScreenBackend;

TEST_F(WindowTest, CreationSendsCreateThenSizeAndDefaultsToTheWorkArea) {
    // The work area follows from the screen size, so the size is set before the window is made.
    set_screen_size({480, 640});
    CreateParams p;
    p.style = WS_POPUP;
    // No rectangle is given, so the window takes the work area: 640 rows less 52 at the top and 52
    // at the bottom leaves 536. On the 320-row screen further down both strips are 26.
    const WindowId w = make(p);
    EXPECT_EQ(get_window_rect(w), (Rect{0, 52, 480, 588}));
    // The lparam of WM_CREATE is copied from the log because its value is not under test; the
    // window, the wparam and the order are.
    const std::vector<Seen> expected = {{w, WM_CREATE, 0, m_seen[0].lparam},
                                        {w, WM_SIZE, 0, make_lparam(480, 536)}};
    EXPECT_EQ(seen({WM_CREATE, WM_SIZE}), expected);
    set_screen_size({240, 320});
    EXPECT_EQ(get_work_area(), (Rect{0, 26, 240, 294}));
    // Later tests share the screen size, and the fixture does not restore it.
    set_screen_size({480, 640});
}

TEST_F(WindowTest, CreationRefusedByTheProcedureLeavesNoWindow) {
    CreateParams p;
    // Answering -1 to WM_CREATE vetoes the window; other messages fall through to the default
    // procedure.
    const WindowId w = make(p, [](WindowId, uint32_t m, WParam, LParam) {
        return m == WM_CREATE ? std::optional<LResult>(-1) : std::nullopt;
    });
    EXPECT_FALSE(w);
    p.class_name = "NoSuchClass";
    // Calls create_window directly, since make() would register a class of its own and overwrite
    // the unknown name.
    EXPECT_FALSE(create_window(p));
    EXPECT_FALSE(register_class({"", {}, 0}));
}

TEST_F(WindowTest, DestroySendsDestroyToTheWindowThenItsChildren) {
    const WindowId top = make_top();
    const WindowId child = make_child(top, {0, 0, 10, 10});
    const WindowId grandchild = make_child(child, {0, 0, 5, 5});
    ASSERT_TRUE(destroy_window(top));
    // Parents come before their children at both levels, so a procedure handling WM_DESTROY is
    // told before the windows below it.
    const std::vector<Seen> expected = {
        {top, WM_DESTROY, 0, 0}, {child, WM_DESTROY, 0, 0}, {grandchild, WM_DESTROY, 0, 0}};
    EXPECT_EQ(seen({WM_DESTROY}), expected);
    EXPECT_FALSE(is_window(child));
    // Destroying a window twice fails without harm to the test, and TearDown depends on that: it
    // goes through all the ids made, including those already destroyed.
    EXPECT_FALSE(destroy_window(top));
}

TEST_F(WindowTest, TreeAndCoordinates) {
    const WindowId owner = make_top({10, 20, 110, 120});
    const WindowId popup = make_top({0, 0, 50, 50}, WS_POPUP, owner);
    const WindowId child = make_child(owner, {5, 6, 25, 26});
    EXPECT_EQ(get_parent(child), owner);
    EXPECT_EQ(get_parent(popup), owner);  // the owner of a top-level window
    EXPECT_EQ(get_top_level(child), owner);
    EXPECT_TRUE(is_child(owner, child));
    // get_parent answers for owners as well as parents, so it cannot tell the two apart; is_child
    // counts only real children.
    EXPECT_FALSE(is_child(owner, popup));
    // The child's place is relative to its parent: (10, 20) + (5, 6) gives (15, 26), and the point
    // (1, 2) inside it is (16, 28) on the screen.
    EXPECT_EQ(get_window_rect(child), (Rect{15, 26, 35, 46}));
    EXPECT_EQ(client_to_screen(child, {1, 2}), (Point{16, 28}));
    EXPECT_EQ(screen_to_client(child, {16, 28}), (Point{1, 2}));
    EXPECT_EQ(get_client_rect(child), (Rect{0, 0, 20, 20}));
    // Drops the WM_SIZE from creation, so that the one found below comes from the move.
    m_seen.clear();
    move_window(child, {0, 0, 30, 20});
    EXPECT_EQ(seen({WM_SIZE}), (std::vector<Seen>{{child, WM_SIZE, 0, make_lparam(30, 20)}}));
    // After the resize the whole window is invalid, not just the strip it gained.
    EXPECT_EQ(get_update_rect(child), (Rect{0, 0, 30, 20}));
}

TEST_F(WindowTest, TextAndDataAndProcedureSlot) {
    const WindowId w = make_top();
    EXPECT_TRUE(set_window_text(w, L"Loading..."));
    EXPECT_EQ(get_window_text(w), L"Loading...");
    wchar_t buffer[5];
    // The 5 counts the terminator, so four characters are copied, and the result counts them
    // without it.
    EXPECT_EQ(send_message(w, WM_GETTEXT, 5, reinterpret_cast<LParam>(buffer)), 4);
    EXPECT_EQ(std::wstring(buffer), L"Load");
    EXPECT_EQ(send_message(w, WM_GETTEXTLENGTH, 0, 0), 10);
    set_window_data(w, 77);
    EXPECT_EQ(get_window_data(w), 77);
    int calls = 0;
    // The lambda holds previous by reference because the variable gets its value only when this
    // call returns; a copy would be taken too early.
    WindowProc previous = set_window_proc(w, [&](WindowId id, uint32_t m, WParam wp, LParam lp) {
        ++calls;
        return m == WM_USER ? 5 : call_window_proc(previous, id, m, wp, lp);
    });
    EXPECT_EQ(send_message(w, WM_USER, 0, 0), 5);
    send_message(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen({WM_USER, WM_USER + 1}).size(), 1u);  // only the passed-on one reached the class
    // The replacement refers to locals of this test, and TearDown still sends WM_DESTROY to the
    // window, so the class procedure must be back before they go out of scope.
    set_window_proc(w, previous);
}

// Activation among top-level windows, as a table of steps and the notices they give.
TEST_F(WindowTest, ActivationTable) {
    // These windows start hidden, so nothing is active and the first step reports no previous
    // window: its lparam is 0.
    const WindowId a = make_top();
    const WindowId b = make_top();
    const WindowId owned = make_top({0, 0, 10, 10}, WS_POPUP, a);
    // Has no tool window style and is not shown in any step; the tool window of the table is the
    // next one, tip.
    const WindowId tool = make_top();
    CreateParams p;
    p.ex_style = WS_EX_TOOLWINDOW;
    const WindowId tip = make(p);
    (void)tool;
    // One action, the window that must be in front after it, and the exact WM_ACTIVATE messages it
    // must cause.
    struct Step {
        const char* name;
        std::function<void()> act;
        WindowId active_after;
        std::vector<Seen> activations;
    };
    const WParam off = WA_INACTIVE;
    // The order of the steps matters, as each builds on who is shown and active. When activation
    // changes hands, the window losing it is told first, and each of the two gets the other in
    // lparam.
    const Step steps[] = {
        {"show a", [&] { show_window(a, ShowCommand::Show); }, a, {{a, WM_ACTIVATE, WA_ACTIVE, 0}}},
        {"show b",
         [&] { show_window(b, ShowCommand::Show); },
         b,
         {{a, WM_ACTIVATE, off, window_to_param(b)}, {b, WM_ACTIVATE, WA_ACTIVE, window_to_param(a)}}},
        {"tool window shows without activation", [&] { show_window(tip, ShowCommand::Show); }, b, {}},
        {"foreground a",
         [&] { set_foreground_window(a); },
         a,
         {{b, WM_ACTIVATE, off, window_to_param(a)}, {a, WM_ACTIVATE, WA_ACTIVE, window_to_param(b)}}},
        {"show owned",
         [&] { show_window(owned, ShowCommand::Show); },
         owned,
         {{a, WM_ACTIVATE, off, window_to_param(owned)},
          {owned, WM_ACTIVATE, WA_ACTIVE, window_to_param(a)}}},
        {"hiding the owned one activates its owner",
         [&] { show_window(owned, ShowCommand::Hide); },
         a,
         {{owned, WM_ACTIVATE, off, window_to_param(a)},
          {a, WM_ACTIVATE, WA_ACTIVE, window_to_param(owned)}}},
        {"disabled owner is passed over",
         [&] {
             show_window(owned, ShowCommand::Show);
             // Showing the owned window again is only preparation; its notices are dropped so that
             // those of the hide stand alone.
             m_seen.clear();
             // With its owner disabled, activation moves on to b rather than to a window that
             // cannot take input.
             enable_window(a, false);
             show_window(owned, ShowCommand::Hide);
         },
         b,
         {{owned, WM_ACTIVATE, off, window_to_param(b)},
          {b, WM_ACTIVATE, WA_ACTIVE, window_to_param(owned)}}},
        {"destroying the active one activates the next",
         [&] {
             // Makes a eligible again; otherwise it would be passed over as in the step before.
             // The dying window still gets its WA_INACTIVE notice.
             enable_window(a, true);
             destroy_window(b);
         },
         a,
         {{b, WM_ACTIVATE, off, window_to_param(a)}, {a, WM_ACTIVATE, WA_ACTIVE, window_to_param(b)}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        m_seen.clear();
        s.act();
        EXPECT_EQ(get_foreground_window(), s.active_after);
        EXPECT_EQ(seen({WM_ACTIVATE}), s.activations);
    }
}

TEST_F(WindowTest, FirstShowOfAHiddenWindowGivesActivateFocusSizeThenPaint) {
    const WindowId w = make_top({0, 0, 60, 40});
    m_seen.clear();
    show_window(w, ShowCommand::Show);
    // The paint waits in the queue, so it is logged only once drained, and thus comes last.
    drain();
    const std::set<uint32_t> notices = {WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS, WM_SIZE, WM_PAINT};
    const std::vector<Seen> expected = {{w, WM_SHOWWINDOW, 1, 0},
                                        {w, WM_ACTIVATE, WA_ACTIVE, 0},
                                        {w, WM_SETFOCUS, 0, 0},
                                        {w, WM_SIZE, 0, make_lparam(60, 40)},
                                        {w, WM_PAINT, 0, 0}};
    EXPECT_EQ(seen(notices), expected);
    show_window(w, ShowCommand::Hide);
    m_seen.clear();
    show_window(w, ShowCommand::Show);
    // The window has kept its size since the first show, so showing it again has nothing to
    // report.
    EXPECT_TRUE(seen({WM_SIZE}).empty());  // only the first show
}

TEST_F(WindowTest, OwnedWindowsStayAboveTheirOwnerWhenItIsRaised) {
    const WindowId a = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    const WindowId dialog = make_top({0, 0, 50, 50}, WS_POPUP | WS_VISIBLE, a);
    const WindowId b = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    // The front of the list is the topmost window, here the one created last.
    EXPECT_EQ(get_top_level_windows().front(), b);
    set_foreground_window(a);
    const auto order = get_top_level_windows();
    // Stops the test before the indexing below if the list is too short.
    ASSERT_GE(order.size(), 3u);
    // Raising the owner lifts its dialog too, and keeps it directly above.
    EXPECT_EQ(order[0], dialog);
    EXPECT_EQ(order[1], a);
    EXPECT_EQ(order[2], b);
}

TEST_F(WindowTest, FocusNoticesAndActivationOfTheFocusedWindowsTopLevel) {
    const WindowId a = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    const WindowId b = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    const WindowId a_child = make_child(a, {0, 0, 10, 10});
    EXPECT_EQ(get_focus(), b);  // the default procedure focuses a window that becomes active
    m_seen.clear();
    // Returns b, the holder when the call was made, even though the focus passes through a on its
    // way to the child.
    EXPECT_EQ(set_focus(a_child), b);
    const std::vector<Seen> expected = {
        {b, WM_ACTIVATE, WA_INACTIVE, window_to_param(a)},
        {a, WM_ACTIVATE, WA_ACTIVE, window_to_param(b)},
        {b, WM_KILLFOCUS, a.value, 0},  // the default procedure focused `a` on its activation
        {a, WM_SETFOCUS, b.value, 0},
        {a, WM_KILLFOCUS, a_child.value, 0},
        {a_child, WM_SETFOCUS, a.value, 0},
    };
    EXPECT_EQ(seen({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}), expected);
    m_seen.clear();
    enable_window(a_child, false);
    // Disabling the focused window drops the focus altogether instead of giving it to the parent,
    // and WM_KILLFOCUS arrives before WM_ENABLE.
    EXPECT_EQ(get_focus(), kNoWindow);
    EXPECT_EQ(seen({WM_KILLFOCUS, WM_ENABLE}),
              (std::vector<Seen>{{a_child, WM_KILLFOCUS, 0, 0}, {a_child, WM_ENABLE, 0, 0}}));
}

TEST_F(WindowTest, ToolWindowTakesFocusWithoutActivation) {
    const WindowId form = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    CreateParams p;
    p.ex_style = WS_EX_TOOLWINDOW;
    p.style = WS_POPUP | WS_VISIBLE;
    p.rect = {0, 0, 50, 50};
    // Here the parent parameter names an owner, because the style has no WS_CHILD.
    p.parent = form;
    const WindowId drop_down = make(p);
    m_seen.clear();
    set_focus(drop_down);
    // Unlike focusing a child of an inactive window, which activates its top-level, this moves the
    // focus and leaves the form in front.
    EXPECT_EQ(get_foreground_window(), form);
    EXPECT_TRUE(seen({WM_ACTIVATE}).empty());
    EXPECT_EQ(get_focus(), drop_down);
}

TEST_F(WindowTest, CaptureTable) {
    const WindowId a = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    const WindowId b = make_top({100, 0, 200, 100}, WS_POPUP | WS_VISIBLE);
    const WindowId a_child = make_child(a, {0, 0, 10, 10});
    // The holder expected after the action, and the WM_CAPTURECHANGED messages it causes. The
    // window losing the capture gets the new holder in lparam, or 0 if there is none.
    struct Step {
        const char* name;
        std::function<void()> act;
        WindowId holder_after;
        std::vector<Seen> notices;
    };
    const Step steps[] = {
        {"take", [&] { EXPECT_EQ(set_capture(a), kNoWindow); }, a, {}},
        {"taken over",
         [&] { EXPECT_EQ(set_capture(b), a); },
         b,
         {{a, WM_CAPTURECHANGED, 0, window_to_param(b)}}},
        {"released", [&] { release_capture(); }, kNoWindow, {{b, WM_CAPTURECHANGED, 0, 0}}},
        {"hiding the holder releases",
         [&] {
             // The step before released the capture, so taking it here gives no notice and the one
             // expected comes from the hide.
             set_capture(b);
             show_window(b, ShowCommand::Hide);
         },
         kNoWindow,
         {{b, WM_CAPTURECHANGED, 0, 0}}},
        {"destroying the holder releases",
         [&] {
             set_capture(a_child);
             // The notice has to go out while the window can still receive it.
             destroy_window(a_child);
         },
         kNoWindow,
         {{a_child, WM_CAPTURECHANGED, 0, 0}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        m_seen.clear();
        s.act();
        EXPECT_EQ(get_capture(), s.holder_after);
        EXPECT_EQ(seen({WM_CAPTURECHANGED}), s.notices);
    }
}

// Pen input: where it goes, with what coordinates, and what activation it causes.
TEST_F(WindowTest, PenRoutingTable) {
    const WindowId a = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    const WindowId button = make_child(a, {10, 10, 30, 30});
    const WindowId b = make_top({50, 50, 150, 150}, WS_POPUP | WS_VISIBLE);
    // Clears away the paints from creation before the table starts.
    drain();
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<Seen> expect;
    };
    const Step steps[] = {
        {"the topmost window under the pen",
         [&] {
             // (60, 60) lies in both windows and b is in front; its corner is at (50, 50), so it
             // sees (10, 10).
             Pen::tap({60, 60});
         },
         {{b, WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(10, 10)}, {b, WM_LBUTTONUP, 0, make_lparam(10, 10)}}},
        {"a child of an inactive window: its top-level is activated first",
         [&] {
             // The pen is left down on purpose: the next step moves it, which is why those moves
             // carry MK_LBUTTON.
             Pen::pen_down({15, 12});
         },
         {{b, WM_ACTIVATE, WA_INACTIVE, window_to_param(a)},
          {a, WM_ACTIVATE, WA_CLICKACTIVE, window_to_param(b)},
          {button, WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(5, 2)}}},
        {"moves are merged; the capture holder gets them outside itself",
         [&] {
             // Only the last move survives: (2, 3) less the button's corner (10, 10) gives (-8,
             // -7). The pen is lifted at (120, 130), inside b, yet the holder gets it as (110,
             // 120).
             set_capture(button);
             Pen::pen_move({5, 5});
             Pen::pen_move({2, 3});
             Pen::pen_up({120, 130});
         },
         {{button, WM_MOUSEMOVE, MK_LBUTTON, make_lparam(-8, -7)},
          {button, WM_LBUTTONUP, 0, make_lparam(110, 120)}}},
        {"a disabled window drops the pen",
         [&] {
             release_capture();
             enable_window(b, false);
             Pen::tap({140, 140});
             // Enabled again before the loop drains, so the tap must be refused when it comes in,
             // not when the queue is read.
             enable_window(b, true);
         },
         {}},
        {"outside every window",
         [&] {
             Pen::tap({400, 400});
         },
         {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        m_seen.clear();
        s.act();
        // Delivers the queued input; without it the log would lack the pen messages.
        drain();
        EXPECT_EQ(seen({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_ACTIVATE}), s.expect);
    }
}

TEST_F(WindowTest, DoubleClickNeedsTheClassStyleAndComesWithinTimeAndDistance) {
    CreateParams p;
    p.style = WS_POPUP | WS_VISIBLE;
    p.rect = {0, 0, 100, 100};
    // The class style is what makes the window eligible for double clicks.
    const WindowId w = make(p, {}, CS_DBLCLKS);
    drain();
    struct Case {
        const char* name;
        uint64_t gap_ms;
        Point second;
        uint32_t expect;
    };
    // The first tap is at (10, 10). Both limits are inclusive: 500 ms passes and 501 does not; 4
    // pixels on each axis pass, as in (14, 6), and 5 on either axis do not.
    const Case cases[] = {
        {"quick and close", 200, {12, 13}, WM_LBUTTONDBLCLK},
        {"too late", 501, {10, 10}, WM_LBUTTONDOWN},
        {"too far", 100, {15, 10}, WM_LBUTTONDOWN},
        {"at the time limit", 500, {10, 10}, WM_LBUTTONDBLCLK},
        {"at the distance limit", 100, {14, 6}, WM_LBUTTONDBLCLK},
        {"a pixel past the distance", 100, {10, 15}, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Longer than the 500 ms limit, so the first tap cannot pair with the last one of the case
        // before.
        Clock::advance(1000);
        Pen::tap({10, 10});
        drain();
        Clock::advance(c.gap_ms);
        // Forgets the first tap, so that entry 0 below belongs to the second.
        m_seen.clear();
        Pen::tap(c.second);
        drain();
        ASSERT_FALSE(seen({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}).empty());
        EXPECT_EQ(seen({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK})[0].message, c.expect);
    }
    (void)w;
}

TEST_F(WindowTest, ALoneCharacterArrivesAsCharacterInput) {
    const WindowId w = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    drain();
    m_seen.clear();
    Pen::type_character(0x44F);  // a Cyrillic letter, no key
    drain();
    // drain() does not call translate_message, so this WM_CHAR was queued as such and not derived
    // from a key press.
    EXPECT_EQ(seen({WM_CHAR, WM_KEYDOWN}), (std::vector<Seen>{{w, WM_CHAR, 0x44F, 1}}));
}

TEST_F(WindowTest, KeysGoToTheFocusOrElseTheActiveWindow) {
    const WindowId a = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    const WindowId field = make_child(a, {0, 0, 10, 10});
    drain();
    m_seen.clear();
    // No child has the focus yet; a took it when it was activated.
    Pen::key(VK_RETURN, 13);
    set_focus(field);
    Pen::key('X', 'x');
    // Keys now fall back to the active window. X still reaches the field although the queue is
    // read later, so the target is settled when a key is queued.
    set_focus(kNoWindow);
    Pen::key_down('Y');
    Pen::key_down('Y');  // held: the repeat bit is set
    Pen::key_up('Y');
    drain();
    // The low bits hold the repeat count of 1, bit 30 says the key was already down, and bit 31
    // marks a release. A held key gives separate messages, which are not merged as pen moves are.
    const LParam down = 1, repeat = 1 | (1 << 30), up = static_cast<LParam>(1u | (1u << 30) | (1u << 31));
    const std::vector<Seen> expected = {
        {a, WM_KEYDOWN, VK_RETURN, down}, {a, WM_KEYUP, VK_RETURN, up}, {field, WM_KEYDOWN, 'X', down},
        {field, WM_KEYUP, 'X', up},       {a, WM_KEYDOWN, 'Y', down},   {a, WM_KEYDOWN, 'Y', repeat},
        {a, WM_KEYUP, 'Y', up},
    };
    EXPECT_EQ(seen({WM_KEYDOWN, WM_KEYUP}), expected);

    m_seen.clear();
    // While Alt is down, keys arrive as WM_SYSKEYDOWN, with bit 29 set for the F key.
    Pen::key_down(VK_MENU);
    Pen::key_down('F', 'f');
    Message m;
    ASSERT_EQ(get_message(m, kNoWindow, WM_SYSKEYDOWN, WM_SYSKEYDOWN), 1);  // Alt itself
    ASSERT_EQ(get_message(m, kNoWindow, WM_SYSKEYDOWN, WM_SYSKEYDOWN), 1);
    EXPECT_EQ(m.wparam, 'F');
    EXPECT_NE(m.lparam & (1 << 29), 0);
    // Queues the character for the fetched key, as WM_SYSCHAR rather than WM_CHAR because Alt is
    // held; it carries the 'f' given with the key.
    EXPECT_TRUE(translate_message(m));
    ASSERT_TRUE(peek_message(m, kNoWindow, WM_SYSCHAR, WM_SYSCHAR, PeekMode::Remove));
    EXPECT_EQ(m.wparam, static_cast<WParam>('f'));
    // Which keys are held is remembered outside this test, so both are let go; a later test would
    // otherwise start with Alt down.
    Pen::key_up('F');
    Pen::key_up(VK_MENU);
    drain();
}

}  // namespace
}  // namespace device::testing
