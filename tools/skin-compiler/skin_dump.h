#pragma once
// Prints a compiled skin file as text: the header, the picture and font lists, then every tree in
// pre-order (entry, left subtree, right subtree) with its tables in stored order. Texts are quoted, with
// every code unit outside printable ASCII (and " and \) written as \uXXXX. tests/tools/check_skin.py
// prints the same text from its own reading of the format.
#include <cstdint>
#include <string>
#include <vector>

namespace skinc {

// The dump of a skin file (archive or bare data); damaged parts print as "error: ..." lines.
std::string dump_skin(const std::vector<std::uint8_t>& file);

// The bytes of the skin data inside a skin file: the first stored archive entry whose name ends in
// ".skin" (any case), else the whole file.
std::vector<std::uint8_t> skin_data_of(const std::vector<std::uint8_t>& file);

}  // namespace skinc
