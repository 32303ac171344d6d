#pragma once
// Byte encodings of wide text at the edges of the program.
//
// In memory text is std::wstring (UTF-32 on Linux). Bytes meet it in three forms:
//  - "ANSI" text (plain text files, narrow strings): written as UTF-8; read as UTF-8 when the bytes are
//    valid UTF-8, otherwise every byte as Windows-1252 (decided once per call, so one text never mixes).
//  - UTF-16LE (log file, skin data, language files with FF FE, copy-data payloads): pairs combine into one
//    character; a lone surrogate is kept as its code unit so nothing is lost.
//  - File names: UTF-8, but a name that is not valid UTF-8 must survive a round trip untouched, so each
//    undecodable byte b becomes the character U+DC00+b and is turned back into b on the way out.
#include <cstddef>
#include <string>
#include <string_view>

namespace device {

bool is_valid_utf8(std::string_view bytes);

// UTF-8 when valid, else Windows-1252, as above.
std::wstring decode_ansi(std::string_view bytes);
// UTF-8. Characters outside Unicode are written as U+FFFD.
std::string encode_ansi(std::wstring_view text);

// The Windows-1252 reading of each byte, whatever the bytes are.
std::wstring decode_cp1252(std::string_view bytes);

// An odd trailing byte is ignored.
std::wstring decode_utf16le(std::string_view bytes);
std::string encode_utf16le(std::wstring_view text);
// Number of UTF-16 code units the text takes (characters above U+FFFF count two).
std::size_t utf16_length(std::wstring_view text);

std::wstring decode_file_name(std::string_view bytes);
std::string encode_file_name(std::wstring_view name);

}  // namespace device
