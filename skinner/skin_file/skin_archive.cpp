/*
 * Finds the skin data in a file that is either a plain skin or an archive holding one, then copies
 * it out or tests its version. The archive is read by stepping from one local header to the next,
 * without its central directory, and the first entry with a "skin" extension wins. Loading needs
 * that entry to be complete, while the version test needs only its header bytes. Both paths share
 * the same lookup, so they agree on which data is the skin.
 */
#include "skinner/skin_file/skin_archive.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "device/base/text_encoding.h"
#include "skinner/skin_file/skin_format.h"
#include "skinner/skin_file/skin_report.h"
#include "skinner/skin_file/skin_validator.h"
#include "skinner/skin_file/skin_version.h"
#include "skinner/skin_platform.h"

namespace skinner {

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;

}  // namespace

std::vector<StoredEntry> walk_stored_entries(SkinBytes archive) {
    std::vector<StoredEntry> entries;
    std::size_t at = 0;
    // The walk ends at the first bytes that are not a local header, normally the central
    // directory. A plain skin file gives no entries for the same reason.
    while (fits(archive, at, kLocalHeaderSize) && read_u32(archive, at) == kLocalHeaderSignature) {
        const std::uint16_t flags = read_u16(archive, at + 6);
        const std::uint16_t method = read_u16(archive, at + 8);
        const std::uint32_t packed = read_u32(archive, at + 18);
        const std::uint32_t size = read_u32(archive, at + 22);
        const std::uint16_t name_length = read_u16(archive, at + 26);
        const std::uint16_t extra_length = read_u16(archive, at + 28);
        // Only uncompressed entries with their sizes in the header can be used in place. Any other
        // entry ends the walk instead of being skipped, so entries behind it are not found.
        if (method != 0 || packed != size || (flags & kDataDescriptorFlag) != 0 ||
            !fits(archive, at + kLocalHeaderSize, std::size_t{name_length} + extra_length)) {
            break;
        }
        StoredEntry entry;
        const auto* name = reinterpret_cast<const char*>(archive.data() + at + kLocalHeaderSize);
        entry.name.assign(name, name_length);
        // A header at 0 with an 8-byte name and no extra field puts the data at 30 + 8 = 38; with
        // a size of 100 the next header is expected at 138.
        entry.data_offset = at + kLocalHeaderSize + name_length + extra_length;
        entry.size = size;
        // A cut-off entry is still listed, marked incomplete. Otherwise a truncated archive would
        // look like one without a skin and be taken for a plain file.
        entry.complete = fits(archive, entry.data_offset, size);
        entries.push_back(std::move(entry));
        if (!entries.back().complete) {
            break;
        }
        at = entries.back().data_offset + size;
    }
    return entries;
}

bool has_skin_extension(const std::string& entry_name) {
    // The folder part goes first, so that a dot in a folder name, as in "my.skin/readme", is not
    // taken for the extension.
    const std::size_t slash = entry_name.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? entry_name : entry_name.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string extension = file.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "skin";
}

LocatedSkinData locate_skin_data(SkinBytes file) {
    for (const StoredEntry& entry : walk_stored_entries(file)) {
        if (has_skin_extension(entry.name)) {
            return {SkinDataSource::Archive, entry.data_offset, entry.size, entry.complete};
        }
    }
    return {SkinDataSource::Plain, 0, file.size(), true};
}

std::vector<std::uint8_t> extract_skin_data(SkinBytes file, const std::wstring& path) {
    const LocatedSkinData found = locate_skin_data(file);
    if (!found.complete) {
        skin_log(L"Error: skin [" + path + L"] failed to load from archive\n");
        return {};
    }
    const auto begin = file.begin() + static_cast<std::ptrdiff_t>(found.offset);
    return std::vector<std::uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(found.size));
}

std::optional<std::vector<std::uint8_t>> load_skin_file_bytes(const std::wstring& path) {
    std::ifstream in(device::encode_file_name(path), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// An unreadable file and a cut-off archive entry both give an empty result; only the latter is
// logged here.
std::vector<std::uint8_t> read_skin_data(const std::wstring& path) {
    const auto bytes = load_skin_file_bytes(path);
    if (!bytes) {
        return {};
    }
    return extract_skin_data(*bytes, path);
}

bool check_skin_bytes_version(SkinBytes file, const std::wstring& expected_name, ScreenSize screen) {
    const LocatedSkinData found = locate_skin_data(file);
    // The entry's stated size may exceed what the file holds: 5000 stated with 3000 bytes left
    // gives 3000. A cut-off skin can therefore still pass the version test, though
    // extract_skin_data refuses it.
    const std::size_t available = std::min(found.size, file.size() - found.offset);
    if (available < skin_layout::kHeaderSize) {
        return false;
    }
    const auto header = validate_skin_header(file.subspan(found.offset, skin_layout::kHeaderSize));
    if (!header) {
        return false;
    }
    return skin_version_test(*header, to_skin_name(expected_name), screen, skin_is_smartphone(), nullptr);
}

bool check_skin_file_version(const std::wstring& path, const std::wstring& expected_name, ScreenSize screen) {
    const auto bytes = load_skin_file_bytes(path);
    return bytes && check_skin_bytes_version(*bytes, expected_name, screen);
}

}  // namespace skinner
