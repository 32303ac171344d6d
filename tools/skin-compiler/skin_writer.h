#pragma once
// Compiles a parsed skin source into skin data: the 540-byte header, a pool of every text addressed by
// 16-bit offsets (kept inside the first 64 KiB), node tables sorted by UTF-16 code units, entries linked
// as balanced binary search trees, and the packed picture names and font descriptions.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/skin-compiler/skin_source.h"

namespace skinc {

struct CompiledSkin {
    std::vector<std::uint8_t> data;
    std::vector<std::u16string> pictures;  // the picture list, in index order
    std::vector<std::u16string> fonts;     // the font list, in index order
};

// Errors (empty data) for what the format cannot hold; a warning for every form name that begins with
// another form's name, because a lookup of the shorter name also chooses among the longer ones.
CompiledSkin compile_skin(const SkinSource& source, Diagnostics& diagnostics);

}  // namespace skinc
