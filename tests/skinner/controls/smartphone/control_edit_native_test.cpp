// The edit on Smartphone, where a native "edit" window of the form does the typing: what each of the
// implementation's operations sends the window (a table), the skinned edit's text, selection, place,
// visibility, read-only flag, input mode and enabled state reaching the window, every typed change
// copied back once (and the same text never), keys in the window reaching the form (Enter presses the
// default button, Tab moves on and gives the keyboard back to the form), the field drawn over the form
// and kept there when the form repaints, a refresh making a new window, and a log without the text.
//
// The platform is chosen once per process, so these tests have an executable of their own, where every
// test runs as Smartphone.
#include <algorithm>
#include <string>
#include <vector>

#include "device/widgets/edit_window.h"
#include "device/window/virtual_keys.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "skinner/controls/control_edit.h"
#include "skinner/controls/control_edit_native_impl.h"
#include "skinner/forms/control_subclass.h"
#include "skinner/forms/form_impl.h"
#include "skinner/forms/menu_manager_impl.h"
#include "skinner/forms/message_loop.h"
#include "skinner/forms/platform.h"
#include "skinner/menus/menu_manager_impl_smartphone.h"
#include "tests/skinner/controls/control_test_form.h"

namespace skinner::testing {
namespace {

// The rectangles all differ, and they must stay different: native_of tells the native windows
// apart by place and size alone. Numbers and T9 give one input mode the window knows and one it
// doesn't, and swNext is there as a place for the focus that has no native window.
inline const char* kNativeEditSkin = R"(skin Test
resolution 240 320
form Main
  point Size 240 260
  int StartPosition 4
  control edName
    point Position 10 10
    point Size 120 24
    font Normal "9 0 0 0 Tlx Test Boxes"
    picture Normal EdBack 0 0 4 4
  end
  control edYear
    point Position 10 50
    point Size 60 24
    string InputMode Numbers
    picture Normal EdBack 0 0 4 4
  end
  control edLocked
    point Position 10 90
    point Size 120 24
    int Readonly 1
    string Text "fixed"
    string InputMode T9
    picture Normal EdBack 0 0 4 4
  end
  control edSecret
    point Position 10 130
    point Size 120 24
    string PasswordChar "#"
    picture Normal EdBack 0 0 4 4
  end
  control swNext
    point Position 150 10
    point Size 40 24
  end
end
)";

// The skin's own background is deliberately not white, so a pixel read from the screen shows
// whether the native window or the skinned edit painted it last.
constexpr device::Colour kBack = device::rgb(230, 230, 200);

// Keeps the messages that reach a window, before its own procedure answers them.
class MessageRecorder : public ControlSubclass {
  public:
    struct Seen {
        uint32_t message;
        device::WParam wparam;
        device::LParam lparam;
    };
    // Only takes notes. The 0 returned here does not become the sender's answer: EM_GETINPUTMODE
    // sent to a recorded window still returns the mode that the window itself holds.
    device::LResult handle_message(uint32_t message, device::WParam wparam, device::LParam lparam,
                                   bool*) override {
        // Paint messages come whenever the screen needs them, not because of the operation under
        // test, so they would only blur the list.
        if (message != device::WM_PAINT && message != device::WM_ERASEBKGND) {
            seen.push_back({message, wparam, lparam});
        }
        return 0;
    }
    std::vector<Seen> seen;
};

// Enter's and Escape's buttons as the form presses them.
class FakeButton : public PressableButton {
  public:
    // Keeps the order as well as the count, so a full click reads as {true, false} and a button
    // left down as {true}.
    void set_pressed(bool pressed) override { presses.push_back(pressed); }
    std::vector<bool> presses;
};

// Each test starts with the form active, edName focused with its native window holding the
// keyboard, and an empty list of changes. The edits and the swatch are made from the skin's
// entries of the same id.
class NativeEditTest : public ControlsFixture {
  protected:
    void SetUp() override {
        // Before anything asks (the skin's loading does).
        if (!set_platform_for_tests(true, false) && !is_smartphone()) {
            // GTEST_SKIP returns from SetUp at once, but GoogleTest still calls TearDown. The flag
            // tells TearDown that the base fixture was never set up.
            m_skipped = true;
            GTEST_SKIP() << "the platform was fixed by an earlier test of this process";
        }
        ControlsFixture::SetUp();
        files.archive[L"EdBack.bmp"] = solid_bmp(4, 4, kBack);
        use_skin(kNativeEditSkin);
        // Writes each change as id=text, for example "edName=ab", so one list shows which edit
        // changed, in what order and to what. The cast relies on edits being the only controls of
        // this form that report a text change.
        owner.on_text_changed_do = [this](Control* source) {
            changes.push_back(source->get_id() + L"=" + static_cast<ControlEdit*>(source)->get_text());
        };
        form = std::make_unique<Form>(nullptr, m_properties.get(), L"Main", &owner);
        name = std::make_unique<ControlEdit>(form.get(), L"edName");
        year = std::make_unique<ControlEdit>(form.get(), L"edYear");
        locked = std::make_unique<ControlEdit>(form.get(), L"edLocked");
        secret = std::make_unique<ControlEdit>(form.get(), L"edSecret");
        next = std::make_unique<Swatch>(form.get(), L"swNext", device::rgb(0, 200, 0));
        activate(*form);
        name->set_focus();
        pump_messages();
        // Forgets whatever making, activating and focusing the controls raised, so the counts in
        // the tests start from zero.
        changes.clear();
    }
    void TearDown() override {
        if (m_skipped) {
            return;
        }
        // The controls were built with a plain pointer to the form, so they go first, then the
        // form, and the base fixture with its skin and screen last.
        next.reset();
        secret.reset();
        locked.reset();
        year.reset();
        name.reset();
        form.reset();
        ControlsFixture::TearDown();
    }
    // The native window over an edit: the form's "edit" child at the edit's rectangle.
    device::WindowId native_of(const ControlEdit& edit) const {
        const Point p = edit.get_position();
        const Point s = edit.get_size();
        for (device::WindowId child : device::get_children(form->get_window())) {
            const device::Rect r = device::get_window_rect(child);
            // The window's rectangle is in screen coordinates and the edit's position is relative
            // to the form, so one has to be converted before they can be compared.
            const device::Point origin = device::screen_to_client(form->get_window(), {r.left, r.top});
            if (device::get_class_name(child) == device::kEditClass && origin.x == p.x && origin.y == p.y &&
                r.width() == s.x && r.height() == s.y) {
                return child;
            }
        }
        // An empty id tests as false, which is how callers notice that no window lies exactly over
        // the edit.
        return {};
    }
    // Without a window this gives a default view instead of failing, so a test that depends on the
    // window should check native_of first.
    device::EditWindowView native_view(const ControlEdit& edit) const {
        return device::inspect_edit_window(native_of(edit)).value_or(device::EditWindowView{});
    }
    // The characters enter at the screen backend as from a keyboard, so they go to whichever
    // window has the keyboard, not to a chosen edit. The messages are pumped once, after the last
    // character; the edit's text is up to date only then.
    static void type(const std::wstring& text) {
        for (wchar_t c : text) {
            device::MemoryScreenBackend::type_character(static_cast<uint32_t>(c));
        }
        pump_messages();
    }
    static void press(uint32_t key) {
        device::MemoryScreenBackend::key(key);
        pump_messages();
    }
    // The flush comes first so that lines still held in memory are in the file when it is read.
    // The file is UTF-16LE and is decoded for searching as wide text.
    std::wstring log_text() {
        os::log().flush();
        return device::decode_utf16le(testing_support::TestHome::read(m_home.log_file()));
    }

    bool m_skipped = false;
    std::unique_ptr<Form> form;
    std::unique_ptr<ControlEdit> name, year, locked, secret;
    std::unique_ptr<Swatch> next;
    std::vector<std::wstring> changes;
};

TEST_F(NativeEditTest, EachOperationSendsItsMessageToTheNativeWindow) {
    // A second implementation beside the one edName already has, with a window of its own. The
    // test can drive it directly, without the skinned edit's calls mixing into the record.
    ControlEditNativeImpl impl(name.get());
    const device::WindowId window = impl.get_native_window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(impl.handles_input());
    EXPECT_EQ(device::get_class_name(window), "edit");
    EXPECT_EQ(device::get_parent(window), form->get_window());
    // WS_VISIBLE is in the mask but not in the expected value, so the comparison fails if the
    // window is visible from the start.
    EXPECT_EQ(device::get_style(window) & (device::WS_CHILD | device::WS_BORDER | device::WS_TABSTOP |
                                           device::ES_AUTOHSCROLL | device::WS_VISIBLE),
              device::WS_CHILD | device::WS_BORDER | device::WS_TABSTOP | device::ES_AUTOHSCROLL)
        << "hidden until shown";
    EXPECT_EQ(device::get_window_rect(window).size(), (device::Size{100, 30}));
    // Declared after impl and so destroyed before it, while impl and its window are still there.
    // It is attached after the window is made, so creation messages are not recorded.
    MessageRecorder recorder;
    recorder.subclass(window);

    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<MessageRecorder::Seen> want;  // the EM_ messages and WM_SETTEXT sent, in order
    };
    // Five letters, which is where the 5 in the "focus and select all" row comes from.
    name->set_text(L"hello");
    // The rows run in order on one window and build on each other: "numbers mode" leaves the mode
    // that the two rows after it must not change, "editable" undoes "read-only", and "focus lost"
    // needs the focus taken by the row before.
    const Case cases[] = {
        {"text mode", [&] { impl.set_input_mode(L"TextDefault"); }, {{device::EM_SETINPUTMODE, 0, 3}}},
        {"numbers mode", [&] { impl.set_input_mode(L"Numbers"); }, {{device::EM_SETINPUTMODE, 0, 2}}},
        {"another mode sends nothing", [&] { impl.set_input_mode(L"T9"); }, {}},
        {"an empty mode sends nothing", [&] { impl.set_input_mode(L""); }, {}},
        {"selection", [&] { impl.set_selection(1, 4); }, {{device::EM_SETSEL, 1, 4}}},
        {"read-only", [&] { impl.set_readonly(true); }, {{device::EM_SETREADONLY, 1, 0}}},
        {"editable", [&] { impl.set_readonly(false); }, {{device::EM_SETREADONLY, 0, 0}}},
        {"focus and select all", [&] { impl.focus_select_all(); }, {{device::EM_SETSEL, 0, 5}}},
        {"focus lost sends nothing", [&] { impl.focus_lost(); }, {}},
    };
    // Shown before the loop, so its messages are not charged to a row; the record is emptied at
    // the start of each one.
    impl.show(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.seen.clear();
        c.call();
        std::vector<MessageRecorder::Seen> sent;
        for (const auto& s : recorder.seen) {
            // Keeps the edit messages in this range and WM_SETTEXT. Focus and other window
            // messages that an operation causes on the way are passed over, so the table need not
            // list them.
            if ((s.message >= device::EM_GETSEL && s.message <= device::EM_SETINPUTMODE) ||
                s.message == device::WM_SETTEXT) {
                sent.push_back(s);
            }
        }
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // length of one.
        ASSERT_EQ(sent.size(), c.want.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].message, c.want[i].message);
            EXPECT_EQ(sent[i].wparam, c.want[i].wparam);
            EXPECT_EQ(sent[i].lparam, c.want[i].lparam);
        }
    }
    EXPECT_EQ(device::send_message(window, device::EM_GETINPUTMODE, 0, 0), device::EIM_NUMBERS)
        << "the unknown modes left the mode as it was";
    EXPECT_EQ(device::get_focus(), form->get_window()) << "focus_lost gave the keyboard back to the form";
    EXPECT_TRUE(impl.set_focus());
    EXPECT_EQ(device::get_focus(), window);

    impl.set_text(L"set");
    EXPECT_EQ(device::get_window_text(window), L"set");
    impl.move({20, 30}, {70, 22});
    // move takes a place relative to the form, while the window reports screen coordinates; hence
    // the conversion of {20, 30}.
    EXPECT_EQ(device::get_window_rect(window),
              device::Rect::from_origin(device::client_to_screen(form->get_window(), {20, 30}), {70, 22}));
    impl.show(false);
    EXPECT_FALSE(device::is_window_visible(window));
    impl.set_enabled(false);
    EXPECT_FALSE(device::is_window_enabled(window));
}

TEST_F(NativeEditTest, TheSkinnedEditHandsItsStateToItsWindow) {
    const device::WindowId window = native_of(*name);
    ASSERT_TRUE(window) << "a window at the edit's rectangle";
    EXPECT_EQ(device::get_focus(), window) << "the focused edit's window has the keyboard";
    EXPECT_TRUE(name->take_native_focus());
    EXPECT_TRUE(device::is_window_visible(window));
    name->set_text(L"memo");
    EXPECT_EQ(device::get_window_text(window), L"memo");
    name->set_selection(1, 3);
    EXPECT_EQ(native_view(*name).anchor, 1);
    EXPECT_EQ(native_view(*name).caret, 3);
    // native_of now looks at the new rectangle, so finding the same id there proves that the
    // window was both moved and resized, and not replaced.
    name->set_rect({12, 14}, {100, 20});
    EXPECT_EQ(native_of(*name), window) << "moved with the edit";
    name->set_visible(false);
    EXPECT_FALSE(device::is_window_visible(window));
    name->set_visible(true);
    name->set_enabled(false);
    EXPECT_FALSE(device::is_window_enabled(window));
    name->set_enabled(true);
    EXPECT_TRUE(device::is_window_enabled(window));

    EXPECT_EQ(native_view(*year).input_mode, device::EIM_NUMBERS);
    EXPECT_EQ(native_view(*locked).input_mode, device::EIM_TEXT) << "\"T9\" leaves the window's mode";
    EXPECT_NE(device::get_style(native_of(*locked)) & device::ES_READONLY, 0u);
    EXPECT_EQ(device::get_window_text(native_of(*locked)), L"fixed");
    EXPECT_EQ(device::send_message(native_of(*secret), device::EM_GETPASSWORDCHAR, 0, 0), L'#');
}

TEST_F(NativeEditTest, TypingIntoTheWindowIsCopiedBackOncePerChange) {
    const device::WindowId window = native_of(*name);
    ASSERT_EQ(device::get_focus(), window);
    // Three characters make three changes, each carrying the whole text so far and not just the
    // new letter.
    type(L"ab\u00e9");
    EXPECT_EQ(name->get_text(), L"ab\u00e9");
    EXPECT_EQ(changes, (std::vector<std::wstring>{L"edName=a", L"edName=ab", L"edName=ab\u00e9"}));
    press(device::VK_BACK);
    EXPECT_EQ(name->get_text(), L"ab");
    EXPECT_EQ(changes.size(), 4u);
    // The Back key (Escape), which the Smartphone's soft-key bar (made as a modal loop makes it, by the
    // manager a main menu gives the form's window) hands on to the focused edit.
    form->get_impl()->set_menu_manager(std::make_unique<MenuManagerImplSmartphone>());
    form->get_impl()->menu_manager().mark_dirty(form.get());
    form->get_impl()->menu_manager().update(form.get());
    press(device::VK_ESCAPE);
    EXPECT_EQ(name->get_text(), L"a");
    type(L"b");
    EXPECT_EQ(changes.size(), 6u);
    // The same text through the window, or an EN_CHANGE with nothing new, raises nothing.
    device::set_window_text(window, L"ab");
    // WM_COMMAND as an edit sends it to its parent: the notification in the high word of the first
    // parameter, the window in the second. The text is still "ab", so nothing may be raised.
    device::send_message(form->get_window(), device::WM_COMMAND,
                         static_cast<device::WParam>(device::EN_CHANGE) << 16,
                         device::window_to_param(window));
    // An EN_CHANGE of another edit's window is not this edit's.
    device::set_window_text(native_of(*year), L"1999");
    EXPECT_EQ(name->get_text(), L"ab");
    EXPECT_EQ(year->get_text(), L"1999");
    // Seven in all: three typed letters, Back, Escape, the second "b", and the year's "1999". The
    // two attempts with an unchanged text added none.
    EXPECT_EQ(changes.size(), 7u);
    // The program setting the text raises its change once, not again through the window.
    changes.clear();
    name->set_text(L"renamed");
    EXPECT_EQ(changes, std::vector<std::wstring>{L"edName=renamed"});
    EXPECT_EQ(device::get_window_text(window), L"renamed");
}

TEST_F(NativeEditTest, AShorterTextFromTheWindowKeepsTheEditsSelectionInsideIt) {
    name->set_text(L"a long name");
    // Selects from 2 to the end of an 11-character text, so both ends lie beyond the one character
    // that will be left.
    name->set_selection(2, 11);
    // From 0 to -1 selects everything in the window, so the next typed letter replaces the whole
    // text and its length drops from 11 to 1.
    device::send_message(native_of(*name), device::EM_SETSEL, 0, -1);
    type(L"x");
    EXPECT_EQ(name->get_text(), L"x");
    EXPECT_LE(name->get_anchor(), 1);
    EXPECT_LE(name->get_caret(), 1);
    // The text staying "x" also shows that the selection left after the cut is empty.
    name->delete_selection();  // would reach past the text's end otherwise
    EXPECT_EQ(name->get_text(), L"x");
}

TEST_F(NativeEditTest, KeysInTheWindowReachTheFormEnterPressesTheDefaultButtonTabMovesOn) {
    FakeButton ok;
    form->set_default_button(&ok);
    const device::WindowId window = native_of(*name);
    ASSERT_EQ(device::get_focus(), window);
    type(L"ok");
    press(device::VK_RETURN);
    EXPECT_EQ(ok.presses, (std::vector<bool>{true, false})) << "pressed and released: one click";
    EXPECT_EQ(name->get_text(), L"ok") << "the window still got the key, and ignored it";
    // Tab moves the focus to the next edit, whose window takes the keyboard with its text selected.
    press(device::VK_TAB);
    EXPECT_TRUE(year->has_focus());
    EXPECT_EQ(device::get_focus(), native_of(*year));
    // A digit, because edYear's window is in the numbers mode.
    type(L"7");
    EXPECT_EQ(year->get_text(), L"7");
    EXPECT_EQ(name->get_text(), L"ok");
    // To a control without a window the keyboard goes back to the form: typing reaches no edit.
    next->set_focus();
    EXPECT_EQ(device::get_focus(), form->get_window());
    type(L"z");
    EXPECT_EQ(year->get_text(), L"7");
    EXPECT_EQ(name->get_text(), L"ok");
    // The button is a local of this test, while the form lives until TearDown; the form must not
    // keep a pointer to it.
    form->set_default_button(nullptr);
}

TEST_F(NativeEditTest, ATapIntoTheWindowMakesItsEditTheFocusedControl) {
    // Moves the focus away from the edits first, so that only the tap can bring it to edYear.
    next->set_focus();
    ASSERT_FALSE(year->has_focus());
    const device::Rect r = device::get_window_rect(native_of(*year));
    tap({r.left + 5, r.top + 5});
    pump_messages();
    EXPECT_TRUE(year->has_focus());
    EXPECT_EQ(device::get_focus(), native_of(*year));
    type(L"12");
    EXPECT_EQ(year->get_text(), L"12");
}

TEST_F(NativeEditTest, TheWindowDrawsTheFieldOverTheFormAndStaysOnTopWhenTheFormRepaints) {
    name->set_text(L"abc");
    paint_now();
    const device::Rect r = device::get_window_rect(native_of(*name));
    // Reads the screen itself, not the form's own picture, so what counts is which window was
    // painted on top. The mask leaves the three colour bytes.
    const auto shown_at = [&](int x, int y) {
        return device::colour_from_pixel(m_backend->pixel(x, y)) & 0xFFFFFF;
    };
    EXPECT_EQ(shown_at(r.left, r.top), device::rgb(64, 64, 64)) << "the frame";
    // Near the right end, where the short text at the left doesn't reach, and 3 pixels down,
    // inside the frame. The skin's background would show here as 230, 230, 200.
    EXPECT_EQ(shown_at(r.right - 6, r.top + 3), device::rgb(255, 255, 255)) << "the white field";
    form->repaint_all();
    paint_now();
    EXPECT_EQ(shown_at(r.right - 6, r.top + 3), device::rgb(255, 255, 255)) << "not painted over";
}

TEST_F(NativeEditTest, ARefreshMakesANewWindowAndTheOldOneGoes) {
    name->set_text(L"kept");
    const device::WindowId before = native_of(*name);
    name->refresh_properties();
    const device::WindowId after = native_of(*name);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_FALSE(device::is_window(before));
    EXPECT_EQ(device::get_window_text(after), L"kept");
    EXPECT_EQ(device::get_focus(), after) << "the focused edit's new window takes the keyboard";
    type(L"!");
    // The new window starts with its caret before the text, so the typed mark lands in front of
    // "kept".
    EXPECT_EQ(name->get_text(), L"!kept") << "the new window's changes reach the edit";
}

TEST_F(NativeEditTest, TheLogNamesTheWindowsAndFocusButNeverTheText) {
    // Logging is switched on before the refresh, because the refresh makes the window whose
    // constructor line is looked for below.
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 1));
    name->refresh_properties();
    const device::WindowId window = native_of(*name);
    name->set_focus();
    // Going to the swatch and back makes the window lose the keyboard to the form and get it
    // again, which gives the WM_KILLFOCUS and WM_SETFOCUS lines their form handle.
    next->set_focus();
    name->set_focus();
    type(L"topsecret");
    const std::wstring log = log_text();
    // Switched off before the checks, so that a failed one does not leave logging on.
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 0));
    const std::wstring hwnd = std::to_wstring(window.value);
    const std::wstring form_hwnd = std::to_wstring(form->get_window().value);
    EXPECT_NE(log.find(L"ControlEditNativeImpl::ControlEditNativeImpl hwnd=" + hwnd + L" form_hwnd=" +
                       form_hwnd + L"\n"),
              std::wstring::npos)
        << log;
    EXPECT_NE(log.find(L"ControlEditNativeImpl::WM_KILLFOCUS hwnd=" + hwnd + L" new_hwnd=" + form_hwnd),
              std::wstring::npos)
        << log;
    EXPECT_NE(log.find(L"ControlEditNativeImpl::WM_SETFOCUS hwnd=" + hwnd + L" old_hwnd=" + form_hwnd),
              std::wstring::npos)
        << log;
    EXPECT_NE(log.find(L"ControlEditNativeImpl::WM_SETFOCUS from us\n"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"ControlEditNativeImpl::on_en_change"), std::wstring::npos) << log;
    EXPECT_EQ(log.find(L"topsecret"), std::wstring::npos) << log;
    // The stricter of the two searches: each letter is a change of its own, so a log of the text
    // could also hold it one letter short.
    EXPECT_EQ(log.find(L"topsecre"), std::wstring::npos) << "no part of it either";
}

}  // namespace
}  // namespace skinner::testing
