#pragma once
// Turns a skin source into a skin file: compiles it, finds the pictures of its picture list beside the
// source and packs the data and the pictures into a zip of stored entries (or writes the bare data).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/skin-compiler/skin_source.h"
#include "tools/skin-compiler/skin_writer.h"

namespace skinc {

struct PackageOptions {
    bool plain = false;                        // write the skin data itself, no archive, no pictures
    bool allow_missing_pictures = false;       // a picture without a file is a warning, not an error
    std::vector<std::string> picture_folders;  // searched after the source's folder (rendered artwork)
    std::vector<std::string> require_lists;    // lists of names the skin must hold (name_check.h)
};

struct LooseFile {
    std::string name;  // file name to place beside the skin file
    std::vector<std::uint8_t> bytes;
};

struct SkinPackage {
    std::vector<std::uint8_t> file;  // the skin file
    std::vector<LooseFile> loose;    // PNG and JPEG pictures, which are found only as loose files
    CompiledSkin compiled;
};

// `data_entry` names the skin data inside the archive ("Default.skin"). Pictures are looked up in
// `picture_folder`, then in the option's further folders: "<name>.gif" or ".bmp" (and their variants
// "<name>_*") go into the archive,
// ".png" and ".jpg" become loose files.
SkinPackage package_skin(const SkinSource& source, const std::string& data_entry,
                         const std::string& picture_folder, const PackageOptions& options,
                         Diagnostics& diagnostics);

// Reads, compiles and packages the source file at `source_path` (pictures beside it).
SkinPackage build_skin_file(const std::string& source_path, const std::string& data_entry,
                            const PackageOptions& options, Diagnostics& diagnostics);

}  // namespace skinc
