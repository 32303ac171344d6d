/*
 * Shows five file types as check boxes read from the settings once, at construction, and hands
 * their states back together in apply.
 */
#include "app/settings/settings_associate.h"

#include "document/associations/file_associations.h"

SettingsAssociate::SettingsAssociate(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                                     const UserSettings* settings)
    : skinner::ControlTabElement(tab, id, kind),
      m_wav(&inner(), L"chkWAV"),
      m_mp3(&inner(), L"chkMP3"),
      m_m3u(&inner(), L"chkM3U"),
      m_ogg(&inner(), L"chkOGG"),
      m_wma(&inner(), L"chkWMA") {
    // Only whether the saved command is empty counts here, not its text.
    m_wav.set_checked(!settings->associate_wav_cmd.empty());
    m_mp3.set_checked(!settings->associate_mp3_cmd.empty());
    m_m3u.set_checked(!settings->associate_m3u_cmd.empty());
    m_ogg.set_checked(!settings->associate_ogg_cmd.empty());
    m_wma.set_checked(!settings->associate_wma_cmd.empty());
}

SettingsAssociate::~SettingsAssociate() = default;

void SettingsAssociate::apply(UserSettings& settings) {
    // The five flags are all bool, so the compiler would not notice two swapped ones; keep their
    // order.
    associate_file_types(settings, m_wav.is_checked(), m_mp3.is_checked(), m_m3u.is_checked(),
                         m_ogg.is_checked(), m_wma.is_checked());
}
