#pragma once
// A grid that shows a tree of nodes, one row per visible node, with branch lines ("Cross", "Branch",
// "Line", "Space"), an expander ("Opened", "Closed") before each node with children and one indentation
// step ("BranchWidth", scaled) per depth. The root is never shown: its children are the top-level rows.
//
// Each node knows its parent, owns its children and keeps the number of rows its subtree shows when it
// is open (its visible count), so a node's row and a row's node are found without walking the whole
// tree. Opening and closing a node tells the selection of the rows that appear or go and refreshes the
// tree; adding or inserting children does neither (the owner refreshes). UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "skinner/controls/grid/control_grid.h"

namespace skinner {

class ControlTree : public ControlGrid {
  public:
    class Node {
      public:
        explicit Node(ControlTree* tree) : m_tree(tree) {}
        virtual ~Node();  // detaches, then deletes the children
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        virtual void set_opened(bool opened);
        virtual void paint(Canvas&, Point, Point, bool, bool) {}
        virtual bool has_children() const { return !m_children.empty(); }

        // Takes ownership; the child leaves its old parent first.
        void add_child(Node* child);
        void insert_child(int index, Node* child);
        void detach();
        void delete_children();
        // -1 when a closed ancestor hides the node (or it is the root or detached).
        int get_row() const;
        Node* get_next_sibling() const;
        // Top-level rows have depth 0 (the root too).
        int get_depth() const;

        ControlTree* get_tree() const { return m_tree; }
        Node* get_parent() const { return m_parent; }
        const std::vector<Node*>& get_children() const { return m_children; }
        bool is_opened() const { return m_opened; }
        int get_visible_count() const { return m_visible_count; }

      protected:
        std::vector<Node*>& children() { return m_children; }
        // The opening and closing of a plain node: counts, rows told to the selection, a refresh.
        void set_opened_plain(bool opened);

      private:
        // Adds `delta` rows to this node and to each ancestor while the node just updated is open.
        void add_visible(int delta);

        ControlTree* m_tree;
        std::vector<Node*> m_children;
        bool m_opened = false;
        int m_visible_count = 0;
        Node* m_parent = nullptr;
    };

    ControlTree(Container* container, const std::wstring& id, int kind = 0);

    virtual Node* get_root() = 0;
    virtual const Node* get_root_const() const = 0;
    // The root when no node has the row.
    Node* get_node_at_row(int row);
    int get_branch_width() const { return m_branch_width; }

    int get_row_count() override;
    int get_column_count() override { return 1; }
    void paint_cell(int column, int row, Canvas& canvas, Point origin, Point size, bool selected,
                    bool highlighted) override;
    int get_expander_width(int row) override;
    // Toggles the node when the tap is on its own level of the branch column.
    void on_expander_click(const GridCellEvent& event) override;
    void refresh_properties() override;

  private:
    void read_tree_properties();

    Picture m_cross;
    Picture m_branch;
    Picture m_line;
    Picture m_space;
    Picture m_opened;
    Picture m_closed;
    int m_branch_width = 0;
};

// A tree that owns a root of a given node type.
template <typename NodeType>
class ControlTreeGeneric : public ControlTree {
  public:
    ControlTreeGeneric(Container* container, const std::wstring& id, int kind = 0)
        : ControlTree(container, id, kind) {}
    ~ControlTreeGeneric() override { m_root.reset(); }

    void set_root(std::unique_ptr<NodeType> root) { m_root = std::move(root); }
    Node* get_root() override { return m_root.get(); }
    const Node* get_root_const() const override { return m_root.get(); }
    NodeType* root() const { return m_root.get(); }

  private:
    std::unique_ptr<NodeType> m_root;
};

}  // namespace skinner
