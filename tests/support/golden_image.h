#pragma once
// Golden images: a test draws into a pixel buffer and compares it, pixel for pixel (24 bits, the top
// byte ignored), with a small PNG kept in the source tree. Run the tests with TLX_UPDATE_GOLDEN=1 to
// write the PNGs anew after a deliberate change, then look at them before committing.
#include <string>

#include "device/gdi/pixel_buffer.h"

namespace testing_support {

// `name` is relative to the source tree, e.g. "tests/device/gdi/golden/blit.png". Adds a test failure
// naming the first differing pixel and the count of differing pixels.
void expect_golden(const device::PixelBuffer& pixels, const std::string& name);

// A buffer filled with one pixel value.
device::PixelBuffer filled_buffer(int width, int height, device::Pixel value);

}  // namespace testing_support
