/*
 * Reads the tag into the object's fields, and builds a complete 128-byte tag from them when
 * writing. Both directions go through has_tag, which checks the end of the file and, on success,
 * leaves the position just behind "TAG". The reading constructor depends on that position, while
 * write seeks again because has_tag has moved it. Fields are set only after all 125 bytes have
 * arrived, so a failed read leaves the defaults.
 */
#include "audio/formats/mp3/id3v1_tag.h"

#include <cstring>

#include "foundation/file.h"
#include "foundation/text_conversion.h"

namespace audio {
namespace {

// Offsets of the fields in the 125 bytes after "TAG".
constexpr int kTitle = 0, kArtist = 30, kAlbum = 60, kYear = 90, kComment = 94;
constexpr int kTrackMarker = 122, kTrack = 123, kGenre = 124, kFieldBytes = 125;

// Trailing zeros and blanks go, then everything from the first zero byte.
std::wstring read_text(const uint8_t* field, int size) {
    // A field holding "Song", a zero, "xx" and blanks first ends after "xx", then at the zero,
    // giving "Song". A field of blanks and zeros gives an empty text.
    int end = size;
    while (end > 0 && (field[end - 1] == 0 || field[end - 1] == ' ')) {
        --end;
    }
    const void* zero = std::memchr(field, 0, static_cast<size_t>(end));
    if (zero != nullptr) {
        end = static_cast<int>(static_cast<const uint8_t*>(zero) - field);
    }
    std::wstring text;
    const char* first = reinterpret_cast<const char*>(field);
    liba::ansi_text_to_wstring(text, first, first + end);
    return text;
}

// The narrow text cut to `size` bytes, not inside a multi-byte character.
void write_text(uint8_t* field, int size, const std::wstring& text) {
    const std::string narrow = liba::to_ansi_string(text);
    size_t n = std::min(narrow.size(), static_cast<size_t>(size));
    // The byte at n is the first one cut off. If it is a UTF-8 continuation byte, the cut moves
    // back to the character's first byte: with a two-byte character at 29 and 30 and a size of 30,
    // n becomes 29. No terminator is added, so the caller must pass a zeroed field.
    if (n < narrow.size()) {
        while (n > 0 && (static_cast<uint8_t>(narrow[n]) & 0xC0) == 0x80) {
            --n;
        }
    }
    std::memcpy(field, narrow.data(), n);
}

// True when the file's last 128 bytes are a tag.
bool has_tag(os::File& file) {
    const int64_t size = file.size();
    char marker[3] = {};
    return size >= Id3v1Tag::kTagBytes && file.seek(size - Id3v1Tag::kTagBytes) &&
           file.read(marker, 3) == 3 && std::memcmp(marker, "TAG", 3) == 0;
}

}  // namespace

Id3v1Tag::Id3v1Tag(const std::wstring& path) {
    os::File file(path, 0);
    *this = Id3v1Tag(file);
}

Id3v1Tag::Id3v1Tag(os::File& file) {
    if (file.has_error() || !has_tag(file)) {
        return;
    }
    uint8_t fields[kFieldBytes] = {};
    if (file.read(fields, kFieldBytes) != kFieldBytes) {
        return;
    }
    title = read_text(fields + kTitle, 30);
    artist = read_text(fields + kArtist, 30);
    album = read_text(fields + kAlbum, 30);
    year = read_text(fields + kYear, 4);
    // A zero at 122 followed by a nonzero byte marks ID3v1.1, where the comment has only 28 bytes.
    // Otherwise those two bytes belong to a 30-byte comment.
    if (fields[kTrackMarker] == 0 && fields[kTrack] != 0) {
        track = fields[kTrack];
        comment = read_text(fields + kComment, 28);
    } else {
        comment = read_text(fields + kComment, 30);
    }
    genre = fields[kGenre];
    present = true;
}

bool Id3v1Tag::write(const std::wstring& path) const {
    {
        // Mode 3 would create a missing file: find out first that it exists.
        os::File existing(path, 0);
        if (existing.has_error()) {
            return false;
        }
    }
    os::File file(path, 3);
    if (file.has_error()) {
        return false;
    }
    uint8_t tag[kTagBytes] = {'T', 'A', 'G'};
    uint8_t* fields = tag + 3;
    write_text(fields + kTitle, 30, title);
    write_text(fields + kArtist, 30, artist);
    write_text(fields + kAlbum, 30, album);
    write_text(fields + kYear, 4, year);
    write_text(fields + kComment, 28, comment);
    fields[kTrackMarker] = 0;
    fields[kTrack] = static_cast<uint8_t>(track);
    fields[kGenre] = static_cast<uint8_t>(genre);
    // A 1000-byte file with a tag is written at 872 and keeps its size; without one, the tag goes
    // at 1000 and the file grows to 1128.
    const int64_t at = has_tag(file) ? file.size() - kTagBytes : file.size();
    if (!file.seek(at)) {
        return false;
    }
    return file.write(tag, kTagBytes) == kTagBytes;
}

}  // namespace audio
