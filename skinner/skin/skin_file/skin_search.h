#pragma once
// Name searches in the skin data: entries (forms, controls, kinds) live in binary search trees, property
// values in tables of fixed-size nodes sorted by name. Names compare by UTF-16 code unit, first
// difference decides, a proper prefix first. Every comparison adds one to the caller's counter, which
// the properties object logs after a refresh.
//
// The searches stay inside the data whatever it holds: a link or range outside it ends the search, and a
// tree walk takes at most as many steps as entries fit in the data, so a cyclic tree cannot hang it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "skinner/skin/skin_file/skin_bytes.h"

namespace skinner {

// <0, 0 or >0 as `wanted` sorts before, equal to or after the stored text at `offset`.
int compare_skin_name(SkinBytes data, std::size_t offset, std::u16string_view wanted);

// The offset of the entry named `name` in the tree at `root`, or none.
std::optional<std::uint32_t> find_entry(SkinBytes data, std::uint32_t root, std::u16string_view name,
                                        int& compare_counter);

// The offset of the node named `name` in the table [begin, end) of `node_size`-byte nodes, or none.
std::optional<std::uint32_t> find_node(SkinBytes data, std::uint32_t begin, std::uint32_t end,
                                       std::size_t node_size, std::u16string_view name, int& compare_counter);

// One search per node size; they differ only in the size.
std::optional<std::uint32_t> find_node20(SkinBytes data, std::uint32_t begin, std::uint32_t end,
                                         std::u16string_view name, int& compare_counter);
std::optional<std::uint32_t> find_node8(SkinBytes data, std::uint32_t begin, std::uint32_t end,
                                        std::u16string_view name, int& compare_counter);
std::optional<std::uint32_t> find_node6(SkinBytes data, std::uint32_t begin, std::uint32_t end,
                                        std::u16string_view name, int& compare_counter);
std::optional<std::uint32_t> find_node4(SkinBytes data, std::uint32_t begin, std::uint32_t end,
                                        std::u16string_view name, int& compare_counter);

}  // namespace skinner
