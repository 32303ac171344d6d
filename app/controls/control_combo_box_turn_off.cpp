/*
 * Offers a fixed list of durations and converts between a number of seconds and the selected row.
 * The constructor fills the items from kRows, translating each text once, and set_value, get_value
 * and the painting all index that same list.
 */
#include "app/controls/control_combo_box_turn_off.h"

#include "skinner/skin/properties.h"

namespace {

struct Row {
    const wchar_t* key;
    int seconds;
};
// Kept in ascending order of seconds, since set_value takes the first row that is long enough.
constexpr Row kRows[] = {
    {L"TurnOffTimeNever", 0},  {L"TurnOffTime2sec", 2},   {L"TurnOffTime5sec", 5},
    {L"TurnOffTime10sec", 10}, {L"TurnOffTime30sec", 30}, {L"TurnOffTime1min", 60},
};

}  // namespace

ControlComboBoxTurnOff::ControlComboBoxTurnOff(skinner::Container* container, const std::wstring& name,
                                               int kind)
    : skinner::ControlComboBoxGenericReadonly<TurnOffTime>(container, name, kind) {
    for (const Row& row : kRows) {
        items().push_back({translate(row.key), row.seconds});
    }
}

ControlComboBoxTurnOff::~ControlComboBoxTurnOff() = default;

void ControlComboBoxTurnOff::set_value(int seconds) {
    for (size_t k = 0; k < items().size(); ++k) {
        // With 7 the 10-second row is the first match; 90 matches none and falls through to row 0.
        if (items()[k].seconds >= seconds) {
            set_selected_index(static_cast<int>(k));
            return;
        }
    }
    set_selected_index(0);
}

int ControlComboBoxTurnOff::get_value() const {
    const int index = get_selected_index();
    return index >= 0 && index < get_item_count() ? items()[static_cast<size_t>(index)].seconds : 0;
}

void ControlComboBoxTurnOff::paint_item(int, int row, skinner::Canvas& canvas, skinner::Point origin,
                                        skinner::Point size, bool selected, bool highlighted) {
    // The styles come from the drop-down list, so without one there is nothing to draw with.
    const skinner::List* list = get_dropdown_list();
    if (list == nullptr || row < 0 || row >= get_item_count()) {
        return;
    }
    const skinner::Style& style = list->get_item_style(selected, highlighted);
    style.picture.draw(canvas, origin, size);
    style.font.draw_text(canvas, style.text_colour(), items()[static_cast<size_t>(row)].text, origin, size,
                         skinner::HAlignment::Left, skinner::VAlignment::VCenter);
}

void ControlComboBoxTurnOff::on_selection_changed(skinner::Control* source) {
    // The base handler runs first, so the text set below is the last one written. front() relies
    // on the constructor having filled the list.
    skinner::ControlComboBoxGenericReadonly<TurnOffTime>::on_selection_changed(source);
    if (source == this && (get_selected_index() < 0 || get_selected_index() >= get_item_count())) {
        get_frame().set_text(items().front().text);  // none selected yet: the first row's text
    }
}
