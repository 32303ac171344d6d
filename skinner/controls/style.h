#pragma once
// The look of one visual state of a control (picture, font, text colour) read from the skin under one
// property name, the four-state set of buttons, check boxes and grid rows, and the alignment names the
// skin gives texts and pictures.
#include <string>

#include "device/gdi/colour.h"
#include "skinner/draw/font.h"
#include "skinner/draw/picture.h"
#include "skinner/skin/skin_values.h"

namespace skinner {

class Control;

struct Style {
    Style() = default;
    // Picture, font and colour of `name`; each missing one is the base's (or empty, empty, black).
    Style(const Control& control, const std::wstring& name, const Style* base = nullptr);

    device::Colour text_colour() const;

    Picture picture;
    Font font;
    SkinColor colour;
};

struct ButtonStyles {
    enum State { Normal = 0, Pressed = 1, Highlighted = 2, Disabled = 3 };

    ButtonStyles() = default;
    // prefix + "Normal", then "Pressed", "Highlighted" and "Disabled", each based on Normal.
    ButtonStyles(const Control& control, const std::wstring& prefix);

    const Style& operator[](State state) const { return states[state]; }

    Style states[4];
};

// "LEFT", "CENTER", "RIGHT" and "TOP", "VCENTER", "BOTTOM" to 0, 1, 2; -1 for any other text.
int alignment_from_name(const std::wstring& name, bool vertical);
// The property as an alignment, or `current` when it is missing or not a name of the table.
int read_alignment(const Control& control, const std::wstring& property, bool vertical, int current);

HAlignment to_h_alignment(int value);
VAlignment to_v_alignment(int value);

}  // namespace skinner
