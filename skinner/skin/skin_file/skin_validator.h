#pragma once
// Checks that decide whether a block of bytes may be used as skin data.
//
// `validate_skin_header` is the header test every skin file gets (size, well-formed name and Devices
// fields, magic). `validate_skin_structure` goes further and proves that every link, table range, text
// and list index the lookups will follow stays inside the data, and that the trees have no cycles, so a
// damaged or hostile skin is refused at load instead of being read out of bounds later.
#include <optional>
#include <string>
#include <vector>

#include "skinner/skin/skin_file/skin_bytes.h"
#include "skinner/skin/skin_file/skin_format.h"

namespace skinner {

std::optional<SkinHeader> validate_skin_header(SkinBytes data);

// Empty when the data is safe to search; otherwise why it is not (for the log).
std::string validate_skin_structure(SkinBytes data, const SkinHeader& header);

// The picture names and font descriptions of the packed texts, in list order.
struct SkinLists {
    std::vector<std::u16string> pictures;
    std::vector<std::u16string> fonts;
};

// None when a text of the lists runs past the end of the data.
std::optional<SkinLists> read_skin_lists(SkinBytes data, const SkinHeader& header);

}  // namespace skinner
