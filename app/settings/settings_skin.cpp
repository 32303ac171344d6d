/*
 * Offers the skins found on the disk and puts the chosen ones to use when the settings are
 * applied. The constructor fills the finder's two lists, then copies them into the choosers in the
 * same order, so a chooser's index is also an index into its list; show_preview() and apply() rely
 * on that. The two skins are switched differently: the main one is loaded and tested in this
 * process before it replaces the old one, while the Today one is handed over through the registry
 * and broadcast messages.
 */
#include "app/settings/settings_skin.h"

#include <memory>

#include "app/main_form/main_skin_check.h"

#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "document/app_constants.h"
#include "document/helpers/texts.h"
#include "explorer/file_operations/error_form.h"
#include "foundation/file_info.h"
#include "foundation/log.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"
#include "foundation/registry.h"
#include "foundation/sleep.h"
#include "skinner/draw/picture_rep.h"
#include "skinner/forms/form.h"
#include "skinner/forms/platform.h"
#include "skinner/skin/properties.h"

namespace {

const std::wstring kTodayItemKey(app_constants::today_item_key);
constexpr uint32_t kTodayReloadItems = 0xF2;
constexpr uint32_t kBroadcast = 0xFFFF;

skinner::ScreenSize screen_size() {
    const skinner::Point size = skinner::get_screen_size();
    return {size.x, size.y};
}

bool same_file(const std::wstring& a, const std::wstring& b) {
    // Both sides are expanded first, so a path written with a macro such as %app_path% matches the
    // same path written out.
    return same_path(expanded_path(a), expanded_path(b));
}

int index_of(const std::vector<std::wstring>& list, const std::wstring& path) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (same_file(list[i], path)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool loaded(const skinner::Picture& picture) {
    // A picture may have no representation at all, so the pointer is tested before it is asked
    // whether it loaded.
    return picture.get_rep() != nullptr && picture.get_rep()->is_loaded();
}

void broadcast_today_reload() {
    device::post_message(device::WindowId{kBroadcast}, device::WM_WININICHANGE, kTodayReloadItems, 0);
}

}  // namespace

void MySkinFinder::add_unique(std::vector<std::wstring>& list, const std::wstring& path) {
    // The newer spelling takes over the old slot, so the position in the list stays and one file
    // never gets two rows in a chooser.
    const int index = index_of(list, path);
    if (index >= 0) {
        list[static_cast<size_t>(index)] = path;
    } else {
        list.push_back(path);
    }
}

// Walks the tree by hand: find() reports a folder here, and this calls find() on it one level
// deeper. The constructor's searches start at depth 0, so a folder directly below the skins folder
// is searched at depth 1 and the sixteenth level is the last one entered. m_depth has to be
// lowered again after each find(), or folders side by side would use up the limit.
bool MySkinFinder::on_folder(const std::wstring& path) {
    // A linked folder is never walked: it may lead back up the tree or out of it.
    if (path_starts_with(L"%windows%", path) || m_depth >= kMaxDepth || FileInfo(path).is_link()) {
        return true;
    }
    ++m_depth;
    // The pattern lets every file through, since on_file() tests the extension itself.
    find(path, L"*", L"*", false);
    --m_depth;
    return true;
}

bool MySkinFinder::on_file(const std::wstring& path) {
    if (os::to_lower(extension_of(path)) != L"skin") {  // "SKIN" counts too
        return true;
    }
    // The expanded path serves only to open the file; the lists keep the path as it was reported,
    // and that form is what ends up in the settings.
    const std::wstring expanded = expanded_path(path);
    // The main skin is tried first, so a file lands in one list at most; one that passes neither
    // test is left out without a message.
    if (skinner::check_skin_file_version(expanded, std::wstring(app_constants::main_skin_name), m_screen)) {
        add_unique(main_skins, path);
    } else if (skinner::check_skin_file_version(expanded, std::wstring(app_constants::today_skin_name),
                                                m_screen)) {
        add_unique(today_skins, path);
    }
    return true;
}

SettingsSkin::SettingsSkin(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                           const UserSettings* settings)
    : skinner::ControlTabElement(tab, id, kind),
      m_main(&inner(), L"cmbMain"),
      m_today(&inner(), L"cmbToday"),
      m_main_preview(&inner(), L"frmMainPreview"),
      m_today_preview(&inner(), L"frmTodayPreview"),
      m_finder(screen_size()) {
    m_finder.find(L"%app_path%/skins", L"*.skin", L"*", false);
    m_finder.find(L"%app_path%/TodayPlugin/skins", L"*.skin", L"*", false);
    // Added without a search or version test, so the Today chooser has at least this row. If the
    // search found the same file already, its entry only takes on this spelling.
    MySkinFinder::add_unique(m_finder.today_skins, std::wstring(app_constants::default_today_skin_path));
    for (const std::wstring& path : m_finder.main_skins) {
        m_main.items().push_back(base_name_of(path));
    }
    // The saved skin may have been removed or may not fit this screen; then nothing is selected
    // here and no preview is loaded.
    const int main_index = index_of(m_finder.main_skins, settings->skin);
    if (main_index >= 0) {
        m_main.set_selected_index(main_index);
        show_preview(true, main_index);
    }
    for (const std::wstring& path : m_finder.today_skins) {
        m_today.items().push_back(base_name_of(path));
    }
    const int today_index = index_of(m_finder.today_skins, current_today_skin());
    if (today_index >= 0) {
        m_today.set_selected_index(today_index);
        show_preview(false, today_index);
    }
}

SettingsSkin::~SettingsSkin() = default;

std::wstring SettingsSkin::current_today_skin() {
    std::wstring value;
    if (!os::registry_get_string(std::wstring(app_constants::app_registry_key),
                                 std::wstring(app_constants::today_skin_value), value)) {
        value = std::wstring(app_constants::default_today_skin_path);
    }
    return value;
}

void SettingsSkin::show_preview(bool main, int index) {
    const std::vector<std::wstring>& list = main ? m_finder.main_skins : m_finder.today_skins;
    // An index outside the list, such as -1 for no selection, leaves the preview as it is.
    if (index < 0 || index >= static_cast<int>(list.size())) {
        return;
    }
    const std::wstring path = expanded_path(list[static_cast<size_t>(index)]);
    // For a skin with the base name Blue the picture is Blue_preview. It is looked for beside the
    // skin file first and then inside it, so a loose picture wins over the packed one; if neither
    // loads, an empty picture clears the previous skin's preview.
    const std::wstring name = base_name_of(path) + L"_preview";
    // Stretched over the frame: a preview has one size, the frame grows with the screen.
    skinner::Picture picture(folder_of(path), name, true, 1);
    if (!loaded(picture)) {
        picture = skinner::Picture(path, name, true, 1);
    }
    (main ? m_main_preview : m_today_preview).set_picture(loaded(picture) ? picture : skinner::Picture());
}

void SettingsSkin::on_selection_changed(skinner::Control* source) {
    if (source == &m_main) {
        show_preview(true, m_main.get_selected_index());
    } else if (source == &m_today) {
        show_preview(false, m_today.get_selected_index());
    }
}

void SettingsSkin::switch_today_skin(const std::wstring& path) {
    // The order matters: the item is switched off and the change announced, the new path is
    // written while it is off, and only then is it switched on and announced again. Enabled before
    // the path is written, it could start with the old skin.
    os::registry_set_dword(kTodayItemKey, L"Enabled", 0);
    broadcast_today_reload();
    // The broadcast is posted and returns at once, so this pause gives its receivers time to act
    // on the switch-off. It holds up the UI thread for half a second.
    liba::sleep(500);
    os::registry_set_string(std::wstring(app_constants::app_registry_key),
                            std::wstring(app_constants::today_skin_value), expanded_path(path));
    os::registry_set_dword(kTodayItemKey, L"Enabled", 1);
    broadcast_today_reload();
}

// A skin that fails to load, does not pass the version test or lacks a part the main window needs
// leaves the old skin (and the setting): used, it would end the program at the first form that asks.
bool SettingsSkin::switch_main_skin(skinner::Properties& properties, const std::wstring& path) {
    // Loaded into an object of its own, so a return before reload_skin() simply destroys it and
    // the skin in use is never touched. After the move it belongs to reload_skin(), whose result
    // tells whether the switch took place.
    auto skin = std::make_unique<skinner::PropertiesImpl>(expanded_path(path), screen_size());
    if (const std::wstring missing = missing_main_skin_part(*skin); !missing.empty()) {
        os::log() << L"SettingsSkin: the skin [" << path << L"] lacks " << missing
                  << L"; the old one stays\n";
        return false;
    }
    return properties.reload_skin(std::move(skin), std::wstring(app_constants::main_skin_name));
}

void SettingsSkin::show_refusal(const std::wstring& path) {
    ErrorForm form(get_form(), get_properties());
    ErrorForm::set_text(form, translate(L"on_skin_refused_caption"),
                        replace_all(translate(L"on_skin_refused"), L"%src%", base_name_of(path)));
    form.do_modal();
}

void SettingsSkin::apply(UserSettings& settings) {
    // The two halves are independent: a refused main skin shows its message and the Today skin is
    // still handled. An index of -1 skips its half and leaves that skin alone.
    const int i = m_main.get_selected_index();
    if (i >= 0 && i < static_cast<int>(m_finder.main_skins.size())) {
        const std::wstring& entry = m_finder.main_skins[static_cast<size_t>(i)];
        skinner::Form* dialog = get_form();
        // The new skin goes into the properties of the dialog's parent, not of the dialog. Without
        // a parent there is nothing to switch, and the setting stays as well.
        skinner::Form* parent = dialog != nullptr ? dialog->get_parent_form() : nullptr;
        if (entry != settings.skin && parent != nullptr) {
            if (switch_main_skin(*parent->get_properties(), entry)) {
                // Written only after the switch succeeded, so the settings never name a skin that
                // was just refused.
                settings.skin = entry;
            } else {
                show_refusal(entry);
            }
        }
    }
    const int j = m_today.get_selected_index();
    if (j >= 0 && j < static_cast<int>(m_finder.today_skins.size())) {
        const std::wstring& entry = m_finder.today_skins[static_cast<size_t>(j)];
        // Compared as files: the registry holds the expanded path, the list may hold macros.
        if (!same_file(current_today_skin(), entry)) {
            switch_today_skin(entry);
        }
    }
}
