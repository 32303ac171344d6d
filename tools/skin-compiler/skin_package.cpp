/*
 * Takes a skin from its source text to the finished file in stages: read, parse, check the
 * required names, compile, then collect the picture files and pack them. The stages share one
 * Diagnostics, and errors found before the packing end the work early. Errors about pictures do
 * not, so a package can hold a file although errors were reported, and callers need to look at the
 * diagnostics first.
 */
#include "tools/skin-compiler/skin_package.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "tools/skin-compiler/name_check.h"
#include "tools/skin-compiler/picture_checks.h"
#include "tools/skin-compiler/zip_writer.h"

namespace skinc {

namespace fs = std::filesystem;

namespace {

// An unreadable file and an empty one both give an empty vector. A caller that needs the
// difference must test for it.
std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool is_picture_extension(const std::string& extension) {
    return extension == ".gif" || extension == ".bmp" || extension == ".png" || extension == ".jpg";
}

// Files of one picture: "<name>.<ext>" and its variants "<name>_<anything>.<ext>", in name order.
std::vector<fs::path> picture_files(const fs::path& folder, const std::string& name, bool& base_found) {
    std::vector<fs::path> found;
    base_found = false;
    // With an error code, a folder that cannot be opened gives an empty walk instead of an
    // exception, so it counts as holding no pictures.
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        if (!item.is_regular_file()) {
            continue;
        }
        const std::string extension = lower(item.path().extension().string());
        const std::string stem = item.path().stem().string();
        if (!is_picture_extension(extension)) {
            continue;
        }
        // The extension matches in any case, the stem only exactly. For "button", "button_150" is
        // a variant, while "buttons" and a bare "button_" are not.
        if (stem == name) {
            base_found = true;
            found.push_back(item.path());
        } else if (stem.size() > name.size() + 1 && stem.compare(0, name.size() + 1, name + "_") == 0) {
            found.push_back(item.path());
        }
    }
    // Directory order is unspecified. Sorting gives the same packing order on each run.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

SkinPackage package_skin(const SkinSource& source, const std::string& data_entry,
                         const std::string& picture_folder, const PackageOptions& options,
                         Diagnostics& diagnostics) {
    SkinPackage package;
    package.compiled = compile_skin(source, diagnostics);
    if (!diagnostics.ok()) {
        return package;
    }
    // Returns before any folder is searched, so a plain build reports no missing pictures.
    if (options.plain) {
        package.file = package.compiled.data;
        return package;
    }
    ZipWriter zip;
    zip.add(data_entry, package.compiled.data);
    // One file can match two pictures: "button_hot.gif" is a variant of "button" and the base file
    // of "button_hot". This set keeps it from being packed twice.
    std::set<fs::path> packed;
    std::map<std::u16string, PictureFileSizes> sizes;
    for (const std::u16string& picture : package.compiled.pictures) {
        const std::string name = utf16_to_utf8(picture);
        bool base_found = false;
        std::vector<fs::path> files;
        std::vector<std::string> folders{picture_folder};
        folders.insert(folders.end(), options.picture_folders.begin(), options.picture_folders.end());
        // The source's own folder comes first, so its files lead the list and their sizes win
        // below. A base file in one of the folders is enough.
        for (const std::string& folder : folders) {
            bool found_here = false;
            for (const fs::path& file : picture_files(folder, name, found_here)) {
                files.push_back(file);
            }
            base_found = base_found || found_here;
        }
        for (const fs::path& file : files) {
            if (!packed.insert(file).second) {
                continue;
            }
            const std::string extension = lower(file.extension().string());
            std::vector<std::uint8_t> bytes = read_bytes(file);
            // Must run before the bytes are moved into the loose list. A file whose size cannot be
            // read is still packed, just without a size.
            if (const auto size = picture_size(bytes)) {
                sizes[picture].emplace(file.stem().string(), *size);  // the first file of a stem counts
            }
            if (extension == ".gif" || extension == ".bmp") {
                zip.add(file.filename().string(), bytes);
            } else {
                package.loose.push_back({file.filename().string(), std::move(bytes)});
            }
        }
        // Variants alone do not satisfy a picture; it needs a file with exactly its name.
        if (!base_found) {
            const std::string message =
                source.file + ": " + (options.allow_missing_pictures ? "warning" : "error") + ": picture \"" +
                name + "\" has no .gif, .bmp, .png or .jpg file in " + picture_folder +
                (options.picture_folders.empty() ? "" : " or the further picture folders");
            (options.allow_missing_pictures ? diagnostics.warnings : diagnostics.errors).push_back(message);
        }
    }
    // Waits until the loop has gathered the sizes of all pictures.
    check_pictures(source, sizes, diagnostics);
    package.file = zip.finish();
    return package;
}

SkinPackage build_skin_file(const std::string& source_path, const std::string& data_entry,
                            const PackageOptions& options, Diagnostics& diagnostics) {
    const std::vector<std::uint8_t> bytes = read_bytes(source_path);
    // Only a source that does not exist is reported here. An empty one goes on to the parser,
    // which reports the missing "skin NAME" line.
    if (bytes.empty() && !fs::exists(source_path)) {
        diagnostics.errors.push_back(source_path + ": error: cannot read the skin source");
        return {};
    }
    const SkinSource source =
        parse_skin_source(std::string(bytes.begin(), bytes.end()), source_path, diagnostics);
    // Every list is checked before the test below, so one run shows the parse errors and all the
    // missing names together.
    for (const std::string& list : options.require_lists) {
        check_required_names(source, list, diagnostics);
    }
    if (!diagnostics.ok()) {
        return {};
    }
    // A bare file name has no parent path, and an empty path would not open as a folder.
    fs::path folder = fs::path(source_path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    return package_skin(source, data_entry, folder.string(), options, diagnostics);
}

}  // namespace skinc
