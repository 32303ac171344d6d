// What scrolling a long list costs on a 480 x 640 screen (skin scale 2): a string list filling the form
// scrolled down by a page and repainted, and a jump to the last row (the End key) and its repaint, for
// lists of 1,000, 10,000 and 100,000 rows. The painter asks only for the visible rows, so the cost must
// not grow with the row count. Each figure is also given as a multiple of a plain copy of the form's
// pixels. Run on a Release build: bench_grid_scroll [repaints]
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
#include "skinner/controls/grid/control_list.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/picture_files.h"
#include "skinner/forms/container.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_picture_check.h"
// The compiler's core is library-free; it makes the skin of the bench form.
#include "tools/skin-compiler/skin_source.cpp"
#include "tools/skin-compiler/skin_writer.cpp"

namespace {

// Twice the 240 x 268 of the form in kSource. The sizes must change together, or the list no
// longer fills the bitmap it is painted into.
constexpr int kFormWidth = 480;
constexpr int kFormHeight = 536;  // the work area at scale 2

using bench_support::framed;
using bench_support::MemoryFiles;

// One list covering the whole form, with rows 20 units high, which is 40 pixels at scale 2, so
// some 13 rows show at once. The names tie it to main: the container is opened as Bench, the
// control as list, and the picture is served as rows.png. Picture coordinates from x = 32 on take
// the right half of that picture, used for the selected row and the scroll bar's buttons.
const char* kSource = R"(skin Bench
resolution 240 320
form Bench
  point Size 240 268
  control list
    point Position 0 0
    point Size 240 268
    int ItemHeight 20
    int Indent 4
    string KindScroll BenchScroll
    int ScrollWidth 10
    picture Normal rows 0 0 4 4 28 28 32 32
    picture ItemNormal rows 0 0 4 4 28 28 32 32 stretch
    picture ItemSelection rows 32 0 36 4 60 28 64 32 stretch
    font ItemNormal "9 0 0 0 Tahoma"
    color ItemNormal 20 30 60
    color ItemSelection 255 255 255
  end
end
kind BenchScroll
  int Vertical 1
  int MinButtonSize 10
  int MaxButtonSize 10
  string KindMin BenchButton
  string KindMax BenchButton
  string KindSpace BenchButton
  string KindTrack BenchButton
end
kind BenchButton
  picture Normal rows 32 0 36 4 60 28 64 32 stretch
end
)";

// Mean milliseconds for one of count repeats: 200 repaints in 100 ms give 0.5. count must not be
// zero.
double ms_since(std::chrono::steady_clock::time_point start, int count) {
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, which keeps the divisions by
    // repaints valid.
    const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::map<std::wstring, skinner::PictureBytes> files;
    device::PixelBuffer rows(64, 32);
    const device::PixelBuffer plain = framed(32, 32, 0xC0C8D0, 0xF0F2F5);
    const device::PixelBuffer chosen = framed(32, 32, 0x1E3A5F, 0x3D7CC9);
    // Puts the two 32 x 32 tiles side by side, the plain one on the left and the chosen one on the
    // right, where the skin's coordinates expect them.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            rows.set(x, y, plain.at(x, y));
            rows.set(32 + x, y, chosen.at(x, y));
        }
    files[L"rows.png"] = device::encode_png(rows);
    // The lambda holds files by reference, so files has to outlive this object; being declared
    // earlier, it does.
    const skinner::ScopedPictureFilesFactory picture_files(
        [&](const std::wstring&) { return std::make_unique<MemoryFiles>(files); });
    // Accepts each request without looking at a picture. Like the factory above, it is declared
    // before properties and so is destroyed after it.
    const skinner::ScopedSkinPictureLoader picture_loader(
        [](const skinner::SkinPictureRequest&) { return true; });

    skinc::Diagnostics diagnostics;
    const auto compiled =
        skinc::compile_skin(skinc::parse_skin_source(kSource, "bench", diagnostics), diagnostics);
    // Properties takes a file name, so the compiled skin goes through a temporary file, which the
    // next run overwrites. It must be closed before the load, as bytes may still sit in the stdio
    // buffer.
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "bench_grid_scroll.skin";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(compiled.data.data(), 1, compiled.data.size(), out);
    std::fclose(out);
    // The height is that of the screen, 640, not the form's 536; the width of 480 against the
    // source's 240 gives scale 2.
    skinner::Properties properties(device::decode_file_name(path.string()), {kFormWidth, 640});
    if (!properties.skin().is_valid()) {
        std::fprintf(stderr, "the bench skin did not load\n");
        return 1;
    }

    // Both bitmaps have the form's size, so the plain copy moves exactly as many pixels as a
    // repaint covers.
    const device::BitmapId bitmap = device::create_bitmap(kFormWidth, kFormHeight);
    const device::BitmapId copy = device::create_bitmap(kFormWidth, kFormHeight);
    const device::DcId dc = device::create_compatible_dc();
    const device::DcId copy_dc = device::create_compatible_dc();
    device::select_bitmap(dc, bitmap);
    device::select_bitmap(copy_dc, copy);

    // One copy is short, so it is repeated twenty times as often as a repaint to steady its mean:
    // 4000 copies by default.
    const int copies = repaints * 20;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < copies; ++i)
        device::bit_blt(copy_dc, 0, 0, kFormWidth, kFormHeight, dc, 0, 0, device::Rop::SrcCopy);
    const double copy_ms = ms_since(start, copies);
    std::printf("plain copy of the form's pixels (%dx%d): %.4f ms\n", kFormWidth, kFormHeight, copy_ms);

    for (const int count : {1000, 10000, 100000}) {
        skinner::Container form(nullptr, &properties, L"Bench", 0, nullptr);
        skinner::ControlListStringSelectionStrategySingleRow list(&form, L"list");
        list.items().reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Counting from 100000 keeps the number at six digits up to the last row of the
            // longest list, 199999, so the three lists draw texts of equal length.
            list.items().push_back(L"Recording " + std::to_wstring(100000 + i) + L".wav");
        }
        list.refresh();
        // Paints the whole form through a new canvas each time, so making the canvas is part of
        // both timed figures.
        const auto repaint = [&] {
            skinner::Canvas canvas(dc, {0, 0}, {kFormWidth, kFormHeight});
            list.paint(canvas, {0, 0}, {kFormWidth, kFormHeight});
        };
        repaint();  // glyphs into the cache
        // Saved after the first repaint and before the clock starts, so writing the picture does
        // not fall into the timing.
        if (argc > 2 && count == 10000)
            device::save_png(*device::bitmap_pixels(bitmap), argv[2]);

        const int page = list.vertical_bar().get_page();
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < repaints; ++i) {
            // The remainder keeps the top row below count - page, so a full page is there to
            // paint. With a page of 13 and 1000 rows, step 75 shows row 975 first and step 76
            // wraps from 988 to row 1. The list must be longer than a page.
            list.set_first_visible_row((i * page) % (count - page));
            repaint();
        }
        const double page_ms = ms_since(start, repaints);

        start = std::chrono::steady_clock::now();
        for (int i = 0; i < repaints; ++i) {
            // End and Home take turns so that each later key press crosses the whole list;
            // pressing End again would leave it where it is. The figure is thus the mean of jumps
            // both ways.
            list.on_key_down(i % 2 == 0 ? skinner::KEY_END : skinner::KEY_HOME);
            repaint();
        }
        const double jump_ms = ms_since(start, repaints);
        // Dividing by the copy's time makes runs on different machines easier to compare: 0.5 ms
        // against a copy of 0.05 ms prints as 10.0 x. Across the three lists these multiples
        // should stay about level.
        std::printf(
            "%6d rows: a page down and repaint %.3f ms = %.1f x the copy; a jump to the end and "
            "repaint %.3f ms = %.1f x the copy\n",
            count, page_ms, page_ms / copy_ms, jump_ms, jump_ms / copy_ms);
    }
    return 0;
}
