// The folder tree over a temporary folder: listing and sorting against find and sort, relisting on
// reopening, finding a node by its path, folder links, the keys, and the expander making its row
// current; the device root shown as "My Device".
#include "skinner/controls/grid/control_tree_folder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "device/base/text_encoding.h"
#include "foundation/path_text.h"
#include "tests/skinner/controls/grid/grid_fixture.h"
#include "tests/support/temp_dir.h"

namespace skinner::testing {
namespace {

namespace fs = std::filesystem;
using FolderTree = ControlTreeFolderSelectionStrategySingleRow;

// Paths made by the tests and names read from find both pass through this decoding, so they can be
// compared with the tree's wide strings.
std::wstring wide(const std::string& s) {
    return device::decode_file_name(s);
}

// The names of the folders in `dir`, as find, awk and sort order them.
std::vector<std::wstring> sorted_by_find(const std::string& dir) {
    // The depth limits keep only direct children, and the second type test lets in links that lead
    // to folders. Names are lowered before sorting, and the C locale sorts by byte value, so the
    // result does not depend on the machine's language.
    const std::string command =
        "find '" + dir +
        "' -mindepth 1 -maxdepth 1 '(' -type d -o -xtype d ')' -printf '%f\\n' 2>/dev/null | awk "
        "'{print tolower($0)}' | LC_ALL=C sort";
    std::vector<std::wstring> names;
    FILE* pipe = popen(command.c_str(), "r");
    // Without the pipe the list is empty, and the caller's check for six names fails instead of
    // comparing nothing with nothing.
    if (pipe == nullptr) {
        return names;
    }
    char line[4096];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        std::string name(line);
        // fgets keeps the line's newline, which is not part of the name.
        if (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        names.push_back(wide(name));
    }
    pclose(pipe);
    return names;
}

class FolderTreeTest : public GridTest {
  protected:
    // The names mix upper and lower case so that a sort by plain character codes would give
    // another order. The folders are all there before the root is set, because setting it gives a
    // top folder that is already open and listed.
    void SetUp() override {
        GridTest::SetUp();
        for (const char* name :
             {"Storage Card", "my Documents", "Apps", "apps2", "Zeta", "Apps/Sub", "Apps/Sub/Deep"}) {
            fs::create_directories(m_dir.path() / name);
        }
        std::ofstream(m_dir.file("readme.txt")) << "a file is not a folder";
        // The link leads back to the folder that holds it, so a tree that followed links by itself
        // would never finish.
        fs::create_directory_symlink(m_dir.path(), m_dir.path() / "loop");
        root_path = wide(m_dir.path().string());
        m_tree = std::make_unique<FolderTree>(m_form.get(), L"folders");
        m_tree->set_root_folder(root_path);
    }
    // The tree was made on the base fixture's form, so it has to go first.
    void TearDown() override {
        m_tree.reset();
        GridTest::TearDown();
    }
    // Names are lowered here because the list from find comes out in lower case. The cast relies
    // on the folder tree holding folder nodes only.
    std::vector<std::wstring> names_below(const ControlTree::Node* node) {
        std::vector<std::wstring> out;
        for (const ControlTree::Node* child : node->get_children()) {
            out.push_back(os::to_lower(static_cast<const ControlTreeFolderNode*>(child)->get_display_name()));
        }
        return out;
    }
    ControlTreeFolderNode* node(int row) {
        return static_cast<ControlTreeFolderNode*>(m_tree->get_node_at_row(row));
    }
    std::wstring path(const std::string& name) const { return wide((m_dir.path() / name).string()); }

    testing_support::TempDir m_dir;
    std::wstring root_path;
    std::unique_ptr<FolderTree> m_tree;
};

TEST_F(FolderTreeTest, ListsSubFoldersSortedWithoutRegardToCaseAsFindAndSortDo) {
    ControlTreeFolderNode* top = m_tree->get_top_node();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->is_opened());
    const std::vector<std::wstring> expected = sorted_by_find(m_dir.path().string());
    // Five folders and the link make six; the text file is left out. The fixed count also keeps
    // two empty lists from passing as equal.
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(names_below(top), expected);
    EXPECT_EQ(node(1)->get_display_name(), L"Apps");
    EXPECT_EQ(node(1)->get_path(), path("Apps"));
    // The top folder has a row of its own above its six children.
    EXPECT_EQ(m_tree->get_row_count(), 7);
}

// A folder is read only when it is opened, so until then it is taken to have children. Zeta is
// empty, and opening it is what finds that out.
TEST_F(FolderTreeTest, ClosedFoldersShowTheExpanderUntilOpenedEmpty) {
    ControlTreeFolderNode* zeta = node(6);
    ASSERT_EQ(zeta->get_display_name(), L"Zeta");
    EXPECT_TRUE(zeta->has_children());
    zeta->set_opened(true);
    EXPECT_FALSE(zeta->has_children()) << "an opened folder without sub-folders has no expander";
}

TEST_F(FolderTreeTest, ReopeningListsAgain) {
    ControlTreeFolderNode* apps = node(1);
    apps->set_opened(true);
    EXPECT_EQ(names_below(apps), (std::vector<std::wstring>{L"sub"}));
    fs::create_directory(m_dir.path() / "Apps" / "added");
    // Closing empties the child list, which is what makes the next opening read the folder again
    // and find the one just added. The test keeps only the pointer to Apps, never one to a child.
    apps->set_opened(false);
    EXPECT_TRUE(apps->get_children().empty()) << "closing forgets";
    apps->set_opened(true);
    EXPECT_EQ(names_below(apps), (std::vector<std::wstring>{L"added", L"sub"}));
}

TEST_F(FolderTreeTest, FindNodeOpensTheWayAndKeepsWhatWasListed) {
    ControlTreeFolderNode* deep = m_tree->find_node(path("Apps/Sub/Deep"));
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->get_path(), path("Apps/Sub/Deep"));
    EXPECT_TRUE(node(1)->is_opened()) << "Apps opened on the way";
    // The way down is open, so the rows are the top 0, Apps 1, Sub 2 and Deep 3.
    EXPECT_EQ(deep->get_row(), 3);
    // Getting the same node back, not just an equal path, shows that a second search does not list
    // the open folders again.
    EXPECT_EQ(m_tree->find_node(path("Apps/Sub/Deep/")), deep) << "a trailing separator is the same path";
    EXPECT_EQ(m_tree->find_node(path("Apps/Sub")), deep->get_parent()) << "an open folder keeps its children";
    EXPECT_EQ(m_tree->find_node(root_path), m_tree->get_top_node());

    EXPECT_EQ(m_tree->find_node(path("Zeta/missing")), nullptr);
    // Zeta stood in row 6 while everything was closed; Apps and Sub, opened above it, added the
    // rows of Sub and Deep, so it is now in row 8. A search that fails at the last step still
    // leaves the folders it opened.
    EXPECT_TRUE(node(6 + 2)->is_opened()) << "Zeta, found on the way, stays open";
    EXPECT_EQ(m_tree->find_node(path("missing/Deep")), nullptr);
    EXPECT_EQ(m_tree->find_node(L"/somewhere/else"), nullptr) << "outside the top folder";
}

TEST_F(FolderTreeTest, FolderLinksAreListedButNeverWalkedRound) {
    ControlTreeFolderNode* loop = m_tree->find_node(path("loop"));
    ASSERT_NE(loop, nullptr);
    // The link's target is the top folder, so both lists hold the same names, the link itself
    // among them. Its children stay closed and unlisted, and that ends the round after one level.
    EXPECT_EQ(names_below(loop), names_below(m_tree->get_top_node())) << "one level, on demand";
    for (const ControlTree::Node* child : loop->get_children()) {
        EXPECT_FALSE(child->is_opened());
        EXPECT_TRUE(child->get_children().empty());
    }
}

TEST_F(FolderTreeTest, LeftAndRightCloseOpenAndMove) {
    // Rows: top 0, Apps 1, apps2 2, loop 3, my Documents 4, Storage Card 5, Zeta 6.
    m_tree->set_current_row(1);
    EXPECT_TRUE(m_tree->on_key_down(KEY_RIGHT));
    EXPECT_TRUE(node(1)->is_opened());
    EXPECT_EQ(m_tree->get_current_row(), 1) << "opened without moving";
    EXPECT_TRUE(m_tree->on_key_down(KEY_RIGHT));
    // Row 2 held apps2 before; with Apps open it holds Sub.
    EXPECT_EQ(m_tree->get_current_row(), 2) << "then to its first sub-folder";
    EXPECT_EQ(m_tree->get_current_node()->get_display_name(), L"Sub");
    EXPECT_TRUE(m_tree->on_key_down(KEY_LEFT));
    EXPECT_EQ(m_tree->get_current_row(), 1) << "a closed folder's left goes to its parent";
    EXPECT_TRUE(m_tree->on_key_down(KEY_LEFT));
    EXPECT_FALSE(node(1)->is_opened()) << "an open folder's left closes it";
    EXPECT_TRUE(m_tree->on_key_down(KEY_LEFT));
    EXPECT_EQ(m_tree->get_current_row(), 0) << "a top-level folder's left goes to the top";
    // The top folder is open, so this Left closes it and leaves one row. The next Left has neither
    // a folder to close nor a parent to go to, and still counts as handled.
    EXPECT_TRUE(m_tree->on_key_down(KEY_LEFT));
    EXPECT_FALSE(m_tree->get_top_node()->is_opened());
    EXPECT_EQ(m_tree->get_row_count(), 1);
    EXPECT_TRUE(m_tree->on_key_down(KEY_LEFT)) << "always handled";
}

TEST_F(FolderTreeTest, ExpanderTapMakesItsRowCurrentSoTheSelectionStaysOnIt) {
    // The current row starts away from Apps so that the move to it can be seen. The rows must not
    // be scrolled, because the tap's height is worked out from row 0 at the top.
    m_tree->set_current_row(4);  // my Documents, in view
    const int y = 20 + 20 * 1 + 5;
    // Row 1 starts at 40 down, so 45 is inside it. The tree starts at 10 across and each level is
    // 10 wide, so Apps' own level covers 20 to 29 and the tap at 25 hits it.
    m_form->on_left_down({10 + 15, y}, false);  // Apps' expander: depth 1, branch width 10
    m_form->on_left_up({10 + 15, y}, false);
    EXPECT_TRUE(node(1)->is_opened());
    EXPECT_EQ(m_tree->get_current_row(), 1);
    EXPECT_EQ(m_tree->get_current_node()->get_display_name(), L"Apps");
    m_form->on_left_down({10 + 15, y}, false);
    m_form->on_left_up({10 + 15, y}, false);
    EXPECT_FALSE(node(1)->is_opened());
    EXPECT_EQ(m_tree->get_current_node()->get_display_name(), L"Apps");
}

// No root is set, so the tree stands on the machine's real root folder. Nothing is checked about
// its children, which differ from one machine to the next.
TEST_F(GridTest, DeviceRootIsShownAsMyDevice) {
    FolderTree tree(m_form.get(), L"folders");
    ControlTreeFolderNode* top = tree.get_top_node();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->get_path(), L"/");
    EXPECT_EQ(top->get_display_name(), L"My Device");
    EXPECT_TRUE(top->is_opened());
}

}  // namespace
}  // namespace skinner::testing
