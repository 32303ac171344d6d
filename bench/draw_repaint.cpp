// A full repaint of a 480 x 640 screen as a form draws it: a nine-part background (masked corners,
// tiled edges and centre), 40 masked pictures and 20 lines of text, into an off-screen bitmap. Prints the
// time per repaint in milliseconds and its ratio to a plain copy of the same screen (the memory-bandwidth
// floor). Run on a Release build: bench_draw_repaint [repaints]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/bench_pictures.h"
#include "device/gdi/gdi.h"
#include "device/gdi/picture_codec.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/font.h"
#include "skinner/draw/picture.h"
#include "skinner/draw/picture_files.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;

using bench_support::MemoryFiles;

device::PixelBuffer pattern(int w, int h, uint32_t shift) {
    device::PixelBuffer p(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            p.set(x, y, ((x * 7 + shift) & 0xFF) << 16 | ((y * 5 + shift) & 0xFF) << 8 | ((x ^ y) & 0xFF));
    }
    return p;
}

// A round mask: white inside the circle, black outside (the image is made white there too).
void round_picture(device::PixelBuffer& image, device::PixelBuffer& mask) {
    const int r = image.width() / 2;
    mask = device::PixelBuffer(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = (x - r) * (x - r) + (y - r) * (y - r) < r * r;
            mask.set(x, y, inside ? 0xFFFFFF : 0);
            if (!inside)
                image.set(x, y, 0xFFFFFF);
        }
    }
}

double ms_since(std::chrono::steady_clock::time_point start, int count) {
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / count;
}

}  // namespace

int main(int argc, char** argv) {
    const int repaints = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    std::map<std::wstring, skinner::PictureBytes> files;
    device::PixelBuffer frame = pattern(48, 48, 3);
    device::PixelBuffer frame_mask;
    round_picture(frame, frame_mask);  // masked corners; the middle of the mask is white
    files[L"Back.png"] = device::encode_png(frame);
    files[L"Back_1.png"] = device::encode_png(frame_mask);
    device::PixelBuffer icon = pattern(40, 40, 11);
    device::PixelBuffer icon_mask;
    round_picture(icon, icon_mask);
    files[L"Icon.png"] = device::encode_png(icon);
    files[L"Icon_1.png"] = device::encode_png(icon_mask);
    const skinner::ScopedPictureFilesFactory factory(
        [&](const std::wstring&) { return std::make_unique<MemoryFiles>(files); });

    skinner::Picture back(L"/bench/skin.skn", L"Back", false);
    back.set_border_min({16, 16});
    back.set_border_max({32, 32});
    skinner::Picture icon_picture(L"/bench/skin.skn", L"Icon", false);
    skinner::Font font(2);
    font.set_spec(L"6 0 0 0 Tahoma");

    const device::BitmapId screen = device::create_bitmap(kWidth, kHeight);
    const device::BitmapId copy = device::create_bitmap(kWidth, kHeight);
    const device::DcId screen_dc = device::create_compatible_dc();
    const device::DcId copy_dc = device::create_compatible_dc();
    device::select_bitmap(screen_dc, screen);
    device::select_bitmap(copy_dc, copy);

    const auto repaint = [&] {
        skinner::Canvas canvas(screen_dc, {0, 0}, {kWidth, kHeight});
        back.draw(canvas, {0, 0}, {kWidth, kHeight});
        for (int i = 0; i < 40; ++i)
            icon_picture.draw(canvas, {8 + (i % 8) * 58, 8 + (i / 8) * 58}, {40, 40});
        for (int i = 0; i < 20; ++i) {
            font.draw_text(canvas, device::rgb(20, 20, 20),
                           L"Recording " + std::to_wstring(i + 1) + L" - 00:12:34.wav", {10, 310 + i * 16},
                           {460, 16}, skinner::HAlignment::Left, skinner::VAlignment::VCenter);
        }
    };
    repaint();  // glyphs into the cache
    if (argc > 2)
        device::save_png(*device::bitmap_pixels(screen), argv[2]);

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repaints; ++i)
        repaint();
    const double repaint_ms = ms_since(start, repaints);

    start = std::chrono::steady_clock::now();
    const int copies = repaints * 20;
    for (int i = 0; i < copies; ++i)
        device::bit_blt(copy_dc, 0, 0, kWidth, kHeight, screen_dc, 0, 0, device::Rop::SrcCopy);
    const double copy_ms = ms_since(start, copies);

    std::printf("full repaint 480x640 (nine-part background, 40 masked pictures, 20 text lines): %.3f ms\n",
                repaint_ms);
    std::printf("plain copy of the screen: %.4f ms\n", copy_ms);
    std::printf("ratio repaint / copy: %.1f\n", repaint_ms / copy_ms);
    return 0;
}
