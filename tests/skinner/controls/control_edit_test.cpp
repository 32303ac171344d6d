// The edit: its editing keys and clipboard (a table), paste filtering, secrets kept out of the clipboard
// and the log, pen selection, caret scrolling with the box font (6 pixels a character) and the blink
// on the manual clock.
#include <cstring>

#include "device/window/virtual_keys.h"
#include "foundation/clipboard.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "skinner/controls/control_edit.h"
#include "skinner/forms/message_loop.h"
#include "tests/skinner/controls/control_test_form.h"

namespace skinner::testing {
namespace {

// The tests compute pixels from these numbers: edName begins at x 10 and its left border takes 2,
// so its text starts at x 12. Changing Position, Size, BorderMin or the font breaks the scroll,
// pen and colour checks. The word in edLocked's Text is also looked up as a language key by the
// translation test.
inline const char* kEditSkin = R"(skin Test
resolution 240 320
form Main
  point Size 240 268
  int StartPosition 4
  control edName
    point Position 10 10
    point Size 100 24
    point BorderMin 2 2
    font Normal "9 0 0 0 Tlx Test Boxes"
    color Normal 0 0 0
    color Selection 255 255 255
    picture Normal EdBack 0 0 4 4
    picture Selection EdSel 0 0 4 4
  end
  control edSecret
    point Position 10 50
    point Size 100 24
    string PasswordChar "*"
    font Normal "9 0 0 0 Tlx Test Boxes"
    picture Normal EdBack 0 0 4 4
  end
  control edLocked
    point Position 10 90
    point Size 100 24
    int Readonly 1
    string Text "fixed"
    font Normal "9 0 0 0 Tlx Test Boxes"
    picture Normal EdBack 0 0 4 4
  end
end
)";

// These fill the EdBack and EdSel pictures. A screen pixel equal to one of them tells which
// picture was drawn there, so the two must stay different.
constexpr device::Colour kBack = device::rgb(230, 230, 200);
constexpr device::Colour kSel = device::rgb(20, 60, 200);

// Gives each test three edits on one shown form: an ordinary one that starts with the focus, a
// password one and a read-only one. Tests that need an edit made under other conditions reset and
// rebuild it on the same form.
class EditTest : public ControlsFixture {
  protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // The pictures have to be in the archive before use_skin, which packs whatever the archive
        // holds at that moment.
        files.archive[L"EdBack.bmp"] = solid_bmp(4, 4, kBack);
        files.archive[L"EdSel.bmp"] = solid_bmp(4, 4, kSel);
        use_skin(kEditSkin);
        form = std::make_unique<Form>(nullptr, m_properties.get(), L"Main", &owner);
        name = std::make_unique<ControlEdit>(form.get(), L"edName");
        secret = std::make_unique<ControlEdit>(form.get(), L"edSecret");
        locked = std::make_unique<ControlEdit>(form.get(), L"edLocked");
        // The form is shown and made active before the focus is set, and the pump then delivers
        // the messages that are waiting, so a test starts with edName focused.
        activate(*form);
        name->set_focus();
        pump_messages();
    }
    void TearDown() override {
        // The edits were built on a raw pointer to the form, so they go first. The base class
        // comes last because it still pumps messages and then drops the scheduler.
        locked.reset();
        secret.reset();
        name.reset();
        form.reset();
        ControlsFixture::TearDown();
    }
    // A key with the modifiers held, as the form's key state shows them.
    static void press(ControlEdit& edit, Key key, bool ctrl = false, bool shift = false) {
        // The modifiers go through the screen backend, because the edit reads them from the key
        // state, while the key itself is handed straight to on_key_down. They are released
        // afterwards so the next key starts without them.
        hold_modifiers(ctrl, shift);
        edit.on_key_down(key);
        hold_modifiers(false, false);
    }

    std::unique_ptr<Form> form;
    std::unique_ptr<ControlEdit> name;
    std::unique_ptr<ControlEdit> secret;
    std::unique_ptr<ControlEdit> locked;
};

Key letter(char c) {
    // Takes capital letters only and relies on the letter keys being numbered in a row: 'C' is 2
    // past 'A', which gives KEY_A + 2.
    return static_cast<Key>(KEY_A + (c - 'A'));
}

// One row is a starting text and selection, one key press, and the state wanted afterwards. The
// anchor may be greater than the caret, which stands for a selection made from right to left.
struct KeyCase {
    const char* what;
    const wchar_t* text;
    int anchor, caret;
    Key key;
    bool ctrl, shift;
    const wchar_t* want_text;
    int want_anchor, want_caret;
    const wchar_t* want_clipboard;  // nullptr: the clipboard keeps "old"
};

// Positions count the gaps between characters. In "abc  def" the caret at 5 stands before "d", so
// Ctrl+Left crosses both spaces and the word before them and lands at 0. Pasting "old" over
// positions 1 to 3 of "abcdef" leaves "a", "old", "def" with the caret at 1 + 3 = 4.
const KeyCase kKeyCases[] = {
    {"left", L"abc def", 3, 3, KEY_LEFT, false, false, L"abc def", 2, 2, nullptr},
    {"left at start", L"abc", 0, 0, KEY_LEFT, false, false, L"abc", 0, 0, nullptr},
    {"shift left keeps anchor", L"abc", 3, 3, KEY_LEFT, false, true, L"abc", 3, 2, nullptr},
    {"ctrl left to word start", L"abc def", 6, 6, KEY_LEFT, true, false, L"abc def", 4, 4, nullptr},
    {"ctrl left over spaces", L"abc  def", 5, 5, KEY_LEFT, true, false, L"abc  def", 0, 0, nullptr},
    {"right at end", L"abc", 3, 3, KEY_RIGHT, false, false, L"abc", 3, 3, nullptr},
    {"ctrl right over word and spaces", L"abc  def", 1, 1, KEY_RIGHT, true, false, L"abc  def", 5, 5,
     nullptr},
    {"shift ctrl right", L"abc def", 0, 0, KEY_RIGHT, true, true, L"abc def", 0, 4, nullptr},
    {"home", L"abc", 2, 2, KEY_HOME, false, false, L"abc", 0, 0, nullptr},
    {"shift end", L"abc", 1, 1, KEY_END, false, true, L"abc", 1, 3, nullptr},
    {"backspace", L"abc", 2, 2, KEY_BACKSPACE, false, false, L"ac", 1, 1, nullptr},
    {"backspace at start", L"abc", 0, 0, KEY_BACKSPACE, false, false, L"abc", 0, 0, nullptr},
    {"backspace right-to-left selection", L"abcdef", 4, 1, KEY_BACKSPACE, false, false, L"aef", 1, 1,
     nullptr},
    {"delete", L"abc", 1, 1, KEY_DELETE, false, false, L"ac", 1, 1, nullptr},
    {"delete at end", L"abc", 3, 3, KEY_DELETE, false, false, L"abc", 3, 3, nullptr},
    {"delete selection", L"abcdef", 1, 3, KEY_DELETE, false, false, L"adef", 1, 1, nullptr},
    {"ctrl c", L"abcdef", 1, 3, letter('C'), true, false, L"abcdef", 1, 3, L"bc"},
    {"ctrl insert", L"abcdef", 3, 1, KEY_INSERT, true, false, L"abcdef", 3, 1, L"bc"},
    {"ctrl x", L"abcdef", 1, 3, letter('X'), true, false, L"adef", 1, 1, L"bc"},
    {"shift delete cuts", L"abcdef", 0, 2, KEY_DELETE, false, true, L"cdef", 0, 0, L"ab"},
    {"ctrl v replaces", L"abcdef", 1, 3, letter('V'), true, false, L"aolddef", 4, 4, nullptr},
    {"shift insert pastes", L"ab", 2, 2, KEY_INSERT, false, true, L"abold", 5, 5, nullptr},
    // With nothing selected the clipboard keeps what it holds, as the menu's disabled Copy and Cut do.
    {"ctrl c with nothing selected", L"abc", 1, 1, letter('C'), true, false, L"abc", 1, 1, nullptr},
    {"ctrl insert with nothing selected", L"abc", 1, 1, KEY_INSERT, true, false, L"abc", 1, 1, nullptr},
    {"ctrl x with nothing selected", L"abc", 1, 1, letter('X'), true, false, L"abc", 1, 1, nullptr},
    {"shift delete with nothing selected", L"abc", 1, 1, KEY_DELETE, false, true, L"abc", 1, 1, nullptr},
};

TEST_F(EditTest, KeysEditTheTextSelectionAndClipboard) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.what);
        // "old" serves twice: it is what the paste rows insert, and it shows that the other rows
        // left the clipboard alone.
        set_clipboard_text(L"old");
        name->set_text(c.text);
        // The selection is set after the text because set_text moves the caret to the end. As
        // text, selection and clipboard are all set again here, no row depends on the one before.
        name->set_selection(c.anchor, c.caret);
        press(*name, c.key, c.ctrl, c.shift);
        EXPECT_EQ(name->get_text(), c.want_text);
        EXPECT_EQ(name->get_anchor(), c.want_anchor);
        EXPECT_EQ(name->get_caret(), c.want_caret);
        EXPECT_EQ(clipboard_text(), c.want_clipboard ? c.want_clipboard : L"old");
    }
}

TEST_F(EditTest, ClipboardKeysTypedWithNothingSelectedLeaveTheClipboard) {
    // The key here is a device key code, not a Key, because these presses are queued at the screen
    // backend and travel through the message loop instead of calling the edit directly.
    struct Case {
        const char* what;
        uint32_t key;
        bool ctrl, shift;
    };
    const Case cases[] = {{"ctrl c", 'C', true, false},
                          {"ctrl insert", device::VK_INSERT, true, false},
                          {"ctrl x", 'X', true, false},
                          {"shift delete", device::VK_DELETE, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_clipboard_text(L"from another program");
        name->set_text(L"abc");
        name->set_selection(1, 1);
        // The modifiers stay down until the pump has handled the key. Released earlier, Ctrl+C
        // would arrive as a plain C.
        hold_modifiers(c.ctrl, c.shift);
        device::MemoryScreenBackend::key(c.key);
        pump_messages();
        hold_modifiers(false, false);
        EXPECT_EQ(clipboard_text(), L"from another program");
        EXPECT_EQ(name->get_text(), L"abc");
    }
    // With a selection the same keys reach the edit and copy.
    name->set_selection(0, 2);
    hold_modifiers(true, false);
    device::MemoryScreenBackend::key('C');
    pump_messages();
    hold_modifiers(false, false);
    EXPECT_EQ(clipboard_text(), L"ab");
}

TEST_F(EditTest, ItsSkinTextIsTranslatedOnce) {
    // A language whose translation of the skin's text is itself a key of the language.
    testing_support::TestHome::write(m_home.file("chain.lng"), "fixed shown\nshown wrong\n");
    // The edit made in SetUp took its text before this language was set, so it is rebuilt below.
    // One translation gives "shown"; a second pass would look that up again and give "wrong".
    ASSERT_TRUE(m_properties->set_language(device::decode_file_name(m_home.file("chain.lng"))));
    locked.reset();
    locked = std::make_unique<ControlEdit>(form.get(), L"edLocked");
    EXPECT_EQ(locked->get_text(), L"shown");
}

TEST_F(EditTest, ReadOnlyEditsOnlyCopy) {
    locked->set_selection(0, 5);
    // All five characters are selected, so a Backspace, Delete or cut that got through would empty
    // the text, and a paste would turn it into "new".
    for (Key key : {KEY_BACKSPACE, KEY_DELETE, letter('X'), letter('V')}) {
        set_clipboard_text(L"new");
        press(*locked, key, key == letter('X') || key == letter('V'));
        EXPECT_EQ(locked->get_text(), L"fixed");
    }
    // A read-only edit reports the typed text as not handled. This differs from typing while the
    // pen is down, where on_text returns true and drops the text.
    EXPECT_TRUE(locked->on_text(L"z") == false);
    EXPECT_EQ(locked->get_text(), L"fixed");
    // The clipboard still holds "new" from the loop, so finding the edit's own text there proves
    // that the copy took place.
    press(*locked, letter('C'), true);
    EXPECT_EQ(clipboard_text(), L"fixed");
}

TEST_F(EditTest, PasteDropsControlCharactersAndStopsAtTheTerminator) {
    // The block is raw bytes, so a case can leave out the two-byte terminator or cut a character
    // in half. "xy" plus one zero byte is 5 bytes, which is no whole number of UTF-16 units.
    struct Case {
        std::string block;
        const wchar_t* want;
    } cases[] = {
        {utf16(L"a\tb\r\nc") + std::string(2, '\0'), L"abc"},
        {utf16(L"ab") + std::string(2, '\0') + utf16(L"garbage"), L"ab"},  // a block larger than its string
        {utf16(L"xy"), L"xy"},                                             // no terminator: nothing lost
        {utf16(L"xy") + std::string(1, '\0'), L""},                        // odd size: refused
        {std::string(1, 'a'), L""},                                        // too short
        {utf16(L"\u00e9\u4e2d") + std::string(2, '\0'), L"\u00e9\u4e2d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.block));
        // The text is emptied first, so a refused block shows as an empty edit and not as the
        // result of the case before.
        name->set_text(L"");
        set_clipboard_block(c.block);
        press(*name, letter('V'), true);
        EXPECT_EQ(name->get_text(), c.want);
    }
}

TEST_F(EditTest, PasswordEditKeepsItsTextFromClipboardAndLog) {
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 1));
    secret->on_text(L"hunter2");
    name->on_text(L"visible");
    // Everything is selected, so the keys below have something to copy or cut. It is the password
    // setting, not an empty selection, that must keep "old" on the clipboard.
    secret->set_selection(0, 7);
    set_clipboard_text(L"old");
    press(*secret, letter('C'), true);
    press(*secret, letter('X'), true);
    press(*secret, KEY_INSERT, true);
    EXPECT_EQ(clipboard_text(), L"old");
    EXPECT_EQ(secret->get_text(), L"hunter2");
    // The log is flushed before the file is read; otherwise lines still waiting to be written
    // would be missed and the searches below would prove nothing.
    os::log().flush();
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 0));
    const std::wstring log = device::decode_utf16le(testing_support::TestHome::read(m_home.log_file()));
    EXPECT_EQ(log.find(L"hunter2"), std::wstring::npos);
    EXPECT_EQ(log.find(L"visible"), std::wstring::npos);  // typed text never goes to the log
    // Shows that logging was on and the calls were recorded. Without this check, an empty log
    // would satisfy the two searches above.
    EXPECT_NE(log.find(L"on_text"), std::wstring::npos);
}

TEST_F(EditTest, ContextMenuEntriesFollowTheState) {
    struct Case {
        ControlEdit* edit;
        int anchor, caret;
        std::vector<bool> enabled;  // Cut, Copy, Paste, Delete, Select All
    };
    name->set_text(L"abc");
    secret->set_text(L"abc");
    // Cut and Copy need a selection and are refused for a password; Cut, Paste and Delete need an
    // edit that can change. Select All is greyed once the selection already covers the text, as 0
    // to 3 does for "abc".
    const Case cases[] = {
        {name.get(), 0, 1, {true, true, true, true, true}},
        {name.get(), 0, 3, {true, true, true, true, false}},
        {name.get(), 2, 2, {false, false, true, false, true}},
        {secret.get(), 0, 2, {false, false, true, true, true}},
        {locked.get(), 0, 2, {false, true, false, false, true}},
    };
    for (const Case& c : cases) {
        c.edit->set_selection(c.anchor, c.caret);
        const auto entries = offered_menu([&] { c.edit->on_right_up(c.edit->get_position(), false); });
        // The separators are already left out, so five entries are expected. The test stops here
        // on another count, because entries[4] is read below.
        ASSERT_EQ(entries.size(), 5u);
        std::vector<bool> enabled;
        for (const auto& e : entries) {
            enabled.push_back((e.flags & device::MF_GRAYED) == 0);
        }
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(entries[4].text, L"Select All");
    }
    // Apps opens it at the caret.
    name->set_text(L"abc");
    name->set_selection(1, 1);
    EXPECT_EQ(offered_menu([&] { press(*name, KEY_APPS); }).size(), 5u);
    name->set_text(L"");
    const auto empty = offered_menu([&] { name->on_right_up(name->get_position(), false); });
    EXPECT_NE(empty[4].flags & device::MF_GRAYED, 0u);  // nothing to select
}

TEST_F(EditTest, ChosenMenuEntriesAct) {
    name->set_text(L"abc def");
    name->set_selection(0, 3);
    // The three choices build on each other. Cut leaves " def" and puts "abc" on the clipboard,
    // Select All then covers positions 0 to 4, and Paste replaces all of it with "abc".
    choose_menu_entry(0, [&] { name->on_right_up({20, 20}, false); });  // Cut
    EXPECT_EQ(name->get_text(), L" def");
    EXPECT_EQ(clipboard_text(), L"abc");
    choose_menu_entry(4, [&] { name->on_right_up({20, 20}, false); });  // Select All
    EXPECT_EQ(name->get_anchor(), 0);
    EXPECT_EQ(name->get_caret(), 4);
    choose_menu_entry(2, [&] { name->on_right_up({20, 20}, false); });  // Paste
    EXPECT_EQ(name->get_text(), L"abc");
}

TEST_F(EditTest, TextChangesAreReportedOnce) {
    int changes = 0;
    owner.on_text_changed_do = [&](Control* source) {
        EXPECT_EQ(source, name.get());
        ++changes;
    };
    // The second call sets the text the edit already has, so the count stays at 1.
    name->set_text(L"one");
    name->set_text(L"one");
    EXPECT_EQ(changes, 1);
    name->on_text(L"");  // an input method committing nothing erases nothing
    EXPECT_EQ(name->get_text(), L"one");
    EXPECT_EQ(changes, 1);
    // The caret stands at the end after set_text, so the character is appended, and this real
    // change brings the second report.
    name->on_text(L"\u00e9");
    EXPECT_EQ(name->get_text(), L"one\u00e9");
    EXPECT_EQ(changes, 2);
}

TEST_F(EditTest, TypedCharactersReachTheFocusedEdit) {
    name->set_text(L"");
    // All of these are queued before the single pump, so their order matters too: Backspace takes
    // away the CJK character just before it, and "b" then follows "é".
    device::MemoryScreenBackend::key('A', 'a');
    device::MemoryScreenBackend::type_character(0xE9);    // é
    device::MemoryScreenBackend::type_character(0x4E2D);  // 中
    device::MemoryScreenBackend::key(device::VK_BACK);
    device::MemoryScreenBackend::type_character('b');
    pump_messages();
    EXPECT_EQ(name->get_text(), L"a\u00e9b");
}

// Box font: 6 pixels a character. The box is 100 - 2 - 2 = 96 wide; the caret is 1.
TEST_F(EditTest, CaretScrollsExactly) {
    name->set_text(std::wstring(20, L'x'));  // 120 pixels, caret at the end
    paint_now();
    // The last column the 1-pixel caret can take in a 96-pixel box is 95. With the caret at 20 * 6
    // = 120 the text has to move 25 pixels to the left.
    EXPECT_EQ(name->get_scroll(), 95 - 120);
    name->set_selection(15, 15);  // at 90 - 25 = 65: inside, no change
    paint_now();
    EXPECT_EQ(name->get_scroll(), -25);
    name->set_selection(2, 2);  // 12 - 25 < 0: scrolled so the caret is at the left edge
    paint_now();
    EXPECT_EQ(name->get_scroll(), -12);
    press(*name, KEY_HOME);
    paint_now();
    EXPECT_EQ(name->get_scroll(), 0);
    name->set_text(L"short");  // never scrolled further than needed
    paint_now();
    EXPECT_EQ(name->get_scroll(), 0);
}

TEST_F(EditTest, PenSelectsAndDoubleTapSelectsAWordWithItsSpaces) {
    name->set_text(L"one two  three");
    paint_now();
    const int y = 20;
    // Gives a point one pixel past the left edge of a character, so the nearest caret position is
    // that character's own index. Index 1 becomes x 19 and index 6 becomes x 49.
    const auto at = [&](int index) { return Point{10 + 2 + index * 6 + 1, y}; };  // inside character i
    // The press sets the anchor and the move carries the caret along, so the selection runs from 1
    // to 6.
    name->on_left_down(at(1), false);
    name->on_mouse_move(at(6));
    name->on_left_up(at(6), false);
    EXPECT_EQ(name->get_anchor(), 1);
    EXPECT_EQ(name->get_caret(), 6);
    // "two" begins at 4 and ends at 7, and the spaces at 7 and 8 belong to the selection, so the
    // caret ends at 9, before "three".
    name->on_left_down(at(5), true);  // in "two", followed by two spaces
    name->on_left_up(at(5), true);
    EXPECT_EQ(name->get_anchor(), 4);
    EXPECT_EQ(name->get_caret(), 9);
    name->on_left_down({0, y}, false);  // left of the box: index 0
    name->on_left_up({0, y}, false);
    EXPECT_EQ(name->get_caret(), 0);
    name->on_left_down({200, y}, false);  // right of the text: its end
    name->on_left_up({200, y}, false);
    EXPECT_EQ(name->get_caret(), 14);
}

TEST_F(EditTest, TypingWhilePenDownIsSwallowed) {
    name->set_text(L"ab");
    paint_now();
    name->on_left_down({13, 20}, false);
    // The text is reported as handled yet not inserted, while the arrow key below is reported as
    // not handled. Neither changes the edit before the pen is lifted.
    EXPECT_TRUE(name->on_text(L"z"));
    EXPECT_FALSE(name->on_key_down(KEY_LEFT));
    EXPECT_EQ(name->get_text(), L"ab");
    name->on_left_up({13, 20}, false);
}

TEST_F(EditTest, CaretBlinksQuarterSecondOnAndOff) {
    // The clock is switched first and the edit built again after it, so that the blink is timed
    // from the manual clock from its first moment.
    device::Clock::use_manual(1000);
    name.reset();
    name = std::make_unique<ControlEdit>(form.get(), L"edName");
    name->set_focus();
    pump_messages();
    std::vector<bool> shown;
    ASSERT_TRUE(name->has_focus());
    for (int tick = 0; tick < 20; ++tick) {
        // The sample is taken before the clock moves, so sample n belongs to n * 50 ms. Samples 0
        // to 4 cover 0 to 200 ms with the caret shown, and sample 5, at 250 ms, is the first
        // without it.
        shown.push_back(name->is_caret_visible());
        device::Clock::advance(50);
        pump_messages();
    }
    const std::vector<bool> want = {true, true, true, true, true, false, false, false, false, false,
                                    true, true, true, true, true, false, false, false, false, false};
    EXPECT_EQ(shown, want);
    // The caret is drawn with the Selection picture right of its position, and gone half a period later.
    paint_now();
    name->set_selection(0, 0);
    press(*name, KEY_HOME);  // a movement key shows the caret at once
    paint_now();
    EXPECT_EQ(shown_colour({12, 20}), kSel);
    // Five steps of 50 ms make the 250 ms after which the caret, shown again by the Home key,
    // disappears.
    for (int i = 0; i < 5; ++i) {
        device::Clock::advance(50);
        pump_messages();
    }
    paint_now();
    EXPECT_EQ(shown_colour({12, 20}), kBack);
    secret->set_focus();  // the focus moves on: no caret, no timer
    EXPECT_FALSE(name->is_caret_visible());
    // The clock is switched through static calls and not through the fixture, so it is put back
    // here for the tests that follow.
    device::Clock::use_real();
}

TEST_F(EditTest, SelectionIsDrawnWithTheSelectionPicture) {
    name->set_text(L"abcdef");
    name->set_selection(1, 3);
    paint_now();
    EXPECT_EQ(shown_colour({12 + 6 + 3, 4 + 10}), kSel);  // in "b", above the glyph box? selection behind
    // x 45 lies in "f", at index 5. The selection from 1 to 3 covers x 18 to 29 only, so the
    // normal picture shows here.
    EXPECT_EQ(shown_colour({12 + 5 * 6 + 3, 12}), kBack);
}

}  // namespace
}  // namespace skinner::testing
