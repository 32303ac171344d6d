/*
 * Keeps a running count of shown rows in each node, and uses these counts to turn rows into nodes,
 * nodes into rows and taps into openings. Adding, detaching and opening nodes send a row delta up
 * through the open ancestors, and the root's total becomes the grid's row count. Painting and taps
 * start from a row number and look its node up by skipping whole subtrees. Opening or closing
 * updates the counts first, then refreshes the grid, then tells the selection which rows moved.
 */
#include "skinner/controls/grid/control_tree.h"

#include <algorithm>

namespace skinner {

// ---- nodes ----

ControlTree::Node::~Node() {
    // Detached before the children go, so the ancestors lose this whole subtree in one step and
    // the children's own detaching stops at this node.
    detach();
    delete_children();
}

// The node itself is always updated, even when closed, so its count is ready for the next opening.
// A closed node passes nothing up, since its rows are not on show.
void ControlTree::Node::add_visible(int delta) {
    Node* node = this;
    node->m_visible_count += delta;
    while (node->m_opened && node->m_parent != nullptr) {
        node = node->m_parent;
        node->m_visible_count += delta;
    }
}

void ControlTree::Node::add_child(Node* child) {
    insert_child(static_cast<int>(m_children.size()), child);
}

void ControlTree::Node::insert_child(int index, Node* child) {
    // Detached before the index is clamped: a child moved within the same parent has already
    // shortened the list, and its rows have left the old ancestors' counts.
    child->detach();
    child->m_parent = this;
    index = std::clamp(index, 0, static_cast<int>(m_children.size()));
    m_children.insert(m_children.begin() + index, child);
    // One row for the child plus what it shows: an open child with 3 visible rows adds 4, a closed
    // one adds 1.
    add_visible(1 + (child->m_opened ? child->m_visible_count : 0));
}

void ControlTree::Node::detach() {
    if (m_parent == nullptr) {
        return;
    }
    Node* parent = m_parent;
    parent->m_children.erase(std::find(parent->m_children.begin(), parent->m_children.end(), this));
    // Takes out exactly what insert_child would add for the node's present state, and needs the
    // saved parent for it.
    parent->add_visible(-(1 + (m_opened ? m_visible_count : 0)));
    m_parent = nullptr;
}

void ControlTree::Node::delete_children() {
    while (!m_children.empty()) {
        // The loop ends because the destructor erases the node from this list.
        delete m_children.back();  // detaches itself
    }
}

// Climbs to the root, adding at each level the rows of the siblings above and, except at the root,
// the parent's own row. The second child of an open top-level node at row 0, after a closed first
// child, gets 1 + 1 = 2.
int ControlTree::Node::get_row() const {
    if (m_parent == nullptr) {
        return -1;
    }
    int row = 0;
    for (const Node* node = this; node->m_parent != nullptr; node = node->m_parent) {
        const Node* parent = node->m_parent;
        for (const Node* sibling : parent->m_children) {
            if (sibling == node) {
                break;
            }
            row += 1 + (sibling->m_opened ? sibling->m_visible_count : 0);
        }
        if (parent->m_parent != nullptr) {
            if (!parent->m_opened) {
                return -1;
            }
            row += 1;  // the parent's own row
        }
    }
    return row;
}

ControlTree::Node* ControlTree::Node::get_next_sibling() const {
    if (m_parent == nullptr) {
        return nullptr;
    }
    const auto& siblings = m_parent->m_children;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it + 1 < siblings.end() ? *(it + 1) : nullptr;
}

int ControlTree::Node::get_depth() const {
    // Starts at -1 because the root counts as a step but has no level: a top-level node ends at 0.
    int depth = -1;
    for (const Node* p = m_parent; p != nullptr; p = p->m_parent) {
        ++depth;
    }
    return std::max(depth, 0);
}

void ControlTree::Node::set_opened(bool opened) {
    set_opened_plain(opened);
}

void ControlTree::Node::set_opened_plain(bool opened) {
    if (opened == m_opened) {
        return;
    }
    const int rows = m_visible_count;
    if (m_parent != nullptr) {
        // The node's own count stays as it is; just the ancestors gain or lose these rows.
        m_parent->add_visible(opened ? rows : -rows);
    }
    m_opened = opened;
    const int row = get_row();
    // The ranges first, so that the selection scrolls within the new row count.
    m_tree->refresh();
    // Opening row 2 with 3 rows reports rows 3 to 5 as new. A hidden node or one without rows
    // moves nothing on screen, so the selection is not told.
    if (row != -1 && rows > 0) {
        if (opened) {
            m_tree->on_rows_inserted(row, rows);
        } else {
            m_tree->on_rows_removed(row, rows);
        }
    }
}

// ---- the tree ----

ControlTree::ControlTree(Container* container, const std::wstring& id, int kind)
    : ControlGrid(container, id, kind) {
    read_tree_properties();
}

void ControlTree::read_tree_properties() {
    m_opened = get_picture_property(L"Opened", Picture());
    m_closed = get_picture_property(L"Closed", Picture());
    m_cross = get_picture_property(L"Cross", Picture());
    m_line = get_picture_property(L"Line", Picture());
    m_branch = get_picture_property(L"Branch", Picture());
    m_space = get_picture_property(L"Space", Picture());
    m_branch_width = get_scaled_integer_property(L"BranchWidth", 0);
}

void ControlTree::refresh_properties() {
    ControlGrid::refresh_properties();
    read_tree_properties();
}

int ControlTree::get_row_count() {
    const Node* root = get_root();
    return root != nullptr ? root->get_visible_count() : 0;
}

// Counts down through the siblings, skipping a subtree when the row lies beyond it. With A open
// over 2 rows, then B and C closed, row 4 drops to 3 at A, to 1 past its subtree, to 0 at B, and C
// is returned.
ControlTree::Node* ControlTree::get_node_at_row(int row) {
    Node* node = get_root();
    if (node == nullptr || row < 0) {
        return node;
    }
    int index = row;
    for (bool descended = true; descended;) {
        descended = false;
        for (Node* child : node->get_children()) {
            if (index == 0) {
                return child;
            }
            --index;
            // A closed child's subtree shows no rows, whatever its count says.
            const int shown = child->is_opened() ? child->get_visible_count() : 0;
            // The index is now relative to the child's first sub-row, so the search can restart
            // inside it unchanged.
            if (index < shown) {
                node = child;
                descended = true;
                break;
            }
            index -= shown;
        }
    }
    return get_root();
}

void ControlTree::paint_cell(int, int row, Canvas& canvas, Point origin, Point size, bool selected,
                             bool highlighted) {
    Node* node = get_node_at_row(row);
    if (node == nullptr) {
        return;
    }
    const int depth = node->get_depth();
    const int indent = m_branch_width * (depth + 1);
    node->paint(canvas, {origin.x + indent, origin.y}, {size.x - indent, size.y}, selected, highlighted);
    // Also reached for a row beyond the end, where the lookup gives the root; the ancestor loop
    // below needs a parent to start from.
    if (node->get_parent() == nullptr) {
        return;  // the root has no branch column
    }
    const Point box{m_branch_width, size.y};
    int level = depth;
    const Point own{origin.x + level * m_branch_width, origin.y};
    (node->get_next_sibling() != nullptr ? m_cross : m_branch).draw(canvas, own, box);
    if (node->has_children()) {
        (node->is_opened() ? m_opened : m_closed).draw(canvas, own, box);
    }
    // Walks left one step per ancestor. At depth 2 with a step of 16 the content starts at 48, the
    // node's own box at 32 and the ancestors' at 16 and 0.
    for (Node* ancestor = node->get_parent(); ancestor->get_parent() != nullptr;
         ancestor = ancestor->get_parent()) {
        --level;
        const Point at{origin.x + level * m_branch_width, origin.y};
        (ancestor->get_next_sibling() != nullptr ? m_line : m_space).draw(canvas, at, box);
    }
}

int ControlTree::get_expander_width(int row) {
    const Node* node = get_node_at_row(row);
    const int depth = node != nullptr && node->get_parent() != nullptr ? node->get_depth() : 0;
    return m_branch_width * (depth + 1);
}

void ControlTree::on_expander_click(const GridCellEvent& event) {
    Node* node = get_node_at_row(event.row);
    if (node == nullptr || node->get_parent() == nullptr || !node->has_children() || m_branch_width <= 0) {
        return;
    }
    // With a step of 16 a node at depth 1 toggles for x from 16 to 31; the zero-width check above
    // also guards this division.
    if (event.cell_point.x / m_branch_width == node->get_depth()) {
        node->set_opened(!node->is_opened());
    }
}

}  // namespace skinner
