/*
 * Gets skin data out of a file that is either an archive with a "skin" entry or the plain data
 * itself. Bytes in memory go through `walk_stored_entries`, `locate_skin_data` and
 * `extract_skin_data`, which read the local headers directly; a path goes through ZipFile first
 * and is opened as a plain file only when no entry matches. In both cases the first matching entry
 * wins, and data that comes up short is logged and returned as an empty vector. The version checks
 * need only the header, so they accept data that is cut off after it.
 */
#include "skinner/skin/skin_file/skin_archive.h"

#include <algorithm>
#include <cctype>
#include "device/base/text_encoding.h"
#include "foundation/file.h"
#include "foundation/zip_file.h"
#include "skinner/skin/skin_file/skin_format.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "skinner/skin/skin_file/skin_validator.h"
#include "skinner/skin/skin_file/skin_version.h"
#include "skinner/skin/skin_platform.h"

namespace skinner {

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;

}  // namespace

// Steps from one local header to the next by adding up lengths: a header at 0 with an 8-byte name,
// no extra field and 100 bytes of data puts the data at 38 and the next header at 138. Data that
// does not start with the signature gives an empty list, and the archive's central directory ends
// the walk because its signature differs.
std::vector<StoredEntry> walk_stored_entries(SkinBytes archive) {
    std::vector<StoredEntry> entries;
    std::size_t at = 0;
    while (fits(archive, at, kLocalHeaderSize) && read_u32(archive, at) == kLocalHeaderSignature) {
        const std::uint16_t flags = read_u16(archive, at + 6);
        const std::uint16_t method = read_u16(archive, at + 8);
        const std::uint32_t packed = read_u32(archive, at + 18);
        const std::uint32_t size = read_u32(archive, at + 22);
        const std::uint16_t name_length = read_u16(archive, at + 26);
        const std::uint16_t extra_length = read_u16(archive, at + 28);
        // Only uncompressed entries can be used in place. With the descriptor flag, the real sizes
        // may follow the data, so the next header could not be found from this one.
        if (method != 0 || packed != size || (flags & kDataDescriptorFlag) != 0 ||
            !fits(archive, at + kLocalHeaderSize, std::size_t{name_length} + extra_length)) {
            break;
        }
        StoredEntry entry;
        const auto* name = reinterpret_cast<const char*>(archive.data() + at + kLocalHeaderSize);
        entry.name.assign(name, name_length);
        entry.data_offset = at + kLocalHeaderSize + name_length + extra_length;
        entry.size = size;
        // A cut-off entry is still listed, marked incomplete, so that `locate_skin_data` can tell
        // a damaged archive from plain data. The walk ends there, as the next header would lie
        // beyond the end.
        entry.complete = fits(archive, entry.data_offset, size);
        entries.push_back(std::move(entry));
        if (!entries.back().complete) {
            break;
        }
        at = entries.back().data_offset + size;
    }
    return entries;
}

bool has_skin_extension(const std::wstring& entry_name) {
    return has_skin_extension(device::encode_ansi(entry_name));
}

// The folder part is cut off first so that a dot in it does not count: "a.skin/readme" fails,
// while "skins\Blue.SKIN" passes.
bool has_skin_extension(const std::string& entry_name) {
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
    // Without a matching entry the whole file counts as plain data, whatever it holds; rejecting
    // it is left to the header check.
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

namespace {

// Reads up to `wanted` bytes of a stream (its read takes int counts).
template <typename Stream>
std::vector<std::uint8_t> read_up_to(Stream& stream, std::int64_t wanted) {
    // A negative size becomes an empty buffer instead of a huge allocation.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(wanted > 0 ? wanted : 0));
    std::size_t got = 0;
    while (got < bytes.size()) {
        // Chunks of at most 1 MiB keep the count within int: 3000000 bytes are asked for as
        // 1048576, 1048576 and 902848. A stream may return less, and the loop asks again for the
        // rest.
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - got, 1 << 20));
        const int n = stream.read(bytes.data() + got, chunk);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the unread tail, so the vector's size tells the caller how much really came.
    bytes.resize(got);
    return bytes;
}

// The first `limit` bytes (all when negative) of the skin data of a file; `short_read` tells whether
// fewer bytes came than the entry or file holds (within the limit).
std::vector<std::uint8_t> read_skin_bytes(const std::wstring& path, std::int64_t limit, bool& from_archive,
                                          bool& short_read) {
    {
        // The enclosing block destroys the ZipFile before the same path is opened again as a plain
        // file.
        liba::ZipFile zip(path);
        for (std::wstring name = zip.next_entry(); !name.empty(); name = zip.next_entry()) {
            if (has_skin_extension(name)) {
                const std::int64_t wanted = limit < 0 ? zip.size() : std::min(limit, zip.size());
                from_archive = true;
                auto bytes = read_up_to(zip, wanted);
                short_read = static_cast<std::int64_t>(bytes.size()) < wanted;
                return bytes;
            }
        }
    }
    os::File file(path, 0);
    const std::int64_t size = file.size();
    const std::int64_t wanted = limit < 0 ? size : std::min(limit, size);
    from_archive = false;
    auto bytes = read_up_to(file, wanted);
    short_read = static_cast<std::int64_t>(bytes.size()) < wanted;
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> read_skin_data(const std::wstring& path) {
    bool from_archive = false;
    bool short_read = false;
    auto bytes = read_skin_bytes(path, -1, from_archive, short_read);
    if (short_read) {
        skin_log(L"Error: skin [" + path +
                 (from_archive ? L"] failed to load from archive\n" : L"] failed to load\n"));
        return {};
    }
    return bytes;
}

std::vector<std::string> archive_entry_names(const std::wstring& path) {
    std::vector<std::string> names;
    liba::ZipFile zip(path);
    for (std::wstring name = zip.next_entry(); !name.empty(); name = zip.next_entry()) {
        names.push_back(device::encode_ansi(name));
    }
    return names;
}

bool check_skin_bytes_version(SkinBytes file, const std::wstring& expected_name, ScreenSize screen) {
    const LocatedSkinData found = locate_skin_data(file);
    // An entry may claim more bytes than the file has; what counts here is that the header is
    // really present.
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
    bool from_archive = false;
    bool short_read = false;
    const auto header_bytes = read_skin_bytes(path, skin_layout::kHeaderSize, from_archive, short_read);
    // The bytes are already taken out of the archive, so the inner call normally sees them as
    // plain data. `short_read` can be ignored, since too few bytes fail the size test there.
    return check_skin_bytes_version(header_bytes, expected_name, screen);
}

}  // namespace skinner
