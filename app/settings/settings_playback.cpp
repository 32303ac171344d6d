/*
 * Shows the play mode and the turn-off time and writes them back on apply. The mode captions are
 * translated text, so they are built in the constructor and again on a refresh, while the selected
 * index carries the choice across.
 */
#include "app/settings/settings_playback.h"

namespace {

// The position here is the number stored as the mode, so reordering changes what saved settings
// mean: 2 is PlaybackModeAllFilesByOrder.
const wchar_t* const kModeKeys[] = {L"PlaybackModeSingleFile", L"PlaybackModeSingleFileRepeat",
                                    L"PlaybackModeAllFilesByOrder", L"PlaybackModeAllFilesRepeating",
                                    L"PlaybackModeShuffle"};

}  // namespace

SettingsPlayback::SettingsPlayback(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                                   const UserSettings* settings)
    : skinner::ControlTabElement(tab, id, kind),
      m_mode(&inner(), L"cbMode"),
      m_turn_off(&inner(), L"cbTurnOff") {
    fill_modes();
    m_mode.set_selected_index(settings->mode);
    m_turn_off.set_value(settings->play_turn_off);
}

SettingsPlayback::~SettingsPlayback() = default;

void SettingsPlayback::fill_modes() {
    m_mode.items().clear();
    for (const wchar_t* key : kModeKeys) {
        m_mode.items().push_back(translate(key));
    }
    // The frame keeps its own text, so the selected caption is put there again after the items are
    // rebuilt.
    const int selected = m_mode.get_selected_index();
    if (selected >= 0 && selected < m_mode.get_item_count()) {
        m_mode.get_frame().set_text(m_mode.items()[static_cast<size_t>(selected)]);
    }
}

void SettingsPlayback::refresh_properties() {
    skinner::ControlTabElement::refresh_properties();
    fill_modes();
}

void SettingsPlayback::apply(UserSettings& settings) {
    // A stored mode that is no item shows none; it stays as it was rather than becoming -1.
    if (m_mode.get_selected_index() >= 0) {
        settings.mode = m_mode.get_selected_index();
    }
    settings.play_turn_off = m_turn_off.get_value();
}
