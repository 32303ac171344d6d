// Buttons, check boxes, multi-state buttons and pictures without a form window: the press/release
// table (one click per press, none for a drag off or a disabled button), the four looks and their
// fallbacks, hits through masks, toggling before the listener hears, the state cycle, picture fitting.
#include "skinner/controls/control_button.h"

#include "skinner/controls/control_button_multistate.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_picture.h"
#include "tests/skinner/controls/controls_fixture.h"

namespace skinner::testing {
namespace {

// Gives each test a bare Container to hold its controls, with m_owner as the listener that records
// clicks. m_properties must stay declared before m_form: members are built in declaration order
// and m_form takes the raw pointer, and destruction in reverse order drops the container before
// the skin it points to.
class ButtonTest : public ControlsTest {
  protected:
    ButtonTest() : m_properties(skin()), m_form(nullptr, m_properties.get(), L"Buttons", 0, &m_owner) {}
    std::unique_ptr<Properties> m_properties;
    Container m_form;
};

// Runs every row of the table on a fresh button and compares the click total only after the last
// step. In "key held over a tap" the pen's release comes while the key still holds the button
// down, so the row ends with one click and not two.
TEST_F(ButtonTest, ExactlyOneClickPerPressWhicheverSourceLetsGoLast) {
    enum Step {
        PenDown,
        PenUp,
        PenUpOutside,
        MoveOutside,
        KeyDown,
        KeyUp,
        Force,
        Unforce,
        Disable,
        Command,
        OtherCommand,
        PerformClick
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t clicks;
    };
    const Case cases[] = {
        {"tap", {PenDown, PenUp}, 1},
        {"drag off and lift there", {PenDown, MoveOutside, PenUpOutside}, 0},
        {"disabled tap", {Disable, PenDown, PenUp}, 0},
        {"action key", {KeyDown, KeyUp}, 1},
        {"key held over a tap: the key's release clicks", {KeyDown, PenDown, PenUp, KeyUp}, 1},
        {"tap held over the key: the pen's release clicks", {PenDown, KeyDown, KeyUp, PenUp}, 1},
        {"pressed by the form", {Force, Unforce}, 1},
        {"form press over a tap", {Force, PenDown, PenUp, Unforce}, 1},
        {"the button's id as a command", {Command}, 1},
        {"another command", {OtherCommand}, 0},
        {"perform_click while disabled", {Disable, PerformClick}, 0},
    };
    for (const Case& c : cases) {
        m_owner.clicks.clear();
        // Built inside the loop, so a Disable or a press in one case can't leak into the next. The
        // container and m_owner are shared by all cases, which is why the recorded clicks are
        // cleared first.
        ControlButton button(&m_form, L"btn");
        for (Step s : c.steps) {
            switch (s) {
                case PenDown:
                    // Pen steps go through the container, which finds the control under the point,
                    // so they cover its routing too: {5, 5} is on the button and {100, 100} is off
                    // it. Key steps call the button directly and need no focus.
                    m_form.on_left_down({5, 5}, false);
                    break;
                case PenUp:
                    m_form.on_left_up({5, 5}, false);
                    break;
                case PenUpOutside:
                    m_form.on_left_up({100, 100}, false);
                    break;
                case MoveOutside:
                    m_form.on_mouse_move({100, 100});
                    break;
                case KeyDown:
                    button.on_key_down(KEY_ENTER);
                    break;
                case KeyUp:
                    button.on_key_up(KEY_ENTER);
                    break;
                case Force:
                    button.set_pressed(true);
                    break;
                case Unforce:
                    button.set_pressed(false);
                    break;
                case Disable:
                    button.set_enabled(false);
                    break;
                case Command:
                    button.on_command(L"btn");
                    break;
                case OtherCommand:
                    button.on_command(L"Play");
                    break;
                case PerformClick:
                    // The expected false is built into the step, so this step suits only a case
                    // that disables the button first.
                    EXPECT_FALSE(button.perform_click()) << c.name;
                    break;
            }
        }
        EXPECT_EQ(m_owner.clicks.size(), c.clicks) << c.name;
        // Every case must also end released, so a press source that is never let go shows up even
        // when the click count is right.
        EXPECT_FALSE(button.is_pressed()) << c.name;
    }
}

// Takes eight snapshots at each scale: four of the button, one of the check box and three of the
// multi-state button. Each control lives in its own block because all three answer a pen at {2,
// 2}; the earlier one must be gone before the next is tried.
TEST_F(ButtonTest, LooksPerStateAtBothScales) {
    for (int scale : {1, 2}) {
        auto properties = skin(scale);
        // This local container uses the scaled skin in place of the fixture's. It is declared
        // after properties so that it is destroyed first.
        Container form(nullptr, properties.get(), L"Buttons", 0, &m_owner);
        std::vector<device::PixelBuffer> parts;
        {
            ControlButton b(&form, L"btn");
            parts.push_back(snapshot(b));  // normal
            form.on_left_down({2, 2}, false);
            parts.push_back(snapshot(b));  // pressed
            form.on_left_up({2, 2}, false);
            parts.push_back(snapshot(b));  // highlighted: the pen still over it
            b.set_enabled(false);
            parts.push_back(snapshot(b));  // disabled
            // One pixel near the corner identifies which picture cell was drawn, so a wrong state
            // fails here by name before the whole image is compared.
            EXPECT_EQ(colour_at(parts[0], 1, 1), cell_colour(kNormalCell));
            EXPECT_EQ(colour_at(parts[1], 1, 1), cell_colour(kPressedCell));
            EXPECT_EQ(colour_at(parts[2], 1, 1), cell_colour(kHighlightedCell));
            EXPECT_EQ(colour_at(parts[3], 1, 1), cell_colour(kDisabledCell));
        }
        {
            ControlCheckBox box(&form, L"chk");
            form.on_left_down({2, 2}, false);
            form.on_left_up({2, 2}, false);
            // The pen has to leave, or the box would still have it over it, as the button did
            // after its release, and the checked look would not be what is drawn.
            form.on_mouse_move({200, 200});
            parts.push_back(snapshot(box));  // checked
            EXPECT_EQ(colour_at(parts.back(), 1, 1), cell_colour(kCheckedCell));
        }
        {
            ControlButtonMultistate multi(3, &form, L"multi");
            // The snapshot comes before the click, so the three passes show states 0, 1 and 2.
            // That puts state 1 at size() - 2 and state 2 at back(); the third click only wraps
            // the state round after the last snapshot.
            for (int i = 0; i < 3; ++i) {
                parts.push_back(snapshot(multi));
                multi.perform_click();
            }
            EXPECT_EQ(colour_at(parts[parts.size() - 2], 1, 1), cell_colour(kState1Cell));
            EXPECT_EQ(colour_at(parts.back(), 1, 1), cell_colour(kState2Cell));
        }
        testing_support::expect_golden(
            side_by_side(parts), "tests/skinner/controls/golden/buttons_x" + std::to_string(scale) + ".png");
    }
}

TEST_F(ButtonTest, AStateWithOnlyAPictureKeepsTheNormalFontAndColour) {
    ControlButton b(&m_form, L"btn");
    const ButtonStyles& styles = b.get_state_styles();
    EXPECT_EQ(styles[ButtonStyles::Pressed].colour, styles[ButtonStyles::Normal].colour);
    EXPECT_EQ(styles[ButtonStyles::Pressed].font.get_rep(), styles[ButtonStyles::Normal].font.get_rep());
    // Disabled has a colour of its own, which shows that the equal colours above come from a
    // fallback and not from one colour shared by all states.
    EXPECT_NE(styles[ButtonStyles::Disabled].colour, styles[ButtonStyles::Normal].colour);
    ControlButton odd(&m_form, L"odd");
    EXPECT_EQ(odd.get_action(), ACTION_NOTHING) << "a name not in the table keeps the action";
}

// Hits are tested in the container's coordinates. The mask works per pixel: {0, 20} misses while
// its neighbour {1, 20} hits, and the opposite corner {7, 27} misses too.
TEST_F(ButtonTest, MaskedCornersAreNotHit) {
    ControlButton round(&m_form, L"round");
    EXPECT_TRUE(round.hit_test({4, 24}));
    EXPECT_TRUE(round.hit_test({1, 20}));
    EXPECT_FALSE(round.hit_test({0, 20}));
    EXPECT_FALSE(round.hit_test({7, 27}));
    EXPECT_FALSE(round.hit_test({8, 24})) << "the first pixel right of the button";
}

TEST_F(ButtonTest, CheckBoxTogglesBeforeItsListenerHears) {
    ControlCheckBox box(&m_form, L"chk");
    std::vector<bool> seen;
    // The cast holds because the check box is the only control on this container. The state is
    // read inside the callback, so the test sees what a listener would see: true on the first
    // click, false on the second.
    m_owner.on_click_do = [&](Control* c) { seen.push_back(static_cast<ControlCheckBox*>(c)->is_checked()); };
    for (int i = 0; i < 2; ++i) {
        m_form.on_left_down({2, 2}, false);
        m_form.on_left_up({2, 2}, false);
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    box.set_checked(true);
    EXPECT_EQ(box.get_caption(), L"B");
    box.set_text(L"Same");  // both captions
    // Unchecking switches to the other state's caption. It still reads "Same", which shows that
    // set_text replaced both.
    box.set_checked(false);
    EXPECT_EQ(box.get_caption(), L"Same");
}

TEST_F(ButtonTest, CheckedFromTheSkinOnlyAtConstructionAndTheCaptionFollowsTheState) {
    ControlCheckBox box(&m_form, L"chkOn");
    EXPECT_TRUE(box.is_checked());
    EXPECT_EQ(box.get_caption(), L"on");
    box.set_checked(false);
    // The skin has this box checked, so reading that value again here would undo the
    // set_checked(false) above.
    box.refresh_properties();  // a skin refresh keeps what the user chose
    EXPECT_FALSE(box.is_checked());
    EXPECT_EQ(box.get_caption(), L"off");
    // The flag names the state the text belongs to. The box is unchecked at this point, so the new
    // text shows only after set_checked(true).
    box.set_state_text(L"ON", true);
    box.set_checked(true);
    EXPECT_EQ(box.get_caption(), L"ON");
}

// Four clicks from state 0 give 1, 2, 0, 1: the state wraps after the last of the three, and it
// has already moved on when the listener reads it.
TEST_F(ButtonTest, MultistateCyclesAndIgnoresStatesOutOfRange) {
    ControlButtonMultistate multi(3, &m_form, L"multi");
    std::vector<int> seen;
    m_owner.on_click_do = [&](Control*) { seen.push_back(multi.get_state()); };
    for (int i = 0; i < 4; ++i) {
        m_form.on_left_down({2, 2}, false);
        m_form.on_left_up({2, 2}, false);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // With three states the valid range is 0 to 2, so 3 is one past the end and -1 is below it.
    // Both calls leave state 1 as it was, with no wrapping or clamping.
    multi.set_state(3);
    multi.set_state(-1);
    EXPECT_EQ(multi.get_state(), 1);
    multi.set_state(0);
    EXPECT_EQ(multi.get_state(), 0);
    EXPECT_EQ(seen.size(), 4u) << "set_state tells nobody";
}

TEST_F(ButtonTest, MultistateStatesShowTheirOwnTextsOrTheButtonsText) {
    ControlButtonMultistate multi(3, &m_form, L"multiText");
    EXPECT_EQ(multi.get_caption(), L"Own") << "state 0 has no text of its own";
    multi.perform_click();
    EXPECT_EQ(multi.get_caption(), L"One");
    multi.set_state(2);
    EXPECT_EQ(multi.get_caption(), L"Two");
    multi.refresh_properties();
    EXPECT_EQ(multi.get_caption(), L"Two") << "a skin refresh keeps the state's text";
    // Going back to state 0 brings "Own" back, so the texts shown for states 1 and 2 must not
    // overwrite the button's own text.
    multi.set_state(0);
    EXPECT_EQ(multi.get_caption(), L"Own");
    ControlButtonMultistate plain(3, &m_form, L"multi");
    plain.set_text(L"Given");
    plain.perform_click();
    EXPECT_EQ(plain.get_caption(), L"Given") << "no state texts: the caption stays as it was set";
}

// A picture larger than its control is scaled by the tighter side: 16 x 8 in 8 x 8 is halved to 8
// x 4. A smaller one is not enlarged, and centring 16 x 8 in 50 x 50 gives (50 - 16) / 2 = 17 and
// (50 - 8) / 2 = 21.
TEST_F(ButtonTest, PictureShrinksToFitKeepingItsProportionsAndTakesNoPen) {
    ControlPicture small(&m_form, L"picBig");  // 16 x 8 in 8 x 8, right and top
    Point origin;
    Point size;
    small.get_picture_box(origin, size);
    EXPECT_EQ(origin, (Point{0, 0}));
    EXPECT_EQ(size, (Point{8, 4}));
    ControlPicture centred(&m_form, L"pic");  // 16 x 8 in 50 x 50: its own size, centred
    centred.get_picture_box(origin, size);
    EXPECT_EQ(origin, (Point{17, 21}));
    EXPECT_EQ(size, (Point{16, 8}));
    EXPECT_FALSE(centred.hit_test({20, 22}));
    EXPECT_FALSE(centred.get_want_focus());
    centred.set_picture(Picture{});
    // size still holds {16, 8} from the call before, so the zeros show that an empty picture
    // writes its result too.
    centred.get_picture_box(origin, size);
    EXPECT_EQ(size, (Point{0, 0}));
}

}  // namespace
}  // namespace skinner::testing
