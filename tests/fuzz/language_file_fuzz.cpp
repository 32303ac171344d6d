// Feeds arbitrary bytes, as a language file, to the string translator: loading must end with a table it
// can look up (the first word of the file as a key included), whatever the encoding marks, comments and
// line ends say. Nothing may crash, hang or read outside the text.
#include <cstdint>
#include <string>

#include "device/base/text_encoding.h"
#include "foundation/string_translator.h"
#include "tests/fuzz/fuzz_files.h"

using fuzz_support::require;

namespace {

const std::wstring& input_path() {
    static const std::wstring path =
        device::decode_file_name(fuzz_support::make_file("language-fuzz", ".lng"));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::write_file(device::encode_file_name(input_path()), data, size);
    liba::StringTranslator translator;
    require(translator.load(input_path()));
    require(translator.size() <= size);
    // The first run of non-blank characters is a key, unless it starts a comment or is only a mark.
    const std::wstring text = device::decode_ansi(std::string(reinterpret_cast<const char*>(data), size));
    size_t first = text.find_first_not_of(L" \t\r\n");
    if (first != std::wstring::npos) {
        const size_t end = text.find_first_of(L" \t\r\n", first);
        translator.translate(text.substr(first, end == std::wstring::npos ? end : end - first), L"none");
    }
    translator.translate(L"", L"none");
    require(translator.translate(L"\x1\x2 not a key", L"none") == L"none");
    return 0;
}
