// The two soft keys of a form, on a Pocket PC with soft keys and on a Smartphone: filled from the form's
// menu-bar entries (one "#smartphone_ok#" entry makes the left key act at once, two make a menu; the
// right key lists the other entries, sub-menus kept, then the "#smartphone_menu#" ones after a
// separator), pressed with F1 and F2 or tapped; and the Smartphone's Back key and direct keys.
#include <gtest/gtest.h>

#include "device/base/platform.h"
#include "device/shell/menu.h"
#include "device/shell/menu_bar.h"
#include "device/shell/shell_popups.h"
#include "device/window/hot_keys.h"
#include "device/window/virtual_keys.h"
#include "skinner/forms/form_impl.h"
#include "skinner/forms/message_loop.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"
#include "skinner/menus/menu_manager_impl_pocket.h"
#include "skinner/menus/menu_manager_impl_smartphone.h"
#include "tests/skinner/forms/form_fixture.h"

namespace skinner::testing {
namespace {

// Fills the "menuTools" sub-menu when it opens.
class ToolsFiller : public Recorder {
  public:
    // The children are cleared before the two rows go in, so opening the same sub-menu a second
    // time does not list Zoom and Sort twice. Items with another id are left as they are.
    void on_init_menu(MenuItem& item) override {
        if (item.id == L"menuTools") {
            item.children.clear();
            item.children.push_back(MenuItem(L"cmdZoom", L"Zoom"));
            item.children.push_back(MenuItem(L"cmdSort", L"Sort"));
        }
    }
};

// The menu member is built after the Form base, so it can take this as its form, and it is
// destroyed before that base.
class SoftKeyForm : public Form {
  public:
    SoftKeyForm(Properties* p, Listener* owner, Form* parent = nullptr, const std::wstring& name = L"Main")
        : Form(parent, p, name, owner), menu(this, L"menuMain", 2) {}
    ControlMenuMain menu;
};

// An empty command makes an ordinary entry, which belongs to the right key; submenu makes the test
// build a MenuMainSubMenu instead of a MenuMainButton.
struct Entry {
    std::wstring id;
    std::wstring caption;
    std::wstring command;  // the soft-key slot
    bool submenu = false;
};

// What one soft key shows and does.
struct KeyCase {
    const char* name;
    std::vector<Entry> entries;
    bool left;
    std::wstring caption;            // the key's text
    std::vector<std::wstring> menu;  // its menu's rows ("-" a separator, "name >" a sub-menu); none: acts
    std::wstring choose;             // the row chosen in the menu
    std::vector<std::wstring> commands;
};

const Entry kDone{L"btnDone", L"Done", L"#smartphone_ok#"};
const Entry kApply{L"btnApply", L"Apply", L"#smartphone_ok#"};
const Entry kCancel{L"btnCancel", L"Cancel", L"#smartphone_menu#"};
const Entry kOther{L"menuOther", L"Other", L""};
const Entry kTools{L"menuTools", L"Tools", L"", true};

// Built on the first call, when the tests already run, so the entry constants above are
// initialised before they are copied into the table.
const std::vector<KeyCase>& key_cases() {
    static const std::vector<KeyCase> cases{
        {"one ok entry acts at once", {kDone, kOther}, true, L"Done", {}, L"", {L"btnDone"}},
        {"two ok entries make a menu",
         {kDone, kApply, kOther},
         true,
         L"Action",
         {L"Done", L"Apply"},
         L"Apply",
         {L"btnApply"}},
        {"no ok entry leaves the key empty", {kOther}, true, L"", {}, L"", {}},
        {"the right key keeps sub-menus, then the menu entries after a separator",
         {kDone, kOther, kTools, kCancel},
         false,
         L"Menu",
         {L"Other", L"Tools >", L"-", L"Cancel"},
         L"Cancel",
         {L"btnCancel"}},
        {"one other entry on the right acts at once",
         {kDone, kOther},
         false,
         L"Other",
         {},
         L"",
         {L"menuOther"}},
    };
    return cases;
}

// The platform is a member built from GetParam(), so it is in force before the test body creates a
// form and the form gets that platform's menu manager.
class SoftKeyMenuTest : public FormFixture, public ::testing::WithParamInterface<device::Platform> {
  protected:
    void TearDown() override {
        device::set_shell_popup_listener({});
        FormFixture::TearDown();
    }
    // The bar follows its entries after the form's next message.
    void settle(Form* form = nullptr) {
        // WM_NULL asks for nothing; it only gives the form a message to process, so that the bar
        // catches up with a changed entry. It is posted before the pump, which delivers it, and
        // the shell is refreshed last.
        if (form != nullptr) {
            device::post_message(form->get_window(), device::WM_NULL, 0, 0);
        }
        pump_messages();
        device::refresh_shell();
    }
    // The pointer cast gives null for a manager that is not the Smartphone's. The second cast is
    // on a reference, so a manager of neither kind throws std::bad_cast instead of yielding an
    // empty id.
    static device::WindowId bar_of(Form& form) {
        MenuManagerImpl& manager = form.get_impl()->menu_manager();
        if (auto* phone = dynamic_cast<MenuManagerImplSmartphone*>(&manager)) {
            return phone->get_menu_bar();
        }
        return dynamic_cast<MenuManagerImplPocket&>(manager).get_menu_bar();
    }
    // The text of the left (0) or right (1) soft key.
    static std::wstring key_text(device::WindowId bar, int key) {
        // The style test comes first, so seen++ does not run for a separator. With Done,
        // separator, Menu and key 1, Done raises seen from 0 to 1, the separator is passed over
        // and Menu is returned. The final "(none)" tells a missing button from one with an empty
        // text, which one case expects.
        int seen = 0;
        for (const device::ToolbarButton& b : device::menu_bar_buttons(bar)) {
            if (!(b.style & device::TBSTYLE_SEP) && seen++ == key) {
                return b.text;
            }
        }
        return L"(none)";
    }
    static std::vector<std::wstring> rows_of(device::WindowId menu) {
        std::vector<std::wstring> rows;
        // Separators get a row too, so an index into the rows is also the entry's position in the
        // menu, which the popup listener relies on.
        for (const device::MenuEntry& e : device::popup_menu_entries(menu)) {
            rows.push_back((e.flags & device::MF_SEPARATOR) ? L"-"
                           : (e.flags & device::MF_POPUP)   ? e.text + L" >"
                                                            : e.text);
        }
        return rows;
    }

    device::ScopedPlatform m_platform{GetParam()};
    ToolsFiller m_recorder;
};

TEST_P(SoftKeyMenuTest, KeysTakeTheirEntriesAndActOrOpenTheirMenu) {
    for (const KeyCase& c : key_cases()) {
        SCOPED_TRACE(c.name);
        m_recorder.commands.clear();
        SoftKeyForm form(m_properties.get(), &m_recorder);
        // Declared after the form, so the entries are destroyed before the form they were created
        // on.
        std::vector<std::unique_ptr<MenuMainButton>> entries;
        for (const Entry& e : c.entries) {
            entries.push_back(e.submenu
                                  ? std::make_unique<MenuMainSubMenu>(&form, e.id, e.caption, 0, e.command)
                                  : std::make_unique<MenuMainButton>(&form, e.id, e.caption, 0, e.command));
        }
        form.show(true);
        settle();
        const device::WindowId bar = bar_of(form);
        ASSERT_TRUE(bar);
        if (GetParam() == device::Platform::Smartphone) {
            // The Smartphone's own bar: its two keys, whose commands the form's manager answers itself.
            ASSERT_NE(dynamic_cast<MenuManagerImplSmartphone*>(&form.get_impl()->menu_manager()), nullptr);
            const auto buttons = device::menu_bar_buttons(bar);
            ASSERT_EQ(buttons.size(), 2u);
            EXPECT_EQ(buttons[0].command, device::kLeftSoftKey);
            EXPECT_EQ(buttons[1].command, device::kRightSoftKey);
        }
        EXPECT_EQ(key_text(bar, c.left ? 0 : 1), c.caption);
        std::vector<std::wstring> shown_menu;
        device::Rect menu_rect;
        // Set before the key is pressed, because the row has to be chosen from inside this call,
        // while the menu is open. What the menu showed is kept in shown_menu and menu_rect for the
        // checks that follow.
        device::set_shell_popup_listener([&](device::ShellPopup, device::WindowId menu) {
            shown_menu = rows_of(menu);
            menu_rect = device::get_window_rect(menu);
            const auto it = std::find(shown_menu.begin(), shown_menu.end(), c.choose);
            // With no row to choose, Escape closes the menu, and the comparison with c.menu below
            // shows which rows were there.
            if (it == shown_menu.end()) {
                device::MemoryScreenBackend::key(device::VK_ESCAPE);
                return;
            }
            // For the Cancel case the rows are Other, Tools >, -, Cancel, so the index is 3, with
            // the separator counted.
            const device::Rect row =
                device::popup_menu_item_rect(menu, static_cast<int>(it - shown_menu.begin()));
            tap({(row.left + row.right) / 2, (row.top + row.bottom) / 2});
        });
        device::MemoryScreenBackend::key(c.left ? device::VK_F1 : device::VK_F2);
        settle();
        // Still empty if no menu opened, so a case without rows also checks that the key opened
        // none.
        EXPECT_EQ(shown_menu, c.menu);
        EXPECT_EQ(m_recorder.commands, c.commands);
        if (!c.menu.empty()) {
            // On the bar, from the screen's edge on the key's side.
            EXPECT_NEAR(menu_rect.bottom, device::get_window_rect(bar).top, 1);
            EXPECT_EQ(c.left ? menu_rect.left : menu_rect.right, c.left ? 0 : 240);
        }
        // A tap on the key does what the key does.
        m_recorder.commands.clear();
        // The right key is taken as the last button, not as position 1, so a separator between the
        // keys does not shift it. The listener is still set and chooses the same row for the tap.
        const int position = c.left ? 0 : device::menu_bar_button_count(bar) - 1;
        const device::Rect key = device::menu_bar_button_rect(bar, position);
        tap({(key.left + key.right) / 2, (key.top + key.bottom) / 2});
        settle();
        EXPECT_EQ(m_recorder.commands, c.commands);
        // The lambda refers to shown_menu and menu_rect, which end with this turn of the loop.
        device::set_shell_popup_listener({});
    }
}

// Two visible ok entries give the caption Action; hiding Apply leaves one, and the key takes its
// caption Done. Each change is followed by settle(&form) before the bar is read or a key is
// pressed.
TEST_P(SoftKeyMenuTest, AHiddenEntryLeavesItsKeyAndADisabledOneDoesNotAct) {
    SoftKeyForm form(m_properties.get(), &m_recorder);
    MenuMainButton done(&form, kDone.id, kDone.caption, 0, kDone.command);
    MenuMainButton apply(&form, kApply.id, kApply.caption, 0, kApply.command);
    form.show(true);
    settle(&form);
    const device::WindowId bar = bar_of(form);
    EXPECT_EQ(key_text(bar, 0), L"Action");
    apply.set_visible(false);
    settle(&form);
    EXPECT_EQ(key_text(bar, 0), L"Done");
    done.set_enabled(false);
    settle(&form);
    device::MemoryScreenBackend::key(device::VK_F1);
    settle(&form);
    EXPECT_TRUE(m_recorder.commands.empty());
    // The same press acts once the entry is enabled again, so the empty list above came from the
    // disabled entry and not from a lost key.
    done.set_enabled(true);
    settle(&form);
    device::MemoryScreenBackend::key(device::VK_F1);
    settle(&form);
    EXPECT_EQ(m_recorder.commands, std::vector<std::wstring>{L"btnDone"});
}

INSTANTIATE_TEST_SUITE_P(Platforms, SoftKeyMenuTest,
                         ::testing::Values(device::Platform::PocketPcSoftKeys, device::Platform::Smartphone),
                         [](const ::testing::TestParamInfo<device::Platform>& info) {
                             return info.param == device::Platform::Smartphone ? "Smartphone"
                                                                               : "PocketPcSoftKeys";
                         });

// --- the Smartphone's own keys

// Keeps the keys that reach it and handles the ones it is told to.
class KeyTaker : public Swatch {
  public:
    using Swatch::Swatch;
    // The base is called first, so a key is kept even if it is then handled. Its result is
    // dropped: membership in handles alone decides the answer, and an empty set handles nothing.
    bool on_key_down(Key key) override {
        Swatch::on_key_down(key);
        return handles.count(key) != 0;
    }
    std::set<Key> handles;
};

class SmartphoneKeysTest : public FormFixture {
  protected:
    void settle() {
        pump_messages();
        device::refresh_shell();
    }
    device::ScopedPlatform m_platform{device::Platform::Smartphone};
    Recorder m_recorder;
};

// Back is heard as two keys, Escape then Backspace, and handling either one is enough to stop the
// form from going back. The press and the release are sent apart, with a count check between them,
// to tie the action to the release.
TEST_F(SmartphoneKeysTest, BackUnhandledOnATopLevelFormGoesBackWhenLetGo) {
    struct Case {
        const char* name;
        bool dialog;
        std::set<Key> handled;
        bool goes_back;
    };
    const Case cases[] = {
        {"nothing handles it on a top-level form", false, {}, true},
        {"the form's control handles Escape", false, {KEY_ESCAPE}, false},
        {"the form's control handles Backspace", false, {KEY_BACKSPACE}, false},
        {"a dialog never goes back", true, {}, false},
    };
    SoftKeyForm main(m_properties.get(), &m_recorder);
    main.show(true);
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before taker, so the control is destroyed before the dialog that holds it. In
        // the other cases it stays null and main is used.
        std::unique_ptr<SoftKeyForm> dialog;
        if (c.dialog) {
            dialog = std::make_unique<SoftKeyForm>(m_properties.get(), &m_recorder, &main, L"Dialog");
        }
        Form& form = c.dialog ? static_cast<Form&>(*dialog) : main;
        KeyTaker taker(&form, c.dialog ? L"swOk" : L"swA", device::rgb(0, 0, 255));
        taker.handles = c.handled;
        taker.set_focus();
        form.show(true);
        device::set_foreground_window(form.get_window());
        settle();
        // The counter runs on through the cases, so each compares with its own start: if it stands
        // at 1 here, a case that goes back expects 2 and the others 1.
        const uint64_t before = device::navigate_back_count();
        device::MemoryScreenBackend::key_down(device::VK_ESCAPE);
        settle();
        EXPECT_EQ(device::navigate_back_count(), before) << "not before the key is let go";
        device::MemoryScreenBackend::key_up(device::VK_ESCAPE);
        settle();
        EXPECT_EQ(device::navigate_back_count(), before + (c.goes_back ? 1 : 0));
        EXPECT_EQ(taker.keys, (std::vector<Key>{KEY_ESCAPE, KEY_BACKSPACE})) << "the form hears Back as both";
        // Brings the main form back to the front for the next case; a dialog and its control are
        // destroyed when this turn ends.
        form.show(false);
        main.show(true);
        device::set_foreground_window(main.get_window());
        settle();
    }
}

TEST_F(SmartphoneKeysTest, BackInAnEditDeletesThereAndNeverGoesBack) {
    SoftKeyForm form(m_properties.get(), &m_recorder);
    KeyTaker taker(&form, L"swA", device::rgb(0, 0, 255));
    form.show(true);
    settle();
    device::register_class({"CAPEDIT", device::default_window_proc, 0});
    device::CreateParams params;
    params.class_name = "CAPEDIT";
    params.style = device::WS_CHILD | device::WS_VISIBLE;
    params.parent = form.get_window();
    params.rect = {0, 0, 100, 30};
    const device::WindowId edit = device::create_window(params);
    std::vector<device::LParam> hot_keys;
    // Keeps the lParam of each WM_HOTKEY and passes other messages on. LResult{0} gives both
    // returns one type, which the lambda's deduced return type requires.
    device::set_window_proc(edit, [&](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) {
        if (m == device::WM_HOTKEY) {
            hot_keys.push_back(lp);
            return device::LResult{0};
        }
        return device::default_window_proc(w, m, wp, lp);
    });
    device::set_focus(edit);
    settle();
    const uint64_t before = device::navigate_back_count();
    device::MemoryScreenBackend::key(device::VK_ESCAPE);
    settle();
    // One key() is a press and a release. The low word holds the modifiers, 0 and then MOD_KEYUP,
    // and the high word the virtual key.
    EXPECT_EQ(hot_keys, (std::vector<device::LParam>{
                            device::make_lparam(0, device::VK_ESCAPE),
                            device::make_lparam(static_cast<int>(device::MOD_KEYUP), device::VK_ESCAPE)}));
    EXPECT_TRUE(taker.keys.empty());
    EXPECT_EQ(device::navigate_back_count(), before);
    // Destroyed while hot_keys still exists: the window procedure refers to it, and as a later
    // local it would end before the form.
    device::destroy_window(edit);
}

TEST_F(SmartphoneKeysTest, KeysAndTheirCharactersReachTheFormDirectly) {
    SoftKeyForm form(m_properties.get(), &m_recorder);
    Swatch swatch(&form, L"swA", device::rgb(0, 0, 255));
    swatch.set_focus();
    form.show(true);
    settle();
    // The second argument is the character that comes with the key: a letter, then the carriage
    // return 13 for Enter.
    device::MemoryScreenBackend::key('A', 'a');
    device::MemoryScreenBackend::key(device::VK_RETURN, 13);
    settle();
    // No WM_USER+2 here: the key and its character each arrive, and a control character only as its key.
    EXPECT_EQ(swatch.keys, (std::vector<Key>{KEY_A, KEY_ENTER}));
    EXPECT_EQ(swatch.text, L"a");
}

}  // namespace
}  // namespace skinner::testing
