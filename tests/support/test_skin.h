#pragma once
// Skins made by tests: skin source text (the compiler's format, tools/skin-compiler/README.md) compiled
// in memory, optionally packed into an archive with extra entries.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// The bare skin data; a compile error fails the current test and gives empty data.
std::vector<std::uint8_t> compile_test_skin(const std::string& source);

// A zip of stored entries: the skin data as `data_entry`, then the given (name, bytes) entries.
std::vector<std::uint8_t> pack_test_skin(
    const std::vector<std::uint8_t>& data, const std::string& data_entry = "Test.skin",
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries = {});

// Writes bytes to a file (creating or replacing it).
void write_test_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace testing_support
