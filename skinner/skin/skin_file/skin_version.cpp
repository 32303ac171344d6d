/*
 * Decides from the header alone whether a skin suits the device, program and screen, and converts
 * names between wide strings and UTF-16 units. The test goes through platform letter, expected
 * name and screen size in turn; an empty device list, an empty expected name or a 0 x 0 screen
 * lifts that restriction.
 */
#include "skinner/skin/skin_file/skin_version.h"

namespace skinner {

bool devices_admit_platform(std::u16string_view devices, bool smartphone) {
    return devices.empty() || devices.find(smartphone ? u'S' : u'P') != std::u16string_view::npos;
}

// Each factor is tried on all entries before the next, so a 1:1 entry wins wherever it stands in
// the list. A 480 x 640 screen with only 240 x 320 listed gives 2.
int exact_fit_scale(const SkinHeader& header, ScreenSize screen) {
    for (int k = 1; k <= 4; ++k) {
        for (const ResolutionEntry& entry : header.resolutions) {
            // 64-bit products: stored sizes are unchecked 32-bit values.
            if (std::int64_t{screen.width} == std::int64_t{k} * entry.width &&
                std::int64_t{screen.height} == std::int64_t{k} * entry.height) {
                return k;
            }
        }
    }
    return 0;
}

bool skin_version_test(const SkinHeader& header, std::u16string_view expected_name, ScreenSize screen,
                       bool smartphone, int* exact_scale) {
    // Cleared before any return, so 0 also accompanies a pass without an exact fit.
    if (exact_scale != nullptr) {
        *exact_scale = 0;
    }
    if (!devices_admit_platform(header.devices, smartphone)) {
        return false;
    }
    if (!expected_name.empty() && expected_name != header.name) {
        return false;
    }
    if (screen.width == 0 && screen.height == 0) {
        return true;
    }
    if (const int k = exact_fit_scale(header, screen); k != 0) {
        if (exact_scale != nullptr) {
            *exact_scale = k;
        }
        return true;
    }
    // A first entry of 0 x 0 admits any screen size; zero entries further on do not.
    return header.resolutions[0].width == 0 && header.resolutions[0].height == 0;
}

std::u16string to_skin_name(std::wstring_view text) {
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t c : text) {
        const auto code = static_cast<std::uint32_t>(c);
        // U+1F600 leaves 0xF600 after the subtraction and becomes 0xD83D, 0xDE00. Where wchar_t
        // has 16 bits, units are copied as they are.
        if (code >= 0x10000 && code <= 0x10FFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    return units;
}

std::wstring from_skin_name(std::u16string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else {
            // An unpaired surrogate is kept as it stands.
            wide.push_back(static_cast<wchar_t>(unit));
        }
    }
    return wide;
}

}  // namespace skinner
