#pragma once
// The file list that shows and edits one play list of any of the four formats: one row per item whose
// extension is registered, rows added (sound files only), removed and moved by the explorer, and the
// rows written back into the list and saved in the format it was read in.
//
// Opening a list never changes its file: the list is written back only after an edit (`mark_changed`),
// and items that get no row (a type the explorer does not list, such as "mpc" or a text file) stay in
// the file at their places among the rows. The rows are never sorted. UI thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/playlist/list.h"
#include "explorer/lists/control_list_files.h"

class ControlListPlaylist : public ControlListFiles {
  public:
    ControlListPlaylist(skinner::Container* container, const std::wstring& id, int kind = 0);
    ~ControlListPlaylist() override;

    // False when no format reads the file; the list then stays as it was.
    bool load(const std::wstring& path);
    // Saves the rows in row order when they were edited since the load or the last write; true when
    // nothing needed writing. False without a list, or when the file could not be written.
    bool write_back();
    // Rows were added, removed or moved: the next write_back writes.
    void mark_changed() { m_changed = true; }
    bool is_changed() const { return m_changed; }
    bool has_playlist() const { return m_list != nullptr; }
    const std::wstring& get_playlist_path() const { return m_playlist_path; }
    playlist::List* get_playlist() const { return m_list.get(); }

    // Only sound files ("wav", "mp3", "ogg", "wma", registered).
    void add_file(const std::wstring& path) override;
    // Swaps two rows (their selection stays with the places).
    void swap_rows(int a, int b);
    // Removes the selected rows; the selection is cleared.
    void remove_selected_rows();

  private:
    std::unique_ptr<playlist::List> m_list;
    std::wstring m_playlist_path;
    // Items without a row, each with the number of rows that came before it when it was read.
    std::vector<std::pair<int, PlaylistItem>> m_hidden;
    bool m_changed = false;
};
