#pragma once
// A tree of the device's folders, filled lazily: a folder lists its sub-folders (sorted without regard
// to case) when it is opened and forgets them when it is closed, so reopening shows what is there now.
// The top node is the root folder, shown as the language's "MyDevice" ("My Device") when its path has
// no name (the device root "/"). Folder links are listed like folders; a listing never walks on, so a
// link to an ancestor cannot take the tree round a loop.
//
// Skin, besides the tree's: "IconFolder" and "IconRoot" (pictures), "IconFolderWidth" (scaled: the
// icon column before the names), "EditKind" (the KIND of the in-place edit of the selectable tree).
// UI thread only; folders are listed synchronously.
#include <memory>
#include <string>

#include "foundation/finder.h"
#include "skinner/controls/control_edit.h"
#include "skinner/controls/grid/control_tree.h"
#include "skinner/controls/grid/grid_selection_strategies.h"

namespace skinner {

class ControlTreeFolder;

class ControlTreeFolderNode : public ControlTree::Node {
  public:
    ControlTreeFolderNode(ControlTreeFolder* tree, const std::wstring& path);

    const std::wstring& get_path() const { return m_path; }
    const std::wstring& get_display_name() const { return m_display_name; }

    // Opening a folder lists its sub-folders; closing forgets them.
    void set_opened(bool opened) override;
    // A closed folder may have sub-folders until it is opened.
    bool has_children() const override;
    void paint(Canvas& canvas, Point origin, Point size, bool selected, bool highlighted) override;

  private:
    void list_sub_folders();

    std::wstring m_path;
    std::wstring m_display_name;
    ControlTreeFolder* m_folder_tree;
};

// Appends a node for every sub-folder the walk reports; files are skipped.
class FinderForTree : public os::Finder {
  public:
    FinderForTree(ControlTreeFolderNode* node, ControlTreeFolder* tree) : m_node(node), m_tree(tree) {}
    bool on_file(const std::wstring&) override { return true; }
    bool on_folder(const std::wstring& path) override;

  private:
    ControlTreeFolderNode* m_node;
    ControlTreeFolder* m_tree;
};

class ControlTreeFolder : public ControlTreeGeneric<ControlTreeFolderNode> {
  public:
    // Shows the device root.
    ControlTreeFolder(Container* container, const std::wstring& id, int kind = 0);

    // A new tree with `path` as its top node, opened.
    void set_root_folder(const std::wstring& path);
    // The node of a folder at or below the top node, opening the folders on the way; none when a
    // folder on the way does not exist.
    ControlTreeFolderNode* find_node(const std::wstring& path);
    ControlTreeFolderNode* get_top_node() const;

    const Picture& get_icon_folder() const { return m_icon_folder; }
    const Picture& get_icon_root() const { return m_icon_root; }
    int get_icon_width() const { return m_icon_width; }
    void refresh_properties() override;

  private:
    void read_folder_properties();

    Picture m_icon_folder;
    Picture m_icon_root;
    int m_icon_width = 0;
};

class ControlTreeFolderSelectionStrategySingleRow : public ControlTreeFolder,
                                                    public GridSelectionStrategySingleRow {
  public:
    ControlTreeFolderSelectionStrategySingleRow(Container* container, const std::wstring& id, int kind = 0);

    // The node of the current row (the root when there is none).
    ControlTreeFolderNode* get_current_node();
    ControlEdit& get_edit() { return *m_edit; }

    // Left closes an open folder or goes to its parent; right opens a closed one or goes to its first
    // sub-folder. Both are always handled.
    bool on_key_down(Key key) override;
    // The tapped row becomes current before it opens or closes.
    void on_expander_click(const GridCellEvent& event) override;

  private:
    void move_to(int row);

    std::unique_ptr<ControlEdit> m_edit;
};

}  // namespace skinner
