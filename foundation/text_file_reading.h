#pragma once
// Reading the rest of a stream as one text.
//
// A text is UTF-16LE when it starts with the byte-order mark FF FE and has an even number of bytes (the
// mark is dropped); otherwise its bytes are "ANSI" text, mark included (UTF-8, or Windows-1252 when the
// bytes are not valid UTF-8).
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/resource_streams.h"

namespace liba {

// Reads at most `max_bytes` of what is left of the stream. True when the text went to `wide` (UTF-16LE),
// false when it went to `narrow` or nothing complete was read; a short read leaves the string it was
// meant for untouched.
bool read_rest(ResourceReader& reader, std::string& narrow, std::wstring& wide,
               int64_t max_bytes = std::numeric_limits<int64_t>::max());

// read_rest, with narrow text widened.
std::wstring read_text(ResourceReader& reader, int64_t max_bytes = std::numeric_limits<int64_t>::max());

}  // namespace liba
