#include "app/settings/settings_buttons.h"

#include <algorithm>

#include "skinner/draw/canvas.h"
#include "skinner/forms/form.h"
#include "skinner/forms/key.h"

namespace {

// The caption of "Prev" is "SettingsButtonsPrevious".
const wchar_t* const kCaptionKeys[] = {
    L"SettingsButtonsNone",        L"SettingsButtonsPlay",     L"SettingsButtonsRecord",
    L"SettingsButtonsStop",        L"SettingsButtonsPrevious", L"SettingsButtonsNext",
    L"SettingsButtonsNewBookmark", L"SettingsButtonsPlayStop", L"SettingsButtonsRecordStop",
    L"SettingsButtonsForward",     L"SettingsButtonsRewind",   L"SettingsButtonsVolumeUp",
    L"SettingsButtonsVolumeDown"};

}  // namespace

const std::vector<std::wstring>& SettingsButtons::command_names() {
    static const std::vector<std::wstring> names = {
        L"",         L"Play",       L"Record",  L"Stop",   L"Prev",     L"Next",      L"NewBookmark",
        L"PlayStop", L"RecordStop", L"Forward", L"Rewind", L"VolumeUp", L"VolumeDown"};
    return names;
}

int SettingsButtons::command_index(const std::wstring& command) {
    const std::vector<std::wstring>& names = command_names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == command) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

SettingsButtons::SettingsButtons(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                                 const UserSettings* settings)
    : skinner::ControlTabElement(tab, id, kind),
      m_unmap(&inner(), L"chkUnmap"),
      m_assign(&inner(), L"cbAssign"),
      m_list(&inner(), L"lstButtons", this),
      m_keys(std::make_unique<skinner::HardwareKeys>(get_form())) {
    m_unmap.set_checked(settings->unmap_when_inactive);
    fill_captions();
    m_assign.set_selected_index(0);
    const std::vector<skinner::HardwareKey>& keys = m_keys->get_keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::wstring command = i < settings->buttons.size() ? settings->buttons[i] : std::wstring();
        m_rows.push_back({keys[i].display_name, command_index(command), keys[i].icon, nullptr, 0});
    }
    m_rows.push_back({translate(L"SettingsButtonsJoyLeft"), command_index(settings->joy_left_action), nullptr,
                      &m_joy_left, skinner::KEY_LEFT});
    m_rows.push_back({translate(L"SettingsButtonsJoyRight"), command_index(settings->joy_right_action),
                      nullptr, &m_joy_right, skinner::KEY_RIGHT});
    m_list.set_current_row(0);
    load_pictures();
}

SettingsButtons::~SettingsButtons() = default;

void SettingsButtons::fill_captions() {
    m_assign.items().clear();
    for (const wchar_t* key : kCaptionKeys) {
        m_assign.items().push_back(translate(key));
    }
    const int selected = m_assign.get_selected_index();
    if (selected >= 0 && selected < m_assign.get_item_count()) {
        m_assign.get_frame().set_text(m_assign.items()[static_cast<size_t>(selected)]);
    }
}

void SettingsButtons::load_pictures() {
    m_joy_left = get_picture_property(L"JoyLeft", skinner::Picture());
    m_joy_right = get_picture_property(L"JoyRight", skinner::Picture());
    m_icon_width = m_list.get_scaled_integer_property(L"IconWidth", 0);
    m_icon_resolution = m_list.get_scaled_integer_property(L"IconResolution", 0);
    m_name_width = m_list.get_scaled_integer_property(L"NameWidth", 0);
}

void SettingsButtons::refresh_properties() {
    skinner::ControlTabElement::refresh_properties();
    fill_captions();
    load_pictures();
}

void SettingsButtons::on_selection_changed(skinner::Control* source) {
    const int current = m_list.get_current_row();
    if (source == &m_assign) {
        if (current >= 0 && current < get_row_count()) {
            m_rows[static_cast<size_t>(current)].action = m_assign.get_selected_index();
            m_list.refresh();
        }
    } else if (source == &m_list) {
        if (current >= 0 && current < get_row_count()) {
            m_assign.set_selected_index(m_rows[static_cast<size_t>(current)].action);
        }
    }
}

void SettingsButtons::paint_row(int row, skinner::Canvas& canvas, skinner::Point origin, skinner::Point size,
                                const skinner::Style& style) {
    const Button& button = m_rows[static_cast<size_t>(row)];
    const skinner::Point min = m_list.get_border_min();
    const skinner::Point max = m_list.get_border_max();
    // Column 0: key icons only (the drawing layer has none); the joystick rows show their pictures.
    if (button.picture != nullptr && m_icon_width > 0) {
        const skinner::Point picture_size = {m_icon_resolution > 0 ? m_icon_resolution : m_icon_width,
                                             m_icon_resolution > 0 ? m_icon_resolution : size.y};
        button.picture->draw(
            canvas,
            {origin.x + (m_icon_width - picture_size.x) / 2, origin.y + (size.y - picture_size.y) / 2},
            picture_size);
    }
    const int name_x = origin.x + std::max(m_icon_width, min.x);
    style.font.draw_text(canvas, style.text_colour(), button.name, {name_x, origin.y + min.y},
                         {m_name_width, size.y - min.y - max.y}, skinner::HAlignment::Left,
                         skinner::VAlignment::VCenter);
    const int action_x = name_x + m_name_width;
    if (button.action >= 0 && button.action < m_assign.get_item_count()) {
        style.font.draw_text(
            canvas, style.text_colour(), m_assign.items()[static_cast<size_t>(button.action)],
            {action_x, origin.y + min.y}, {origin.x + size.x - max.x - action_x, size.y - min.y - max.y},
            skinner::HAlignment::Left, skinner::VAlignment::VCenter);
    }
}

void SettingsButtons::apply(UserSettings& settings) {
    settings.unmap_when_inactive = m_unmap.is_checked();
    settings.buttons.clear();
    const std::vector<std::wstring>& names = command_names();
    for (const Button& button : m_rows) {
        const std::wstring& command = button.action >= 0 && button.action < static_cast<int>(names.size())
                                          ? names[static_cast<size_t>(button.action)]
                                          : names[0];
        if (button.kind == skinner::KEY_LEFT) {
            settings.joy_left_action = command;
        } else if (button.kind == skinner::KEY_RIGHT) {
            settings.joy_right_action = command;
        } else {
            settings.buttons.push_back(command);
        }
    }
}
