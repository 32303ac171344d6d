// The string list (the indent, the style picture over the whole cell, items added without a refresh)
// and the drop-down list, which writes its current row to the combo box's model before it tells anyone.
#include "skinner/controls/grid/control_list.h"

#include "tests/skinner/controls/grid/grid_fixture.h"

namespace skinner::testing {
namespace {

TEST_F(GridTest, StringListDrawsTextAfterTheIndentOverTheWholeCellsPicture) {
    ControlListStringSelectionStrategySingleRow list(m_form.get(), L"strings");
    list.items() = {L"ab", L"cd"};
    list.refresh();
    list.set_current_row(1);
    const auto pixels = snapshot(list);
    EXPECT_EQ(list.get_indent(), 10);
    const device::Colour yellow = device::rgb(255, 255, 0);
    for (int row = 0; row < 2; ++row) {
        // The middle of each 20 high row. At this height x 1 and x 9 both lie in the indent of 10,
        // so they must show the cell's picture and no text.
        const int y = row * 20 + 10;
        EXPECT_EQ(colour_at(pixels, 1, y), cell_colour(row == 1 ? kPressedCell : kNormalCell)) << row;
        EXPECT_EQ(colour_at(pixels, 9, y), cell_colour(row == 1 ? kPressedCell : kNormalCell)) << row;
        // Stays -1 if no yellow pixel is found, which then fails the lower bound below. The upper
        // bound of 14 leaves a few pixels for the blank edge of the first letter.
        int first_text = -1;
        for (int x = 0; x < 100 && first_text < 0; ++x) {
            if (colour_at(pixels, x, y) == yellow) {
                first_text = x;
            }
        }
        EXPECT_GE(first_text, 10) << "row " << row;
        EXPECT_LT(first_text, 14) << "row " << row;
    }
    list.items().push_back(L"ef");  // no refresh: painted, never fatal
    snapshot(list);
    EXPECT_EQ(list.vertical_bar().get_max(), 2) << "the ranges wait for the refresh";
}

// Keeps what the list writes and which rows it paints. The index starts at -1, outside the rows 0
// to 4, so a missing write is visible.
class Model : public ControlComboBoxGenericInterface {
  public:
    int get_item_count() const override { return 5; }
    void paint_item(int, int row, Canvas&, Point, Point, bool, bool) override { painted.push_back(row); }
    int get_selected_index() const override { return selected; }
    void set_selected_index(int index) override { selected = index; }
    int selected = -1;
    std::vector<int> painted;
};

class ModelWatcher : public Recorder {
  public:
    // Reads the model during the notice itself. If the list told its container before writing, the
    // test below would see -1 and 2 in place of 2 and 3.
    void on_selection_changed(Control*) override { seen.push_back(model->selected); }
    Model* model = nullptr;
    std::vector<int> seen;
};

TEST_F(GridTest, DropDownListWritesTheModelFirst) {
    Model model;
    ModelWatcher watcher;
    watcher.model = &model;
    // A form of its own, since the watcher has to be the one that receives its events. The model
    // and watcher are declared first and so outlive the form and the list.
    Form form(nullptr, m_properties.get(), L"Grids", &watcher);
    List list(&form, L"grid", 0, &model);
    list.set_current_row(2);
    EXPECT_TRUE(list.on_key_down(KEY_DOWN));
    EXPECT_EQ(model.selected, 3);
    EXPECT_EQ(watcher.seen, (std::vector<int>{2, 3})) << "the model had the row when the notice came";
    snapshot({240, 320}, {0, 0}, {1, 1}, [&](Canvas& c) { list.paint(c, {0, 0}, {240, 320}); });
    EXPECT_EQ(model.painted, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace skinner::testing
