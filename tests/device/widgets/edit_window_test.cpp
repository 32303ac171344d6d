// The device layer's "edit" window as its parent sees it: the messages that set and read it (a table),
// EN_CHANGE after every change and never for the same text, typing and keys through the window system's
// input (a table of key sequences with the text, selection and clipboard they leave), the input modes,
// the pen's caret, drag and double tap, scrolling that keeps the caret in view, and how it is drawn.
#include "device/widgets/edit_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/gdi/colour.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/shell/shell_style.h"
#include "device/system/clipboard.h"
#include "device/window/hot_keys.h"
#include "device/window/virtual_keys.h"
#include "tests/device/window/window_fixture.h"

namespace device::testing {
namespace {

using Backend = MemoryScreenBackend;

// Gives each test a foreground parent with one edit inside it and an empty record of changes.
// Messages sent with send_message act at once, while input from the backend is queued and takes
// effect when pump dispatches it, which is why type and press end with a pump.
class EditWindowTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        set_screen_size({240, 320});
        ASSERT_TRUE(register_edit_class());
        m_parent = make_top({0, 40, 240, 140}, WS_POPUP | WS_VISIBLE, {},
                            [this](WindowId, uint32_t m, WParam wp, LParam lp) -> std::optional<LResult> {
                                // For WM_COMMAND the high word of wParam is the notification code
                                // and lParam names the control. Reading the text at this moment
                                // shows whether the edit notifies after its text has changed or
                                // before.
                                if (m == WM_COMMAND && high_word(wp) == EN_CHANGE) {
                                    changes.push_back(get_window_text(window_from_param(lp)));
                                }
                                return std::nullopt;
                            });
        set_foreground_window(m_parent);
        edit = make_edit(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
        // Whatever creation and activation queued is dispatched now and then forgotten, so that a
        // test counts only its own changes.
        pump();
        changes.clear();
    }
    void TearDown() override {
        // A test may have destroyed the edit already, in which case this runs on an id that is
        // gone.
        destroy_window(edit);
        // The clipboard outlives the windows, so text left there would reach the next test.
        set_clipboard(L"");
        WindowFixture::TearDown();
        set_screen_size({480, 640});
    }
    WindowId make_edit(uint32_t style, Rect rect = {10, 10, 130, 34}) {
        CreateParams params;
        params.class_name = kEditClass;
        params.style = style;
        params.rect = rect;
        params.parent = m_parent;
        return create_window(params);
    }
    // What the window system has queued, dispatched as a form's loop does (keys typed become WM_CHAR).
    static void pump() {
        Message m;
        // translate_message queues the WM_CHAR that a later turn of this same loop dispatches. The
        // limit of 1000 keeps a window that goes on posting messages from hanging the suite.
        for (int i = 0; i < 1000 && peek_message(m, kNoWindow, 0, 0, PeekMode::Remove); ++i) {
            translate_message(m);
            dispatch_message(m);
        }
    }
    static void type(const std::wstring& text) {
        for (wchar_t c : text) {
            Backend::type_character(static_cast<uint32_t>(c));
        }
        pump();
    }
    // Modifiers go down before the key and up after it, as on a keyboard, and the messages are
    // dispatched once the whole sequence has been entered.
    static void press(uint32_t key, bool ctrl = false, bool shift = false) {
        if (ctrl) {
            Backend::key_down(VK_CONTROL);
        }
        if (shift) {
            Backend::key_down(VK_SHIFT);
        }
        Backend::key(key);
        if (shift) {
            Backend::key_up(VK_SHIFT);
        }
        if (ctrl) {
            Backend::key_up(VK_CONTROL);
        }
        pump();
    }
    // A window that is gone or is no edit gives a default view, so a comparison fails instead of
    // the access.
    EditWindowView view() const { return inspect_edit_window(edit).value_or(EditWindowView{}); }
    // The anchor travels in wParam and the caret in lParam. An anchor of -1 turns into the largest
    // WParam value, which the edit has to recognise as -1.
    void set_selection(int anchor, int caret) {
        send_message(edit, EM_SETSEL, static_cast<WParam>(anchor), caret);
    }
    // Takes raw bytes so that a test can also store text with a zero in the middle or an odd
    // number of bytes.
    static void set_clipboard_block(const std::string& bytes) {
        ASSERT_TRUE(clipboard_open());
        clipboard_empty();
        clipboard_set(clipboard_format::unicode_text, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        clipboard_close();
    }
    static void set_clipboard(const std::wstring& text) {
        // The two zero bytes are the UTF-16 terminator.
        set_clipboard_block(encode_utf16le(text) + std::string(2, '\0'));
    }
    // Returns the text up to its first zero. The two bracketed results match no expected text, so
    // a clipboard left open or without text is named in the failure message.
    static std::wstring clipboard() {
        if (!clipboard_open()) {
            return L"<busy>";
        }
        std::wstring text = L"<none>";
        if (const auto* block = clipboard_data(clipboard_format::unicode_text)) {
            text = decode_utf16le(std::string(block->begin(), block->end()));
            text = text.substr(0, text.find(L'\0'));
        }
        clipboard_close();
        return text;
    }
    // A screen point at a client point of the edit.
    Point at(int x, int y) const { return client_to_screen(edit, {x, y}); }
    // The edit is drawn on its parent's surface, so a client point is taken to the screen and then
    // made relative to the parent's corner. The mask drops the top byte and leaves the 24 bits of
    // colour to compare.
    Colour pixel(int x, int y) const {
        const Point p = client_to_screen(edit, {x, y});
        const Rect top = get_window_rect(m_parent);
        return colour_from_pixel(get_window_surface(m_parent)->pixel(p.x - top.left, p.y - top.top)) &
               0xFFFFFF;
    }

    WindowId m_parent;
    WindowId edit;
    std::vector<std::wstring> changes;  // the edit's text at each EN_CHANGE its parent received
};

TEST_F(EditWindowTest, MessagesSetAndReadTheTextTheSelectionAndTheModes) {
    EXPECT_EQ(get_class_name(edit), "edit");
    EXPECT_TRUE(set_window_text(edit, L"hello world"));
    EXPECT_EQ(get_window_text(edit), L"hello world");
    EXPECT_EQ(send_message(edit, WM_GETTEXTLENGTH, 0, 0), 11);
    EXPECT_EQ(changes, std::vector<std::wstring>{L"hello world"});
    set_window_text(edit, L"hello world");
    EXPECT_EQ(changes.size(), 1u) << "the same text again tells nothing";

    struct SelectionCase {
        int anchor, caret;
        int want_anchor, want_caret;
    };
    const SelectionCase selections[] = {
        {2, 5, 2, 5},    // caret at the end of the range
        {5, 2, 5, 2},    // from right to left: the caret is at the start
        {3, -1, 3, 11},  // -1: to the end
        {0, 99, 0, 11},  // clamped to the text
        {-1, 4, 2, 2},   // -1: nothing selected, the caret stays (where the case before left it)
    };
    set_selection(0, 2);
    for (const SelectionCase& c : selections) {
        SCOPED_TRACE(std::to_string(c.anchor) + "," + std::to_string(c.caret));
        // This row sets its own start, anchor 9 and caret 2. Selecting from -1 then brings the
        // anchor to the caret, which gives 2 and 2.
        if (c.anchor == -1) {
            set_selection(9, 2);
        }
        set_selection(c.anchor, c.caret);
        EXPECT_EQ(view().anchor, c.want_anchor);
        EXPECT_EQ(view().caret, c.want_caret);
        // 99 is beyond the 11 characters, so a value that EM_GETSEL failed to write would show.
        uint32_t start = 99, end = 99;
        // The range comes back in ascending order whichever end the caret is on: anchor 5 and
        // caret 2 give start 2 and end 5. The result packs the same pair, start in the low word
        // and end in the high word.
        const LResult both =
            send_message(edit, EM_GETSEL, reinterpret_cast<WParam>(&start), reinterpret_cast<LParam>(&end));
        EXPECT_EQ(start, static_cast<uint32_t>(std::min(c.want_anchor, c.want_caret)));
        EXPECT_EQ(end, static_cast<uint32_t>(std::max(c.want_anchor, c.want_caret)));
        EXPECT_EQ(both, make_lparam(static_cast<int>(start), static_cast<int>(end)));
    }

    EXPECT_EQ(send_message(edit, EM_SETREADONLY, 1, 0), 1);
    // The message and the style bit are two views of one state, so code that looks at the style
    // sees the change too.
    EXPECT_NE(get_style(edit) & ES_READONLY, 0u);
    send_message(edit, EM_SETREADONLY, 0, 0);
    EXPECT_EQ(get_style(edit) & ES_READONLY, 0u);

    EXPECT_EQ(send_message(edit, EM_GETINPUTMODE, 0, 0), EIM_TEXT) << "a new window types text";
    EXPECT_EQ(send_message(edit, EM_SETINPUTMODE, 0, EIM_NUMBERS), 1);
    EXPECT_EQ(send_message(edit, EM_GETINPUTMODE, 0, 0), EIM_NUMBERS);
    EXPECT_EQ(send_message(edit, EM_SETINPUTMODE, 0, 7), 0) << "an unknown mode is refused";
    EXPECT_EQ(send_message(edit, EM_GETINPUTMODE, 0, 0), EIM_NUMBERS);

    send_message(edit, EM_SETPASSWORDCHAR, L'#', 0);
    EXPECT_EQ(send_message(edit, EM_GETPASSWORDCHAR, 0, 0), L'#');
    // Setting a character also turns the style on; the creation test below checks the other
    // direction.
    EXPECT_NE(get_style(edit) & ES_PASSWORD, 0u);
    EXPECT_EQ(changes.size(), 1u) << "none of these changes the text";
}

// No password character is set here: the style alone makes it an asterisk. The title becomes the
// text without a separate set_window_text.
TEST_F(EditWindowTest, TheTextCreatedWithAndAPasswordStyleAreTakenAtCreation) {
    CreateParams params;
    params.class_name = kEditClass;
    params.title = L"start";
    params.style = WS_CHILD | WS_VISIBLE | ES_PASSWORD;
    params.rect = {0, 50, 100, 70};
    params.parent = m_parent;
    const WindowId made = create_window(params);
    ASSERT_TRUE(made);
    EXPECT_EQ(inspect_edit_window(made)->text, L"start");
    EXPECT_EQ(send_message(made, EM_GETPASSWORDCHAR, 0, 0), L'*');
    destroy_window(made);
    EXPECT_FALSE(inspect_edit_window(made));
    EXPECT_FALSE(inspect_edit_window(m_parent)) << "not an edit window";
}

// With a key of 0 the modifiers are ignored, because the step goes to type() instead of press().
struct KeyStep {
    uint32_t key;  // 0: type `text` instead
    bool ctrl = false;
    bool shift = false;
    const wchar_t* text = L"";
};

// One row: the text and selection to start from, the steps, and what they must leave. Both
// clipboard fields default to the same word, so a row that names neither also checks that the
// clipboard is left alone.
struct TypingCase {
    const char* what;
    const wchar_t* text;
    int anchor, caret;
    std::vector<KeyStep> steps;
    const wchar_t* want_text;
    int want_anchor, want_caret;
    size_t want_changes;
    const wchar_t* want_clipboard = L"old";
    uint32_t style = 0;  // added to the edit's style
    LParam mode = EIM_TEXT;
    wchar_t password = 0;
    const wchar_t* clipboard_before = L"old";
};

// The change count follows the edits, not the steps. In the first row X replaces "bc" in one
// change, giving "aXdef", and Y is a second, so 2. A paste is one change however long: "a", "old"
// and "f" make "aoldf" with the caret at 1 + 3 = 4. Ctrl+Right from 1 in "abc  def" passes the
// word's end at 3 and both spaces, and stops at 5.
const TypingCase kTypingCases[] = {
    {"typing replaces the selection", L"abcdef", 1, 3, {{0, false, false, L"XY"}}, L"aXYdef", 3, 3, 2},
    {"typed XIM text, accents and CJK",
     L"",
     0,
     0,
     {{0, false, false, L"a\u00e9\u4e2d"}},
     L"a\u00e9\u4e2d",
     3,
     3,
     3},
    {"control characters are not typed", L"ab", 2, 2, {{0, false, false, L"\t\x7f\r"}}, L"ab", 2, 2, 0},
    {"left", L"abc", 3, 3, {{VK_LEFT}}, L"abc", 2, 2, 0},
    {"shift left keeps the anchor",
     L"abc",
     3,
     3,
     {{VK_LEFT, false, true}, {VK_LEFT, false, true}},
     L"abc",
     3,
     1,
     0},
    {"ctrl left to the word's start", L"abc def", 6, 6, {{VK_LEFT, true}}, L"abc def", 4, 4, 0},
    {"ctrl right over the word and its spaces", L"abc  def", 1, 1, {{VK_RIGHT, true}}, L"abc  def", 5, 5, 0},
    {"shift home and end", L"abcd", 2, 2, {{VK_HOME, false, true}}, L"abcd", 2, 0, 0},
    {"end", L"abcd", 1, 1, {{VK_END}}, L"abcd", 4, 4, 0},
    {"backspace", L"abc", 2, 2, {{VK_BACK}}, L"ac", 1, 1, 1},
    {"backspace at the start", L"abc", 0, 0, {{VK_BACK}}, L"abc", 0, 0, 0},
    {"backspace takes a right-to-left selection", L"abcdef", 4, 1, {{VK_BACK}}, L"aef", 1, 1, 1},
    {"delete", L"abc", 1, 1, {{VK_DELETE}}, L"ac", 1, 1, 1},
    {"delete at the end", L"abc", 3, 3, {{VK_DELETE}}, L"abc", 3, 3, 0},
    {"ctrl c copies", L"abcdef", 1, 4, {{'C', true}}, L"abcdef", 1, 4, 0, L"bcd"},
    {"ctrl insert copies", L"abcdef", 4, 1, {{VK_INSERT, true}}, L"abcdef", 4, 1, 0, L"bcd"},
    {"ctrl x cuts", L"abcdef", 1, 4, {{'X', true}}, L"aef", 1, 1, 1, L"bcd"},
    {"shift delete cuts", L"abcdef", 0, 2, {{VK_DELETE, false, true}}, L"cdef", 0, 0, 1, L"ab"},
    {"ctrl v pastes over the selection", L"abcdef", 1, 5, {{'V', true}}, L"aoldf", 4, 4, 1},
    {"shift insert pastes", L"ab", 2, 2, {{VK_INSERT, false, true}}, L"abold", 5, 5, 1},
    {"copy with nothing selected keeps the clipboard", L"abc", 1, 1, {{'C', true}}, L"abc", 1, 1, 0},
    {"numbers mode types digits only",
     L"",
     0,
     0,
     {{0, false, false, L"1a2-3"}},
     L"123",
     3,
     3,
     3,
     L"old",
     0,
     EIM_NUMBERS},
    {"numbers mode pastes the digits",
     L"",
     0,
     0,
     {{'V', true}},
     L"42",
     2,
     2,
     1,
     L"a4-2",
     0,
     EIM_NUMBERS,
     0,
     L"a4-2"},
    {"ES_NUMBER types digits only",
     L"7",
     1,
     1,
     {{0, false, false, L"x8"}},
     L"78",
     2,
     2,
     1,
     L"old",
     ES_NUMBER},
    {"read-only refuses typing, deleting and pasting",
     L"abc",
     1,
     2,
     {{0, false, false, L"z"}, {VK_BACK}, {VK_DELETE}, {'V', true}, {'X', true}},
     L"abc",
     1,
     2,
     0,
     L"old",
     ES_READONLY},
    {"read-only still copies", L"abc", 0, 2, {{'C', true}}, L"abc", 0, 2, 0, L"ab", ES_READONLY},
    {"a password copies and cuts nothing",
     L"secret",
     0,
     6,
     {{'C', true}, {'X', true}},
     L"secret",
     0,
     6,
     0,
     L"old",
     0,
     EIM_TEXT,
     L'*'},
};

TEST_F(EditWindowTest, KeysAndTypingEditTheTextAndTellEachChange) {
    for (const TypingCase& c : kTypingCases) {
        SCOPED_TRACE(c.what);
        const WindowId old = edit;
        // Some styles are given only at creation, so each row gets a new window, which also keeps
        // one row's input mode and password character out of the next.
        edit = make_edit(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | c.style);
        destroy_window(old);
        // This works for the read-only rows as well: ES_READONLY stops the user's edits, not the
        // program's.
        set_window_text(edit, c.text);
        send_message(edit, EM_SETINPUTMODE, 0, c.mode);
        send_message(edit, EM_SETPASSWORDCHAR, c.password, 0);
        set_selection(c.anchor, c.caret);
        // Typed keys go to the window with the focus, so without this the steps would never reach
        // the edit.
        set_focus(edit);
        set_clipboard(c.clipboard_before);
        // Setting the starting text has already sent an EN_CHANGE, which must not count among the
        // row's changes.
        changes.clear();
        for (const KeyStep& s : c.steps) {
            if (s.key == 0) {
                type(s.text);
            } else {
                press(s.key, s.ctrl, s.shift);
            }
        }
        EXPECT_EQ(view().text, c.want_text);
        // For the password row this also shows that the real text is returned, not the character
        // drawn in its place.
        EXPECT_EQ(get_window_text(edit), c.want_text);
        EXPECT_EQ(view().anchor, c.want_anchor);
        EXPECT_EQ(view().caret, c.want_caret);
        EXPECT_EQ(changes.size(), c.want_changes);
        if (!changes.empty()) {
            EXPECT_EQ(changes.back(), c.want_text) << "told after the change";
        }
        EXPECT_EQ(clipboard(), c.want_clipboard);
    }
}

TEST_F(EditWindowTest, TheBackKeyHandedOnAsAHotKeyDeletesAtEachPress) {
    set_window_text(edit, L"abcd");
    set_selection(3, 3);
    changes.clear();
    // Packs a WM_HOTKEY as the window system does, modifiers in the low word of lParam and the key
    // in the high word. The Back key arrives as VK_ESCAPE.
    const auto back = [&](uint32_t modifiers, uint32_t key) {
        send_message(edit, WM_HOTKEY, key, make_lparam(static_cast<int>(modifiers), static_cast<int>(key)));
    };
    // The caret stands at 3, so the character before it, "c", goes.
    back(0, VK_ESCAPE);
    EXPECT_EQ(view().text, L"abd");
    back(MOD_KEYUP, VK_ESCAPE);
    EXPECT_EQ(view().text, L"abd") << "its release deletes nothing";
    back(0, VK_RETURN);
    EXPECT_EQ(view().text, L"abd") << "another key's hot key is not Back";
    // From "abd" with the caret at 2 the first two presses leave "ad" and "d". The third finds the
    // caret at the start, deletes nothing and sends no EN_CHANGE, so three changes are recorded in
    // all.
    back(0, VK_ESCAPE);
    back(0, VK_ESCAPE);
    back(0, VK_ESCAPE);
    EXPECT_EQ(view().text, L"d");
    EXPECT_EQ(changes, (std::vector<std::wstring>{L"abd", L"ad", L"d"}));
}

TEST_F(EditWindowTest, PasteTakesTheTextUpToItsZeroWithoutControlCharacters) {
    set_focus(edit);
    // The tab, carriage return and line feed are dropped, and the text ends at the zero, so "junk"
    // never arrives.
    set_clipboard_block(encode_utf16le(L"a\tb\r\nc") + std::string(2, '\0') + encode_utf16le(L"junk"));
    send_message(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(view().text, L"abc");
    set_clipboard_block("\x41");  // half a unit: nothing
    send_message(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(view().text, L"abc");
    // The cut takes "a" and leaves "bc". The clear below removes "b" without putting it on the
    // clipboard, which is why "a" is still there at the end.
    set_selection(0, 1);
    send_message(edit, WM_CUT, 0, 0);
    EXPECT_EQ(clipboard(), L"a");
    set_selection(0, 1);
    send_message(edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(view().text, L"c");
    send_message(edit, WM_COPY, 0, 0);
    EXPECT_EQ(clipboard(), L"a") << "nothing selected: the clipboard stays";
}

TEST_F(EditWindowTest, ThePenFocusesPlacesTheCaretDragsASelectionAndDoubleTapsAWord) {
    set_window_text(edit, L"abc  def ghi");
    ASSERT_FALSE(view().focused);
    std::vector<int> x = view().caret_x;
    // One position before each of the 12 characters and one after the last. x[5] is the left side
    // of "d" and x[6] its right.
    ASSERT_EQ(x.size(), 13u);
    const int middle = 10;
    // Just right of the middle of "d": the caret goes after it; just left of it, before it.
    Backend::tap(at((x[5] + x[6]) / 2 + 1, middle));
    pump();
    EXPECT_TRUE(view().focused);
    EXPECT_EQ(get_focus(), edit);
    EXPECT_EQ(view().caret, 6);
    EXPECT_EQ(view().anchor, 6);
    // Moves the test clock on by a second so that the next tap does not pair with this one as a
    // double tap.
    Clock::advance(1000);
    Backend::tap(at((x[5] + x[6]) / 2 - 1, middle));
    pump();
    EXPECT_EQ(view().caret, 5);
    Clock::advance(1000);
    // A drag from "b" to the far right selects to the end, holding the capture meanwhile.
    Backend::pen_down(at(x[1] + 1, middle));
    pump();
    EXPECT_EQ(get_capture(), edit);
    // This point is far outside the edit and reaches it only through the capture. The caret stops
    // at the text's end, 12, while the anchor stays where the pen went down.
    Backend::pen_move(at(500, middle));
    pump();
    EXPECT_EQ(view().anchor, 1);
    EXPECT_EQ(view().caret, 12);
    Backend::pen_up(at(500, middle));
    pump();
    EXPECT_EQ(get_capture(), kNoWindow);
    Clock::advance(1000);
    // A double tap in "abc" selects it and the spaces after it.
    x = view().caret_x;
    // No time passes between the two taps, which makes them a double tap. "abc" and its two spaces
    // cover 0 to 5.
    Backend::tap(at(x[1] + 1, middle));
    Backend::tap(at(x[1] + 1, middle));
    pump();
    EXPECT_EQ(view().anchor, 0);
    EXPECT_EQ(view().caret, 5);
    EXPECT_EQ(changes.size(), 1u) << "the pen changes no text";
}

TEST_F(EditWindowTest, ALongTextScrollsToKeepTheCaretInViewAndHomeScrollsBack) {
    set_focus(edit);
    type(std::wstring(40, L'w'));
    const EditWindowView typed = view();
    const Rect client = get_client_rect(edit);
    EXPECT_GT(typed.scroll, 0);
    // Together the two bounds leave the caret just two possible columns, so scrolling too little
    // and scrolling too far both fail.
    EXPECT_LT(typed.caret_x.back(), client.right - 2) << "the caret is inside the frame";
    EXPECT_GE(typed.caret_x.back(), client.right - 4) << "scrolled no further than needed";
    press(VK_HOME);
    EXPECT_EQ(view().scroll, 0);
    press(VK_END);
    EXPECT_EQ(view().scroll, typed.scroll);
    // Deleting text scrolls back so the text ends at the right edge rather than leaving room.
    for (int i = 0; i < 5; ++i) {
        // The caret is at the end of the text after the End key, so each press removes the last
        // character.
        press(VK_BACK);
    }
    EXPECT_LT(view().scroll, typed.scroll);
    EXPECT_GE(view().caret_x.back(), client.right - 4);
}

TEST_F(EditWindowTest, WithoutAutoScrollTypingStopsAtTheRightEdge) {
    // Made anew because the fixture's edit has ES_AUTOHSCROLL. Without that style a character that
    // would pass the right edge is refused instead of scrolling the text.
    destroy_window(edit);
    edit = make_edit(WS_CHILD | WS_VISIBLE | WS_BORDER);
    set_focus(edit);
    type(std::wstring(40, L'w'));
    const EditWindowView v = view();
    // How many characters fit depends on the font's widths, so only loose limits are set: some
    // were accepted and some refused.
    EXPECT_GT(v.text.size(), 3u);
    EXPECT_LT(v.text.size(), 40u);
    EXPECT_EQ(v.scroll, 0);
    EXPECT_LE(v.caret_x.back(), get_client_rect(edit).right - 3);
}

TEST_F(EditWindowTest, DrawsTheFieldAndWhileFocusedTheSelectionAndTheCaret) {
    set_window_text(edit, L"abcdef");
    set_selection(1, 3);
    pump();
    const std::vector<int> x = view().caret_x;
    const int middle = 12;
    EXPECT_EQ(pixel(0, 0), shell_style::kFrame);
    // x[2] lies in the middle of the selected range 1 to 3, so it would be highlighted if the edit
    // had the focus.
    EXPECT_EQ(pixel(x[2], 2), shell_style::kWindow) << "unfocused: no selection shown";
    set_focus(edit);
    pump();
    // The selection did not change, only the focus did. The highlight begins at x[1] and is over
    // just after x[3].
    EXPECT_EQ(pixel(x[1], 2), shell_style::kHighlight);
    EXPECT_EQ(pixel(x[3] + 1, 2), shell_style::kWindow);
    // An empty range at 5 removes the highlight and leaves the caret as a line at x[5].
    set_selection(5, 5);
    pump();
    EXPECT_EQ(pixel(x[5], middle), shell_style::kText) << "the caret";
    EXPECT_EQ(pixel(x[1], 2), shell_style::kWindow);
    send_message(edit, EM_SETREADONLY, 1, 0);
    pump();
    // Six pixels past the end of the text there is no letter or caret, so the sample shows the
    // background.
    EXPECT_EQ(pixel(x.back() + 6, middle), shell_style::kFace) << "read-only is grey";
}

TEST_F(EditWindowTest, AHiddenEditLosesTheFocusAndADestroyedOneTellsNothingMore) {
    set_focus(edit);
    // Hiding takes the focus away without handing it to the parent: no window has it afterwards.
    show_window(edit, ShowCommand::Hide);
    EXPECT_EQ(get_focus(), kNoWindow);
    EXPECT_FALSE(view().focused);
    type(L"x");  // goes to the active window, not to the hidden edit
    EXPECT_EQ(view().text, L"");
    destroy_window(edit);
    // Neither the key typed while hidden nor the destruction itself has sent the parent an
    // EN_CHANGE.
    EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace device::testing
