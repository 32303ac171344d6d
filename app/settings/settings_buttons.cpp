/*
 * Edits which command each hardware button and the two joystick directions carry. The constructor
 * turns stored command names into indexes, one row per button, and apply turns the indexes back
 * into names. In between, the list and the combo box work on the same index: choosing a row shows
 * its action in the combo box, and choosing an action there changes the current row. That index
 * links the command names, the caption keys and the combo box items, so all three must keep the
 * same order and length.
 */
#include "app/settings/settings_buttons.h"

#include <algorithm>
#include <iterator>

#include "device/shell/hardware_button_keys.h"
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

// The language's names of the device's own buttons, in the order of its default set.
const wchar_t* const kDefaultKeyNames[] = {L"SettingsButtonsKey1", L"SettingsButtonsKey2",
                                           L"SettingsButtonsKey3", L"SettingsButtonsKey4",
                                           L"SettingsButtonsKeyRecord"};

}  // namespace

// Position matters: entry 4, "Prev", is shown with caption key 4, "SettingsButtonsPrevious". A new
// command needs an entry at the same place in both tables. Entry 0 is the empty name and stands
// for no command.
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
    // An unknown name falls back to no command, just like an empty one. The comparison is exact,
    // so "Rewind" gives 10 but "rewind" gives 0, and apply then stores the empty name.
    return 0;
}

// The captions are borrowed, not copied: the pointer leads to the combo box's items, so it must
// stay valid as long as the list paints. In return, refilled captions appear here without being
// passed again.
SettingsButtons::ListButtons::ListButtons(skinner::Container* container, const std::wstring& id,
                                          const std::vector<std::wstring>* captions)
    : skinner::ControlListGeneric<Button>(container, id), m_captions(captions) {
    // Comes before the layout because get_column_width answers from these fields.
    read_widths();
    relayout();
}

SettingsButtons::ListButtons::~ListButtons() = default;

void SettingsButtons::ListButtons::read_widths() {
    m_icon_width = get_scaled_integer_property(L"IconWidth", 0);
    m_icon_resolution = get_scaled_integer_property(L"IconResolution", 0);
    m_name_width = get_scaled_integer_property(L"NameWidth", 0);
}

void SettingsButtons::ListButtons::refresh_properties() {
    skinner::ControlListGeneric<Button>::refresh_properties();
    read_widths();
}

int SettingsButtons::ListButtons::get_column_width(int column) {
    if (column == 0) {
        return m_icon_width;
    }
    // Columns past the second have no width of their own from the skin and answer -1.
    return column == 1 ? m_name_width : -1;
}

void SettingsButtons::ListButtons::paint_cell(int column, int row, skinner::Canvas& canvas,
                                              skinner::Point origin, skinner::Point size, bool selected,
                                              bool highlighted) {
    const skinner::Style& style = get_item_style(selected, highlighted);
    // The background is drawn before the row is checked, so a cell outside the rows is still
    // painted, only without content.
    style.picture.draw(canvas, origin, size);
    if (row < 0 || row >= get_row_count()) {
        return;
    }
    const Button& button = items()[static_cast<size_t>(row)];
    if (column == 0) {
        // Key icons do not exist in the drawing layer; the joystick rows show their pictures here.
        if (button.picture != nullptr) {
            // At its natural size, centred: a box larger than the picture would repeat it.
            const skinner::Point natural = button.picture->get_size();
            // Half of the spare space goes on each side: a picture 16 wide in a cell 40 wide
            // starts 12 from the left.
            button.picture->draw(
                canvas, {origin.x + (size.x - natural.x) / 2, origin.y + (size.y - natural.y) / 2}, natural);
        }
        return;
    }
    const std::wstring* text = &button.name;
    if (column != 1) {
        // The action can be outside the captions, for example -1 when nothing is selected in the
        // combo box; such a cell keeps just its background.
        if (button.action < 0 || button.action >= static_cast<int>(m_captions->size())) {
            return;
        }
        text = &(*m_captions)[static_cast<size_t>(button.action)];
    }
    style.font.draw_text(canvas, style.text_colour(), *text, origin, size, skinner::HAlignment::Left,
                         skinner::VAlignment::VCenter);
}

SettingsButtons::SettingsButtons(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                                 const UserSettings* settings)
    : skinner::ControlTabElement(tab, id, kind),
      m_unmap(&inner(), L"chkUnmap"),
      m_assign(&inner(), L"cbAssign"),
      m_list(&inner(), L"lstButtons", &m_assign.items()),
      m_keys(std::make_unique<skinner::HardwareKeys>(get_form())) {
    m_unmap.set_checked(settings->unmap_when_inactive);
    // The captions must be in the combo box before its first item is selected.
    fill_captions();
    m_assign.set_selected_index(0);
    std::vector<Button>& rows = m_list.items();
    const std::vector<skinner::HardwareKey>& keys = m_keys->get_keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        // Stored commands match keys by position. With three stored commands and five keys, the
        // last two rows start without a command.
        const std::wstring command = i < settings->buttons.size() ? settings->buttons[i] : std::wstring();
        rows.push_back({L"", command_index(command), keys[i].icon, nullptr, 0});
    }
    // The joystick rows follow the hardware keys and are told apart by their kind, which is 0 for
    // the others. They hold the addresses of the two picture members, so those can be loaded after
    // the rows are made.
    rows.push_back({L"", command_index(settings->joy_left_action), nullptr, &m_joy_left, skinner::KEY_LEFT});
    rows.push_back(
        {L"", command_index(settings->joy_right_action), nullptr, &m_joy_right, skinner::KEY_RIGHT});
    name_rows();
    m_list.refresh();
    m_list.set_current_row(0);
    load_pictures();
}

SettingsButtons::~SettingsButtons() = default;

void SettingsButtons::fill_captions() {
    m_assign.items().clear();
    for (const wchar_t* key : kCaptionKeys) {
        m_assign.items().push_back(translate(key));
    }
    // Refilling the items leaves the selected index as it was, so the text in the closed box is
    // replaced by hand; otherwise it could stay in the previous language.
    const int selected = m_assign.get_selected_index();
    if (selected >= 0 && selected < m_assign.get_item_count()) {
        m_assign.get_frame().set_text(m_assign.items()[static_cast<size_t>(selected)]);
    }
}

// A button of the device's default set that still carries its default name is named by the language;
// any other name (the user's, another program's) shows as the shell has it.
std::wstring SettingsButtons::key_name(const skinner::HardwareKey& key) const {
    const auto defaults = device::default_hardware_buttons();
    // Stops at the shorter of the two tables, so a longer default set cannot read past the key
    // names.
    for (size_t i = 0; i < defaults.size() && i < std::size(kDefaultKeyNames); ++i) {
        if (defaults[i].virtual_key == key.virtual_key && key.display_name == defaults[i].name) {
            return translate(kDefaultKeyNames[i]);
        }
    }
    return key.display_name;
}

// The names in the current language: at construction and again when the language changes.
void SettingsButtons::name_rows() {
    const std::vector<skinner::HardwareKey>& keys = m_keys->get_keys();
    // Counts hardware rows only. Joystick rows do not advance it, so the names follow the key
    // order used when the rows were built.
    size_t key = 0;
    for (Button& row : m_list.items()) {
        if (row.kind == skinner::KEY_LEFT) {
            row.name = translate(L"SettingsButtonsJoyLeft");
        } else if (row.kind == skinner::KEY_RIGHT) {
            row.name = translate(L"SettingsButtonsJoyRight");
        } else if (key < keys.size()) {
            row.name = key_name(keys[key++]);
        }
    }
}

void SettingsButtons::load_pictures() {
    // Assigned in place: the rows point at these members and show the new pictures without being
    // changed.
    m_joy_left = get_picture_property(L"JoyLeft", skinner::Picture());
    m_joy_right = get_picture_property(L"JoyRight", skinner::Picture());
}

void SettingsButtons::refresh_properties() {
    skinner::ControlTabElement::refresh_properties();
    // Captions, names and pictures are all renewed before the list is refreshed, so it redraws
    // with the new values.
    fill_captions();
    name_rows();
    load_pictures();
    m_list.refresh();
}

void SettingsButtons::on_selection_changed(skinner::Control* source) {
    const int current = m_list.get_current_row();
    const bool has_row = current >= 0 && current < m_list.get_row_count();
    if (source == &m_assign) {
        // Without a valid current row there is nothing to read or change, so both directions are
        // skipped.
        if (has_row) {
            m_list.items()[static_cast<size_t>(current)].action = m_assign.get_selected_index();
            m_list.refresh();
        }
    } else if (source == &m_list) {
        if (has_row) {
            // Should this report a selection change of the combo box in turn, the branch above
            // writes the same action back into the same row.
            m_assign.set_selected_index(m_list.items()[static_cast<size_t>(current)].action);
        }
    }
}

void SettingsButtons::apply(UserSettings& settings) {
    settings.unmap_when_inactive = m_unmap.is_checked();
    // The stored list is rebuilt from nothing in row order, which keeps the match by position that
    // the constructor relies on. Five keys and two joystick rows give five entries, as the
    // joystick commands go into their own settings.
    settings.buttons.clear();
    const std::vector<std::wstring>& names = command_names();
    for (const Button& button : m_list.items()) {
        // An index outside the names, such as -1, is stored as the empty command instead of
        // reading past the table.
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
