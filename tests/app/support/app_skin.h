/*
 * Each test gets a small form, built from skin text held in memory. The fixture parses that text
 * into properties and constructs the form "Apps" from them, on an owner taken from the base
 * fixture. A test picks a control section by its name, so the names in the text must match those
 * the tests ask for. Sections that differ in one setting or leave a picture out let a test see
 * what the control does with and without it. The expected pixel colours come from the same cells
 * that the picture lines point at.
 */
#pragma once
// The application controls on a container of the tests' own: a skin whose pictures are the one-colour
// cells of the skinned controls' tests, so every part a control draws shows as its own colour.
#include <memory>
#include <string>

#include "tests/skinner/controls/controls_fixture.h"

namespace app_testing {

using skinner::testing::Cell;

// The meter pictures take different four-wide columns of the cell picture, such as Progress from
// 28 to 32 and Track from 32 to 36, so a wrongly chosen part shows a wrong colour. Sections meter0
// to meter2 set Orientation to 0, 1 and 2, while meter3 leaves it out and shows the default. The
// clock's FormTemplate must name the second form, ClockFace, and both are 100 by 20.
inline const char* kAppControlsSkin = R"(skin Test
resolution 240 320
form Apps
  point Size 240 268
  int StartPosition 4
  control lamp
    point Position 0 0
    point Size 8 8
    picture Off cells 4 0 8 4 stretch
    picture On cells 20 0 24 4 stretch
  end
  control lampNoOn
    point Position 0 0
    point Size 8 8
    picture Off cells 4 0 8 4 stretch
  end
  control speed
    point Position 0 0
    point Size 60 16
    font Normal "10 0 0 0 Tlx Test Boxes"
    color Normal 0 0 255
    color Highlighted 255 0 0
  end
  control clock
    point Position 0 0
    point Size 100 20
    string FormTemplate ClockFace
  end
  control meter0
    point Position 0 0
    point Size 8 44
    int Orientation 0
    int TrackSize 4
    picture Background cells 40 0 44 4 stretch
    picture Progress cells 28 0 32 4 stretch
    picture Progress2 cells 44 0 48 4 stretch
    picture Track cells 32 0 36 4 stretch
    picture TrackDisabled cells 36 0 40 4 stretch
  end
  control meter1
    point Position 0 0
    point Size 44 8
    int Orientation 1
    int TrackSize 4
    picture Background cells 40 0 44 4 stretch
    picture Progress cells 28 0 32 4 stretch
    picture Progress2 cells 44 0 48 4 stretch
    picture Track cells 32 0 36 4 stretch
    picture TrackDisabled cells 36 0 40 4 stretch
  end
  control meter2
    point Position 0 0
    point Size 8 44
    int Orientation 2
    int TrackSize 4
    picture Background cells 40 0 44 4 stretch
    picture Progress cells 28 0 32 4 stretch
    picture Progress2 cells 44 0 48 4 stretch
    picture Track cells 32 0 36 4 stretch
    picture TrackDisabled cells 36 0 40 4 stretch
  end
  control meter3
    point Position 0 0
    point Size 44 8
    int TrackSize 4
    picture Background cells 40 0 44 4 stretch
    picture Progress cells 28 0 32 4 stretch
    picture Progress2 cells 44 0 48 4 stretch
    picture Track cells 32 0 36 4 stretch
    picture TrackDisabled cells 36 0 40 4 stretch
  end
  control marks
    point Position 0 0
    point Size 44 8
    int TrackSize 4
    picture Background cells 40 0 44 4 stretch
    picture Progress cells 28 0 32 4 stretch
    picture Track cells 32 0 36 4 stretch
    picture TrackDisabled cells 36 0 40 4 stretch
    picture Bookmark cells 44 0 46 4
  end
  control eq
    point Position 10 20
    point Size 120 40
    int FirstCellWidth 5
    int CellWidth 10
    int FrequencyBase 20
    color Line 255 0 0
    color Grid 0 255 0
    picture Normal cells 0 0 4 4 stretch
    picture Eq1Icon cells 20 0 24 4
    picture Eq1Handle cells 44 0 46 4
    color Eq1Color 0 0 255
    picture Eq2Icon cells 28 0 32 4
    picture Eq2Handle cells 48 0 50 4
    color Eq2Color 0 255 255
    picture Eq3Icon cells 32 0 36 4
  end
  control eqBare
    point Position 0 0
    point Size 120 40
    int FrequencyBase 0
  end
  control eqFilled
    point Position 10 20
    point Size 120 40
    int FirstCellWidth 5
    int CellWidth 10
    int FrequencyBase 20
    color Line 255 0 0
    color Grid 0 255 0
    color Fill 255 255 0
    point BorderMin 2 2
    point BorderMax 2 2
  end
end
form ClockFace
  point Size 100 20
  control lcdClock
    point Position 0 0
    point Size 60 10
    picture Symbol0 glyphs 0 0 4 7
    picture SymbolColon glyphs 16 0 18 7
  end
  control chkMode
    point Position 60 0
    point Size 8 8
  end
  control chkHours
    point Position 70 0
    point Size 8 8
  end
  control chkMinutes
    point Position 80 0
    point Size 8 8
  end
end
)";

// The base class is constructed first, so the owner it supplies exists by the time the form takes
// its address.
class AppControlsTest : public skinner::testing::ControlsTest {
  protected:
    // The form receives a plain pointer to the properties, so they must be loaded before it is
    // constructed.
    AppControlsTest()
        : m_properties(skinner::testing::load_controls_skin(kAppControlsSkin)),
          m_form(nullptr, m_properties.get(), L"Apps", 0, &m_owner) {}

    // Keep this above the form: members are constructed in declaration order and destroyed in
    // reverse, so the properties outlive the form that points to them.
    std::unique_ptr<skinner::Properties> m_properties;
    skinner::Container m_form;
};

// Gives the colour to expect where a control has drawn the given cell.
inline device::Colour cell(Cell c) {
    return skinner::testing::cell_colour(c);
}

}  // namespace app_testing
