#include "device/screen/screen_size.h"

#include <charconv>
#include <cstdlib>

namespace device {

namespace {

constexpr int kSmallest = 64;
constexpr int kLargest = 4096;

bool parse_side(std::string_view text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, out);
    return error == std::errc{} && ptr == end && out >= kSmallest && out <= kLargest;
}

}  // namespace

Size parse_screen_size(std::string_view text) {
    const size_t x = text.find('x');
    Size size;
    if (x == std::string_view::npos || !parse_side(text.substr(0, x), size.width) ||
        !parse_side(text.substr(x + 1), size.height)) {
        return kDefaultScreenSize;
    }
    return size;
}

Size configured_screen_size() {
    const char* text = std::getenv("TAMBERLIVOXEN_SCREEN");
    return text == nullptr ? kDefaultScreenSize : parse_screen_size(text);
}

}  // namespace device
