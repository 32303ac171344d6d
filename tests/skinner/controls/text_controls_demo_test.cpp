// A form of the text and date controls in a legible test skin, saved as screenshots when
// TLX_SCREENSHOT_DIR is set (to look at by hand; the gallery shows the program's own forms): an edit with
// a selection and its caret, a password edit, tabs, a combo box (closed, then open) and the date and time
// pickers.
#include <cstdlib>

#include "device/gdi/surface_png.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/controls/control_calendar.h"
#include "skinner/controls/control_edit.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/grid/control_combo_box_generic.h"
#include "skinner/controls/grid/control_tab.h"
#include "tests/skinner/controls/control_test_form.h"

namespace skinner::testing {
namespace {

// The parts refer to each other by name: tbPages takes its pages from DemoPages, and cbFormat its
// button, text and list from the kinds at the end. The sizes have to add up: a 22-pixel header and
// 70-pixel pages fill the tab's 92, a 202-pixel text and a 22-pixel button fill the combo box's
// 224, and the 66-pixel drop-down has room for three rows of 22.
inline const char* kDemoSkin = R"(skin Test
resolution 240 320
form Main
  point Size 240 268
  int StartPosition 4
  picture Background Face 0 0 4 4
  control edName
    point Position 8 8
    point Size 224 24
    point BorderMin 4 2
    font Normal "9 0 0 0 Tahoma"
    color Normal 0 0 0
    color Selection 255 255 255
    picture Normal Field 0 0 1 1 3 3 4 4
    picture Selection Sel 0 0 4 4
  end
  control edSecret
    point Position 8 38
    point Size 224 24
    point BorderMin 4 2
    string PasswordChar "*"
    font Normal "9 0 0 0 Tahoma"
    picture Normal Field 0 0 1 1 3 3 4 4
    picture Selection Sel 0 0 4 4
    int TabOrder 1
  end
  control tbPages
    point Position 8 70
    point Size 224 92
    string FormTemplate DemoPages
    string KindGrid DemoHeader
    int HeaderHeight 22
    int TextBorder 8
    int TabOrder 2
  end
  control cbFormat
    point Position 8 170
    point Size 224 24
    string ButtonKind DemoDropButton
    int ButtonWidth 22
    string EditKind DemoComboText
    string ListKind DemoList
    string DropdownForm DemoDrop
    point DropdownSize 0 66
    int TabOrder 3
  end
  control calDate
    point Position 8 202
    point Size 120 24
    string Appearance DatePicker
    color Background 255 255 255
    color TitleBackground 30 70 140
    color Text 0 0 0
    color TitleText 255 255 255
    int TabOrder 4
  end
  control calTime
    point Position 136 202
    point Size 96 24
    string Appearance TimePicker
    int TabOrder 5
  end
end
form DemoPages
  point Size 224 92
  control pgGeneral
    point Position 0 22
    point Size 224 70
    string Text General
    string FormTemplate PageGeneral
    picture Background Page 0 0 4 4
  end
  control pgRecord
    point Position 0 22
    point Size 224 70
    string Text Record
    picture Background Page 0 0 4 4
  end
  control pgPlay
    point Position 0 22
    point Size 224 70
    string Text Play
    picture Background Page 0 0 4 4
  end
end
form PageGeneral
  point Size 224 70
  template frNote Auto.Frame
  control frNote
    point Position 8 8
    point Size 208 54
    font Normal "9 0 0 0 Tahoma"
    color Normal 0 0 0
    int Wrap 1
    string HAlignment LEFT
    string VAlignment TOP
    string Text "Recordings go to the folder of the device, named by date."
  end
end
form DemoDrop
  point Size 224 66
  int StartPosition 6
end
kind DemoHeader
  font ItemNormal "9 0 0 0 Tahoma"
  font ItemSelection "9 1 0 0 Tahoma"
  picture ItemNormal Tab 0 0 4 4
  picture ItemSelection Page 0 0 4 4
  color ItemNormal 60 60 60
  color ItemSelection 0 0 0
end
kind DemoDropButton
  point Size 22 24
  picture Normal Button 0 0 4 4
  string Text "v"
  font Normal "9 1 0 0 Tahoma"
end
kind DemoComboText
  point Size 202 24
  font Normal "9 0 0 0 Tahoma"
  picture Normal Field 0 0 1 1 3 3 4 4
  point BorderMin 4 0
  string HAlignment LEFT
end
kind DemoList
  point Size 224 66
  string AnchorX BOTH_SIDE
  string AnchorY BOTH_SIDE
  int ItemHeight 22
  int Indent 4
  picture ItemNormal Row 0 0 4 4
  picture ItemSelection Sel 0 0 4 4
  font ItemNormal "9 0 0 0 Tahoma"
  color ItemSelection 255 255 255
end
)";

// A white 4 x 4 picture with a grey edge one pixel wide, which leaves 2 x 2 white pixels in the
// middle. Each pass sets one pixel on each of the four sides; the corners are set twice, to the
// same colour.
device::PixelBuffer field_pixels() {
    device::PixelBuffer p = testing_support::filled_buffer(4, 4, 0xFFFFFF);
    for (int i = 0; i < 4; ++i) {
        for (auto [x, y] : {std::pair{i, 0}, std::pair{i, 3}, std::pair{0, i}, std::pair{3, i}}) {
            p.set(x, y, 0x808080);
        }
    }
    return p;
}

class TextControlsDemo : public ControlsFixture {};

TEST_F(TextControlsDemo, Screenshots) {
    // The archive needs one file for each picture name used in the skin, with ".bmp" added. A
    // picture newly named there needs its line here, before the skin is loaded.
    files.archive[L"Face.bmp"] = solid_bmp(4, 4, device::rgb(212, 218, 228));
    files.archive[L"Field.bmp"] = testing_support::bmp_of(field_pixels());
    files.archive[L"Row.bmp"] = solid_bmp(4, 4, device::rgb(255, 255, 255));
    files.archive[L"Sel.bmp"] = solid_bmp(4, 4, device::rgb(30, 70, 140));
    files.archive[L"Page.bmp"] = solid_bmp(4, 4, device::rgb(245, 245, 240));
    files.archive[L"Tab.bmp"] = solid_bmp(4, 4, device::rgb(190, 198, 210));
    files.archive[L"Button.bmp"] = solid_bmp(4, 4, device::rgb(180, 186, 196));
    use_skin(kDemoSkin);
    // The General page's template uses Auto.Frame for its note, so the automatic controls are
    // installed before any control is made. Being declared before the form, they also outlive it.
    AutoControlsInstalled autos;
    // The controls below are given the form's address, and the pages the tab's. Locals are
    // destroyed in reverse order, so each child goes before its parent.
    Form form(nullptr, m_properties.get(), L"Main", &owner);
    ControlEdit name(&form, L"edName");
    ControlEdit secret(&form, L"edSecret");
    ControlTab tab(&form, L"tbPages");
    ControlTabElement general(&tab, L"pgGeneral");
    ControlTabElement record(&tab, L"pgRecord");
    ControlTabElement play(&tab, L"pgPlay");
    ControlComboBoxStringReadonly format(&form, L"cbFormat");
    format.items() = {L"WAV PCM 16 bit", L"WAV IMA ADPCM", L"GSM 6.10", L"MP3 128 kbit/s", L"MP3 64 kbit/s"};
    // Counted from 0, so the closed box shows "MP3 128 kbit/s".
    format.set_selected_index(3);
    ControlCalendar date(&form, L"calDate");
    ControlCalendar time(&form, L"calTime");
    // A fixed time instead of the current one keeps the screenshots the same from run to run.
    // SYSTEMTIME has the day of the week before the day of the month: 6 is Saturday, 26 the day.
    date.set_time(DateTime(SYSTEMTIME{2026, 12, 6, 26, 21, 30, 5, 0}));
    time.set_time(DateTime(SYSTEMTIME{2026, 12, 6, 26, 21, 30, 5, 0}));
    name.set_text(L"Interview 2026-12-26.mp3");
    // "Interview " is 10 characters long, so 10 to 20 selects exactly the date in the name and
    // leaves the extension out.
    name.set_selection(10, 20);
    secret.set_text(L"secret");
    activate(form);
    name.set_focus();
    paint_now();
    EXPECT_EQ(name.get_text(), L"Interview 2026-12-26.mp3");
    // Without the variable the test still paints everything and opens the combo box; only the
    // saving of the files is left out.
    const char* shots = std::getenv("TLX_SCREENSHOT_DIR");
    if (shots != nullptr) {
        device::save_surface_png(m_screen->frame(), std::string(shots) + "/text_controls.png");
    }
    // Queued before the drop-down is opened, because open_dropdown_window returns only once the
    // list is closed. The step runs inside that call, while the list is on the screen, and can use
    // this function's locals for that reason.
    script({[&] {
        paint_now();
        if (shots != nullptr) {
            device::save_surface_png(m_screen->frame(), std::string(shots) + "/combo_box_open.png");
        }
        // Closes the list. Without this key the call below would go on waiting.
        device::MemoryScreenBackend::key(device::VK_ESCAPE);
    }});
    format.open_dropdown_window();
    EXPECT_FALSE(format.is_dropped_down());
}

}  // namespace
}  // namespace skinner::testing
