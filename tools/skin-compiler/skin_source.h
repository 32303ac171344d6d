#pragma once
// The skin source: a small line-based text (see README.md) describing one skin's forms, kinds, controls
// and typed properties. This file holds the parsed model and the parser; skin_writer.h turns the model
// into compiled skin data. No project library is used, so tests can build skins from these files alone.
#include <cstdint>
#include <string>
#include <vector>

namespace skinc {

enum class PropertyType { Integer = 0, Point, String, Picture, Color, Font };

struct PictureValue {
    std::u16string picture;        // name in the picture list, without extension
    std::uint16_t coords[8] = {};  // origin x y, border min x y, border max x y, end x y
    bool stretch = false;
};

struct Property {
    PropertyType type = PropertyType::Integer;
    std::u16string name;
    std::int32_t integer = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::u16string text;  // string value, or the font description
    PictureValue picture;
    std::uint8_t color[4] = {};
    int line = 0;
};

struct Entry {
    std::u16string name;
    std::vector<Property> properties;
    std::vector<Entry> controls;                                       // forms only
    std::vector<std::pair<std::u16string, std::u16string>> templates;  // forms only: (id, kind)
    int line = 0;
};

struct SkinSource {
    std::string file;  // source path, for messages and to find pictures
    std::u16string name;
    std::u16string devices;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resolutions;
    std::vector<std::u16string> pictures;  // declared with "pictures", listed first in this order
    std::vector<Entry> forms;
    std::vector<Entry> kinds;
};

struct Diagnostics {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    bool ok() const { return errors.empty(); }
};

// Parses source text; `file` names it in messages. Errors leave the model partly filled.
SkinSource parse_skin_source(const std::string& text, const std::string& file, Diagnostics& diagnostics);

// UTF-8 to UTF-16 code units (each byte of a malformed sequence becomes U+FFFD; sources holding one are
// refused before, with their line) and back for messages.
std::u16string utf8_to_utf16(const std::string& text);
// Where the first malformed UTF-8 sequence of the text starts, or npos when it is well formed.
std::size_t malformed_utf8_at(const std::string& text);
std::string utf16_to_utf8(const std::u16string& text);

}  // namespace skinc
