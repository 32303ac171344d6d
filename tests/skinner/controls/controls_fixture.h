/*
 * Turns a skin source and pictures made in memory into Properties, and turns painted controls back
 * into pixels that tests can compare. The cell numbers tie the parts together: they give the place
 * of a colour in the "cells" picture, the rectangles written in the skin, and the colour a test
 * expects to find. A test has its ControlPictureFiles first, loads the skin through
 * load_controls_skin, builds controls on it and passes them to snapshot. The buffer that comes
 * back is read with colour_at or joined to others by side_by_side.
 */
#pragma once
// The skinned controls on a headless device screen: a skin built from source whose pictures are small
// one-colour cells made here (so every state shows as its own colour), the box test face for exact text
// pixels, and helpers that paint a control into a pixel buffer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/gdi/gdi.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/draw/canvas.h"
#include "tests/device/gdi/gdi_surface.h"
#include "tests/skinner/forms/form_fixture.h"
#include "tests/support/golden_image.h"
#include "tests/support/picture_fixtures.h"

namespace skinner::testing {

// The colours of the cells of the picture "cells", 4 x 4 pixels each, left to right.
enum Cell : int {
    // Cell n takes the columns from 4n up to 4n + 4, so "cells 4 0 8 4" in the skin is kNormalCell
    // and "cells 48 0 52 4" is kState2Cell. The skin spells these numbers out, so a new cell
    // belongs just before kCellCount; put further up, it would shift the cells after it away from
    // their rectangles.
    kPanelCell,
    kNormalCell,
    kPressedCell,
    kHighlightedCell,
    kDisabledCell,
    kCheckedCell,
    kCheckedPressedCell,
    kProgressCell,
    kTrackCell,
    kTrackDisabledCell,
    kBarCell,
    kState1Cell,
    kState2Cell,
    // Not a cell but their number, 13. It sizes the colour table and makes the "cells" picture 13
    // * 4 = 52 pixels wide.
    kCellCount
};
// Listed in the order of Cell, with red in the high byte. The values all differ, so one sampled
// pixel is enough to tell which state was drawn. A new cell needs its colour here at the same
// index, or it is left at zero, which is black.
inline constexpr device::Pixel kCellColours[kCellCount] = {
    0x304860, 0x2060C0, 0xC03020, 0x20A040, 0x909090, 0xE0C020, 0xA07000,
    0x40C0E0, 0xF0F0F0, 0x505050, 0x202020, 0xC020C0, 0x20C0C0,
};

// Gives the expected value in the form colour_at returns, so the two can be compared directly.
// Pixels have red in the high byte and device colours have it in the low one: kPanelCell's
// 0x304860 becomes 0x604830. The mask keeps just the three colour bytes.
inline device::Colour cell_colour(Cell c) {
    return device::colour_from_pixel(kCellColours[c]) & 0xFFFFFF;
}

// The skin of the control tests. Form names never begin with another form's name.
inline const char* kControlsSkin = R"(skin Test
resolution 240 320
form Gallery
  point Size 240 268
  int StartPosition 4
  template pnl Auto.Panel
  control pnl
    point Position 4 4
    point Size 120 64
    string FormTemplate Inner
    picture Background cells 4 0 8 4 stretch
  end
  control lone
    point Position 130 4
    point Size 40 20
    picture Background cells 0 0 4 4 stretch
  end
  control bare
    point Position 0 100
    point Size 50 50
  end
end
form Inner
  point Size 120 64
  picture Background cells 0 0 4 4 stretch
  template btn Auto.Button
  template lbl Auto.Frame
  template pic Auto.Picture
  control btn
    point Position 4 4
    point Size 40 20
    string Text "Ok"
    picture Normal cells 4 0 8 4 stretch
    picture Pressed cells 8 0 12 4 stretch
    picture Highlighted cells 12 0 16 4 stretch
    picture Disabled cells 16 0 20 4 stretch
    font Normal "10 0 0 0 Tlx Test Boxes"
    color Normal 255 255 255
    color Disabled 60 60 60
  end
  control lbl
    point Position 50 4
    point Size 66 20
    string Text "Label"
    string HAlignment LEFT
    font Normal "10 0 0 0 Tlx Test Boxes"
    color Normal 255 255 0
  end
  control pic
    point Position 4 30
    point Size 40 30
    picture Picture photo 0 0 16 8 stretch
  end
end
form Buttons
  point Size 240 268
  int StartPosition 4
  control btn
    point Position 0 0
    point Size 24 16
    string Text "A"
    picture Normal cells 4 0 8 4 stretch
    picture Pressed cells 8 0 12 4 stretch
    picture Highlighted cells 12 0 16 4 stretch
    picture Disabled cells 16 0 20 4 stretch
    font Normal "10 0 0 0 Tlx Test Boxes"
    color Normal 255 255 255
    color Disabled 60 60 60
  end
  control round
    point Position 0 20
    point Size 8 8
    picture Normal round 0 0 8 8
  end
  control chk
    point Position 0 0
    point Size 24 16
    string Text "A"
    string CheckedText "B"
    picture Normal cells 4 0 8 4 stretch
    picture Pressed cells 8 0 12 4 stretch
    picture CheckedNormal cells 20 0 24 4 stretch
    picture CheckedPressed cells 24 0 28 4 stretch
    font Normal "10 0 0 0 Tlx Test Boxes"
    color Normal 255 255 255
    font CheckedNormal "10 0 0 0 Tlx Test Boxes"
    color CheckedNormal 0 0 0
  end
  control chkOn
    point Position 0 0
    point Size 24 16
    int Checked 1
    string Text "off"
    string CheckedText "on"
  end
  control multi
    point Position 0 0
    point Size 24 16
    picture State0Normal cells 4 0 8 4 stretch
    picture State1Normal cells 44 0 48 4 stretch
    picture State2Normal cells 48 0 52 4 stretch
    picture State2Pressed cells 8 0 12 4 stretch
  end
  control multiText
    point Position 0 0
    point Size 24 16
    string Text Own
    string State1Text One
    string State2Text Two
  end
  control ok
    point Position 0 40
    point Size 40 20
    string Action BUTTON_OK
  end
  control close
    point Position 50 40
    point Size 40 20
    string Action BUTTON_CLOSE
  end
  control title
    point Position 100 40
    point Size 40 20
    string Action CAPTION
    string Text "Recorder"
  end
  control edge
    point Position 150 40
    point Size 40 20
    string Action BORDER_LEFT
  end
  control odd
    point Position 0 0
    point Size 24 16
    string Action NO_SUCH_ACTION
  end
  control pic
    point Position 0 0
    point Size 50 50
    picture Picture photo 0 0 16 8 stretch
  end
  control picBig
    point Position 0 0
    point Size 8 8
    picture Picture photo 0 0 16 8 stretch
    string PictureVAlignment TOP
    string PictureHAlignment RIGHT
  end
end
form Bars
  point Size 240 268
  int StartPosition 4
  control bar0
    point Position 0 0
    point Size 8 40
    int Orientation 0
    int TrackSize 4
    picture Background cells 40 0 44 4 stretch
    picture Progress cells 28 0 32 4 stretch
    picture Track cells 32 0 36 4 stretch
    picture TrackDisabled cells 36 0 40 4 stretch
  end
  control bar1
    point Position 0 0
    point Size 40 8
    int Orientation 1
    int TrackSize 4
    picture Background cells 40 0 44 4 stretch
    picture Progress cells 28 0 32 4 stretch
    picture Track cells 32 0 36 4 stretch
    picture TrackDisabled cells 36 0 40 4 stretch
  end
  control bar2
    point Position 0 0
    point Size 8 40
    int Orientation 2
    int TrackSize 4
    picture Background cells 40 0 44 4 stretch
    picture Progress cells 28 0 32 4 stretch
    picture Track cells 32 0 36 4 stretch
    picture TrackDisabled cells 36 0 40 4 stretch
  end
  control bar3
    point Position 0 0
    point Size 40 8
    int TrackSize 4
    picture Background cells 40 0 44 4 stretch
    picture Progress cells 28 0 32 4 stretch
    picture Track cells 32 0 36 4 stretch
    picture TrackDisabled cells 36 0 40 4 stretch
  end
  control lcd
    point Position 0 0
    point Size 40 10
    string Text "12:34"
    string HAlignment RIGHT
    picture Symbol1 glyphs 0 0 4 7
    picture Symbol2 glyphs 4 0 8 7
    picture Symbol3 glyphs 8 0 12 7
    picture Symbol4 glyphs 12 0 16 7
    picture SymbolColon glyphs 16 0 18 7
  end
  control auto
    point Position 0 0
    point Size 100 100
    string KindScroll ScrollV
    string KindHScroll ScrollH
    int ScrollWidth 10
    point BorderMin 2 2
    point ScrollBorderMin 1 1
  end
  control autoZero
    point Position 0 0
    point Size 100 100
    string KindScroll ScrollV
    string KindHScroll ScrollH
  end
end
form Frames
  point Size 240 268
  int StartPosition 4
  control top
    point Position 0 0
    point Size 40 24
    point BorderMin 0 2
    point BorderMax 0 4
    string VAlignment TOP
    string Text "abc"
    font Normal "10 0 0 0 Tlx Test Boxes"
    color Normal 0 0 160
  end
  control middle
    point Position 0 0
    point Size 40 24
    point BorderMin 0 2
    point BorderMax 0 4
    string Text "abc"
    font Normal "10 0 0 0 Tlx Test Boxes"
    color Normal 0 0 160
  end
  control cut
    point Position 0 0
    point Size 40 16
    int Ellipsis 1
    string Text "abcdefghij"
    font Normal "10 0 0 0 Tlx Test Boxes"
    color Normal 160 0 0
  end
  control lines
    point Position 0 0
    point Size 40 30
    int Wrap 1
    int Ellipsis 1
    int AutoSize 1
    string Text "aa bb cc dd"
    string VAlignment TOP
    font Normal "10 0 0 0 Tlx Test Boxes"
    color Normal 0 120 0
  end
  control plain
    point Position 0 0
    point Size 80 16
    string Text "one\\ntwo"
    font Normal "10 0 0 0 Tlx Test Boxes"
  end
  control wrapped
    point Position 0 0
    point Size 80 30
    int Wrap 1
    string Text "one\\ntwo"
    font Normal "10 0 0 0 Tlx Test Boxes"
  end
end
kind ScrollV
  int Vertical 1
  int MinButtonSize 10
  int MaxButtonSize 10
  int Max 10
  int Page 4
  string KindMin ScrollUp
  string KindMax ScrollDown
  string KindSpace ScrollSpace
  string KindTrack ScrollThumb
end
kind ScrollH
  int MinButtonSize 10
  int MaxButtonSize 10
  int Max 10
  int Page 4
  string KindMin ScrollUp
  string KindMax ScrollDown
  string KindSpace ScrollSpace
  string KindTrack ScrollThumb
end
kind ScrollUp
  picture Normal cells 4 0 8 4 stretch
  picture Pressed cells 8 0 12 4 stretch
end
kind ScrollDown
  picture Normal cells 4 0 8 4 stretch
  picture Pressed cells 8 0 12 4 stretch
end
kind ScrollSpace
  picture Normal cells 40 0 44 4 stretch
end
kind ScrollThumb
  picture Normal thumb 0 0 2 2 6 6 8 8 stretch
end
)";

// Pictures of the skin: "cells", "photo" (16 x 8, red left half, blue right half), "round" (8 x 8 with a
// mask that cuts the corner pixels), "glyphs" (four digit glyphs 4 x 7 and a colon 2 x 7) and "thumb".
inline void add_control_pictures(testing_support::FakeSkinFiles& files) {
    // The width follows from kCellCount, so a cell added to the enum gets its columns here without
    // a change to this function.
    device::PixelBuffer cells(4 * kCellCount, 4);
    // Integer division picks the cell: columns 0 to 3 give 0, columns 4 to 7 give 1, and so on up
    // to column 51, which gives 12.
    for (int x = 0; x < cells.width(); ++x)
        for (int y = 0; y < 4; ++y)
            cells.set(x, y, kCellColours[x / 4]);
    files.archive[L"cells.bmp"] = testing_support::bmp_of(cells);
    // The two halves differ so that a test can see which part of the picture is drawn. When picBig
    // shows this 16 x 8 picture in its 8 x 8 box aligned to the right, the colour tells the halves
    // apart.
    device::PixelBuffer photo(16, 8);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 8; ++y)
            photo.set(x, y, x < 8 ? 0xE00000 : 0x0000E0);
    files.archive[L"photo.bmp"] = testing_support::bmp_of(photo);
    device::PixelBuffer round(8, 8);
    device::PixelBuffer mask(8, 8);
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 8; ++y) {
            // True for the four corner pixels alone, where x and y are both at an end. The picture
            // and the mask are filled from the same test, so they cannot disagree about the shape.
            const bool cut = (x == 0 || x == 7) && (y == 0 || y == 7);
            round.set(x, y, cut ? 0xFFFFFF : 0x2060C0);
            // Zero marks a pixel that is cut away and white one that is kept.
            mask.set(x, y, cut ? 0 : 0xFFFFFF);
        }
    }
    files.archive[L"round.bmp"] = testing_support::bmp_of(round);
    // The skin's picture line names only "round". The mask lies beside it in the archive under the
    // same name with _1 added, so renaming one means renaming the other.
    files.archive[L"round_1.bmp"] = testing_support::bmp_of(mask);
    // Four digits of 4 columns and a colon of 2 make 18, matching the Symbol rectangles of the lcd
    // control, which end at 4, 8, 12, 16 and 18.
    device::PixelBuffer glyphs(18, 7);
    const device::Pixel glyph_colours[] = {0xFF4040, 0x40FF40, 0x4040FF, 0xFFFF40, 0xFFFFFF};
    for (int x = 0; x < 18; ++x) {
        for (int y = 0; y < 7; ++y) {
            // Columns 0 to 15 give the digits 0 to 3, and columns 16 and 17 give 4, the colon,
            // which is also the index of its colour in the table above.
            const int glyph = std::min(x / 4, 4);
            // A one-pixel dark column on each glyph's left shows where each starts.
            const bool edge = glyph < 4 ? x % 4 == 0 : x == 16;
            glyphs.set(x, y, edge ? 0x101010 : glyph_colours[glyph]);
        }
    }
    files.archive[L"glyphs.bmp"] = testing_support::bmp_of(glyphs);
    // A grey border 2 pixels wide surrounds a light 4 x 4 middle. The edges at 2 and 6 are the
    // inner numbers of ScrollThumb's picture line, 0 0 2 2 6 6 8 8, so the drawing and that line
    // have to change together.
    device::PixelBuffer thumb(8, 8);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            thumb.set(x, y, (x < 2 || x >= 6 || y < 2 || y >= 6) ? 0xA0A0A0 : 0xF0F0F0);
    files.archive[L"thumb.bmp"] = testing_support::bmp_of(thumb);
}

// The fake picture files of the control tests, with the pictures above in the skin's archive.
class ControlPictureFiles : public testing_support::FakeSkinFiles {
  public:
    // The archive is filled while the object is constructed, so a fixture that holds one as a
    // member has the pictures ready before its test body runs.
    ControlPictureFiles() { add_control_pictures(*this); }
};

// A skin of the control tests from its source (kControlsSkin, or one of a test's own that draws with its
// pictures, which the test's ControlPictureFiles hold) on a 240 x 320 screen with a 240 x 268 work area,
// both times `scale`.
inline std::unique_ptr<Properties> load_controls_skin(const std::string& source, int scale = 1) {
    // A scale of 2 gives a 480 x 640 screen with a 480 x 536 work area, while the source still
    // states 240 x 320. The names are written without the .bmp that the archive keys carry, and a
    // picture added to add_control_pictures is not passed on until it is named here too.
    return std::make_unique<Properties>(load_test_skin(source, {240 * scale, 320 * scale},
                                                       {240 * scale, 268 * scale},
                                                       {"cells", "photo", "round", "glyphs", "thumb"}));
}

// Counts the notifications of sliders and scroll bars.
class ValueRecorder : public NullListener {
  public:
    // Values are kept in the order they arrive, so a test can follow a whole drag, while the other
    // two notifications are only counted. The control that sent them is ignored, so two controls
    // sharing one recorder mix their results.
    void on_value_changed(Control*, double value) override { dragged.push_back(value); }
    void on_position_set(Control*) override { ++positions_set; }
    void on_scroll(Control*) override { ++scrolls; }
    std::vector<double> dragged;
    int positions_set = 0;
    int scrolls = 0;
};

// A container on a skin form at a scale, with no form window: enough for drawing, pen and key rules.
class ControlsTest : public ::testing::Test {
  protected:
    // Nothing is cached: each call compiles the source again and hands the caller Properties of
    // its own, so a test can hold several scales side by side.
    static std::unique_ptr<Properties> skin(int scale = 1) {
        return load_controls_skin(kControlsSkin, scale);
    }

    // Members are constructed in this order and destroyed in reverse, so the pictures exist before
    // everything below them and outlast it.
    ControlPictureFiles m_files;
    AutoControlsInstalled m_auto;
    Recorder m_owner;
    SkinReportCapture m_reports;
};

// The pixels of a box of what `paint` draws into a surface of `surface` size (white first).
template <typename Paint>
device::PixelBuffer snapshot(Point surface, Point origin, Point size, Paint paint) {
    testing_support::GdiSurface gdi(surface.x, surface.y, device::rgb(255, 255, 255));
    // The canvas starts at the surface's own corner, so `paint` draws in surface coordinates and
    // not in those of the box that is read back.
    Canvas canvas(gdi.dc(), {0, 0}, surface);
    paint(canvas);
    device::PixelBuffer out(size.x, size.y);
    // Copies the box alone, so the rest of the surface never reaches the comparison. The caller
    // must choose a surface that reaches at least origin + size, or the loop would read beyond it.
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            out.set(x, y, gdi.pixels().at(origin.x + x, origin.y + y) & 0xFFFFFF);
    return out;
}

// The control's own box as painted now.
inline device::PixelBuffer snapshot(Control& control) {
    const Point p = control.get_position();
    const Point s = control.get_size();
    // The surface reaches just to the far corner of the control. One at 130, 4 with size 40 x 20
    // gets a surface of 170 x 24, and pixel 0, 0 of the result is the surface's 130, 4. What the
    // control might draw to the left or above does not show.
    return snapshot({p.x + s.x, p.y + s.y}, p, s, [&](Canvas& c) { control.paint(c, p, s); });
}

// Pictures side by side with a 2-pixel white gap, top-aligned.
inline device::PixelBuffer side_by_side(const std::vector<device::PixelBuffer>& parts) {
    int width = 0;
    // Starting at 1, together with the lower limit on the width below, makes an empty list give a
    // single white pixel instead of a buffer without any size.
    int height = 1;
    for (const auto& p : parts) {
        width += p.width() + 2;
        height = std::max(height, p.height());
    }
    // Each part added its own gap, so the one after the last is taken off: two parts 24 wide sum
    // to 52 and give a picture 50 wide.
    device::PixelBuffer out(std::max(width - 2, 1), height);
    // Everything is painted white before the parts are copied in. This makes the gaps and also
    // fills the space under parts that are shorter than the tallest.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.set(x, y, 0xFFFFFF);
    int left = 0;
    for (const auto& p : parts) {
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                out.set(left + x, y, p.at(x, y));
        // Moves past the part and its gap, so after a first part 24 wide the second one starts at
        // column 26.
        left += p.width() + 2;
    }
    return out;
}

// The coordinates are those of the buffer, so for a snapshot of a control they count from the
// control's own corner, not from the form's. The mask matches the one in cell_colour, which lets a
// test compare the two results directly.
inline device::Colour colour_at(const device::PixelBuffer& pixels, int x, int y) {
    return device::colour_from_pixel(pixels.at(x, y)) & 0xFFFFFF;
}

}  // namespace skinner::testing
