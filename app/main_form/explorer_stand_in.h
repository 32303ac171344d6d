#pragma once
// What stands in the main form's "PanelFileExplorer" place until the file explorer panel exists: the
// skin's explorer panel with a plain list of the sound files of one folder (the recordings folder at
// start), newest first. It offers the operations the main form asks of the explorer (select a path,
// play the current item, the folder a recording goes to, commands and navigation keys), so the
// explorer panel can take this place without the main form changing.
//
// Commands of the explorer's menus reach `execute_command` and go nowhere here.
#include <string>
#include <vector>

#include "skinner/controls/control_button_multistate.h"
#include "skinner/controls/control_panel.h"
#include "skinner/draw/font.h"
#include "skinner/draw/picture.h"

namespace skinner {
class ControlMenuMain;
}

// The rows of the stand-in list: names of one folder's sound files, one selected.
class StandInFileList : public skinner::Control {
  public:
    StandInFileList(skinner::Container* container, const std::wstring& name);
    ~StandInFileList() override;

    void set_files(std::vector<std::wstring> names);
    const std::vector<std::wstring>& files() const { return m_names; }
    int get_selected() const { return m_selected; }
    void set_selected(int index);
    const skinner::Font& font() const { return m_font; }
    skinner::SkinColor colour() const { return m_colour; }

    void paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) override;
    void on_left_down(skinner::Point p, bool flag) override;
    void refresh_properties() override;
    bool get_want_focus() const override { return false; }

  private:
    void read_properties();
    int first_shown_row() const;

    std::vector<std::wstring> m_names;
    int m_selected = -1;
    int m_item_height = 16;
    skinner::Picture m_background;
    skinner::Picture m_row;
    skinner::Picture m_selection;
    skinner::Font m_font;
    skinner::SkinColor m_colour{};
    skinner::SkinColor m_selected_colour{};
};

// The folder the list shows, in the place of the explorer's folder box: the end of the path stays in view.
class StandInFolderText : public skinner::Control {
  public:
    StandInFolderText(skinner::Container* container, const std::wstring& name, const StandInFileList& list);
    ~StandInFolderText() override;
    void set_text(const std::wstring& text);
    void paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) override;
    bool get_want_focus() const override { return false; }
    bool hit_test(skinner::Point) const override { return false; }

  private:
    const StandInFileList& m_list;
    std::wstring m_text;
};

class ExplorerStandIn : public skinner::ControlPanel {
  public:
    ExplorerStandIn(skinner::Container* container, const std::wstring& name);
    ~ExplorerStandIn() override;

    // Shows the folder of `path` and selects the file (a folder: shows it).
    void select_path(const std::wstring& path);
    // Plays the selected file from `start_position`; false when there is none or it does not play.
    bool play_current(bool route_bookmarks, int start_position);
    std::wstring get_current_folder() const { return m_folder; }
    std::wstring get_current_file() const;
    // The explorer's own commands; none is carried out by the stand-in.
    bool execute_command(const std::wstring& command);
    void update_menu_bar(skinner::ControlMenuMain* menu);
    // Up and down move the selection, enter plays it.
    bool on_navigation_key(int key);
    // Reads the folder again (a recording may have added a file).
    void refresh();

    StandInFileList& list() { return m_list; }

  private:
    std::wstring m_folder;
    StandInFileList m_list;
    StandInFolderText m_folder_text;
    // The list's column headers (states: not the key, ascending, descending); the list is by date, newest
    // first. Sorting by another key is the explorer's.
    skinner::ControlButtonMultistate m_sort_name;
    skinner::ControlButtonMultistate m_sort_date;
    skinner::ControlButtonMultistate m_sort_size;
};
