#pragma once
// The 128-byte ID3v1 tag at the end of an MP3 file: "TAG", then title, artist, album (30 bytes each),
// year (4), comment (28, a zero byte and the track number: ID3v1.1) and genre (1). Texts are the
// system's narrow text, padded with zero bytes.
//
// A tag is there only when the file's last 128 bytes start with "TAG": a title, a comment or audio data
// that happens to hold those letters never moves the tag, so writing never lands on audio. Writing
// replaces an existing tag in place or appends one; it never creates a missing file. Tags are always
// written in ID3v1.1 form.
#include <string>

namespace os {
class File;
}

namespace audio {

class Id3v1Tag {
  public:
    Id3v1Tag() = default;
    // Reads the tag of the file; a file without one (or that does not open) leaves the fields empty.
    explicit Id3v1Tag(const std::wstring& path);
    // Reads the tag of a file opened already; its position is left undefined.
    explicit Id3v1Tag(os::File& file);

    // Writes the fields as the file's tag; true when the whole tag was written.
    bool write(const std::wstring& path) const;

    std::wstring title;
    std::wstring artist;
    std::wstring album;
    std::wstring year;
    std::wstring comment;
    int track = 0;  // 0: none
    int genre = 0;  // 0-255
    bool present = false;

    static constexpr int kTagBytes = 128;
};

}  // namespace audio
