/*
 * Turns skin source text into bytes a test can load: the compiled data is used bare, or goes
 * through the packer, which puts it first in a zip, and either result can then be written to disk.
 */
#include "tests/support/test_skin.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tools/skin-compiler/skin_writer.h"
#include "tools/skin-compiler/zip_writer.h"

namespace testing_support {

std::vector<std::uint8_t> compile_test_skin(const std::string& source) {
    skinc::Diagnostics diagnostics;
    const skinc::SkinSource parsed = skinc::parse_skin_source(source, "test", diagnostics);
    // A source with parse errors is not compiled; an empty CompiledSkin takes its place.
    const skinc::CompiledSkin compiled =
        diagnostics.ok() ? skinc::compile_skin(parsed, diagnostics) : skinc::CompiledSkin{};
    // ADD_FAILURE does not end the test, so all errors are listed and the caller still gets a
    // return value.
    for (const std::string& error : diagnostics.errors) {
        ADD_FAILURE() << error;
    }
    return compiled.data;
}

std::vector<std::uint8_t> pack_test_skin(
    const std::vector<std::uint8_t>& data, const std::string& data_entry,
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
    skinc::ZipWriter zip;
    zip.add(data_entry, data);
    for (const auto& [name, bytes] : entries) {
        zip.add(name, bytes);
    }
    return zip.finish();
}

void write_test_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
