// Device contexts over a window surface, as paint code gets them between begin_paint and end_paint.
#include "device/gdi/paint_dc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "device/gdi/gdi.h"
#include "device/gdi/picture_codec.h"
#include "device/gdi/surface_png.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(PaintDc, DrawsIntoTheSurfaceInClientCoordinatesInsideThePaintBox) {
    device::PaintInfo info;
    info.surface = std::make_shared<device::WindowSurface>(device::Size{20, 10});
    info.origin = {4, 2};       // the child's client (0, 0) in the top-level surface
    info.paint = {0, 0, 6, 5};  // client coordinates
    const device::DcId dc = device::create_paint_dc(info);
    ASSERT_TRUE(dc);
    // Reaches far outside the paint box on all sides, so the pixels left at 0 below prove the
    // clipping.
    device::fill_rect(dc, {-10, -10, 100, 100}, device::rgb(0x12, 0x34, 0x56));
    EXPECT_EQ(info.surface->pixel(4, 2), 0x123456u) << "client (0, 0)";
    // The box's right and bottom are exclusive, so its last client pixel is (5, 4); adding the
    // origin (4, 2) gives (9, 6) on the surface.
    EXPECT_EQ(info.surface->pixel(9, 6), 0x123456u) << "last pixel of the paint box";
    EXPECT_EQ(info.surface->pixel(10, 6), 0u);
    EXPECT_EQ(info.surface->pixel(3, 2), 0u);
    // Reading goes through the same origin shift, and returns a colour as rgb() builds it, not the
    // surface's own pixel value.
    EXPECT_EQ(device::get_pixel(dc, 0, 0), device::rgb(0x12, 0x34, 0x56));
    // Fetched before the release, since the DC can't be asked for it afterwards.
    const auto bitmap = device::selected_bitmap(dc);
    device::release_paint_dc(dc);
    EXPECT_FALSE(device::get_bitmap_info(bitmap)) << "the bitmap over the surface went with the DC";
    EXPECT_FALSE(device::create_paint_dc(device::PaintInfo{})) << "no surface";
}

TEST(PaintDc, SurfaceScreenshot) {
    device::WindowSurface surface(device::Size{3, 2});
    // Three different channel values at an off-diagonal corner would expose swapped channels or
    // swapped coordinates.
    surface.set_pixel(2, 1, 0x00ABCDEF);
    testing_support::TempDir dir;
    ASSERT_TRUE(device::save_surface_png(surface, dir.file("shot.png")));
    std::ifstream in(dir.file("shot.png"), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto picture = device::decode_png(bytes);
    ASSERT_EQ(picture.status, device::DecodeStatus::Ok);
    EXPECT_EQ(picture.pixels.at(2, 1), 0x00ABCDEFu);
    EXPECT_EQ(picture.pixels.at(0, 0), 0u);
    EXPECT_FALSE(device::save_surface_png(device::WindowSurface{}, dir.file("empty.png")));
}

}  // namespace
