#pragma once
// The read-only combo box of the backlight's turn-off time: six fixed choices from "never" to one
// minute. A stored number of seconds selects the first choice that is at least as long; anything longer
// than the last choice, and anything negative, selects "never". UI thread only.
#include <string>
#include <vector>

#include "skinner/controls/grid/control_combo_box_generic.h"

struct TurnOffTime {
    std::wstring text;  // translated
    int seconds = 0;    // 0: never
};

class ControlComboBoxTurnOff : public skinner::ControlComboBoxGenericReadonly<TurnOffTime> {
  public:
    ControlComboBoxTurnOff(skinner::Container* container, const std::wstring& name, int kind = 0);
    ~ControlComboBoxTurnOff() override;

    void set_value(int seconds);
    // The seconds of the selected row (0 when none is selected).
    int get_value() const;

    std::wstring get_item_text(const TurnOffTime& item) const override { return item.text; }
    void paint_item(int column, int row, skinner::Canvas& canvas, skinner::Point origin, skinner::Point size,
                    bool selected, bool highlighted) override;
    void on_selection_changed(skinner::Control* source) override;
};
