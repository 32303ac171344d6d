/*
 * Checks how text becomes a screen size, and which dpi a screen of a given size then reports
 * through its device context, on memory backends that need no display.
 */
#include "device/screen/screen_size.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "device/gdi/gdi.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"

namespace {

TEST(ScreenSize, ParsesWidthByHeightAndFallsBackToTheDefault) {
    struct Case {
        const char* text;
        device::Size expect;
    };
    // Well-formed text can still be refused: 10x10 and 99999x320 both give 480x640, as does
    // 240x320x for its trailing letter.
    const Case cases[] = {
        {"240x320", {240, 320}},  {"640x480", {640, 480}},   {"", {480, 640}},         {"240", {480, 640}},
        {"240x", {480, 640}},     {"x320", {480, 640}},      {"-240x320", {480, 640}}, {"10x10", {480, 640}},
        {"240x320x", {480, 640}}, {"99999x320", {480, 640}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device::parse_screen_size(c.text), c.expect) << c.text;
    }
}

}  // namespace

namespace {

// The screen's resolution as the program asks for it: VGA screens are the 192-dpi handheld screens, which
// choose the menu bar's 32-pixel images.
TEST(ScreenSize, VgaScreensReport192DotsPerInch) {
    const std::pair<device::Size, int> cases[] = {
        {{240, 320}, 96}, {{320, 240}, 96}, {{480, 640}, 192}, {{640, 480}, 192}};
    for (const auto& [size, dpi] : cases) {
        // screen_dc() takes no screen, so this one must be alive during the query; it is destroyed
        // before the next size is tried.
        device::Screen screen(std::make_unique<device::MemoryScreenBackend>(size));
        EXPECT_EQ(device::get_device_caps(device::screen_dc(), device::DeviceCap::LogPixelsY), dpi)
            << size.width << "x" << size.height;
    }
}

}  // namespace
