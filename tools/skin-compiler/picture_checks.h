#pragma once
// Checks of a skin's pictures against its files: every picture rectangle lies inside its picture, each
// scale variant "<name>_xN" is exactly N times the picture, and each mask ("_1", "_8") has the size of
// the image it masks. Pictures whose size is unknown (no file, unknown format) are not checked.
#include <map>
#include <string>

#include "tools/skin-compiler/picture_size.h"
#include "tools/skin-compiler/skin_source.h"

namespace skinc {

// File stem ("Back", "Back_x2", "Back_1") to its size, for the files of one picture.
using PictureFileSizes = std::map<std::string, PictureSize>;

void check_pictures(const SkinSource& source, const std::map<std::u16string, PictureFileSizes>& files,
                    Diagnostics& diagnostics);

}  // namespace skinc
