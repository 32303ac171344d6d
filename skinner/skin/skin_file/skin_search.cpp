/*
 * Looks names up in place in the skin data and hands back byte offsets rather than copies. The
 * tree walk and the binary search over a node table share one comparison, whose sign picks the
 * side to go on with, so the data must be sorted in that same order or a present name can be
 * missed. The caller's counter is added to, not reset.
 */
#include "skinner/skin/skin_file/skin_search.h"

#include "skinner/skin/skin_file/skin_format.h"

namespace skinner {

// Both texts are read as if a zero followed them, so the shorter one sorts first: wanted "ab"
// against stored "abc" compares 0 with 'c' at i = 2 and returns -1.
int compare_skin_name(SkinBytes data, std::size_t offset, std::u16string_view wanted) {
    std::size_t i = 0;
    for (;; ++i) {
        const std::size_t at = offset + 2 * i;
        // The end of the data counts as the end of the stored text.
        const char16_t stored = fits(data, at, 2) ? read_u16(data, at) : 0;
        const char16_t unit = i < wanted.size() ? wanted[i] : 0;
        if (unit != stored) {
            return unit < stored ? -1 : 1;
        }
        if (unit == 0) {
            return 0;
        }
    }
}

std::optional<std::uint32_t> find_entry(SkinBytes data, std::uint32_t root, std::u16string_view name,
                                        int& compare_counter) {
    using namespace skin_layout;
    // Ends the walk if links form a loop: 600 bytes of data allow 600 / 60 + 1 = 11 steps.
    std::size_t steps_left = data.size() / kEntrySize + 1;
    std::uint32_t at = root;
    while (at != 0 && steps_left-- > 0 && fits(data, at, kEntrySize)) {
        ++compare_counter;
        const int order = compare_skin_name(data, read_u32(data, at + kEntryName), name);
        if (order == 0) {
            return at;
        }
        at = read_u32(data, at + (order < 0 ? kEntryLeft : kEntryRight));
    }
    return std::nullopt;
}

std::optional<std::uint32_t> find_node(SkinBytes data, std::uint32_t begin, std::uint32_t end,
                                       std::size_t node_size, std::u16string_view name,
                                       int& compare_counter) {
    // Also keeps the unsigned subtraction and the division below valid.
    if (node_size == 0 || begin > end || end > data.size()) {
        return std::nullopt;
    }
    std::size_t lo = 0;
    // Leftover bytes that do not fill a node are ignored: 50 bytes of 20-byte nodes give 2.
    std::size_t hi = (end - begin) / node_size;
    // The name, if present, lies in [lo, hi); hi itself is already ruled out.
    while (lo != hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::size_t node = begin + mid * node_size;
        ++compare_counter;
        const int order = compare_skin_name(data, read_u16(data, node), name);
        if (order == 0) {
            return static_cast<std::uint32_t>(node);
        }
        if (order > 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> find_node20(SkinBytes data, std::uint32_t begin, std::uint32_t end,
                                         std::u16string_view name, int& compare_counter) {
    return find_node(data, begin, end, 20, name, compare_counter);
}
std::optional<std::uint32_t> find_node8(SkinBytes data, std::uint32_t begin, std::uint32_t end,
                                        std::u16string_view name, int& compare_counter) {
    return find_node(data, begin, end, 8, name, compare_counter);
}
std::optional<std::uint32_t> find_node6(SkinBytes data, std::uint32_t begin, std::uint32_t end,
                                        std::u16string_view name, int& compare_counter) {
    return find_node(data, begin, end, 6, name, compare_counter);
}
std::optional<std::uint32_t> find_node4(SkinBytes data, std::uint32_t begin, std::uint32_t end,
                                        std::u16string_view name, int& compare_counter) {
    return find_node(data, begin, end, 4, name, compare_counter);
}

}  // namespace skinner
