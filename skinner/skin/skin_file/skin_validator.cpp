/*
 * Decides in two stages whether a block of bytes can serve as skin data. The header stage checks
 * size, text fields and magic and copies the fields out. The structure stage takes that copy,
 * reads the packed picture and font texts, then walks the form and kind trees with the tables and
 * control trees hanging from them. Node indexes are compared with the header's counts, which mean
 * something only once that many texts have been found. The first failure stops the walk and
 * becomes the result.
 */
#include "skinner/skin/skin_file/skin_validator.h"

#include <unordered_set>

namespace skinner {

namespace {

using namespace skin_layout;

// A fixed 32-unit text field: a zero unit inside it and nothing but zeros after that.
std::optional<std::u16string> read_field(SkinBytes data, std::size_t offset) {
    std::u16string text;
    bool ended = false;
    for (std::size_t i = 0; i < kFieldUnits; ++i) {
        const char16_t unit = read_u16(data, offset + 2 * i);
        if (ended) {
            if (unit != 0) {
                return std::nullopt;
            }
        } else if (unit == 0) {
            ended = true;
        } else {
            text.push_back(unit);
        }
    }
    // A field with all 32 units in use has no terminator and is refused, so a text holds at most
    // 31 units.
    if (!ended) {
        return std::nullopt;
    }
    return text;
}

// An empty text passes, since its terminator alone counts 2 bytes; an offset past the end of the
// data gives 0 and fails.
bool short_text_ok(SkinBytes data, std::size_t offset) {
    return terminated_text_bytes(data, offset, kShortTextLimit) != 0;
}

// One pass over the trees reachable from the header. Nested walks share the seen set and the
// error, so an entry may be reached from one place only, even across trees. The header is held by
// reference and must outlive the object.
class StructureCheck {
  public:
    StructureCheck(SkinBytes data, const SkinHeader& header) : m_data(data), m_header(header) {}

    std::string run() {
        walk_tree(m_header.form_root, true);
        walk_tree(m_header.kind_root, false);
        return m_error;
    }

  private:
    void fail(const std::string& why, std::uint32_t at) {
        if (m_error.empty()) {
            m_error = why + " at " + std::to_string(at);
        }
    }

    // Iterative pre-order walk; an entry met a second time means a cycle or a shared subtree.
    void walk_tree(std::uint32_t root, bool forms) {
        std::vector<std::uint32_t> pending;
        if (root != 0) {
            pending.push_back(root);
        }
        while (!pending.empty() && m_error.empty()) {
            const std::uint32_t at = pending.back();
            pending.pop_back();
            if (!m_seen.insert(at).second) {
                fail("entry reached twice", at);
                return;
            }
            if (!check_entry(at, forms)) {
                return;
            }
            // Right goes on the stack first so that left is popped first.
            for (std::size_t link : {kEntryRight, kEntryLeft}) {
                if (const std::uint32_t child = read_u32(m_data, at + link); child != 0) {
                    pending.push_back(child);
                }
            }
        }
    }

    // A form needs its 68 fixed bytes inside the data, other entries 60; without this test a read
    // past the end would come back as 0 and pass for a missing link or an empty table.
    bool check_entry(std::uint32_t at, bool form) {
        if (!fits(m_data, at, form ? kFormTemplates : kEntrySize)) {
            fail("entry outside the data", at);
            return false;
        }
        if (terminated_text_bytes(m_data, read_u32(m_data, at + kEntryName), m_data.size()) == 0) {
            fail("entry name not terminated", at);
            return false;
        }
        for (std::size_t t = 0; t < static_cast<std::size_t>(NodeTable::Count); ++t) {
            const std::uint32_t begin = read_u32(m_data, at + kEntryTables + 8 * t);
            const std::uint32_t end = read_u32(m_data, at + kEntryTables + 8 * t + 4);
            if (!check_table(static_cast<NodeTable>(t), begin, end)) {
                return false;
            }
        }
        if (form) {
            return check_form_part(at);
        }
        return true;
    }

    bool check_form_part(std::uint32_t at) {
        const std::uint32_t count = read_u32(m_data, at + kFormTemplateCount);
        // Dividing the room left avoids an overflowing product, and check_entry has already shown
        // that at + 68 fits, so the subtraction cannot wrap. With 30 bytes left, at most 7
        // templates pass.
        if (count > (m_data.size() - at - kFormTemplates) / kTemplateSize) {
            fail("templates outside the data", at);
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t entry = at + kFormTemplates + kTemplateSize * i;
            if (!short_text_ok(m_data, read_u16(m_data, entry)) ||
                !short_text_ok(m_data, read_u16(m_data, entry + 2))) {
                fail("template text not terminated", at);
                return false;
            }
        }
        // Controls are walked as plain entries, so this recursion goes one level deep and no
        // further.
        walk_tree(read_u32(m_data, at + kFormControlRoot), false);
        return m_error.empty();
    }

    bool check_table(NodeTable table, std::uint32_t begin, std::uint32_t end) {
        const std::size_t size = node_size(table);
        // Whole nodes only: a Point table of 14 bytes is refused because 14 % 6 is 2. An empty
        // range passes if its bounds lie in the data.
        if (begin > end || end > m_data.size() || (end - begin) % size != 0) {
            fail("bad table range", begin);
            return false;
        }
        for (std::size_t node = begin; node < end; node += size) {
            if (!check_node(table, node)) {
                fail("bad node", static_cast<std::uint32_t>(node));
                return false;
            }
        }
        return true;
    }

    bool check_node(NodeTable table, std::size_t node) const {
        if (!short_text_ok(m_data, read_u16(m_data, node))) {
            return false;
        }
        switch (table) {
            case NodeTable::String:
                return short_text_ok(m_data, read_u16(m_data, node + 2));
            case NodeTable::Picture:
                return m_data[node + 18] < m_header.picture_count;
            case NodeTable::Font:
                return read_u32(m_data, node + 4) < m_header.font_count;
            default:
                return true;
        }
    }

    SkinBytes m_data;
    const SkinHeader& m_header;
    std::unordered_set<std::uint32_t> m_seen;
    std::string m_error;
};

}  // namespace

std::optional<SkinHeader> validate_skin_header(SkinBytes data) {
    // The last field ends at 476 + 64 = 540, so this one test covers the reads below, including
    // the direct indexing in the magic test.
    if (data.size() < kHeaderSize) {
        return std::nullopt;
    }
    auto name = read_field(data, kNameOffset);
    auto devices = read_field(data, kDevicesOffset);
    if (!name || !devices) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kMagic.size(); ++i) {
        if (data[kMagicOffset + i] != kMagic[i]) {
            return std::nullopt;
        }
    }
    SkinHeader header;
    header.name = std::move(*name);
    header.devices = std::move(*devices);
    header.form_root = read_u32(data, kFormRootOffset);
    header.kind_root = read_u32(data, kKindRootOffset);
    header.picture_count = read_u32(data, kPictureCountOffset);
    header.font_count = read_u32(data, kFontCountOffset);
    header.texts_offset = read_u32(data, kTextsOffset);
    for (std::size_t i = 0; i < kResolutionCount; ++i) {
        header.resolutions[i].width = read_u32(data, kResolutionsOffset + kResolutionSize * i);
        header.resolutions[i].height = read_u32(data, kResolutionsOffset + kResolutionSize * i + 4);
    }
    return header;
}

std::string validate_skin_structure(SkinBytes data, const SkinHeader& header) {
    if (!read_skin_lists(data, header)) {
        return "picture or font list outside the data";
    }
    return StructureCheck(data, header).run();
}

std::optional<SkinLists> read_skin_lists(SkinBytes data, const SkinHeader& header) {
    // Each text takes at least its two-byte terminator, which bounds the counts before any allocation.
    const std::uint64_t total = std::uint64_t{header.picture_count} + header.font_count;
    // 1000 bytes of data allow at most 500 texts; the 64-bit sum keeps two large counts from
    // wrapping to a small total.
    if (total > data.size() / 2) {
        return std::nullopt;
    }
    SkinLists lists;
    // Texts lie back to back, pictures first, so each starts right after the previous terminator.
    // With a total of 0 the start offset is not examined.
    std::size_t at = header.texts_offset;
    for (std::uint64_t i = 0; i < total; ++i) {
        const std::size_t bytes = terminated_text_bytes(data, at, data.size());
        if (bytes == 0) {
            return std::nullopt;
        }
        auto& list = i < header.picture_count ? lists.pictures : lists.fonts;
        list.push_back(read_text(data, at));
        at += bytes;
    }
    return lists;
}

}  // namespace skinner
