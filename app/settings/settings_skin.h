#pragma once
// The skin page of the settings dialog: the skin of the program's windows and the skin of the Today
// screen, each chosen from the skin files below "%app_path%/skins" and "%app_path%/TodayPlugin/skins" whose
// header fits this program and this screen, with a preview picture. A new main skin is loaded into the
// main window at once; a skin that does not load, or lacks a part the main window needs
// (main_skin_check.h), leaves the old one and the setting, and a message says so. A new Today skin goes
// to the registry between switching the Today item off and on.
//
// The finder never walks into a linked folder (os::Finder reports it but does not follow it) and stops
// at a fixed depth, so a link loop cannot make it run forever. UI thread only.
#include <string>
#include <vector>

#include "document/settings/user_settings.h"
#include "foundation/finder.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/grid/control_combo_box_generic.h"
#include "skinner/controls/grid/control_tab.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_file/skin_archive.h"

class MySkinFinder : public os::Finder {
  public:
    explicit MySkinFinder(skinner::ScreenSize screen) : m_screen(screen) {}
    bool on_file(const std::wstring& path) override;
    bool on_folder(const std::wstring& path) override;
    // Replaces an entry naming the same file, else appends.
    static void add_unique(std::vector<std::wstring>& list, const std::wstring& path);

    std::vector<std::wstring> main_skins;
    std::vector<std::wstring> today_skins;

  private:
    static constexpr int kMaxDepth = 16;
    skinner::ScreenSize m_screen;
    int m_depth = 0;
};

class SettingsSkin : public skinner::ControlTabElement {
  public:
    SettingsSkin(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                 const UserSettings* settings);
    ~SettingsSkin() override;

    void on_selection_changed(skinner::Control* source) override;
    void apply(UserSettings& settings);
    void show_preview(bool main, int index);

    // The Today skin the registry names now, the default one when it names none.
    static std::wstring current_today_skin();
    // The sequence that hands a new Today skin to the Today screen's item.
    static void switch_today_skin(const std::wstring& path);

    skinner::ControlComboBoxStringReadonly& main_chooser() { return m_main; }
    skinner::ControlComboBoxStringReadonly& today_chooser() { return m_today; }
    skinner::ControlFrame& main_preview() { return m_main_preview; }
    skinner::ControlFrame& today_preview() { return m_today_preview; }
    const MySkinFinder& finder() const { return m_finder; }

  private:
    // True when the skin at `path` serves the main window and has replaced the skin of `properties`.
    static bool switch_main_skin(skinner::Properties& properties, const std::wstring& path);
    void show_refusal(const std::wstring& path);

    skinner::ControlComboBoxStringReadonly m_main;
    skinner::ControlComboBoxStringReadonly m_today;
    skinner::ControlFrame m_main_preview;
    skinner::ControlFrame m_today_preview;
    MySkinFinder m_finder;
};
