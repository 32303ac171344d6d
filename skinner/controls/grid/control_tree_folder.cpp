/*
 * Fills the tree with folder nodes on demand and moves through it by path, tap or key. Opening a
 * node runs a finder whose callback adds one closed child per folder found, after which the
 * children are sorted; closing deletes them. A hidden root with an empty path holds the top node,
 * which is opened once the tree owns that root. Node pointers therefore last just until a folder
 * above them is closed or the root is replaced.
 */
#include "skinner/controls/grid/control_tree_folder.h"

#include <algorithm>

#include "foundation/path_text.h"

namespace skinner {

namespace {

const wchar_t kDeviceRoot[] = L"/";

// An empty result makes the node's constructor use the translated device name instead.
std::wstring name_of_folder(const std::wstring& path) {
    const std::wstring trimmed = without_trailing_slash(path);
    return trimmed == kDeviceRoot ? std::wstring() : file_name_of(trimmed);
}

}  // namespace

// ---- folder nodes ----

ControlTreeFolderNode::ControlTreeFolderNode(ControlTreeFolder* tree, const std::wstring& path)
    : ControlTree::Node(tree), m_path(path), m_display_name(name_of_folder(path)), m_folder_tree(tree) {
    if (m_display_name.empty()) {
        m_display_name = tree->translate_default(L"MyDevice", L"My Device");
    }
}

void ControlTreeFolderNode::set_opened(bool opened) {
    if (opened == is_opened() && get_parent() != nullptr) {
        return;  // an open folder keeps what it listed
    }
    if (opened && get_parent() != nullptr) {
        // Opened as a plain node first: it has no rows yet, so the selection hears of none.
        set_opened_plain(true);
        // Listed while the node is already open, so each child added also raises the counts of the
        // open ancestors.
        list_sub_folders();
    } else {
        // Deleted while the folder is still marked open, so each child's detaching lowers the open
        // ancestors' counts too; the plain closing that follows then has zero rows left to
        // subtract.
        delete_children();
        set_opened_plain(opened);
    }
    // Needed after a listing: adding children changes the row count without refreshing the grid.
    m_folder_tree->refresh();
}

void ControlTreeFolderNode::list_sub_folders() {
    FinderForTree finder(this, m_folder_tree);
    finder.find(m_path, L"*", L"*", false);
    // Reordering in place leaves the visible counts right, as the new children are all closed and
    // count one row each. The casts hold because the finder adds folder nodes only.
    std::stable_sort(children().begin(), children().end(), [](const Node* a, const Node* b) {
        return os::to_lower(static_cast<const ControlTreeFolderNode*>(a)->get_path()) <
               os::to_lower(static_cast<const ControlTreeFolderNode*>(b)->get_path());
    });
}

// A closed folder claims children so that it gets an expander without a disk access. Once opened
// it answers from its real list, so an empty folder loses the expander.
bool ControlTreeFolderNode::has_children() const {
    if (!is_opened() && get_parent() != nullptr) {
        return true;
    }
    return Node::has_children();
}

void ControlTreeFolderNode::paint(Canvas& canvas, Point origin, Point size, bool selected, bool highlighted) {
    const Style& style = m_folder_tree->get_item_style(selected, highlighted);
    style.picture.draw(canvas, origin, size);
    const Picture& folder = m_folder_tree->get_icon_folder();
    const bool root = m_path == kDeviceRoot || m_path == L"\\";
    const Picture& icon = root ? m_folder_tree->get_icon_root() : folder;
    // The root icon is drawn at the folder picture's size too, which keeps both aligned: a 16 wide
    // picture in a 24 wide column starts at 4.
    const Point icon_size = folder.get_size();
    const int icon_width = m_folder_tree->get_icon_width();
    icon.draw(canvas, {origin.x + (icon_width - icon_size.x) / 2, origin.y}, icon_size);
    style.font.draw_text(canvas, style.text_colour(), m_display_name, {origin.x + icon_width, origin.y},
                         {size.x - icon_width, size.y}, HAlignment::Left, VAlignment::VCenter);
}

bool FinderForTree::on_folder(const std::wstring& path) {
    // The parent node takes ownership of the new one.
    m_node->add_child(new ControlTreeFolderNode(m_tree, path));
    return true;
}

// ---- the folder tree ----

ControlTreeFolder::ControlTreeFolder(Container* container, const std::wstring& id, int kind)
    : ControlTreeGeneric<ControlTreeFolderNode>(container, id, kind) {
    read_folder_properties();
    set_root_folder(kDeviceRoot);
    relayout();
}

void ControlTreeFolder::read_folder_properties() {
    m_icon_folder = get_picture_property(L"IconFolder", Picture());
    m_icon_root = get_picture_property(L"IconRoot", Picture());
    m_icon_width = get_scaled_integer_property(L"IconFolderWidth", 0);
}

void ControlTreeFolder::refresh_properties() {
    ControlTreeGeneric<ControlTreeFolderNode>::refresh_properties();
    read_folder_properties();
}

void ControlTreeFolder::set_root_folder(const std::wstring& path) {
    auto root = std::make_unique<ControlTreeFolderNode>(this, L"");
    auto* top = new ControlTreeFolderNode(this, path);
    // The top node needs a parent before it is opened, because a node without one takes the
    // closing branch of set_opened and lists nothing.
    root->add_child(top);
    // Replacing the root deletes the whole previous tree. It comes before the opening, whose
    // refresh and row lookups go through the tree's current root.
    set_root(std::move(root));
    top->set_opened(true);
}

ControlTreeFolderNode* ControlTreeFolder::get_top_node() const {
    const ControlTreeFolderNode* r = root();
    if (r == nullptr || r->get_children().empty()) {
        return nullptr;
    }
    return static_cast<ControlTreeFolderNode*>(r->get_children().front());
}

// Recurses upwards to the top node, then opens folders on the way back down. For "/data/a/b" under
// the top "/data" it finds the top, looks for "/data/a" among its children, opens it and looks for
// "/data/a/b" there. The folder found is opened as well, unless it is the top node.
ControlTreeFolderNode* ControlTreeFolder::find_node(const std::wstring& path) {
    ControlTreeFolderNode* top = get_top_node();
    if (top == nullptr) {
        return nullptr;
    }
    if (same_path(path, top->get_path())) {
        return top;  // the top node is not opened by the search
    }
    const std::wstring parent = parent_folder_of(path);
    // A path that is its own parent would recurse without end.
    if (parent.empty() || same_path(parent, path)) {
        return nullptr;  // above the top node
    }
    ControlTreeFolderNode* parent_node = find_node(parent);
    if (parent_node == nullptr) {
        return nullptr;
    }
    // A closed folder holds no children to compare, so it has to be listed first.
    if (!parent_node->is_opened()) {
        parent_node->set_opened(true);
    }
    for (Node* child : parent_node->get_children()) {
        auto* folder = static_cast<ControlTreeFolderNode*>(child);
        if (same_path(folder->get_path(), path)) {
            if (!folder->is_opened()) {
                folder->set_opened(true);
            }
            return folder;
        }
    }
    return nullptr;
}

// ---- the selectable folder tree ----

ControlTreeFolderSelectionStrategySingleRow::ControlTreeFolderSelectionStrategySingleRow(
    Container* container, const std::wstring& id, int kind)
    : ControlTreeFolder(container, id, kind) {
    m_edit = std::make_unique<ControlEdit>(&inner(), get_string_property(L"EditKind", L""), 1);
    m_edit->set_visible(false);
}

ControlTreeFolderNode* ControlTreeFolderSelectionStrategySingleRow::get_current_node() {
    // The cast suits the root as well, which is also a folder node.
    return static_cast<ControlTreeFolderNode*>(get_node_at_row(get_current_row()));
}

void ControlTreeFolderSelectionStrategySingleRow::move_to(int row) {
    set_current_row(row);
    // set_current_row does not scroll when the row is already current, so the scrolling is
    // repeated here.
    ensure_row_visible(row);
}

bool ControlTreeFolderSelectionStrategySingleRow::on_key_down(Key key) {
    // During an in-place edit Left and Right go to the base class instead of moving through the
    // tree.
    if (get_inplace_control() != nullptr || (key != KEY_LEFT && key != KEY_RIGHT)) {
        return ControlTreeFolder::on_key_down(key);
    }
    const int current = get_current_row();
    // Without a current row the keys act on row 0.
    Node* node = get_node_at_row(current < 0 ? 0 : current);
    if (node == nullptr) {
        return true;
    }
    const bool is_root = node->get_parent() == nullptr;
    if (key == KEY_LEFT) {
        if ((node->is_opened() || is_root) && node->has_children()) {
            node->set_opened(false);
        } else if (current > 0) {
            Node* parent = node->get_parent();
            // A top-level node's parent is the hidden root, which has no row, so the move goes to
            // row 0.
            move_to(parent == nullptr || parent->get_parent() == nullptr ? 0 : parent->get_row());
        }
    } else if (!node->is_opened()) {
        node->set_opened(true);
    } else if (node->get_visible_count() > 0) {
        move_to(current < 0 ? 1 : current + 1);
    }
    invalidate();
    return true;
}

void ControlTreeFolderSelectionStrategySingleRow::on_expander_click(const GridCellEvent& event) {
    // The tapped row keeps its number through the toggle, since only rows below it appear or go.
    set_current_row(event.row);
    ControlTreeFolder::on_expander_click(event);
}

}  // namespace skinner
