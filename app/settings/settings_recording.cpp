/*
 * Carries the recording fields of the settings into the page's controls and back. The format combo
 * holds a copy of the fixed format table in the same order, so one row number serves both: select
 * turns five stored values into a row, and apply turns the row back into five values. The
 * constructor loads the controls and then sets which folder controls are enabled; clicks on the
 * folder check boxes keep that state up to date.
 */
#include "app/settings/settings_recording.h"

#include "skinner/draw/canvas.h"

// kFallbackRow is a position in this table, so inserting a row above it moves the fallback. PCM at
// 22050 Hz and 16 bits is listed as 344000, where the product would be 352800, and the ADPCM rows
// carry 16 bits although their captions say 4bit. Stored settings are compared with these figures,
// so changing one sends settings saved with the old value to the fallback row.
const std::vector<SettingsRecording::Format>& SettingsRecording::recording_formats() {
    // The bit rates are the captions' figures, not channels x bits x rate.
    static const std::vector<Format> formats = {
        {L"GSM", 1, 16, 8000, 13000, L"GSM 8kHz; 16bit, mono"},
        {L"mp3", 1, 16, 8000, 16000, L"mp3 8kHz; 16bit, mono (16 kbps)"},
        {L"mp3", 1, 16, 11025, 16000, L"mp3 11kHz; 16bit, mono (16 kbps)"},
        {L"mp3", 1, 16, 11025, 32000, L"mp3 11kHz; 16bit, mono (32 kbps)"},
        {L"mp3", 1, 16, 22050, 32000, L"mp3 22kHz; 16bit, mono (32 kbps)"},
        {L"mp3", 1, 16, 44100, 64000, L"mp3 44kHz; 16bit, mono (64 kbps)"},
        {L"mp3", 1, 16, 44100, 96000, L"mp3 44kHz; 16bit, mono (96 kbps)"},
        {L"ADPCM", 1, 16, 11025, 44000, L"ADPCM 11kHz; 4bit, mono (44 kbps)"},
        {L"ADPCM", 1, 16, 22050, 88000, L"ADPCM 22kHz; 4bit, mono (88 kbps)"},
        {L"ADPCM", 1, 16, 44100, 176000, L"ADPCM 44kHz; 4bit, mono (176 kbps)"},
        {L"PCM", 1, 8, 11025, 88000, L"wav 11kHz; 8bit, mono (88 kbps)"},
        {L"PCM", 1, 16, 11025, 176000, L"wav 11kHz; 16bit, mono (176 kbps)"},
        {L"PCM", 1, 8, 22050, 176000, L"wav 22kHz; 8bit, mono (176 kbps)"},
        {L"PCM", 1, 16, 22050, 344000, L"wav 22kHz; 16bit, mono (344 kbps)"},
        {L"PCM", 1, 16, 44100, 688000, L"wav 44kHz; 16bit, mono (688 kbps)"},
    };
    return formats;
}

SettingsRecording::FormatCombo::FormatCombo(skinner::Container* container, const std::wstring& id, int kind)
    : skinner::ControlComboBoxGenericReadonly<Format>(container, id, kind) {
    items() = recording_formats();
}

void SettingsRecording::FormatCombo::select(const std::wstring& codec, int channels, int bits,
                                            int sample_rate, int bit_rate) {
    int row = kFallbackRow;
    for (size_t i = 0; i < items().size(); ++i) {
        const Format& f = items()[i];
        // All five values are needed to tell the rows apart: rows 2 and 3 differ in bit rate
        // alone. ADPCM, 1, 16, 22050, 88000 gives row 8; the same with 88200 matches nothing and
        // leaves row 4.
        if (f.bits == bits && f.channels == channels && f.codec == codec && f.sample_rate == sample_rate &&
            f.bit_rate == bit_rate) {
            row = static_cast<int>(i);
            break;
        }
    }
    set_selected_index(row);
}

void SettingsRecording::FormatCombo::on_selection_changed(skinner::Control* source) {
    ControlComboBoxGenericReadonly<Format>::on_selection_changed(source);
    if (source == this && get_selected_index() < 0 && !items().empty()) {
        get_frame().set_text(items()[0].caption);
    }
}

void SettingsRecording::FormatCombo::paint_item(int, int row, skinner::Canvas& canvas, skinner::Point origin,
                                                skinner::Point size, bool selected, bool highlighted) {
    const auto* list = get_dropdown_list();
    // Style, borders and indent come from the dropdown list, so nothing can be drawn without it.
    if (list == nullptr || row < 0 || row >= get_item_count()) {
        return;
    }
    const skinner::Style& style = list->get_item_style(selected, highlighted);
    style.picture.draw(canvas, origin, size);
    const skinner::Point min = list->get_border_min();
    const skinner::Point max = list->get_border_max();
    // In a cell 100 wide with side borders of 2 and an indent of 3, the text starts 5 in and is 93
    // wide, ending at the right border.
    style.font.draw_text(canvas, style.text_colour(), items()[static_cast<size_t>(row)].caption,
                         {origin.x + min.x + list->get_indent(), origin.y + min.y},
                         {size.x - min.x - max.x - list->get_indent(), size.y - min.y - max.y},
                         skinner::HAlignment::Left, skinner::VAlignment::VCenter);
}

SettingsRecording::SettingsRecording(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                                     const UserSettings* settings)
    : skinner::ControlTabElement(tab, id, kind),
      m_formats(&inner(), L"cbFormats"),
      m_default_folder(&inner(), L"chkDefaultDir"),
      m_folder(&inner(), L"cbDirectory"),
      m_date_folder(&inner(), L"chkCreateDateFolder"),
      m_prefix(&inner(), L"editPrefix"),
      m_include_date(&inner(), L"chkIncludeDate"),
      m_turn_off(&inner(), L"cbTurnOff") {
    m_prefix.set_text(settings->prefix);
    // The tree opens from the device root at the folder shown; the frame keeps the stored text as it
    // stands, so a folder never chosen is written back unchanged. A long path is cut at its start.
    m_folder.set_path(L"/");
    m_folder.get_path_frame().set_text(settings->record_folder);
    m_default_folder.set_checked(settings->default_folder);
    m_date_folder.set_checked(settings->date_folder);
    m_include_date.set_checked(settings->include_date);
    m_formats.select(settings->codec, settings->channels, settings->bits, settings->samples,
                     settings->bitrate);
    m_turn_off.set_value(settings->record_turn_off);
    // Has to follow the loading of the default-folder box, whose state it reads.
    update_enabled();
}

SettingsRecording::~SettingsRecording() = default;

// A checked default-folder box makes the folder and date-folder controls usable. Apply writes
// their values back whether they are enabled or not.
void SettingsRecording::update_enabled() {
    const bool own_folder = m_default_folder.is_checked();
    m_folder.set_enabled(own_folder);
    m_date_folder.set_enabled(own_folder);
}

void SettingsRecording::on_click(skinner::Control* source, const skinner::ButtonEvent& event) {
    if (source == &m_default_folder || source == &m_date_folder) {
        update_enabled();
        return;
    }
    skinner::ControlTabElement::on_click(source, event);
}

void SettingsRecording::apply(UserSettings& settings) {
    settings.prefix = m_prefix.get_text();
    settings.record_folder = m_folder.get_path_frame().get_text();
    settings.default_folder = m_default_folder.is_checked();
    settings.date_folder = m_date_folder.is_checked();
    settings.include_date = m_include_date.is_checked();
    // A missing selection must not reach the table lookup below. The five format fields are then
    // written together from one row, so they cannot mix two formats.
    int row = m_formats.get_selected_index();
    if (row < 0 || row >= m_formats.get_item_count()) {
        row = kFallbackRow;
    }
    const Format& f = recording_formats()[static_cast<size_t>(row)];
    settings.codec = f.codec;
    settings.channels = f.channels;
    settings.bits = f.bits;
    settings.samples = f.sample_rate;
    settings.bitrate = f.bit_rate;
    settings.record_turn_off = m_turn_off.get_value();
}
