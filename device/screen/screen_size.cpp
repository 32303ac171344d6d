/*
 * Reads a screen size written as width, "x" and height, and falls back to the default when the
 * text breaks that form. Both public functions share one strict parser; the one that reads the
 * environment also reports a bad text.
 */
#include "device/screen/screen_size.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace device {

namespace {

constexpr int kSmallest = 64;
constexpr int kLargest = 4096;

bool parse_side(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, out);
    // The whole side must be digits, since from_chars stops at the first other character and `ptr`
    // then falls short of `end`. "240x320x1" splits at its first "x", leaving "320x1" as the
    // height, which is refused.
    return error == std::errc{} && ptr == end && out >= kSmallest && out <= kLargest;
}

// Two numbers from kSmallest to kLargest joined by an "x"; nothing otherwise.
std::optional<Size> read_screen_size(std::string_view text) {
    const size_t x = text.find('x');
    Size size;
    if (x == std::string_view::npos || !parse_side(text.substr(0, x), size.width) ||
        !parse_side(text.substr(x + 1), size.height)) {
        return std::nullopt;
    }
    return size;
}

}  // namespace

Size parse_screen_size(std::string_view text) {
    return read_screen_size(text).value_or(kDefaultScreenSize);
}

Size configured_screen_size() {
    const char* text = std::getenv("TAMBERLIVOXEN_SCREEN");
    if (text == nullptr) {
        return kDefaultScreenSize;
    }
    const std::optional<Size> size = read_screen_size(text);
    if (!size) {
        std::fprintf(stderr, "tamberlivoxen: TAMBERLIVOXEN_SCREEN=\"%s\" is not WIDTHxHEIGHT; using %dx%d\n", text,
                     kDefaultScreenSize.width, kDefaultScreenSize.height);
        return kDefaultScreenSize;
    }
    return *size;
}

}  // namespace device
