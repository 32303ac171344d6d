// A form from a test skin opens, paints through its off-screen bitmap, takes taps and keys, runs a nested
// modal dialog, and closes; loops end only on their own form's close; can_close keeps a form open.
#include "device/shell/menu_bar.h"
#include "device/shell/shell_popups.h"
#include "device/window/virtual_keys.h"
#include "foundation/registry.h"
#include "skinner/forms/form_impl.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"
#include "skinner/menus/menu_manager_impl_pocket.h"

#include <thread>
#include "tests/skinner/forms/form_fixture.h"

namespace skinner::testing {
namespace {

constexpr device::Colour kRed = device::rgb(200, 0, 0);
constexpr device::Colour kGreen = device::rgb(0, 160, 0);
constexpr device::Colour kBlue = device::rgb(0, 0, 220);

class MainForm : public Form {
  public:
    MainForm(Properties* p, Listener* owner)
        : Form(nullptr, p, L"Main", owner),
          a(this, L"swA", kRed),
          b(this, L"swB", kGreen),
          hold(this, L"swHold", kBlue),
          menu(this, L"menuMain", 2),
          file(this, L"menuFile", L"File", 1) {}
    Swatch a;
    Swatch b;
    Swatch hold;
    ControlMenuMain menu;
    MenuMainButton file;
};

class Dialog : public Form {
  public:
    Dialog(Form* parent, Properties* p, Listener* owner)
        : Form(parent, p, L"Dialog", owner), ok(this, L"swOk", kBlue) {}
    Swatch ok;
};

using FormLoopTest = FormFixture;

TEST_F(FormLoopTest, OpensPaintsTakesTapsAndKeysAndCloses) {
    Recorder recorder;
    MainForm form(m_properties.get(), &recorder);
    // StartPosition 4: the work area's origin, below the title strip.
    EXPECT_EQ(form.get_window_position(), (Point{0, 26}));
    EXPECT_EQ(form.get_size(), (Point{240, 268}));
    device::Colour painted_a = 0, painted_b = 0, background = 0;
    device::WindowId bar;
    script({
        [&] {
            painted_a = shown({20, 26 + 20});
            painted_b = shown({110, 26 + 20});
            background = shown({200, 26 + 200});
            tap(on_screen(form, {20, 20}));
        },
        [&] { device::MemoryScreenBackend::key('X', 'x'); },
        [&] { device::MemoryScreenBackend::key(device::VK_TAB, '\t'); },
        [&] { device::MemoryScreenBackend::key('Y', 'y'); },
        [&] {
            auto& manager = static_cast<MenuManagerImplPocket&>(form.get_impl()->menu_manager());
            bar = manager.get_menu_bar();
            ASSERT_TRUE(bar);
            tap({menu_bar_button_rect(bar, 0).left + 3, menu_bar_button_rect(bar, 0).top + 3});
        },
        [&] { form.close(); },
    });
    form.do_modal();
    EXPECT_TRUE(script_done());
    EXPECT_EQ(painted_a, kRed);
    EXPECT_EQ(painted_b, kGreen);
    // Where neither background nor controls draw, the off-screen bitmap shows what lies beneath the
    // form: here (no parent form) the empty screen's black, never a key colour.
    EXPECT_EQ(background, device::rgb(0, 0, 0));
    EXPECT_EQ(form.a.taps, 1);
    EXPECT_EQ(recorder.clicks, std::vector<std::wstring>{L"swA"});
    // The tap focused swA; its text arrived once, as text; Tab moved the focus on in tab order, where
    // swHold (TabOrder 0, like swA, but later in Z order) comes before swB (TabOrder 1).
    EXPECT_EQ(form.a.text, L"x");
    EXPECT_EQ(form.hold.text, L"y");
    EXPECT_EQ(form.b.text, L"");
    EXPECT_EQ(recorder.commands, std::vector<std::wstring>{L"menuFile"});
    ASSERT_EQ(device::menu_bar_buttons(bar).size(), 1u);
    EXPECT_EQ(device::menu_bar_buttons(bar)[0].text, L"File");
    EXPECT_FALSE(device::is_window_visible(form.get_window()));
}

TEST_F(FormLoopTest, NestedModalDialogReturnsToItsOwner) {
    Recorder recorder;
    MainForm form(m_properties.get(), &recorder);
    Recorder dialog_recorder;
    bool main_enabled_during = true;
    Form* modal_during = nullptr;
    recorder.on_click_do = [&](Control*) {
        Dialog dialog(&form, m_properties.get(), &dialog_recorder);
        dialog_recorder.on_click_do = [&](Control*) {
            main_enabled_during = device::is_window_enabled(form.get_window());
            modal_during = Form::get_modal_form();
            dialog.close();
        };
        // StartPosition 1: centred in the work area.
        EXPECT_EQ(dialog.get_window_position(), (Point{20, 26 + 84}));
        script({[&] { tap(on_screen(dialog, {20, 20})); }});
        dialog.do_modal();
    };
    script({[&] { tap(on_screen(form, {20, 20})); }});
    script({[&] { form.close(); }});
    form.do_modal();
    EXPECT_EQ(dialog_recorder.clicks, std::vector<std::wstring>{L"swOk"});
    EXPECT_FALSE(main_enabled_during);
    EXPECT_TRUE(device::is_window_enabled(form.get_window()));
    EXPECT_NE(modal_during, &form);
    EXPECT_EQ(Form::get_modal_form(), nullptr);
}

TEST_F(FormLoopTest, OuterFormClosedDuringInnerLoopEndsOnlyAfterIt) {
    Recorder recorder;
    MainForm form(m_properties.get(), &recorder);
    bool dialog_ran_on = false;
    recorder.on_click_do = [&](Control*) {
        Recorder inner;
        Dialog dialog(&form, m_properties.get(), &inner);
        inner.on_click_do = [&](Control*) {
            dialog_ran_on = true;
            dialog.close();
        };
        script({
            [&] { form.close(); },  // the main form's close reaches the dialog's loop first
            [&] {
                tap(on_screen(dialog, {20, 20}));
            },
        });
        dialog.do_modal();
    };
    script({[&] { tap(on_screen(form, {20, 20})); }});
    form.do_modal();  // returns: its close was kept for it
    EXPECT_TRUE(dialog_ran_on);
    EXPECT_TRUE(script_done());
}

TEST_F(FormLoopTest, APictureFailureShowsOneBoxOwnedByTheOuterFormAndClosesEveryModalForm) {
    Recorder recorder;
    MainForm form(m_properties.get(), &recorder);
    int boxes = 0;
    device::WindowId box_owner;
    std::wstring box_caption;
    device::set_shell_popup_listener([&](device::ShellPopup kind, device::WindowId box) {
        if (kind == device::ShellPopup::MessageBox) {
            ++boxes;
            box_owner = device::get_parent(box);
            box_caption = device::get_window_text(box);
            device::MemoryScreenBackend::key(device::VK_RETURN);
        }
    });
    bool dialog_returned = false;
    recorder.on_click_do = [&](Control*) {
        Recorder inner;
        Dialog dialog(&form, m_properties.get(), &inner);
        script({[&] { dialog.on_picture_failed_to_load(Picture{}); }});
        dialog.do_modal();
        dialog_returned = true;
    };
    script({[&] { tap(on_screen(form, {20, 20})); }});
    form.do_modal();  // ends without a close of its own: the failure closed it
    device::set_shell_popup_listener({});
    EXPECT_TRUE(dialog_returned);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(box_owner, form.get_window());
    EXPECT_EQ(box_caption, L"Out of memory");
}

TEST_F(FormLoopTest, FlickerSwitchPaintsStraightIntoTheWindow) {
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Flicker", 1));
    Recorder recorder;
    MainForm form(m_properties.get(), &recorder);
    EXPECT_TRUE(form.get_impl()->is_flicker());
    device::Colour background = 0, swatch = 0;
    script({[&] {
        background = shown({200, 26 + 200});
        swatch = shown({20, 26 + 20});
        form.close();
    }});
    form.do_modal();
    EXPECT_EQ(background, device::rgb(0, 0, 0));  // direct mode too starts from what lies beneath
    EXPECT_EQ(swatch, kRed);
}

TEST_F(FormLoopTest, EachKeyReachesTheFormOnceAsTextOrElseAsItsKeyCode) {
    Recorder recorder;
    MainForm form(m_properties.get(), &recorder);
    form.a.takes_text = false;
    script({
        [&] {
            tap(on_screen(form, {20, 20}));
        },                                                          // focus swA
        [&] { device::MemoryScreenBackend::key('X', 'x'); },        // text refused: the key code follows
        [&] { device::MemoryScreenBackend::type_character('q'); },  // a lone character: no key of its own
        [&] { device::MemoryScreenBackend::key(device::VK_LEFT); },
        [&] { form.close(); },
    });
    form.do_modal();
    EXPECT_EQ(form.a.text, L"xq");
    EXPECT_EQ(form.a.keys, (std::vector<Key>{static_cast<Key>(KEY_A + 23), KEY_NONE, KEY_LEFT}));
}

class Listening : public MainForm {
  public:
    using MainForm::MainForm;
    void on_copy_data(const std::wstring& text) override { received.push_back(text); }
    std::vector<std::wstring> received;
};

TEST_F(FormLoopTest, CopyDataAndScreenChangesReachTheForm) {
    Recorder recorder;
    Listening form(m_properties.get(), &recorder);
    const std::string utf16("/\0f\0i\0l\0e\0", 10);
    device::CopyData data{0, static_cast<uint32_t>(utf16.size()), utf16.data()};
    device::send_message(form.get_window(), device::WM_COPYDATA, 0, reinterpret_cast<device::LParam>(&data));
    device::CopyData other{7, static_cast<uint32_t>(utf16.size()), utf16.data()};
    device::send_message(form.get_window(), device::WM_COPYDATA, 0, reinterpret_cast<device::LParam>(&other));
    EXPECT_EQ(form.received, std::vector<std::wstring>{L"/file"});
    device::send_message(form.get_window(), device::WM_WININICHANGE, 0x3002, 0);
    device::send_message(form.get_window(), WM_USER_WININICHANGE, 47, 0);
    device::send_message(form.get_window(), device::WM_WININICHANGE, 224, 0);  // input panel: placed only
    EXPECT_EQ(recorder.commands, (std::vector<std::wstring>{L"#ScreenResolution#", L"#ScreenResolution#"}));
    EXPECT_EQ(form.get_window_position(), (Point{0, 26}));
}

class Stubborn : public MainForm {
  public:
    using MainForm::MainForm;
    bool can_close() override { return ++asked > 1; }
    int asked = 0;
};

TEST_F(FormLoopTest, CanCloseAnsweringFalseKeepsTheFormOpen) {
    Recorder recorder;
    Stubborn form(m_properties.get(), &recorder);
    bool visible_after_refusal = false;
    script({
        [&] { form.close(); },
        [&] {
            visible_after_refusal = device::is_window_visible(form.get_window());
            tap(on_screen(form, {20, 20}));
        },
        [&] { form.close(); },
    });
    form.do_modal();
    EXPECT_EQ(form.asked, 2);
    EXPECT_TRUE(visible_after_refusal);
    EXPECT_EQ(form.a.taps, 1);  // the loop kept running after the refusal
}

TEST_F(FormLoopTest, TapAndHoldGivesRightDownAndUpAndNoLeftPress) {
    Recorder recorder;
    MainForm form(m_properties.get(), &recorder);
    std::thread lifter;
    script({
        [&] {
            const device::Point p = on_screen(form, {20, 110});
            device::MemoryScreenBackend::pen_down(p);
            lifter = std::thread([p] {
                std::this_thread::sleep_for(std::chrono::milliseconds(device::kGestureHoldMs + 400));
                device::MemoryScreenBackend::pen_up(p);
            });
        },
        [&] {
            tap(on_screen(form, {20, 110}));
        },  // a quick tap stays a tap
        [&] { form.close(); },
    });
    form.do_modal();
    lifter.join();
    EXPECT_EQ(form.hold.right_downs, 1);
    EXPECT_EQ(form.hold.right_ups, 1);
    EXPECT_EQ(form.hold.downs, 1);
    EXPECT_EQ(form.hold.taps, 1);
}

TEST_F(FormLoopTest, AMarkedPressIsATapAndHoldAtOnce) {
    Recorder recorder;
    MainForm form(m_properties.get(), &recorder);
    script({
        [&] {
            const device::Point p = on_screen(form, {20, 110});
            device::mark_instant_gesture(p);  // what the X11 backend does for a right click
            tap(p);
        },
        [&] { form.close(); },
    });
    form.do_modal();
    EXPECT_EQ(form.hold.right_downs, 1);
    EXPECT_EQ(form.hold.right_ups, 1);
    EXPECT_EQ(form.hold.downs, 0);
}

// The right mouse button of either backend: the rule above the seam marks the press, the form sees a hold.
TEST_F(FormLoopTest, ASecondaryTapIsATapAndHoldAtOnce) {
    Recorder recorder;
    MainForm form(m_properties.get(), &recorder);
    script({
        [&] {
            device::MemoryScreenBackend::secondary_tap(on_screen(form, {20, 110}));
        },
        [&] { form.close(); },
    });
    form.do_modal();
    EXPECT_EQ(form.hold.right_downs, 1);
    EXPECT_EQ(form.hold.right_ups, 1);
    EXPECT_EQ(form.hold.downs, 0);
}

// The window's close box asks the active form, which closes (its modal loop ends).
TEST_F(FormLoopTest, TheCloseRequestClosesTheActiveForm) {
    Recorder recorder;
    MainForm form(m_properties.get(), &recorder);
    bool closed_by_the_test = false;
    script({
        [&] { device::MemoryScreenBackend::request_close(); },
        [&] {
            closed_by_the_test = true;  // only reached when the request did not close the form
            form.close();
        },
    });
    form.do_modal();
    EXPECT_FALSE(closed_by_the_test);
}

TEST_F(FormLoopTest, TimersReachTheirControlOnlyAndIdsAreNeverReused) {
    Recorder recorder;
    MainForm form(m_properties.get(), &recorder);
    const int first = form.a.start_timer(0.01);
    form.a.stop_timer();
    const int second = form.a.start_timer(0.01);
    EXPECT_GT(second, first);
    form.b.dispatch_timer(second);  // not its timer: nothing
    form.a.stop_timer();
    EXPECT_EQ(form.a.get_timer_id(), 0);
}

}  // namespace
}  // namespace skinner::testing
