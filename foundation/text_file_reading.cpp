/*
 * Decides from the byte count and the first two bytes how the remainder of a stream is decoded.
 * read_exactly gathers bytes in a local string and hands them over only when complete, so a
 * caller's string is never half filled. read_text builds on read_rest and returns one wide text in
 * either case.
 */
#include "foundation/text_file_reading.h"

#include <algorithm>

#include "device/base/text_encoding.h"
#include "foundation/convert.h"

namespace liba {
namespace {

// Reads exactly n bytes into out, in pieces an int can count. False on a short read.
bool read_exactly(ResourceReader& reader, int64_t n, std::string& out) {
    std::string bytes;
    bytes.resize(static_cast<size_t>(n));
    int64_t done = 0;
    while (done < n) {
        const int chunk = static_cast<int>(std::min<int64_t>(n - done, 1 << 30));
        const int got = reader.read(bytes.data() + done, chunk);
        if (got <= 0) {
            return false;
        }
        done += got;
    }
    out = std::move(bytes);
    return true;
}

}  // namespace

bool read_rest(ResourceReader& reader, std::string& narrow, std::wstring& wide, int64_t max_bytes) {
    const int64_t n = std::max<int64_t>(0, std::min(reader.size() - reader.position(), max_bytes));
    // UTF-16LE comes in two-byte units, so an odd count such as 5 cannot be one, and below 2 there
    // is no room for a mark. Zero bytes give an empty narrow text.
    if (n % 2 != 0 || n < 2) {
        std::string bytes;
        if (read_exactly(reader, n, bytes)) {
            narrow = std::move(bytes);
        }
        return false;
    }
    std::string mark;
    if (!read_exactly(reader, 2, mark)) {
        return false;
    }
    std::string rest;
    const bool complete = read_exactly(reader, n - 2, rest);
    if (mark == "\xFF\xFE") {
        if (complete) {
            wide = device::decode_utf16le(rest);
        }
        // The mark alone settles the answer: a short read still returns true with wide untouched,
        // which read_text turns into an empty text.
        return true;
    }
    if (complete) {
        narrow = mark + rest;
    }
    return false;
}

std::wstring read_text(ResourceReader& reader, int64_t max_bytes) {
    std::string narrow;
    std::wstring wide;
    if (read_rest(reader, narrow, wide, max_bytes)) {
        return wide;
    }
    std::wstring text;
    liba::convert<std::string, std::wstring>(narrow, text);
    return text;
}

}  // namespace liba
