#include "device/screen/screen_size.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenSize, ParsesWidthByHeightAndFallsBackToTheDefault) {
    struct Case {
        const char* text;
        device::Size expect;
    };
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
