// Menu bars from a form's entries: buttons in z-order, drop-downs filled by their listener when they
// open, commands numbered from 100 and delivered to the chosen entry's listener; soft-key filling; the
// pools of menu-bar ids.
#include <algorithm>
#include <filesystem>

#include "device/shell/menu_bar.h"
#include "device/shell/shell_popups.h"
#include "device/shell/shell_style.h"
#include "device/shell/toolbar_strip.h"
#include "skinner/forms/form_impl.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"
#include "skinner/menus/menu_manager_impl_pocket.h"
#include "tests/skinner/forms/form_fixture.h"

namespace skinner::testing {
namespace {

// Builds small forms with a main menu and entries, lets the menu manager make the bar, and reads
// back its buttons, pixels and commands. Some tests call update() and inspect the bar directly;
// others queue steps with script() and run do_modal(), where the last step closes the form so that
// the call returns. Filler replaces an entry's children at each opening and counts the openings,
// so a drop-down's content comes from the listener and not from the form. The soft-key test needs
// no bar and passes the form's entry list straight to the fill functions.
class Filler : public Recorder {
  public:
    void on_init_menu(MenuItem& item) override {
        ++opened;
        item.children.clear();
        item.children.push_back(MenuItem(L"cmdA", L"A"));
        item.children.push_back(MenuItem(L"cmdB", L"B"));
    }
    int opened = 0;
};

// Tools is constructed before File but has the higher z-order, 2 against 1, so a bar that starts
// with File has been sorted. The entries are declared after the menu and are therefore destroyed
// before it, and all three before the Form base.
class MenuForm : public Form {
  public:
    MenuForm(Properties* p, Listener* owner)
        : Form(nullptr, p, L"Main", owner),
          menu(this, L"menuMain", 2),
          tools(this, L"menuTools", L"&Tools", 2),
          file(this, L"menuFile", L"File", 1) {}
    ControlMenuMain menu;
    MenuMainSubMenu tools;
    MenuMainButton file;
};

class MenuTest : public FormFixture {
  protected:
    // The program's image strips, as the build renders them, in this test's application folder.
    void SetUp() override {
        FormFixture::SetUp();
        // A link and not a copy: the test that runs without the strip removes the link and leaves
        // the build's own resources in place. This overload throws if the link cannot be made.
        std::filesystem::create_directory_symlink(std::string(TLX_BINARY_DIR) + "/resources",
                                                  m_home.file("resources"));
    }
    void TearDown() override {
        // The listeners capture locals of the test body by reference, and those are gone by now,
        // so none may stay installed.
        device::set_shell_popup_listener({});
        FormFixture::TearDown();
    }

    // What the bar shows in the strip-high square at the left of button `position`, read off the screen.
    std::vector<device::Colour> image_square(device::WindowId bar, int position, int size) const {
        // The image is centred in a square as high as the strip: with a height of 26 and a size of
        // 16 the offset is (26 - 16) / 2 = 5 on both axes.
        const device::Rect r = device::menu_bar_button_rect(bar, position);
        const int h = device::shell_style::strip_height();
        std::vector<device::Colour> out;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                out.push_back(shown({r.left + (h - size) / 2 + x, r.top + (h - size) / 2 + y}));
            }
        }
        return out;
    }
    // Goes row by row from the top, as image_square does, so the two results can be compared
    // element by element.
    static std::vector<device::Colour> colours_of(const device::PixelBuffer& pixels) {
        std::vector<device::Colour> out;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                out.push_back(device::colour_from_pixel(pixels.at(x, y)));
            }
        }
        return out;
    }
};

// A bar with one image-only entry, as the main form's "Mode" is, shown and painted; `check` runs on it.
class ModeForm : public Form {
  public:
    ModeForm(Properties* p, Listener* owner)
        : Form(nullptr, p, L"Main", owner), menu(this, L"menuMain", 2), mode(this, L"menuMode", L"", 1) {
        // The glyph test compares the screen with image 3 of the strip, so the two numbers have to
        // change together.
        mode.set_image(3);
    }
    ControlMenuMain menu;
    MenuMainButton mode;
};

TEST_F(MenuTest, DropDownIsFilledWhenItOpensAndDeliversTheChosenCommand) {
    Filler owner;
    MenuForm form(m_properties.get(), &owner);
    // The cast relies on the form's manager being the Pocket implementation; get_menu_bar() and
    // get_commands() are reached through that type.
    auto& manager = static_cast<MenuManagerImplPocket&>(form.get_impl()->menu_manager());
    std::vector<device::ToolbarButton> buttons;
    // Must be installed before do_modal(), since the menu opens inside that loop. Entry 1, counted
    // from zero, is the B that Filler adds second.
    device::set_shell_popup_listener([&](device::ShellPopup, device::WindowId menu) {
        const device::Rect r = device::popup_menu_item_rect(menu, 1);
        tap({r.left + 2, r.top + 2});
    });
    script({
        [&] {
            // The buttons are copied while the form is running and checked after do_modal() has
            // returned. The tap then lands just inside button 1, Tools, which opens the drop-down.
            buttons = device::menu_bar_buttons(manager.get_menu_bar());
            const device::Rect r = device::menu_bar_button_rect(manager.get_menu_bar(), 1);
            tap({r.left + 3, r.top + 3});
        },
        [&] { form.close(); },
    });
    form.do_modal();
    // Sorted by z-order: File (1) before Tools (2); the ampersand is not shown.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].text, L"File");
    EXPECT_EQ(buttons[1].text, L"Tools");
    EXPECT_EQ(buttons[0].command, 100u);
    EXPECT_EQ(buttons[1].command, 101u);
    EXPECT_TRUE(buttons[1].style & device::TBSTYLE_DROPDOWN);
    EXPECT_EQ(owner.opened, 1);
    EXPECT_EQ(owner.commands, std::vector<std::wstring>{L"cmdB"});
    // The drop-down's entries are numbered after the bar's own.
    EXPECT_EQ(manager.get_fixed_count(), 102);
    // File and Tools hold 100 and 101, so the drop-down starts at 102 with cmdA and cmdB gets 103.
    // The ids are indexed by the command number itself, with no offset taken off.
    EXPECT_EQ(manager.get_commands().ids.at(103), L"cmdB");
}

TEST_F(MenuTest, ImagesOutsideTheStripAreNotShown) {
    Recorder owner;
    MenuForm form(m_properties.get(), &owner);
    // Images count from zero, so 16 is the last valid index and 17 the first one past the end.
    // Both are set before update() builds the bar.
    form.file.set_image(16);
    form.tools.set_image(17);
    auto& manager = static_cast<MenuManagerImplPocket&>(form.get_impl()->menu_manager());
    manager.update(&form);
    const auto buttons = device::menu_bar_buttons(manager.get_menu_bar());
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].image, 16);  // the 17th image of the 17-image strip
    EXPECT_EQ(buttons[1].image, device::I_IMAGENONE);
}

TEST_F(MenuTest, ImageButtonsShowTheirGlyphFromTheStrip) {
    Recorder owner;
    ModeForm form(m_properties.get(), &owner);
    auto& manager = static_cast<MenuManagerImplPocket&>(form.get_impl()->menu_manager());
    std::vector<device::Colour> drawn;
    script({
        [&] { drawn = image_square(manager.get_menu_bar(), 0, 16); },
        [&] { form.close(); },
    });
    form.do_modal();
    // At 240 x 320 the 16-pixel strip; the glyph laid over the bar's face, nothing else in its square.
    const device::ToolbarStrip* strip = device::toolbar_strip(115);
    ASSERT_NE(strip, nullptr);
    // The expected pixels are made from the strip over the same face colour, so new artwork needs
    // no change here.
    const std::vector<device::Colour> expected =
        colours_of(device::toolbar_image(*strip, 3, device::shell_style::kFace));
    EXPECT_EQ(drawn, expected);
    // If the glyph were blank, a bar that drew nothing would pass the comparison above; at least
    // one pixel must differ from the face.
    EXPECT_NE(std::count(expected.begin(), expected.end(), device::shell_style::kFace),
              static_cast<long>(expected.size()));  // image 3 is not blank
}

TEST_F(MenuTest, TextButtonsKeepTheirTextOffTheirEdges) {
    Recorder owner;
    MenuForm form(m_properties.get(), &owner);
    auto& manager = static_cast<MenuManagerImplPocket&>(form.get_impl()->menu_manager());
    // -1 means that no ink has been found; the assertion after the loop stops the test if that is
    // still so.
    int first_ink = -1, last_ink = -1;
    device::Rect button;
    script({
        [&] {
            button = device::menu_bar_button_rect(manager.get_menu_bar(), 0);  // "File"
            // Columns are scanned from left to right, so first_ink is set once and last_ink ends
            // on the rightmost column with ink. The top pixel row is left out and never counts as
            // ink.
            for (int x = button.left; x < button.right; ++x) {
                for (int y = button.top + 1; y < button.bottom; ++y) {
                    if (shown({x, y}) != device::shell_style::kFace) {
                        first_ink = first_ink < 0 ? x : first_ink;
                        last_ink = x;
                    }
                }
            }
        },
        [&] { form.close(); },
    });
    form.do_modal();
    ASSERT_GE(first_ink, 0);
    const int margin = device::shell_style::strip_height() / 6;
    EXPECT_GE(first_ink - button.left, margin);
    // The right edge is exclusive, hence the - 1: with right at 60 and the last ink in column 55,
    // 60 - 1 - 55 = 4 columns are free.
    EXPECT_GE(button.right - 1 - last_ink, margin);
}

TEST_F(MenuTest, WithoutTheStripImageButtonsStayPlain) {
    // Removes the link only, not the directory it points to. It has to happen before the form is
    // built and its bar asks for the strip.
    std::filesystem::remove(m_home.file("resources"));
    EXPECT_EQ(device::load_toolbar_strip(115), device::Size{});
    Recorder owner;
    ModeForm form(m_properties.get(), &owner);
    auto& manager = static_cast<MenuManagerImplPocket&>(form.get_impl()->menu_manager());
    std::vector<device::Colour> drawn;
    std::vector<device::ToolbarButton> buttons;
    script({
        [&] {
            buttons = device::menu_bar_buttons(manager.get_menu_bar());
            drawn = image_square(manager.get_menu_bar(), 0, 16);
        },
        [&] { form.close(); },
    });
    form.do_modal();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].image, device::I_IMAGENONE);
    EXPECT_EQ(drawn, std::vector<device::Colour>(16 * 16, device::shell_style::kFace));  // no stand-in square
}

TEST_F(MenuTest, HiddenEntriesLeaveTheBarAndDisabledOnesAreGreyed) {
    Recorder owner;
    MenuForm form(m_properties.get(), &owner);
    auto& manager = static_cast<MenuManagerImplPocket&>(form.get_impl()->menu_manager());
    form.tools.set_visible(false);
    form.file.set_enabled(false);
    manager.update(&form);
    const auto buttons = device::menu_bar_buttons(manager.get_menu_bar());
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].text, L"File");
    // Only the enabled bit is tested, so other state bits may be set. A disabled entry keeps its
    // button, while a hidden one has none.
    EXPECT_EQ(buttons[0].state & device::TBSTATE_ENABLED, 0);
}

TEST_F(MenuTest, BarIdsComeBackToTheirPool) {
    // The pool is shared by all managers, so the checks are relative to its size at the start and
    // not to a fixed number.
    const size_t before = MenuManagerImplPocket::pool_size(false);
    {
        Recorder owner;
        MenuForm form(m_properties.get(), &owner);
        auto& manager = static_cast<MenuManagerImplPocket&>(form.get_impl()->menu_manager());
        manager.update(&form);
        // Marking the bar dirty makes the second update() build it again; if that took a new id,
        // the pool would be down by two.
        manager.mark_dirty(&form);
        manager.update(&form);  // a rebuild keeps the id it has
        EXPECT_EQ(MenuManagerImplPocket::pool_size(false), before - 1);
    }
    EXPECT_EQ(MenuManagerImplPocket::pool_size(false), before);
}

TEST_F(MenuTest, ASecondMainMenuEndsTheProgram) {
    SkinReportCapture reports;
    Recorder owner;
    MenuForm form(m_properties.get(), &owner);
    // The form already has its own menu, so constructing this one is enough to cause the report.
    // The message is compared exactly as the program spells it.
    const Report report = report_of([&] { ControlMenuMain second(&form, L"menuSecond", 2); });
    EXPECT_EQ(report.place, "Form::register_menu_main");
    EXPECT_EQ(report.message, L"Menu main is already exists");
}

class SoftKeyForm : public Form {
  public:
    SoftKeyForm(Properties* p) : Form(nullptr, p, L"Main") {}
};

TEST_F(MenuTest, SoftKeysTakeTheirEntries) {
    SoftKeyForm form(m_properties.get());
    struct Case {
        std::vector<std::wstring> ok_entries;
        std::wstring left_id;
        int left_children;
        std::wstring left_caption;
    };
    // With no OK entry the left key stays as it was passed in. A single entry takes the key over
    // with its own id and caption, and two become children under the caption "Action" while the
    // key keeps its placeholder id.
    const Case cases[] = {
        {{}, L"#FakeId#", 0, L""},
        {{L"btnDone"}, L"btnDone", 0, L"btnDone caption"},
        {{L"btnDone", L"btnApply"}, L"#FakeId#", 2, L"Action"},
    };
    for (const Case& c : cases) {
        // The entries live for one pass, since each case expects a list with only its own. Holding
        // them by pointer keeps their addresses fixed while the vector grows.
        std::vector<std::unique_ptr<MenuMainButton>> entries;
        for (const std::wstring& id : c.ok_entries) {
            entries.push_back(
                std::make_unique<MenuMainButton>(&form, id, id + L" caption", 0, L"#smartphone_ok#"));
        }
        MenuMainButton other(&form, L"menuOther", L"Other", 0);
        MenuItem left(L"#FakeId#", L"");
        fill_left_soft_key(form.get_menu_item_list(), left, m_properties.get());
        EXPECT_EQ(left.id, c.left_id);
        EXPECT_EQ(left.children.size(), c.left_children);
        EXPECT_EQ(left.caption, c.left_caption);
        MenuItem right(L"#FakeId#", L"");
        fill_right_soft_key(form.get_menu_item_list(), right, m_properties.get());
        // The right key passes over the OK entries, even in the case with two of them.
        EXPECT_EQ(right.id, L"menuOther");  // the one other entry acts directly
    }
}

}  // namespace
}  // namespace skinner::testing
