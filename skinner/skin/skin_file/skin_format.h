#pragma once
// Layout of the compiled skin data: one read-only block that holds every form, control kind and property
// value of one look of the program. Everything is little-endian; texts are UTF-16LE with a zero unit at
// the end; offsets count bytes from the first byte of the data, and 0 in a tree link means "no entry".
// The reader never converts the block: it looks names up in place (skin_search.h) after one validation
// pass (skin_validator.h) has proved every offset, range and index safe to follow.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace skinner {

namespace skin_layout {

inline constexpr std::size_t kHeaderSize = 540;
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kNameOffset = 8;
inline constexpr std::size_t kFieldUnits = 32;  // name and Devices fields, zero included
inline constexpr std::size_t kFormRootOffset = 72;
inline constexpr std::size_t kKindRootOffset = 76;
inline constexpr std::size_t kPictureCountOffset = 80;
inline constexpr std::size_t kFontCountOffset = 84;
inline constexpr std::size_t kTextsOffset = 88;
inline constexpr std::size_t kResolutionsOffset = 92;
inline constexpr std::size_t kResolutionCount = 32;
inline constexpr std::size_t kResolutionSize = 12;
inline constexpr std::size_t kDevicesOffset = 476;

inline constexpr std::array<std::uint8_t, 8> kMagic = {0x21, 0x04, 0x3A, 0x04, 0x38, 0x04, 0x3D, 0x04};

// SkinEntry: left, right, name, then six tables of (begin, end).
inline constexpr std::size_t kEntryLeft = 0;
inline constexpr std::size_t kEntryRight = 4;
inline constexpr std::size_t kEntryName = 8;
inline constexpr std::size_t kEntryTables = 12;
inline constexpr std::size_t kEntrySize = 60;
// Form entries go on with the control tree root, the template count and the templates.
inline constexpr std::size_t kFormControlRoot = 60;
inline constexpr std::size_t kFormTemplateCount = 64;
inline constexpr std::size_t kFormTemplates = 68;
inline constexpr std::size_t kTemplateSize = 4;

// Texts addressed by 16-bit offsets must lie wholly inside this many leading bytes.
inline constexpr std::size_t kShortTextLimit = 65536;

}  // namespace skin_layout

// The six node tables of an entry, in the order they appear in it.
enum class NodeTable { Integer = 0, Point, String, Picture, Color, Font, Count };

inline constexpr std::size_t node_size(NodeTable table) {
    constexpr std::size_t sizes[] = {8, 6, 4, 20, 6, 8};
    return sizes[static_cast<std::size_t>(table)];
}

struct IntegerNode {
    static constexpr std::size_t Size = 8;
};
struct PointNode {
    static constexpr std::size_t Size = 6;
};
struct StringNode {
    static constexpr std::size_t Size = 4;
};
struct PictureNode {
    static constexpr std::size_t Size = 20;
};
struct ColorNode {
    static constexpr std::size_t Size = 6;
};
struct FontNode {
    static constexpr std::size_t Size = 8;
};

struct ResolutionEntry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The header as read from the first 540 bytes (a copy; the data itself stays untouched).
struct SkinHeader {
    std::u16string name;
    std::uint32_t form_root = 0;
    std::uint32_t kind_root = 0;
    std::uint32_t picture_count = 0;
    std::uint32_t font_count = 0;
    std::uint32_t texts_offset = 0;
    std::array<ResolutionEntry, skin_layout::kResolutionCount> resolutions{};
    std::u16string devices;
};

}  // namespace skinner
