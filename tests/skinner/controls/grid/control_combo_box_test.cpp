// Combo boxes: where the drop-down opens, what opens and closes it, the one selection notice after the
// drop-down closed (on_dropdown_closed first), a foreign close during the drop-down, and the read-only
// frame's text.
#include <cstdlib>

#include "device/gdi/surface_png.h"
#include "skinner/controls/grid/control_combo_box_generic.h"
#include "skinner/forms/form_impl.h"
#include "tests/skinner/controls/control_test_form.h"

namespace skinner::testing {
namespace {

// Runs combo boxes on a memory screen and checks geometry, selection and the order of the notices
// they send to the owner. The fixture's script queues steps that run while a drop-down is open,
// and the call that opened it comes back once it has closed. For that reason each script ends with
// something that closes the drop-down, and anything to be seen while it is open is copied into
// locals. The owner's event list is the shared record: SetUp empties it, so a test finds only what
// it caused.
inline const char* kComboSkin = R"(skin Test
resolution 240 320
form Main
  point Size 240 268
  int StartPosition 4
  control cbTop
    point Position 10 10
    point Size 120 24
    string ButtonKind ComboButton
    int ButtonWidth 20
    string EditKind ComboEdit
    string ListKind ComboList
    string DropdownForm ComboDrop
    point DropdownSize 0 100
  end
  control cbBottom
    point Position 10 230
    point Size 120 24
    int TabOrder 1
    string ButtonKind ComboButton
    int ButtonWidth 20
    string EditKind ComboEdit
    string ListKind ComboList
    string DropdownForm ComboDrop
    point DropdownSize 150 100
  end
  control cbTall
    point Position 10 60
    point Size 120 24
    string ButtonKind ComboButton
    int ButtonWidth 20
    string EditKind ComboEdit
    string ListKind ComboList
    string DropdownForm ComboDrop
    point DropdownSize 0 250
  end
end
form Other
  point Size 100 100
  int StartPosition 1
end
form ComboDrop
  point Size 120 100
  int StartPosition 6
end
kind ComboButton
  point Size 20 24
  picture Normal CbButton 0 0 4 4
end
kind ComboEdit
  point Size 100 24
  font Normal "9 0 0 0 Tlx Test Boxes"
  string HAlignment LEFT
end
kind ComboList
  point Size 120 100
  string AnchorX BOTH_SIDE
  string AnchorY BOTH_SIDE
  int ItemHeight 20
  point BorderMin 2 0
  picture ItemNormal CbRow 0 0 4 4
  picture ItemSelection CbSel 0 0 4 4
  font ItemNormal "9 0 0 0 Tlx Test Boxes"
  color ItemSelection 255 255 255
end
)";

// Holds a form with two filled combo boxes; the top one has the focus and "green" (index 1)
// selected when a test starts.
class ComboTest : public ControlsFixture {
  protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // The pictures have to be in the archive before use_skin reads the skin that names them.
        files.archive[L"CbButton.bmp"] = solid_bmp(4, 4, device::rgb(90, 90, 90));
        files.archive[L"CbRow.bmp"] = solid_bmp(4, 4, device::rgb(250, 250, 250));
        files.archive[L"CbSel.bmp"] = solid_bmp(4, 4, device::rgb(0, 60, 160));
        use_skin(kComboSkin);
        form = std::make_unique<Form>(nullptr, m_properties.get(), L"Main", &owner);
        top = std::make_unique<ControlComboBoxStringReadonly>(form.get(), L"cbTop");
        bottom = std::make_unique<ControlComboBoxStringReadonly>(form.get(), L"cbBottom");
        for (auto* c : {top.get(), bottom.get()}) {
            c->items() = {L"red", L"green", L"blue", L"cyan", L"magenta", L"yellow", L"black"};
        }
        activate(*form);
        top->set_focus();
        top->set_selected_index(1);
        // Setting the index sends a selection notice at once, so the list is emptied after it.
        owner.events.clear();
    }
    void TearDown() override {
        // The combo boxes were built on the form, so they go before it, and the form before the
        // fixture's own parts.
        bottom.reset();
        top.reset();
        form.reset();
        ControlsFixture::TearDown();
    }
    // Opens the top combo box with Enter and runs `steps` inside its drop-down; returns when it closed.
    void with_dropdown(std::vector<std::function<void()>> steps) {
        // Queued before the key is sent, because pump_messages does not come back until the
        // drop-down has closed. The last step has to close it.
        script(std::move(steps));
        device::MemoryScreenBackend::key(device::VK_RETURN);
        pump_messages();
        EXPECT_FALSE(top->is_dropped_down());
    }
    static void key(uint32_t vk) { device::MemoryScreenBackend::key(vk); }

    std::unique_ptr<Form> form;
    std::unique_ptr<ControlComboBoxStringReadonly> top;
    std::unique_ptr<ControlComboBoxStringReadonly> bottom;
};

TEST_F(ComboTest, DropDownOpensBelowOrAboveByTheRule) {
    // 10 + 24 = 34, and 34 + 100 stays within the form's 268.
    EXPECT_EQ(top->dropdown_origin(), (Point{10, 34}));      // below
    EXPECT_EQ(top->dropdown_size(), (Point{120, 100}));      // width 0: the combo box's own
    // 230 + 24 + 100 = 354 runs past 268, while 230 - 100 = 130 leaves room above.
    EXPECT_EQ(bottom->dropdown_origin(), (Point{10, 130}));  // would run past the bottom: above
    EXPECT_EQ(bottom->dropdown_size(), (Point{150, 100}));
    // Too little room above: below, even past the form's bottom.
    ControlComboBoxStringReadonly tall(form.get(), L"cbTall");
    // 60 + 24 + 250 = 334 is too low and 60 - 250 is negative, so the list stays below at 84.
    EXPECT_EQ(tall.dropdown_origin(), (Point{10, 84}));
    // The list of 100 below a combo box 24 high must fit the form's 268 with the box's own height.
    struct Case {
        int y;
        Point origin;
    };
    const Case cases[] = {
        {201, {10, 101}},  // past the bottom, 201 - 100 > 0: above
        {100, {10, 124}},  // fits below
        {144, {10, 168}},  // 144 + 24 + 100 = 268: fits exactly, below
        {150, {10, 50}},   // 150 + 100 fits, but not below the box's 24: above
    };
    for (const Case& c : cases) {
        // One combo box is moved through all cases; the origin follows its present place, not the
        // one from the skin.
        bottom->set_rect({10, c.y}, {120, 24});
        EXPECT_EQ(bottom->dropdown_origin(), c.origin) << "at y " << c.y;
    }
    // The window is where the rule says.
    bool checked = false;
    with_dropdown({[&] {
        ASSERT_TRUE(top->is_dropped_down());
        // Screen position: 34 in the form plus 26 for the title strip above its client area.
        EXPECT_EQ(top->get_dropdown_form()->get_window_position(), (Point{10, 26 + 34}));
        // Set after the assertion, which on failure leaves only this step; the check below then
        // shows that the step did not finish.
        checked = true;
        key(device::VK_ESCAPE);
    }});
    EXPECT_TRUE(checked);
}

TEST_F(ComboTest, ADropDownBelowPastTheScreensBottomIsCutThere) {
    ControlComboBoxStringReadonly tall(form.get(), L"cbTall");
    tall.items() = {L"a", L"b"};
    Point size;
    script({[&] {
        if (tall.is_dropped_down()) {
            // Read while the drop-down is open and copied out, since the check runs after it has
            // closed.
            size = tall.get_dropdown_form()->get_size();
        }
        key(device::VK_ESCAPE);
    }});
    tall.open_dropdown_window();
    // The list starts at 26 + 84 = 110 on the screen, so 210 of its 250 rows of pixels are left
    // above 320.
    EXPECT_EQ(size, (Point{120, 320 - (26 + 84)}));
}

TEST_F(ComboTest, EnterOpensKeysMoveAndEnterClosesWithOneNoticeAfterTheClose) {
    with_dropdown({
        [&] {
            ASSERT_NE(top->get_dropdown_list(), nullptr);
            EXPECT_EQ(top->get_dropdown_list()->get_current_row(), 1);
            EXPECT_EQ(top->get_dropdown_form()->get_focus_control(), top->get_dropdown_list());
            // Two moves down from row 1 lead to row 3, "cyan". The keys and the check that follows
            // are in separate steps, so the moves are handled in between.
            key(device::VK_DOWN);
            key(device::VK_DOWN);
        },
        [&] {
            EXPECT_TRUE(owner.events.empty());  // nothing while it is open
            if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
                paint_now();
                device::save_surface_png(m_screen->frame(), std::string(shots) + "/combo_drop_down.png");
            }
            key(device::VK_RETURN);
        },
    });
    // The order matters: the owner hears of the close first and of the selection second, with one
    // notice for two moves.
    EXPECT_EQ(owner.events, (std::vector<std::wstring>{L"closed cbTop", L"selection cbTop"}));
    EXPECT_EQ(top->get_selected_index(), 3);
    EXPECT_EQ(top->get_frame().get_text(), L"cyan");
    EXPECT_EQ(top->get_dropdown_list(), nullptr);
}

// Escape closes but does not undo: the move from 1 to 0 stays and is reported like a choice made
// with Enter.
TEST_F(ComboTest, EscapeAfterMovingKeepsTheMoveAndNotifiesOnce) {
    with_dropdown({[&] {
        key(device::VK_UP);
        key(device::VK_ESCAPE);
    }});
    EXPECT_EQ(owner.events, (std::vector<std::wstring>{L"closed cbTop", L"selection cbTop"}));
    EXPECT_EQ(top->get_selected_index(), 0);
}

// The row goes from 1 to 2 and back to 1. Only the difference between opening and closing counts,
// so no selection notice follows.
TEST_F(ComboTest, OpeningAndClosingWithoutAChangeNotifiesNoSelection) {
    with_dropdown({[&] {
        key(device::VK_DOWN);
        key(device::VK_UP);
        key(device::VK_ESCAPE);
    }});
    EXPECT_EQ(owner.events, (std::vector<std::wstring>{L"closed cbTop"}));
}

TEST_F(ComboTest, AnItemTapChoosesAndCloses) {
    int item_clicks = 0;
    owner.on_click_do = nullptr;
    with_dropdown({[&] {
        Form* drop = top->get_dropdown_form();
        // Rows are 20 high, so 4 * 20 + 10 = 90 is the middle of row 4, the last one that fits in
        // the 100 pixel list.
        tap(on_screen(*drop, {30, 4 * 20 + 10}));  // "magenta"
        // Counts that the step ran, not clicks reported by the control.
        ++item_clicks;
    }});
    EXPECT_EQ(item_clicks, 1);
    EXPECT_EQ(owner.events, (std::vector<std::wstring>{L"closed cbTop", L"selection cbTop"}));
    EXPECT_EQ(top->get_frame().get_text(), L"magenta");
}

TEST_F(ComboTest, ATapOutsideClosesWithoutAChange) {
    // The point (200, 200) is on the form but clear of the list, which covers columns 10 to 129
    // and rows 34 to 133.
    with_dropdown({[&] { tap(on_screen(*form, {200, 200})); }});
    EXPECT_EQ(owner.events, (std::vector<std::wstring>{L"closed cbTop"}));
    EXPECT_EQ(top->get_selected_index(), 1);
}

TEST_F(ComboTest, TheButtonOpensAndTheDropDownClosesOnlyForItsOwnClose) {
    Form other(nullptr, m_properties.get(), L"Other");
    // Brings the main form to the front after the second form was built, so the tap below lands on
    // its button.
    form->show(true);
    device::set_foreground_window(form->get_window());
    pump_messages();
    bool still_open = false;
    script({
        [&] {
            // Another form closes while the drop-down is open: its end message is not the drop-down's.
            device::post_message(other.get_window(), device::WM_CLOSE, 0, 0);
        },
        [&] { still_open = top->is_dropped_down(); },
        [&] { key(device::VK_ESCAPE); },
    });
    const Point b = top->get_button().get_position();
    tap(on_screen(*form, {b.x + 5, b.y + 5}));
    pump_messages();
    EXPECT_TRUE(still_open);
    EXPECT_FALSE(top->is_dropped_down());
    EXPECT_EQ(owner.events, (std::vector<std::wstring>{L"closed cbTop"}));
}

// Without a drop-down there is no close to wait for, so the notice comes from the call itself.
// Index 40 is beyond the seven items: it empties the text but still counts as a change, which
// makes two notices for three calls.
TEST_F(ComboTest, SetSelectedIndexTellsAtOnceAndShowsNothingBeyondTheItems) {
    top->set_selected_index(2);
    EXPECT_EQ(top->get_frame().get_text(), L"blue");
    top->set_selected_index(2);  // the same: nothing
    top->set_selected_index(40);
    EXPECT_EQ(top->get_frame().get_text(), L"");
    EXPECT_EQ(owner.events, (std::vector<std::wstring>{L"selection cbTop", L"selection cbTop"}));
}

// The skin's ButtonWidth of 20 is taken from the 120 of the box: the frame keeps 100 and the
// button starts at 10 + 100 = 110.
TEST_F(ComboTest, LayoutPutsTheButtonAtTheRightEnd) {
    EXPECT_EQ(top->get_frame().get_position(), (Point{10, 10}));
    EXPECT_EQ(top->get_frame().get_size(), (Point{100, 24}));
    EXPECT_EQ(top->get_button().get_position(), (Point{110, 10}));
    EXPECT_EQ(top->get_button().get_size(), (Point{20, 24}));
}

}  // namespace
}  // namespace skinner::testing
