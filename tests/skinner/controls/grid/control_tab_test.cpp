// Tabs: the first page shown and focused, header widths from captions, the scroll buttons when one
// pixel is missing, Left and Right, a tap on the header, the header grid's single-column selection, the
// shown page destroyed, the header at the bottom, and the pages as the soft-key menu's "#smartphone_tab#"
// entry (a Smartphone's tab has no header).
#include <cstdlib>
#include <functional>

#include "device/base/platform.h"
#include "device/gdi/surface_png.h"
#include "skinner/controls/grid/control_tab.h"
#include "skinner/menus/menu_item.h"
#include "skinner/menus/menu_main_button.h"
#include "skinner/menus/menu_manager_impl_pocket.h"
#include "tests/skinner/controls/control_test_form.h"

namespace skinner::testing {
namespace {

// The tests build one tab with three pages from a skin held in memory and check that three views
// of its state agree: which page is visible, which page has the tab's inner focus, and which
// header column is current. Keys and taps are sent through the screen backend and take effect once
// the messages are pumped; colours are read only after a paint. Other tests call the tab, its
// header grid or the form's menu list directly. The second tab, with its header at the bottom, is
// made only by the tests that need it.
inline const char* kTabSkin = R"(skin Test
resolution 240 320
form Main
  point Size 240 268
  int StartPosition 4
  control tbMain
    point Position 10 10
    point Size 200 150
    string FormTemplate TabPages
    string KindGrid TabHeader
    string KindMin TabLeft
    string KindMax TabRight
    int HeaderHeight 20
    int ButtonWidth 16
    int TextBorder 4
  end
  control tbLow
    point Position 10 170
    point Size 200 90
    string FormTemplate LowPages
    string KindGrid TabHeader
    int HeaderHeight 20
    string Orientation BOTTOM
    int TabOrder 1
  end
end
form TabPages
  point Size 200 150
  control pgOne
    point Position 0 20
    point Size 200 130
    string Text One
    picture Background PgOne 0 0 4 4
  end
  control pgTwo
    point Position 0 20
    point Size 200 130
    string Text Two
    picture Background PgTwo 0 0 4 4
  end
  control pgThree
    point Position 0 20
    point Size 200 130
    string Text Three
    picture Background PgThree 0 0 4 4
  end
end
form LowPages
  point Size 200 90
  control pgLow
    point Position 0 0
    point Size 200 70
    string Text Low
  end
end
kind TabHeader
  font ItemNormal "9 0 0 0 Tlx Test Boxes"
  picture ItemNormal Hdr 0 0 4 4
  picture ItemSelection HdrSel 0 0 4 4
  color ItemSelection 255 255 255
end
kind TabLeft
  picture Normal Arrow 0 0 4 4
end
kind TabRight
  picture Normal Arrow 0 0 4 4
end
)";

// Each page has a background of its own, so one pixel read from the page area tells which page was
// painted.
constexpr device::Colour kOne = device::rgb(200, 40, 40);
constexpr device::Colour kTwo = device::rgb(40, 160, 40);
constexpr device::Colour kThree = device::rgb(40, 40, 200);

class TabTest : public ControlsFixture {
  protected:
    // The pages are made in the order the tests count on: One, Two and Three are header columns 0,
    // 1 and 2. Activation comes last, when all the pages exist, and the first test checks the
    // state it leaves.
    void SetUp() override {
        ControlsFixture::SetUp();
        files.archive[L"PgOne.bmp"] = solid_bmp(4, 4, kOne);
        files.archive[L"PgTwo.bmp"] = solid_bmp(4, 4, kTwo);
        files.archive[L"PgThree.bmp"] = solid_bmp(4, 4, kThree);
        files.archive[L"Hdr.bmp"] = solid_bmp(4, 4, device::rgb(220, 220, 220));
        files.archive[L"HdrSel.bmp"] = solid_bmp(4, 4, device::rgb(0, 0, 90));
        files.archive[L"Arrow.bmp"] = solid_bmp(4, 4, device::rgb(90, 90, 90));
        use_skin(kTabSkin);
        form = std::make_unique<Form>(nullptr, m_properties.get(), L"Main", &owner);
        tab = std::make_unique<ControlTab>(form.get(), L"tbMain");
        one = std::make_unique<ControlTabElement>(tab.get(), L"pgOne");
        two = std::make_unique<ControlTabElement>(tab.get(), L"pgTwo");
        three = std::make_unique<ControlTabElement>(tab.get(), L"pgThree");
        activate(*form);
    }
    // Each object was given a plain pointer to the one made before it, so they go in reverse
    // order: pages, tab, form. The base fixture, whose properties the form points to, is torn down
    // last.
    void TearDown() override {
        three.reset();
        two.reset();
        one.reset();
        tab.reset();
        form.reset();
        ControlsFixture::TearDown();
    }
    // The flags come in page order, so one comparison checks both that the wanted page shows and
    // that the other two are hidden. All three pages must still exist; a test that destroys one
    // has to ask the others directly.
    std::vector<bool> shown() const { return {one->is_visible(), two->is_visible(), three->is_visible()}; }

    std::unique_ptr<Form> form;
    std::unique_ptr<ControlTab> tab;
    std::unique_ptr<ControlTabElement> one, two, three;
};

// No page is chosen here: everything checked is what construction and activation leave. The point
// read, 100 by 100, lies inside the page area, which starts at 30 down, below the header.
TEST_F(TabTest, TheFirstPageIsShownAndFocused) {
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(tab->inner().get_focus_control(), one.get());
    EXPECT_TRUE(tab->has_focus());
    EXPECT_EQ(tab->get_header().get_current_column(), 0);
    paint_now();
    EXPECT_EQ(shown_colour({100, 100}), kOne);
    // The picture is written only when the variable is set; the outcome of the test does not
    // depend on it.
    if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
        device::save_surface_png(m_screen->frame(), std::string(shots) + "/tab_control.png");
    }
}

// Box font: 6 pixels a character, and a text border of 4 on each side.
TEST_F(TabTest, HeaderWidthsComeFromCaptionsAndOnePixelTooManyShowsTheButtons) {
    ControlTab::Grid& header = tab->get_header();
    EXPECT_EQ(header.get_column_count(), 3);
    EXPECT_EQ(header.get_column_width(0), 3 * 6 + 8);
    EXPECT_EQ(header.get_column_width(2), 5 * 6 + 8);
    EXPECT_EQ(header.get_size(), (Point{200, 20}));
    // The columns need 90 pixels and the header has 200, so the buttons are put away by giving
    // them no width.
    EXPECT_EQ(tab->get_scroll_left().get_size().x, 0);
    const int total = 26 + 26 + 38;
    // At exactly 90 pixels the columns still fit, so the buttons appear only when the columns are
    // wider than the tab, not when they are equal to it.
    tab->set_rect({10, 10}, {total, 150});  // exactly fits
    EXPECT_EQ(tab->get_scroll_left().get_size().x, 0);
    EXPECT_EQ(header.get_size().x, total);
    // At 89 pixels two buttons of 16 are taken from the right end of the header: the left one
    // starts at 10 + 89 - 32 = 67, the right one at 83, and the header keeps 57.
    tab->set_rect({10, 10}, {total - 1, 150});  // one pixel too many
    EXPECT_EQ(tab->get_scroll_left().get_size(), (Point{16, 20}));
    EXPECT_EQ(tab->get_scroll_right().get_size(), (Point{16, 20}));
    EXPECT_EQ(tab->get_scroll_left().get_position(), (Point{10 + total - 1 - 32, 10}));
    EXPECT_EQ(tab->get_scroll_right().get_position(), (Point{10 + total - 1 - 16, 10}));
    EXPECT_EQ(header.get_size().x, total - 1 - 32);
    // The buttons scroll the header by half its width, within its columns.
    paint_now();
    const Point r = tab->get_scroll_right().get_position();
    tap(on_screen(*form, {r.x + 4, r.y + 4}));
    pump_messages();
    // Half of 57 is 28 in whole pixels, and the columns can scroll by 90 - 57 = 33 at most, so
    // this first step is not cut short.
    EXPECT_EQ(header.get_scroll(), header.get_size().x / 2);  // 28 of the 33 there are
    // The left button starts 16 pixels before the right one, so this tap lands 4 pixels inside it
    // and takes the same 28 pixels back.
    tap(on_screen(*form, {r.x - 16 + 4, r.y + 4}));
    pump_messages();
    EXPECT_EQ(header.get_scroll(), 0);
    // Page positions are in the form's coordinates: the tab's top at 10 plus the header's 20 gives
    // 30. The page takes the tab's new width and the 130 pixels of height left under the header.
    EXPECT_EQ(one->get_position(), (Point{10, 30}));
    EXPECT_EQ(one->get_size(), (Point{total - 1, 130}));
}

TEST_F(TabTest, LeftAndRightSwitchPages) {
    device::MemoryScreenBackend::key(device::VK_LEFT);  // on the first page: nothing
    pump_messages();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    // Both keys are sent before the messages are pumped, so the second must act on the page the
    // first one has shown; one step lost would leave page Two.
    device::MemoryScreenBackend::key(device::VK_RIGHT);
    device::MemoryScreenBackend::key(device::VK_RIGHT);
    pump_messages();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(tab->inner().get_focus_control(), three.get());
    EXPECT_EQ(tab->get_header().get_current_column(), 2);
    // If Right wrapped round from the last page to the first, the Left after it would leave page
    // One shown. Ending on page Two proves that the last page stops it.
    device::MemoryScreenBackend::key(device::VK_RIGHT);  // the last: nothing
    device::MemoryScreenBackend::key(device::VK_LEFT);
    pump_messages();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    paint_now();
    EXPECT_EQ(shown_colour({100, 100}), kTwo);
}

TEST_F(TabTest, ATapOnTheHeaderShowsAndFocusesItsPage) {
    paint_now();
    // Columns One and Two take 26 pixels each, so Three starts at 10 + 52 = 62 and the tap at 72
    // is inside it; 15 down is within the header, which covers 10 to 29.
    tap(on_screen(*form, {10 + 26 + 26 + 10, 15}));  // "Three"
    pump_messages();
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(tab->inner().get_focus_control(), three.get());
    paint_now();
    EXPECT_EQ(shown_colour({100, 100}), kThree);
    // The point is one pixel into the column, before the text border of 4 ends, so it reads the
    // selection's background and not a letter.
    EXPECT_EQ(shown_colour({10 + 26 + 26 + 1, 12}), device::rgb(0, 0, 90));  // its column selected
}

// The header is driven here through its own grid methods, not through the tab, to show that a
// change of its column is enough to change the page. Only the column counts: the current cell has
// row -1 although the grid has one row.
TEST_F(TabTest, TheHeaderIsAGridSelectingOneColumn) {
    ControlTab::Grid& header = tab->get_header();
    EXPECT_EQ(header.get_row_count(), 1);
    EXPECT_EQ(header.get_current_cell(), (GridCell{0, -1}));
    EXPECT_TRUE(header.is_selected(0, 0));
    EXPECT_FALSE(header.is_selected(1, 0));
    // The single-column keys: handled at the first column without moving, otherwise one column on.
    EXPECT_TRUE(header.on_key(KEY_LEFT));
    EXPECT_EQ(header.get_current_column(), 0);
    // End goes straight from column 0 to column 2. Right at that last column is then still
    // reported as handled, though the column stays where it is.
    EXPECT_TRUE(header.on_key(KEY_END));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true})) << "the new column shows its page";
    EXPECT_TRUE(header.on_key(KEY_RIGHT));
    EXPECT_EQ(header.get_current_column(), 2);
    // With a single row there is nothing above to go to, so Up is reported as not handled, unlike
    // Left and Right at their ends.
    EXPECT_FALSE(header.on_key(KEY_UP));
    // A selection made by call, with no key or tap, must reach the page in the same way.
    header.select(1, 0, {2, 2}, {0, 0}, &header);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    // Hovering a column lights that column only.
    header.set_highlight(2, 0);
    EXPECT_TRUE(header.is_highlighted(2, 0));
    EXPECT_FALSE(header.is_highlighted(1, 0));
    paint_now();
    EXPECT_EQ(shown_colour({10 + 26 + 1, 12}), device::rgb(0, 0, 90)) << "the selected column drawn so";
    EXPECT_EQ(shown_colour({10 + 1, 12}), device::rgb(220, 220, 220));
}

TEST_F(TabTest, WithoutTheHeaderTheTabIsTheSoftKeyMenusPages) {
    // This refers to the form's own list, so the later checks see entries come and go without
    // fetching it again.
    const auto& items = form->get_menu_item_list().items();
    EXPECT_TRUE(items.empty()) << "a tab with its header stands on no soft key";
    // This entry is made before the tab's entry joins the list, so the tab's standing first below
    // cannot come from the order of arrival. As a local it is destroyed before the fixture's form.
    MenuMainButton other(form.get(), L"menuOther", L"Other", 0);
    tab->set_header_visible(false);
    // The entries are read by index next, so a wrong count has to end the test here.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], &tab->get_menu_entry()) << "before ordinary entries";
    EXPECT_EQ(items[0]->get_command_id(), L"#smartphone_tab#");
    EXPECT_TRUE(items[0]->is_submenu());
    EXPECT_EQ(items[0]->get_z_order(), -10);
    // The right soft key: the other entry, then the pages between separators, the shown one checked.
    MenuItem right(L"#FakeId#", L"");
    fill_right_soft_key(form->get_menu_item_list(), right, m_properties.get());
    ASSERT_EQ(right.children.size(), 4);
    const std::vector<std::wstring> ids{right.children[0].id, right.children[1].id, right.children[2].id,
                                        right.children[3].id};
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"menuOther", L"pgOne", L"pgTwo", L"pgThree"}));
    EXPECT_TRUE(right.children[0].separator_after);
    EXPECT_TRUE(right.children[1].checked);
    EXPECT_TRUE(right.children[3].separator_after);
    // The command goes through the listener stored in the menu item, the way a choice in the menu
    // would, and not straight to the tab.
    right.children[3].listener->on_command(right.children[3].id);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true})) << "choosing a page shows it";
    // A menu of something else that reaches the tab is not given the pages.
    MenuItem foreign(L"menuTools", L"");
    tab->on_init_menu(foreign);
    EXPECT_TRUE(foreign.children.empty());
    tab->set_header_visible(true);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], &other) << "shown again, the header takes the entry away";
}

TEST_F(TabTest, ASmartphonesTabHasNoHeaderAndItsEntryGoesWithIt) {
    // The platform is switched before the second tab is made, because that tab must find itself on
    // a Smartphone from the start. It stays switched until the end of the test.
    device::ScopedPlatform platform(device::Platform::Smartphone);
    auto phone = std::make_unique<ControlTab>(form.get(), L"tbLow");
    auto page = std::make_unique<ControlTabElement>(phone.get(), L"pgLow");
    EXPECT_FALSE(phone->is_header_visible());
    EXPECT_FALSE(phone->get_header().is_visible());
    // The skin makes this page 70 high; without the header it also gets the header's 20 pixels.
    EXPECT_EQ(page->get_size(), (Point{200, 90})) << "the page fills the tab";
    const auto& items = form->get_menu_item_list().items();
    // The fixture's own tab is on the same form but shows its header, so the only entry is the new
    // tab's.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], &phone->get_menu_entry());
    // The page goes before the tab it was made in, and both go by hand so that the list can be
    // read while the form still lives.
    page.reset();
    phone.reset();
    EXPECT_TRUE(items.empty());
}

TEST_F(TabTest, APageChosenWhileTheTabIsHiddenIsTheOneShownAfter) {
    // The column is checked twice, while the tab is hidden and after it is shown, so that showing
    // the tab can neither lose the choice nor be what applies it to the header.
    struct Case {
        const char* what;
        std::function<void()> choose;
        std::vector<bool> shown;
        int column;
    };
    const Case cases[] = {
        {"by its command", [&] { tab->on_command(L"pgThree"); }, {false, false, true}, 2},
        {"the next one", [&] { tab->select_next(); }, {false, true, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from page One, whatever the case before left, so the next page is page
        // Two.
        tab->on_command(L"pgOne");
        tab->set_visible(false);
        c.choose();
        EXPECT_EQ(tab->get_header().get_current_column(), c.column);
        tab->set_visible(true);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(tab->get_header().get_current_column(), c.column);
    }
    paint_now();
    // The last case in the table leaves page Two; a case added after it would change this colour.
    EXPECT_EQ(shown_colour({100, 100}), kTwo);
}

TEST_F(TabTest, CaptionsAreTranslatedOnce) {
    // A language whose translations of the skin's captions are themselves keys of the language.
    testing_support::TestHome::write(m_home.file("chain.lng"),
                                     "One first\nfirst wrong\nLow second\nsecond wrong\n");
    // In this language One becomes first, and first is itself a key that becomes wrong. A caption
    // translated twice would therefore read wrong.
    ASSERT_TRUE(m_properties->set_language(device::decode_file_name(m_home.file("chain.lng"))));
    EXPECT_EQ(one->get_caption(), L"first") << "read again when the language changes";
    // These are made after the language was set, so their captions take the other way: read at
    // construction and not on a change of language.
    ControlTab low(form.get(), L"tbLow");
    ControlTabElement page(&low, L"pgLow");
    EXPECT_EQ(page.get_caption(), L"second") << "read when the page is made";
}

// Two steps bring up page Three, which is then destroyed while shown. The tab falls back to page
// One, not to the neighbour Two, and the header drops to two columns with the first one current.
TEST_F(TabTest, DestroyingTheShownPageShowsTheFirst) {
    tab->select_next();
    tab->select_next();
    three.reset();
    EXPECT_TRUE(one->is_visible());
    EXPECT_FALSE(two->is_visible());
    EXPECT_EQ(tab->get_pages().size(), 2u);
    EXPECT_EQ(tab->get_header().get_column_count(), 2);
    EXPECT_EQ(tab->get_header().get_current_column(), 0);
}

// The tab covers 170 to 260 down, so a header of 20 at the bottom starts at 240 and the page keeps
// the 70 pixels above it, starting at the tab's own top.
TEST_F(TabTest, HeaderAtTheBottom) {
    ControlTab low(form.get(), L"tbLow");
    ControlTabElement page(&low, L"pgLow");
    EXPECT_TRUE(low.is_header_at_bottom());
    EXPECT_EQ(low.get_header().get_position(), (Point{10, 170 + 90 - 20}));
    EXPECT_EQ(page.get_position(), (Point{10, 170}));
    EXPECT_EQ(page.get_size(), (Point{200, 70}));
}

TEST_F(TabTest, WithoutTheHeaderPagesFillTheTabAndTheMenuListsThem) {
    // Hiding the header lays the pages out again at once: they move up from 30 to 10 and grow from
    // 130 to the full 150.
    tab->set_header_visible(false);
    EXPECT_EQ(one->get_position(), (Point{10, 10}));
    EXPECT_EQ(one->get_size(), (Point{200, 150}));
    EXPECT_FALSE(tab->get_header().is_visible());
    tab->on_command(L"pgTwo");
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    // The tab goes by the item's id when it decides whether to add its pages, so this one carries
    // the id of the tab's own soft-key entry.
    MenuItem menu(L"#smartphone_tab#", L"");
    tab->on_init_menu(menu);
    ASSERT_EQ(menu.children.size(), 3u);
    EXPECT_EQ(menu.children[1].caption, L"Two");
    EXPECT_TRUE(menu.children[1].checked);
    EXPECT_FALSE(menu.children[0].checked);
}

}  // namespace
}  // namespace skinner::testing
