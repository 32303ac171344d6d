// Feeds arbitrary text to the skin compiler's source parser. A source that parses is compiled, and what
// the compiler writes must pass the reader's own header and structure checks, with its picture and font
// lists as the compiler made them. Nothing may crash, hang or read outside the text.
#include <cstdint>
#include <string>

#include "skinner/skin/skin_file/skin_validator.h"
#include "tests/fuzz/fuzz_files.h"
#include "tools/skin-compiler/skin_dump.h"
#include "tools/skin-compiler/skin_source.h"
#include "tools/skin-compiler/skin_writer.h"

using fuzz_support::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // "include" reads files named by the text (any file of the machine, a device even): not what a
    // fuzzer should open. Includes are tested on their own.
    if (text.find("include") != std::string::npos) {
        return 0;
    }
    skinc::Diagnostics diagnostics;
    const skinc::SkinSource source = skinc::parse_skin_source(text, "fuzz.txt", diagnostics);
    if (!diagnostics.ok()) {
        return 0;
    }
    const skinc::CompiledSkin compiled = skinc::compile_skin(source, diagnostics);
    if (compiled.data.empty()) {
        require(!diagnostics.ok());
        return 0;
    }
    const skinner::SkinBytes bytes(compiled.data.data(), compiled.data.size());
    const auto header = skinner::validate_skin_header(bytes);
    require(header.has_value());
    require(skinner::validate_skin_structure(bytes, *header).empty());
    const auto lists = skinner::read_skin_lists(bytes, *header);
    require(lists.has_value());
    require(lists->pictures == compiled.pictures);
    require(lists->fonts == compiled.fonts);
    skinc::dump_skin(compiled.data);
    return 0;
}
