/*
 * Compares picture sizes with each other and with the coordinates that the skin's entries use. The
 * first pass takes each picture's files and tests scale variants against the base image and masks
 * against their own image. The second walks forms and kinds down through nested controls and tests
 * the four points of each picture property. Both rely on the size maps alone, and a size that is
 * not in them skips the tests that need it.
 */
#include "tools/skin-compiler/picture_checks.h"

namespace skinc {

namespace {

std::string size_text(PictureSize size) {
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

void check_files(const std::string& file, const std::string& name, const PictureFileSizes& sizes,
                 Diagnostics& diagnostics) {
    // The scale-1 image may be absent. The variants then have nothing to be measured against, but
    // their masks are still checked.
    const auto base = sizes.find(name);
    for (int scale = 1; scale <= 4; ++scale) {
        const std::string stem = scale == 1 ? name : name + "_x" + std::to_string(scale);
        const auto image = sizes.find(stem);
        if (image == sizes.end()) {
            continue;
        }
        // With a base of 20 x 10, the "_x3" file must be exactly 60 x 30; 60 x 29 is an error.
        if (scale > 1 && base != sizes.end() &&
            !(image->second == PictureSize{base->second.width * scale, base->second.height * scale})) {
            diagnostics.errors.push_back(file + ": error: picture \"" + stem + "\" is " +
                                         size_text(image->second) + ", not " + std::to_string(scale) +
                                         " times \"" + name + "\" (" + size_text(base->second) + ")");
        }
        // A mask is compared with the image of its own scale: "Back_x2_8" with "Back_x2", not with
        // "Back".
        for (const char* mask : {"_1", "_8"}) {
            const auto found = sizes.find(stem + mask);
            if (found != sizes.end() && !(found->second == image->second)) {
                diagnostics.errors.push_back(file + ": error: mask \"" + stem + mask + "\" is " +
                                             size_text(found->second) + ", its picture " +
                                             size_text(image->second));
            }
        }
    }
}

void check_entry(const std::string& file, const Entry& entry,
                 const std::map<std::u16string, PictureFileSizes>& files, Diagnostics& diagnostics) {
    for (const Property& p : entry.properties) {
        if (p.type != PropertyType::Picture) {
            continue;
        }
        const std::string where = file + ":" + std::to_string(p.line);
        // Eight numbers form four x, y pairs: point n is at c[2 * n] and c[2 * n + 1], so one axis
        // is read in steps of two.
        const std::uint16_t* c = p.picture.coords;
        for (int axis = 0; axis < 2; ++axis) {
            // Along each axis the points may touch but not go back: 0, 4, 16, 20 passes and 0, 16,
            // 4, 20 warns. The break keeps it to one warning per property.
            if (!(c[axis] <= c[2 + axis] && c[2 + axis] <= c[4 + axis] && c[4 + axis] <= c[6 + axis])) {
                diagnostics.warnings.push_back(where + ": warning: picture \"" + utf16_to_utf8(p.name) +
                                               "\": the border does not lie between origin and end");
                break;
            }
        }
        const auto sizes = files.find(p.picture.picture);
        if (sizes == files.end()) {
            continue;
        }
        // The outer map is keyed by the UTF-16 name and the inner one by UTF-8 file stems.
        // Coordinates are tested against the scale-1 image, so a picture with only scaled files is
        // not tested.
        const auto base = sizes->second.find(utf16_to_utf8(p.picture.picture));
        if (base == sizes->second.end()) {
            continue;
        }
        for (int point = 0; point < 4; ++point) {
            // A coordinate equal to the width or height is allowed, since it marks the far edge:
            // in a picture 20 wide, 20 passes and 21 fails.
            if (c[2 * point] > base->second.width || c[2 * point + 1] > base->second.height) {
                diagnostics.errors.push_back(where + ": error: picture \"" + utf16_to_utf8(p.name) +
                                             "\": point " + std::to_string(c[2 * point]) + " " +
                                             std::to_string(c[2 * point + 1]) + " lies outside \"" +
                                             utf16_to_utf8(p.picture.picture) + "\" (" +
                                             size_text(base->second) + ")");
                break;
            }
        }
    }
    // Controls are entries too, so the recursion reaches pictures at any depth.
    for (const Entry& control : entry.controls) {
        check_entry(file, control, files, diagnostics);
    }
}

}  // namespace

void check_pictures(const SkinSource& source, const std::map<std::u16string, PictureFileSizes>& files,
                    Diagnostics& diagnostics) {
    for (const auto& [picture, sizes] : files) {
        check_files(source.file, utf16_to_utf8(picture), sizes, diagnostics);
    }
    for (const auto* list : {&source.forms, &source.kinds}) {
        for (const Entry& entry : *list) {
            check_entry(source.file, entry, files, diagnostics);
        }
    }
}

}  // namespace skinc
