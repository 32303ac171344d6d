// The platform part of every button and check box, chosen from both platform flags and the "Action":
// which class, whether the skinned button is drawn and focusable, and which soft key its menu entry
// stands on; then what the soft-key entries do on a form (hidden ones leave, checked ones show it,
// Close closes, OK with soft keys is also the Done button).
#include <typeinfo>

#include "device/base/platform.h"
#include "device/shell/shell.h"
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_button_impl_pocket.h"
#include "skinner/controls/control_button_impl_smartphone.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/forms/menu_item_list.h"
#include "skinner/forms/message_loop.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_item.h"
#include "tests/skinner/forms/form_fixture.h"

namespace skinner::testing {
namespace {

// The control names tie this skin to the table below: a new row needs a control of that name here,
// except "Template", which is looked up as a kind. A control with WantFocus 0 must have "nfocused"
// in its name, because the factory test tells from the name whether the skin wants the focus.
const char* kActionsSkin = R"(skin Test
resolution 240 320
form Actions
  point Size 240 268
  int StartPosition 4
  control nothing
    string Text "Nothing"
  end
  control caption
    string Action CAPTION
    string Text "Title"
  end
  control borderLeft
    string Action BORDER_LEFT
  end
  control cornerTopRight
    string Action CORNER_TOP_RIGHT
  end
  control close
    string Action BUTTON_CLOSE
    string Text "Close"
  end
  control minimize
    string Action BUTTON_MINIMIZE
  end
  control maximize
    string Action BUTTON_MAXIMIZE
  end
  control sysmenu
    string Action BUTTON_SYSMENU
  end
  control ok
    string Action BUTTON_OK
    string Text "OK"
  end
  control cancel
    string Action BUTTON_CANCEL
    string Text "Cancel"
  end
  control yes
    string Action BUTTON_YES
    string Text "Yes"
  end
  control noMenu
    string Action BUTTON_NO_MENU
  end
  control unfocused
    int WantFocus 0
  end
  control check
    string Text "Loud"
  end
  control checkUnfocused
    int WantFocus 0
  end
  control checkNoMenu
    string Action BUTTON_NO_MENU
  end
end
kind Template
  point Size 20 20
end
)";

// The implementation's class, by the name the code gives it.
std::string class_of(const ControlButtonImpl* impl) {
    // The null test must come before typeid, which throws std::bad_typeid for a dereferenced null
    // pointer of a polymorphic type.
    if (impl == nullptr) {
        return "none";
    }
    const std::type_info& t = typeid(*impl);
    // Pointers, because std::type_info cannot be copied. The comparison is on the exact dynamic
    // type, so a derived class is not taken for its base and the order of the list does not
    // matter.
    const std::pair<const std::type_info*, const char*> names[] = {
        {&typeid(ControlButtonImpl), "Plain"},
        {&typeid(ControlButtonImplOKPocket), "OKPocket"},
        {&typeid(ControlButtonImplClosePocket), "ClosePocket"},
        {&typeid(ControlButtonImplCaptionPocket), "CaptionPocket"},
        {&typeid(ControlButtonImplMenu5Pocket), "Menu5Pocket"},
        {&typeid(ControlButtonImplMenu5PocketOK), "Menu5PocketOK"},
        {&typeid(ControlButtonImplMenuSmartphone), "MenuSmartphone"},
        {&typeid(ControlButtonCloseSmartphone), "CloseSmartphone"},
        {&typeid(ControlButtonImplCaptionSmartphone), "CaptionSmartphone"},
        {&typeid(ControlCheckBoxImplMenuSmartphone), "CheckBoxMenuSmartphone"},
    };
    for (const auto& [type, name] : names) {
        if (t == *type) {
            return name;
        }
    }
    // A class missing from the list comes back under its implementation-defined type name, so the
    // failed comparison still tells what was created.
    return t.name();
}

// The soft key an entry stands on: its slot, "-" for an implementation that is no menu entry.
std::wstring slot_of(const ControlButtonImpl* impl) {
    const auto* entry = dynamic_cast<const ControlButtonImplMenuEntry*>(impl);
    return entry == nullptr ? L"-" : entry->get_command_id();
}

constexpr auto kPocket = device::Platform::PocketPc;
constexpr auto kSoftKeys = device::Platform::PocketPcSoftKeys;
constexpr auto kPhone = device::Platform::Smartphone;

// One expected outcome of the factory: the first three fields choose the button to make, the
// others are what its implementation must answer.
struct FactoryCase {
    device::Platform platform;
    const wchar_t* control;  // "Template": a template button of the kind "Template"
    bool check_box;
    // A name as class_of returns it, not the full class name.
    std::string impl;
    bool shown;
    // The implementation's own answer, before the skin's WantFocus is taken into account.
    bool focusable;
    // "-" means no menu entry at all; an empty string means an entry whose command id is empty.
    // The test expects an item in the form's list for the second but not for the first.
    std::wstring slot;
};

// Rows that repeat a control under another platform show what the platform changes: "ok" is
// OKPocket without soft keys, Menu5PocketOK with them and MenuSmartphone on a Smartphone.
const std::vector<FactoryCase>& factory_cases() {
    static const std::vector<FactoryCase> cases{
        // Pocket PC without soft keys.
        {kPocket, L"nothing", false, "Plain", true, true, L"-"},
        {kPocket, L"caption", false, "CaptionPocket", false, false, L"-"},
        {kPocket, L"borderLeft", false, "Plain", false, false, L"-"},
        {kPocket, L"cornerTopRight", false, "Plain", false, false, L"-"},
        {kPocket, L"close", false, "ClosePocket", true, true, L"-"},
        {kPocket, L"minimize", false, "Plain", true, true, L"-"},
        {kPocket, L"maximize", false, "Plain", true, true, L"-"},
        {kPocket, L"sysmenu", false, "Plain", false, false, L"-"},
        {kPocket, L"ok", false, "OKPocket", false, false, L"-"},
        {kPocket, L"cancel", false, "Plain", true, true, L"-"},
        {kPocket, L"yes", false, "Plain", true, true, L"-"},
        {kPocket, L"noMenu", false, "Plain", true, true, L"-"},
        {kPocket, L"unfocused", false, "Plain", true, true, L"-"},
        {kPocket, L"Template", false, "Plain", true, true, L"-"},
        {kPocket, L"check", true, "Plain", true, true, L"-"},
        {kPocket, L"checkNoMenu", true, "Plain", true, true, L"-"},
        // Pocket PC with soft keys: OK, Cancel and Yes stand on the soft keys too.
        {kSoftKeys, L"nothing", false, "Plain", true, true, L"-"},
        {kSoftKeys, L"caption", false, "CaptionPocket", false, false, L"-"},
        {kSoftKeys, L"borderLeft", false, "Plain", false, false, L"-"},
        {kSoftKeys, L"close", false, "ClosePocket", true, true, L"-"},
        {kSoftKeys, L"sysmenu", false, "Plain", false, false, L"-"},
        {kSoftKeys, L"ok", false, "Menu5PocketOK", false, false, L"#smartphone_ok#"},
        {kSoftKeys, L"cancel", false, "Menu5Pocket", true, true, L"#smartphone_menu#"},
        {kSoftKeys, L"yes", false, "Menu5Pocket", true, true, L"#smartphone_ok#"},
        {kSoftKeys, L"noMenu", false, "Plain", true, true, L"-"},
        {kSoftKeys, L"check", true, "Plain", true, true, L"-"},
        // Smartphone: focusable buttons become soft-key entries; BUTTON_NO_MENU keeps a drawn one.
        {kPhone, L"nothing", false, "MenuSmartphone", false, false, L""},
        {kPhone, L"unfocused", false, "Plain", true, false, L"-"},
        {kPhone, L"Template", false, "Plain", true, false, L"-"},
        {kPhone, L"caption", false, "CaptionSmartphone", false, false, L"-"},
        {kPhone, L"borderLeft", false, "Plain", false, false, L"-"},
        {kPhone, L"cornerTopRight", false, "Plain", false, false, L"-"},
        {kPhone, L"close", false, "CloseSmartphone", false, false, L""},
        {kPhone, L"minimize", false, "Plain", false, false, L"-"},
        {kPhone, L"maximize", false, "Plain", false, false, L"-"},
        {kPhone, L"sysmenu", false, "Plain", false, false, L"-"},
        {kPhone, L"ok", false, "MenuSmartphone", false, false, L"#smartphone_ok#"},
        {kPhone, L"yes", false, "MenuSmartphone", false, false, L"#smartphone_ok#"},
        {kPhone, L"cancel", false, "MenuSmartphone", false, false, L"#smartphone_menu#"},
        {kPhone, L"noMenu", false, "Plain", true, true, L"-"},
        {kPhone, L"check", true, "CheckBoxMenuSmartphone", false, false, L""},
        {kPhone, L"checkUnfocused", true, "Plain", true, false, L"-"},
        {kPhone, L"checkNoMenu", true, "Plain", true, true, L"-"},
        {kPhone, L"Template", true, "Plain", true, false, L"-"},
    };
    return cases;
}

class ButtonImplFactoryTest : public FormFixture {
  protected:
    // The base fixture is set up first, then its properties are replaced by this skin. Forms take
    // a raw pointer to them, so they must stay in place while a form of the test exists.
    void SetUp() override {
        FormFixture::SetUp();
        m_properties = std::make_unique<Properties>(load_test_skin(kActionsSkin, {240, 320}));
    }
    // WM_NULL asks nothing of the window; it only puts a message in the queue. The shell is
    // refreshed last, so that it looks at the windows after their messages have been handled.
    void settle(Form& form) {
        device::post_message(form.get_window(), device::WM_NULL, 0, 0);
        pump_messages();
        device::refresh_shell();
    }
    // Makes the control the way a form's owner would, with the caller owning it. The button keeps
    // to the form it is given, so callers declare the form first and let the button go before it.
    static std::unique_ptr<ControlButtonBase> make(Form& form, const wchar_t* control, bool check_box) {
        const bool is_template = std::wstring(control) == L"Template";
        // A template button is asked for by its kind's name with 1 as the last argument; controls
        // of the form itself pass 0.
        const int kind = is_template ? 1 : 0;
        if (check_box) {
            return std::make_unique<ControlCheckBox>(&form, control, kind);
        }
        return std::make_unique<ControlButton>(&form, control, kind);
    }

    // Collects the log text that the tests below search for exact lines.
    SkinReportCapture m_reports;
    Recorder m_recorder;
};

TEST_F(ButtonImplFactoryTest, PlatformAndActionChooseTheImplementation) {
    for (const FactoryCase& c : factory_cases()) {
        // Declared before the form and the button, so both are created and destroyed while this
        // platform is in force; the next row then starts with its own.
        device::ScopedPlatform platform(c.platform);
        Form form(nullptr, m_properties.get(), L"Actions", &m_recorder);
        const auto button = make(form, c.control, c.check_box);
        const ControlButtonImpl* impl = button->get_impl();
        const std::string where = std::string(c.platform == kPocket     ? "Pocket PC "
                                              : c.platform == kSoftKeys ? "soft keys "
                                                                        : "Smartphone ") +
                                  std::string(c.control, c.control + std::wcslen(c.control)) +
                                  (c.check_box ? " (check box)" : "");
        // Compared before the null check below, so a missing implementation is first reported as
        // "none" against the expected class. The ASSERT then ends the whole test, not just this
        // row.
        EXPECT_EQ(class_of(impl), c.impl) << where;
        ASSERT_NE(impl, nullptr) << where;
        EXPECT_EQ(impl->is_shown(), c.shown) << where;
        EXPECT_EQ(impl->is_focusable(), c.focusable) << where;
        // The skin's WantFocus 0 keeps any button from the focus.
        const bool skin_wants_focus = std::wstring(c.control).find(L"nfocused") == std::wstring::npos;
        // Leaving out the first letter lets the search match both "unfocused" and
        // "checkUnfocused". On a Pocket PC "unfocused" has a focusable implementation, yet the
        // button must not want the focus.
        EXPECT_EQ(button->get_want_focus(), c.focusable && skin_wants_focus) << where;
        EXPECT_EQ(slot_of(impl), c.slot) << where;
        // An entry is in the form's list at once, after every entry placed by code.
        const auto& items = form.get_menu_item_list().items();
        // An empty slot counts as an entry too: "close" on a Smartphone has the slot "" and must
        // still put one item in the list.
        if (c.slot != L"-") {
            ASSERT_EQ(items.size(), 1u) << where;
            MenuItem item;
            items[0]->get_menu_item(item);
            EXPECT_EQ(item.id, std::wstring(c.control)) << where;
            EXPECT_EQ(item.listener, button.get()) << where;
            EXPECT_FALSE(items[0]->is_submenu());
            // The offset keeps the order among buttons while moving them behind smaller numbers: a
            // button with z-order 3 gets an entry at 1000003.
            EXPECT_EQ(items[0]->get_z_order(), button->get_z_order() + 1000000) << where;
        } else {
            EXPECT_TRUE(items.empty()) << where;
        }
    }
}

// Changes the controls one property at a time and reads the entries again after each step, without
// pumping messages: the menu list has to be up to date as soon as the setter returns.
TEST_F(ButtonImplFactoryTest, EntriesFollowTheButtonsVisibilityTextStateAndRefresh) {
    device::ScopedPlatform platform(kPhone);
    Form form(nullptr, m_properties.get(), L"Actions", &m_recorder);
    ControlButton button(&form, L"nothing");
    ControlCheckBox check(&form, L"check");
    // Held by reference, so the later checks see entries leave and return without asking the form
    // again.
    const auto& items = form.get_menu_item_list().items();
    // Asks each item afresh for its id, caption and flags, so a call shows the state at that
    // moment. The result is a copy and does not follow later changes.
    auto entry = [&](const std::wstring& id) {
        for (const MenuManager::Item* item : items) {
            MenuItem m;
            item->get_menu_item(m);
            if (m.id == id) {
                return m;
            }
        }
        // Stands for "not found". Its id matches no control in the skin, so a check on the id
        // tells a missing entry from one with an empty caption.
        return MenuItem(L"(none)", L"");
    };
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(entry(L"nothing").caption, L"Nothing");
    button.set_visible(false);
    EXPECT_EQ(entry(L"nothing").id, L"(none)") << "a hidden button leaves the soft-key menu";
    button.set_visible(true);
    EXPECT_EQ(entry(L"nothing").caption, L"Nothing") << "and comes back when shown";
    button.set_text(L"Something");
    EXPECT_EQ(entry(L"nothing").caption, L"Something");
    button.set_enabled(false);
    EXPECT_FALSE(entry(L"nothing").enabled);
    // Checked before the change as well, so that the next check proves set_checked made the
    // difference.
    EXPECT_FALSE(entry(L"check").checked);
    check.set_checked(true);
    EXPECT_TRUE(entry(L"check").checked);
    // Two entries are expected again, one for the button and one for the check box; a refresh that
    // added without removing would give three.
    button.refresh_properties();
    EXPECT_EQ(items.size(), 2u) << "a refresh replaces the entry, never doubles it";
}

TEST_F(ButtonImplFactoryTest, ChoosingAnEntryClicksItsButtonAndCloseClosesAfterTheClick) {
    device::ScopedPlatform platform(kPhone);
    Form form(nullptr, m_properties.get(), L"Actions", &m_recorder);
    ControlButton close(&form, L"close");
    // The form has to be visible beforehand, or the final check that it has gone would prove
    // nothing.
    form.show(true);
    settle(form);
    std::vector<bool> visible_at_click;
    // Notes whether the window is still visible at the moment of the click. This is what proves
    // the order: a form closed before the click would record false.
    m_recorder.on_click_do = [&](Control*) { visible_at_click.push_back(form.is_window_visible()); };
    MenuItem item;
    form.get_menu_item_list().items().at(0)->get_menu_item(item);
    // Calls the listener directly with the entry's id, in place of a key press that goes through
    // the menu.
    item.listener->on_command(item.id);
    settle(form);
    EXPECT_EQ(m_recorder.clicks, std::vector<std::wstring>{L"close"});
    EXPECT_EQ(visible_at_click, std::vector<bool>{true});
    EXPECT_FALSE(form.is_window_visible());
    EXPECT_NE(m_reports.log().find(L"ControlButtonCloseSmartphone WM_CLOSE sent\n"), std::wstring::npos);
}

TEST_F(ButtonImplFactoryTest, ASmartphoneCaptionIsTheTitle) {
    device::ScopedPlatform platform(kPhone);
    Form form(nullptr, m_properties.get(), L"Actions", &m_recorder);
    ControlButton title(&form, L"caption");
    // Creating the button is enough to set the window's title from its Text; the form is never
    // shown here.
    EXPECT_EQ(device::get_window_text(form.get_window()), L"Title");
    title.set_text(L"Player");
    EXPECT_EQ(device::get_window_text(form.get_window()), L"Player");
    // The text is compared character by character with the log, spelling and brackets included, so
    // rewording the message in the control breaks this test.
    EXPECT_NE(m_reports.log().find(L"Setting gext of hwnd=" + std::to_wstring(form.get_window().value) +
                                   L" to {Player\n"),
              std::wstring::npos);
}

TEST_F(ButtonImplFactoryTest, WithSoftKeysOkIsTheDoneButtonAndTheLeftKeysEntry) {
    device::ScopedPlatform platform(kSoftKeys);
    Form form(nullptr, m_properties.get(), L"Actions", &m_recorder);
    // Held by pointer so that the test can delete the button while its form lives on.
    auto ok = std::make_unique<ControlButton>(&form, L"ok");
    form.show(true);
    settle(form);
    const device::Rect done = device::done_button_rect();
    // An empty rectangle has no centre to tap, so the test stops here instead of tapping somewhere
    // else.
    ASSERT_FALSE(done.is_empty());
    // Taps the centre: edges at 200 and 240 give 220. The click has to reach the skin button
    // through the shell's Done button, since "ok" itself is neither drawn nor focusable with soft
    // keys.
    tap({(done.left + done.right) / 2, (done.top + done.bottom) / 2});
    settle(form);
    EXPECT_EQ(m_recorder.clicks, std::vector<std::wstring>{L"ok"});
    // Being the Done button as well does not cost "ok" its soft-key entry, nor give it a second
    // one.
    EXPECT_EQ(form.get_menu_item_list().items().size(), 1u);
    // The shell learns of the change only when settle refreshes it, so the rectangle is read after
    // that call.
    ok.reset();
    settle(form);
    EXPECT_TRUE(device::done_button_rect().is_empty()) << "deleting the button hides Done";
    EXPECT_TRUE(form.get_menu_item_list().items().empty()) << "and takes its entry away";
}

}  // namespace
}  // namespace skinner::testing
