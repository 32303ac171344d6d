// What a repaint of skinned controls costs on a 480 x 640 screen (skin scale 2): one button's repaint as
// the form window does it (the form background and the controls under the button's box, clipped to it),
// and the full repaint of a form of 30 controls (buttons, frames with text, check boxes, sliders, LCDs,
// pictures). Both are given as a multiple of a plain copy of the form's pixels (the memory-bandwidth
// floor). Run on a Release build: bench_controls_repaint [repaints]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "device/base/text_encoding.h"
#include "device/gdi/gdi.h"
#include "device/gdi/picture_codec.h"
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_lcd.h"
#include "skinner/controls/control_picture.h"
#include "skinner/controls/control_progress.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/picture_files.h"
#include "skinner/forms/container.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_picture_check.h"
// The compiler's core is library-free; it makes the skin of the bench form.
#include "tools/skin-compiler/skin_source.cpp"
#include "tools/skin-compiler/skin_writer.cpp"

namespace {

// Twice the width in the skin's "resolution 240 320" line, which is where skin scale 2 comes from;
// the skin text keeps its coordinates at scale 1.
constexpr int kScreenWidth = 480;
constexpr int kFormWidth = 480;
// The form is 268 high in the skin source, so 268 * 2 = 536. This has to follow the "point Size
// 240 268" line in bench_source, because the bitmaps and the full repaint box are sized from it.
constexpr int kFormHeight = 536;  // the work area at scale 2

using bench_support::framed;
using bench_support::MemoryFiles;

// Six rows of five controls in a 240 x 268 form (scale 1 coordinates).
std::string bench_source() {
    // The eight numbers are four x, y pairs that cut the picture into nine parts: page.png is 32 x
    // 32, with its middle running from 4 to 28 on both axes.
    std::string s =
        "skin Bench\nresolution 240 320\nform Bench\n  point Size 240 268\n"
        "  picture Background page 0 0 4 4 28 28 32 32\n";
    const char* const font = "    font Normal \"9 0 0 0 Tahoma\"\n    color Normal 20 30 60\n";
    for (int i = 0; i < 30; ++i) {
        // Columns are 47 apart for controls 44 wide, and rows 44 apart for controls 40 high, so no
        // two controls overlap. The last one, i = 29, sits at 192, 224 and ends at 236, 264,
        // inside the 240 x 268 form.
        const int x = 4 + (i % 5) * 47;
        const int y = 4 + (i / 5) * 44;
        s += "  control c" + std::to_string(i) + "\n    point Position " + std::to_string(x) + " " +
             std::to_string(y) + "\n    point Size 44 40\n";
        // The row picks the kind of control. The switch in main makes the objects from the same i
        // / 5 and the same "c" names, so the two must change together or a control gets properties
        // meant for another kind.
        switch (i / 5) {
            case 0:
            case 1:
                s += "    string Text \"Play\"\n    picture Normal button 0 0 3 3 9 9 12 12 stretch\n";
                s += font;
                break;
            case 2:
                s += "    int Wrap 1\n    string Text \"Track 12 of 40\"\n";
                s += font;
                break;
            case 3:
                // The checked face is the right half of button.png, x from 12 to 24, with the same
                // 3-pixel border as the left half.
                s += "    string Text \"Loop\"\n    picture Normal button 0 0 3 3 9 9 12 12 stretch\n"
                     "    picture CheckedNormal button 12 0 15 3 21 9 24 12 stretch\n"
                     "    font CheckedNormal \"9 1 0 0 Tahoma\"\n    color CheckedNormal 255 255 255\n";
                s += font;
                break;
            case 4:
                s += "    int TrackSize 8\n    picture Background button 0 0 3 3 9 9 12 12 stretch\n"
                     "    picture Progress button 12 0 15 3 21 9 24 12 stretch\n"
                     "    picture Track button 0 0 3 3 9 9 12 12 stretch\n";
                break;
            default:
                // Only the symbols that "12:34" needs are defined. Four digits 6 wide and a colon
                // 3 wide fill the 27 pixels of digits.png exactly.
                s += "    string Text \"12:34\"\n    picture Symbol1 digits 0 0 6 10\n"
                     "    picture Symbol2 digits 6 0 12 10\n    picture Symbol3 digits 12 0 18 10\n"
                     "    picture Symbol4 digits 18 0 24 10\n    picture SymbolColon digits 24 0 27 10\n";
                break;
        }
        s += "  end\n";
    }
    return s + "end\n";
}

// Returns the mean over count runs, so count must not be zero; the callers' counts are all at
// least 1.
double ms_since(std::chrono::steady_clock::time_point start, int count) {
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and the lower bound turns that into one repaint,
    // which also keeps ms_since from dividing by zero.
    const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::map<std::wstring, skinner::PictureBytes> files;
    files[L"page.png"] = device::encode_png(framed(32, 32, 0xC0C8D0, 0xF0F2F5));
    // Two 12 x 12 faces side by side in one picture: the skin takes the normal face from x = 0 and
    // the checked or progress face from x = 12.
    device::PixelBuffer button_picture(24, 12);
    const device::PixelBuffer up = framed(12, 12, 0x1E3A5F, 0x3D7CC9);
    const device::PixelBuffer down = framed(12, 12, 0x1E3A5F, 0x1F4F8A);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            button_picture.set(x, y, up.at(x, y));
            button_picture.set(12 + x, y, down.at(x, y));
        }
    files[L"button.png"] = device::encode_png(button_picture);
    files[L"digits.png"] = device::encode_png(framed(27, 10, 0x102030, 0x60F080));
    // The lambda ignores the path it is given and holds files by reference, so files is declared
    // first and outlives the factory.
    const skinner::ScopedPictureFilesFactory factory(
        [&](const std::wstring&) { return std::make_unique<MemoryFiles>(files); });
    const skinner::ScopedSkinPictureLoader every_picture_loads(
        [](const skinner::SkinPictureRequest&) { return true; });

    skinc::Diagnostics diagnostics;
    const auto compiled =
        skinc::compile_skin(skinc::parse_skin_source(bench_source(), "bench", diagnostics), diagnostics);
    // The compiled skin goes through a real file because Properties is given a path. The file has
    // to be closed before Properties is made, or its last bytes could still be in the stream's
    // buffer.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench_controls_repaint.skin";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(compiled.data.data(), 1, compiled.data.size(), out);
    std::fclose(out);
    skinner::Properties properties(device::decode_file_name(path.string()), {kScreenWidth, 640});
    if (!properties.skin().is_valid()) {
        std::fprintf(stderr, "the bench skin did not load\n");
        return 1;
    }

    skinner::Container form(nullptr, &properties, L"Bench", 0, nullptr);
    // Declared after form, so the controls are destroyed first, while the form they point to still
    // exists.
    std::vector<std::unique_ptr<skinner::Control>> controls;
    for (int i = 0; i < 30; ++i) {
        const std::wstring id = L"c" + std::to_wstring(i);
        switch (i / 5) {
            case 0:
            case 1:
                controls.push_back(std::make_unique<skinner::ControlButton>(&form, id));
                break;
            case 2:
                controls.push_back(std::make_unique<skinner::ControlFrame>(&form, id));
                break;
            case 3: {
                auto box = std::make_unique<skinner::ControlCheckBox>(&form, id);
                // Of c15 to c19, the even ones, c16 and c18, are checked, so both looks are part
                // of the measured repaint.
                box->set_checked(i % 2 == 0);
                controls.push_back(std::move(box));
                break;
            }
            case 4: {
                auto bar = std::make_unique<skinner::ControlProgress>(&form, id);
                // The five sliders stand at 0, 0.2, 0.4, 0.6 and 0.8, so the drawn length of the
                // progress picture varies.
                bar->set_position(0.2 * (i % 5));
                controls.push_back(std::move(bar));
                break;
            }
            default:
                controls.push_back(std::make_unique<skinner::ControlLCD>(&form, id));
                break;
        }
    }
    // Looked up once, outside the timed loops, so that the repaints measure drawing and not the
    // property lookup.
    const skinner::Picture background = form.get_form_picture_property(L"Background", skinner::Picture{});

    const device::BitmapId bitmap = device::create_bitmap(kFormWidth, kFormHeight);
    const device::BitmapId copy = device::create_bitmap(kFormWidth, kFormHeight);
    const device::DcId dc = device::create_compatible_dc();
    const device::DcId copy_dc = device::create_compatible_dc();
    device::select_bitmap(dc, bitmap);
    device::select_bitmap(copy_dc, copy);

    // As the form window paints a dirty box: the background and the children that overlap it, clipped.
    const auto repaint_box = [&](skinner::Point origin, skinner::Point size) {
        skinner::Canvas canvas(dc, origin, size);
        // The background is laid out over the whole form even for a small box, so its borders and
        // tiles fall in the same places as in a full repaint; the canvas box does the limiting.
        background.draw(canvas, {0, 0}, {kFormWidth, kFormHeight});
        form.paint(canvas, origin, size);
    };
    // Control 7 is a button in the second row, third column, at 98, 48 in skin coordinates, with
    // neighbours on all sides.
    const skinner::Control& button = *controls[7];
    repaint_box({0, 0}, {kFormWidth, kFormHeight});  // glyphs into the cache
    // A second argument names a PNG file for the painted form, to check by eye what is being
    // measured. It is saved before the clock starts.
    if (argc > 2)
        device::save_png(*device::bitmap_pixels(bitmap), argv[2]);

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repaints; ++i)
        repaint_box({0, 0}, {kFormWidth, kFormHeight});
    const double full_ms = ms_since(start, repaints);

    // One button takes far less time than the form, so it is repeated 20 times as often, 4000
    // times by default, to give a span long enough to measure.
    const int single_repaints = repaints * 20;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < single_repaints; ++i)
        repaint_box(button.get_position(), button.get_size());
    const double one_ms = ms_since(start, single_repaints);

    const int copies = repaints * 20;
    start = std::chrono::steady_clock::now();
    // Copies the whole form from the bitmap just painted into a second one of equal size, with no
    // clipping or masks.
    for (int i = 0; i < copies; ++i)
        device::bit_blt(copy_dc, 0, 0, kFormWidth, kFormHeight, dc, 0, 0, device::Rop::SrcCopy);
    const double copy_ms = ms_since(start, copies);

    std::printf("plain copy of the form's pixels (480x536): %.4f ms\n", copy_ms);
    // The ratio is to a copy of the whole form, not of the button's box. At scale 2 the box is 88
    // x 80, about 2.7 % of the form's pixels, so a value well under 1 can still be many times the
    // cost of copying the box alone.
    std::printf("one button's repaint (%dx%d box): %.4f ms = %.2f x the copy\n", button.get_size().x,
                button.get_size().y, one_ms, one_ms / copy_ms);
    std::printf("full repaint of a form of 30 controls: %.3f ms = %.1f x the copy\n", full_ms,
                full_ms / copy_ms);
    return 0;
}
