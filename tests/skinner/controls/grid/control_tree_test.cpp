// The tree: visible counts and rows as nodes open, close, come and go, the rows the selection hears
// of, the branch pictures of every level and the expander's hit rule.
#include "skinner/controls/grid/control_tree.h"

#include "tests/skinner/controls/grid/grid_fixture.h"

namespace skinner::testing {
namespace {

using Node = ControlTree::Node;

// A tree with plain nodes and single-row selection. It gives itself a root at construction,
// because nodes can only be hung below one. The root takes no row: the first row belongs to its
// first child.
class TestTree : public ControlTreeGeneric<Node>, public GridSelectionStrategySingleRow {
  public:
    explicit TestTree(Container* container) : ControlTreeGeneric<Node>(container, L"tree") {
        set_root(std::make_unique<Node>(this));
    }
    // The node is handed to its parent, which keeps it from then on; a test deletes one only after
    // detaching it. The refresh brings the grid's row count into line with the new node.
    Node* add(Node* parent) {
        auto* node = new Node(this);
        parent->add_child(node);
        refresh();
        return node;
    }
};

class TreeTest : public GridTest {
  protected:
    // Builds A with children A1 and A2, and then B beside A. Every node starts closed, so only A
    // and B have rows, whatever the order they were added in.
    void SetUp() override {
        GridTest::SetUp();
        m_tree = std::make_unique<TestTree>(m_form.get());
        root = m_tree->get_root();
        a = m_tree->add(root);
        a1 = m_tree->add(a);
        a2 = m_tree->add(a);
        b = m_tree->add(root);
    }
    // The nodes go with the tree, so the plain pointers must not be used after this.
    void TearDown() override {
        m_tree.reset();
        GridTest::TearDown();
    }
    // Looks up each row from the top down, so comparing the result checks the way from row to
    // node; get_row is checked separately for the way back.
    std::vector<Node*> rows() {
        std::vector<Node*> out;
        for (int r = 0; r < m_tree->get_row_count(); ++r) {
            out.push_back(m_tree->get_node_at_row(r));
        }
        return out;
    }
    std::unique_ptr<TestTree> m_tree;
    Node* root = nullptr;
    Node* a = nullptr;
    Node* a1 = nullptr;
    Node* a2 = nullptr;
    Node* b = nullptr;
};

TEST_F(TreeTest, OpeningAndClosingMoveTheRowsAndTheSelection) {
    EXPECT_EQ(rows(), (std::vector<Node*>{a, b}));
    // A row past the last one gives the root and not null, so a caller cannot tell a miss by
    // testing for null.
    EXPECT_EQ(m_tree->get_node_at_row(2), root) << "no node has the row";
    EXPECT_EQ(b->get_row(), 1) << "a closed node's children take no rows";
    m_tree->set_current_row(1);
    // Two rows come in above B, so the current row must go from 1 to 3 to stay on the same node.
    a->set_opened(true);
    EXPECT_EQ(rows(), (std::vector<Node*>{a, a1, a2, b}));
    // A, A1, A2 and B are counted; the root does not count itself.
    EXPECT_EQ(root->get_visible_count(), 4);
    EXPECT_EQ(m_tree->get_current_row(), 3) << "B moved down with its rows";
    EXPECT_EQ((std::vector<int>{a->get_row(), a1->get_row(), a2->get_row(), b->get_row()}),
              (std::vector<int>{0, 1, 2, 3}));

    m_tree->set_current_row(2);
    // Row 2 is A2, which loses its row here. The selection is dropped and does not move up to A.
    a->set_opened(false);
    EXPECT_EQ(m_tree->get_current_row(), -1) << "the current row went with A's children";
    EXPECT_EQ(b->get_row(), 1);
    EXPECT_EQ(a1->get_row(), -1);
    EXPECT_EQ(root->get_visible_count(), 2);
    // A node's count covers the rows its children would take when it is open, so A keeps 2 while
    // closed; the root's count leaves them out.
    EXPECT_EQ(a->get_visible_count(), 2) << "kept for the next opening";
}

TEST_F(TreeTest, CountsFollowAddingDetachingAndHiddenOpenings) {
    struct Step {
        const char* what;
        std::function<void()> act;
        int root_count, a_count, a1_count;
    };
    // Set by the first step and used by the fifth, so it has to outlive the single steps.
    Node* a1x = nullptr;
    // The steps build on one another, so their order matters. Once A is opened, A counts A1, its
    // child and A2, which is 3, and the root counts A, those 3 and B, which is 5. A further child
    // of the open A1 raises all three counts by one.
    const Step steps[] = {
        {"a child of closed A1", [&] { a1x = m_tree->add(a1); }, 2, 2, 1},
        {"A1 opened under closed A", [&] { a1->set_opened(true); }, 2, 3, 1},
        {"A opened", [&] { a->set_opened(true); }, 5, 3, 1},
        {"a child of open A1", [&] { m_tree->add(a1); }, 6, 4, 2},
        {"A1's first child detached",
         [&] {
             // A detached node no longer belongs to the tree, so the test has to delete it.
             a1x->detach();
             delete a1x;
         },
         5, 3, 1},
        {"a child of open top-level B",
         [&] {
             b->set_opened(true);
             m_tree->add(b);
         },
         6, 3, 1},
        {"A2 moved into A1",
         [&] {
             // Adding a node that already has a parent moves it. A1 gains a row and A stays at 3,
             // because A2 is now counted through A1.
             a1->add_child(a2);
             m_tree->refresh();
         },
         6, 3, 2},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(root->get_visible_count(), s.root_count) << s.what;
        EXPECT_EQ(a->get_visible_count(), s.a_count) << s.what;
        EXPECT_EQ(a1->get_visible_count(), s.a1_count) << s.what;
        EXPECT_EQ(m_tree->get_row_count(), static_cast<int>(rows().size())) << s.what;
    }
    EXPECT_EQ(a2->get_parent(), a1);
    // The rows are A 0, A1 1, the child of A1 2 and A2 3.
    EXPECT_EQ(a2->get_row(), 3);
}

// A1 opens while A is closed, so no row appears. If the selection were told of the new child, it
// would move from B's row 1 to row 2.
TEST_F(TreeTest, OpeningUnderAClosedParentTellsTheSelectionNothing) {
    Node* a1x = m_tree->add(a1);
    (void)a1x;
    m_tree->set_current_row(1);
    a1->set_opened(true);
    EXPECT_EQ(a1->get_row(), -1);
    EXPECT_EQ(m_tree->get_current_row(), 1);
    EXPECT_EQ(root->get_visible_count(), 2);
}

TEST_F(TreeTest, BranchPicturesOfEveryLevelByColour) {
    // A (open: A0, A1 closed with a child, A2), B (open: B1).
    Node* a0 = new Node(m_tree.get());
    // Put in front of A1, so that A has a first, a middle and a last child. The call after it does
    // the refresh for both.
    a->insert_child(0, a0);
    m_tree->add(a1);
    Node* b1 = m_tree->add(b);
    a->set_opened(true);
    b->set_opened(true);
    ASSERT_EQ(rows(), (std::vector<Node*>{a, a0, a1, a2, b, b1}));
    m_tree->set_first_visible_row(0);
    const auto pixels = snapshot({240, 320}, {0, 0}, {240, 320}, [&](Canvas& c) {
        m_tree->paint(c, {0, 0}, {240, 320});
    });
    // Levels and rows are 20 pixels each and are read in the middle: level 1 of row 2 is read at
    // 40 across and 70 down.
    const auto level = [&](int row, int k) {
        return colour_at(pixels, 10 + 20 * k + 10, 20 + 20 * row + 10);
    };
    struct Case {
        int row;
        std::vector<Cell> levels;  // level 0 first
    };
    // Where two pictures lie over each other, the upper one gives the colour. A child with a
    // sibling after it has Cross, the last one has Branch, and Line runs through level 0 beside
    // A's children because B follows below.
    const Case cases[] = {
        {0, {kCheckedCell}},                           // A: Cross under Opened
        {1, {kHighlightedCell, kNormalCell}},          // A0: Line, Cross
        {2, {kHighlightedCell, kCheckedPressedCell}},  // A1: Line, Closed over Cross
        {3, {kHighlightedCell, kPressedCell}},         // A2: Line, Branch
        {4, {kCheckedCell}},                           // B: Branch under Opened
    };
    for (const Case& c : cases) {
        for (size_t k = 0; k < c.levels.size(); ++k) {
            EXPECT_EQ(level(c.row, static_cast<int>(k)), cell_colour(c.levels[k]))
                << "row " << c.row << " level " << k;
        }
    }
    // Scrolled: B1 under a last top-level node has Space first, then its own Branch.
    m_tree->set_first_visible_row(1);
    const auto scrolled = snapshot({240, 320}, {0, 0}, {240, 320}, [&](Canvas& c) {
        m_tree->paint(c, {0, 0}, {240, 320});
    });
    // Row 5 is now drawn in fifth place, so its middle is at 20 + 80 + 10 = 110 down. Level 0
    // holds Space and not Line, since no top-level node follows B.
    EXPECT_EQ(colour_at(scrolled, 20, 20 + 4 * 20 + 10), cell_colour(kDisabledCell));
    EXPECT_EQ(colour_at(scrolled, 40, 20 + 4 * 20 + 10), cell_colour(kPressedCell));
}

// A's two hidden children lie between A and B in the tree, so counting them would put C in row 4
// and not in row 2.
TEST_F(TreeTest, GetNodeAtRowSkipsTheChildrenOfClosedNodes) {
    Node* c = m_tree->add(root);
    EXPECT_EQ(rows(), (std::vector<Node*>{a, b, c}));
    EXPECT_EQ(c->get_row(), 2);
}

TEST_F(TreeTest, ExpanderTogglesOnlyOnTheNodesOwnLevel) {
    a->set_opened(true);
    // A1 gets a child so that it has something to open.
    m_tree->add(a1);
    const int y = 20 + 20 * 1 + 5;  // A1, depth 1
    // The width covers all levels up to the node's own: two levels of 20 for depth 1, which is 10
    // to 49 across in the form.
    EXPECT_EQ(m_tree->get_expander_width(1), 40);
    m_form->on_left_down({10 + 10, y}, false);
    m_form->on_left_up({10 + 10, y}, false);
    EXPECT_FALSE(a1->is_opened()) << "a tap on the ancestor's level does nothing";
    EXPECT_EQ(m_tree->get_current_row(), -1) << "and selects nothing";
    // 40 across falls in A1's own level, 30 to 49. The first tap, at 20, was in A's level, and the
    // last one, at 60, is past the expander.
    m_form->on_left_down({10 + 30, y}, false);
    m_form->on_left_up({10 + 30, y}, false);
    EXPECT_TRUE(a1->is_opened());
    m_form->on_left_down({10 + 50, y}, false);
    m_form->on_left_up({10 + 50, y}, false);
    EXPECT_EQ(m_tree->get_current_row(), 1) << "right of the expander the row is selected";
}

}  // namespace
}  // namespace skinner::testing
