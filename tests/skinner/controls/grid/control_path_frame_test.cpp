// The path frame ("My Device" for the device root, the end of a long path kept with a leading
// ellipsis, no line break at a backslash and n) and the folder combo box (set_path against a choice
// in the drop-down).
#include "skinner/controls/grid/control_path_frame.h"

#include <filesystem>

#include "device/base/text_encoding.h"
#include "skinner/controls/grid/control_combo_box_folder_tree.h"
#include "tests/skinner/controls/grid/grid_fixture.h"
#include "tests/support/temp_dir.h"

namespace skinner::testing {
namespace {

// Exact comparison, pixel by pixel. The sizes are checked first, so that the loops never read
// outside the second buffer.
bool same_pixels(const device::PixelBuffer& a, const device::PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.at(x, y) != b.at(x, y)) {
                return false;
            }
    return true;
}

TEST_F(GridTest, PathFrameShowsTheDeviceRootAsMyDevice) {
    ControlPathFrame frame(m_form.get(), L"path");
    for (const std::wstring path : {L"/", L""}) {
        frame.set_text(path);
        // The path's length, 0 or 1, tells in a failure message which of the two was shown.
        EXPECT_EQ(frame.get_lines(), (std::vector<std::wstring>{L"My Device"})) << path.size();
    }
    // The backslash followed by n has to stay as two characters of the folder name's text.
    frame.set_text(L"/Music\\new");
    EXPECT_EQ(frame.get_lines(), (std::vector<std::wstring>{L"/Music\\new"})) << "one line, wrapping or not";
}

TEST_F(GridTest, PathFrameKeepsTheEndOfALongPath) {
    ControlPathFrame frame(m_form.get(), L"path");
    const std::wstring path = L"/StorageCard/Recordings/Today";
    frame.set_text(path);
    // The reference pictures use the frame's own font and colour, so they can differ from the
    // painted frame only in how the path is cut.
    const Font font = frame.get_font_property(L"Normal", Font{});
    const device::Colour blue = device::rgb(0, 0, 160);
    const auto drawn = [&](auto draw) {
        return snapshot({60, 20}, {0, 0}, {60, 20}, [&](Canvas& c) { draw(c); });
    };
    const auto shown = drawn([&](Canvas& c) { frame.paint(c, {0, 0}, {60, 20}); });
    // The line's own box, centred in the frame.
    const int height = font.get_text_extent(path).y;
    const Point origin{0, (20 - height) / 2};
    const auto start_cut = drawn([&](Canvas& c) {
        font.draw_text_ellipsis_start(c, blue, path, origin, {60, height}, HAlignment::Left,
                                      VAlignment::VCenter);
    });
    const auto end_cut = drawn([&](Canvas& c) {
        font.draw_text_ellipsis_end(c, blue, path, origin, {60, height}, HAlignment::Left,
                                    VAlignment::VCenter);
    });
    EXPECT_TRUE(same_pixels(shown, start_cut)) << "cut at its start";
    // Were the path to fit into 60 pixels, both ways of cutting would draw the same picture; this
    // check also proves that it was cut at all.
    EXPECT_FALSE(same_pixels(shown, end_cut));
}

// Gives each test a real folder tree with Apps, Apps/Sub and Music, and a combo box whose
// drop-down is opened and closed by hand, without a modal loop.
class FolderComboTest : public GridTest {
  protected:
    void SetUp() override {
        GridTest::SetUp();
        for (const char* name : {"Apps", "Apps/Sub", "Music"}) {
            std::filesystem::create_directories(m_dir.path() / name);
        }
        root = device::decode_file_name(m_dir.path().string());
        m_combo = std::make_unique<ControlComboBoxFolderTree>(m_form.get(), L"combo");
    }
    void TearDown() override {
        // The drop-down was created by the combo box, so it goes first, in case a failed assertion
        // left it open.
        m_dropdown.reset();
        m_combo.reset();
        GridTest::TearDown();
    }
    std::wstring path(const char* name) const { return root + L"/" + device::decode_file_name(name); }
    void open() {
        m_dropdown = m_combo->create_dropdown_form(m_combo->dropdown_origin(), m_combo->dropdown_size());
    }
    void close() {
        // The combo box is told while the form still exists, so that it can let go of the tree
        // before the tree is destroyed; afterwards get_dropdown_tree gives null.
        m_combo->on_dropdown_closed(m_combo.get());
        m_dropdown.reset();
    }

    testing_support::TempDir m_dir;
    std::wstring root;
    std::unique_ptr<ControlComboBoxFolderTree> m_combo;
    std::unique_ptr<Form> m_dropdown;
};

TEST_F(FolderComboTest, SetPathIsTheRootAndTheTextAChoiceOnlyTheText) {
    EXPECT_EQ(m_combo->get_path_frame().get_lines(), (std::vector<std::wstring>{L"My Device"}));
    m_combo->set_path(root);
    EXPECT_EQ(m_combo->get_path(), root);
    open();
    ControlTreeFolderSelectionStrategySingleRow* tree = m_combo->get_dropdown_tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->get_current_row(), 0) << "the folder shown is selected";
    // Being the focus control of its container is enough, so the check does not depend on the
    // drop-down form being active.
    EXPECT_TRUE(tree->has_focus() || tree->get_container()->get_focus_control() == tree);

    m_recorder.clicks.clear();
    // Row 0 is the root, 1 is Apps and 2 is Music; Apps/Sub has no row while Apps is closed.
    tree->set_current_row(2);  // Music
    EXPECT_EQ(m_combo->get_path(), path("Music")) << "shown at once";
    EXPECT_EQ(m_combo->get_root_path(), root);
    close();
    EXPECT_EQ(m_combo->get_dropdown_tree(), nullptr);

    open();
    // The earlier pointer died with the first drop-down, so the tree is fetched again after each
    // opening.
    tree = m_combo->get_dropdown_tree();
    EXPECT_EQ(tree->get_current_node()->get_path(), path("Music")) << "the next opening selects it again";
    EXPECT_EQ(tree->get_top_node()->get_path(), root) << "from the same root";
    close();

    // Unlike a choice in the tree, set_path moves the root as well: the next tree starts at
    // Apps/Sub, which is therefore row 0.
    m_combo->set_path(path("Apps/Sub"));
    open();
    tree = m_combo->get_dropdown_tree();
    EXPECT_EQ(tree->get_top_node()->get_path(), path("Apps/Sub"));
    EXPECT_EQ(tree->get_current_row(), 0);
    close();
}

class SelectionCounter : public Recorder {
  public:
    void on_selection_changed(Control* source) override { sources.push_back(source); }
    std::vector<Control*> sources;
};

TEST_F(FolderComboTest, TheContainerHearsOfAChoiceWhileTheDropDownIsOpen) {
    // The events go to this counter only through a form built with it, hence a second form and
    // combo box beside the fixture's.
    SelectionCounter counter;
    Form form(nullptr, m_properties.get(), L"Grids", &counter);
    ControlComboBoxFolderTree combo(&form, L"combo");
    combo.set_path(root);
    auto dropdown = combo.create_dropdown_form(combo.dropdown_origin(), combo.dropdown_size());
    // Drops any notices from set_path and the opening, so exactly one may follow from the choice.
    // Its source must be the combo box, since the container does not know the tree inside the
    // drop-down.
    counter.sources.clear();
    combo.get_dropdown_tree()->set_current_row(1);
    EXPECT_EQ(counter.sources, (std::vector<Control*>{&combo}));
    EXPECT_EQ(combo.get_path(), path("Apps"));
    // Called before the scope ends, because the drop-down, declared last, is destroyed ahead of
    // the combo box.
    combo.on_dropdown_closed(&combo);
}

}  // namespace
}  // namespace skinner::testing
