/*
 * Turns a skin source into one block of bytes in which texts, tables and entries refer to each
 * other by byte offset from the start. One Writer serves each call: it checks names, numbers the
 * pictures and fonts, then appends to a single buffer, so an offset is simply the buffer's size at
 * the moment of writing. Parts go out before the records that point to them, and the values known
 * only later, the tree links and the header, are patched in at the end. An error found before the
 * trees are written ends the run with empty data.
 */
#include "tools/skin-compiler/skin_writer.h"

#include <algorithm>
#include <map>
#include <set>

namespace skinc {

namespace {

// Eight magic bytes, 64 for the name, five 32-bit values up to 92, resolution slots of 12 bytes up
// to 476 and 64 bytes of devices text add up to 540.
constexpr std::size_t kHeaderSize = 540;
constexpr std::size_t kShortTextLimit = 65536;
// Must equal the number of PropertyType values, since write_tables compares each table number with
// a type. A record holds two offsets per table, so a change here also moves the fields behind
// them.
constexpr std::size_t kTableCount = 6;
constexpr std::uint8_t kMagic[8] = {0x21, 0x04, 0x3A, 0x04, 0x38, 0x04, 0x3D, 0x04};

// Good for a single run: run() moves the buffer and the result out, and the maps keep what they
// collected.
class Writer {
  public:
    Writer(const SkinSource& source, Diagnostics& diagnostics)
        : m_source(source), m_diagnostics(diagnostics) {}

    CompiledSkin run() {
        // Both steps finish before the first stop, so one run reports the errors of both. The test
        // looks at the whole Diagnostics object, so errors already in it when compile_skin is
        // called stop the run too.
        check_names();
        collect_lists();
        if (!m_diagnostics.ok()) {
            return {};
        }
        // The header is reserved as zeros first, so that all later offsets already count it. No
        // text or entry can then sit at offset 0, which leaves 0 free to mean an empty tree.
        m_out.assign(kHeaderSize, 0);
        write_pool();
        if (!m_diagnostics.ok()) {
            return {};
        }
        const std::uint32_t forms = write_tree(m_source.forms, true);
        const std::uint32_t kinds = write_tree(m_source.kinds, false);
        const std::uint32_t texts = static_cast<std::uint32_t>(m_out.size());
        // Only the start of these texts is recorded, so a reader must step over zero-terminated
        // texts to reach a given index. Their order has to stay that of the indices handed out in
        // collect_lists.
        for (const auto* list : {&m_result.pictures, &m_result.fonts}) {
            for (const std::u16string& text : *list) {
                append_text(text);
            }
        }
        write_header(forms, kinds, texts);
        m_result.data = std::move(m_out);
        return std::move(m_result);
    }

  private:
    void error(const std::string& message, int line = 0) {
        m_diagnostics.errors.push_back(m_source.file + ":" + std::to_string(line) + ": error: " + message);
    }

    void check_text(const std::u16string& text, const std::string& what, int line) {
        // Texts are written with a closing zero and no length, so a zero inside one would end it
        // early for a reader.
        if (text.find(u'\0') != std::u16string::npos) {
            error(what + " holds a zero character", line);
        }
    }

    void check_entries(const std::vector<Entry>& entries, const std::string& what) {
        // The set covers one list only, so two forms may each have a control of the same name.
        std::set<std::u16string> names;
        for (const Entry& entry : entries) {
            check_text(entry.name, what + " name", entry.line);
            if (!names.insert(entry.name).second) {
                error("two " + what + "s named \"" + utf16_to_utf8(entry.name) + "\"", entry.line);
            }
            // Each type has its own table, so a name may occur once per type: an Integer and a
            // Point of one name pass, two Integers do not. This also leaves no ties for the sort
            // in write_tables.
            std::set<std::pair<PropertyType, std::u16string>> seen;
            for (const Property& p : entry.properties) {
                check_text(p.name, "property name", p.line);
                check_text(p.text, "text", p.line);
                if (!seen.insert({p.type, p.name}).second) {
                    error("property \"" + utf16_to_utf8(p.name) + "\" given twice with one type", p.line);
                }
            }
            check_entries(entry.controls, "control of form \"" + utf16_to_utf8(entry.name) + "\"");
        }
    }

    void check_names() {
        // Each of the two header fields has 64 bytes, so 31 units leave the last two bytes for the
        // closing zero.
        if (m_source.name.size() > 31 || m_source.devices.size() > 31) {
            error("the skin name and the devices text are limited to 31 UTF-16 units");
        }
        check_entries(m_source.forms, "form");
        check_entries(m_source.kinds, "kind");
        for (const Entry& form : m_source.forms) {
            for (const Entry& other : m_source.forms) {
                // The strict size test keeps a form from matching itself. With forms "main" and
                // "mainmenu", the warning carries the line of "mainmenu".
                if (other.name.size() > form.name.size() &&
                    other.name.compare(0, form.name.size(), form.name) == 0) {
                    m_diagnostics.warnings.push_back(m_source.file + ":" + std::to_string(other.line) +
                                                     ": warning: form \"" + utf16_to_utf8(other.name) +
                                                     "\" begins with the name of form \"" +
                                                     utf16_to_utf8(form.name) + "\", so looking up \"" +
                                                     utf16_to_utf8(form.name) + "\" may choose it");
                }
            }
        }
    }

    void collect_from(const Entry& entry) {
        // A picture or font gets the next free index at its first use, and later uses find it in
        // the map. With two declared pictures, the first undeclared one gets index 2.
        for (const Property& p : entry.properties) {
            if (p.type == PropertyType::Picture && !m_picture_index.count(p.picture.picture)) {
                add_picture(p.picture.picture);
            } else if (p.type == PropertyType::Font && !m_font_index.count(p.text)) {
                m_font_index[p.text] = static_cast<std::uint32_t>(m_result.fonts.size());
                m_result.fonts.push_back(p.text);
            }
        }
        for (const Entry& control : entry.controls) {
            collect_from(control);
        }
    }

    void add_picture(const std::u16string& name) {
        m_picture_index[name] = static_cast<std::uint32_t>(m_result.pictures.size());
        m_result.pictures.push_back(name);
    }

    void collect_lists() {
        // Declared pictures go first, so their indices follow the source's own order; a name
        // declared twice keeps its first index.
        for (const std::u16string& name : m_source.pictures) {
            if (!m_picture_index.count(name)) {
                add_picture(name);
            }
        }
        for (const auto* list : {&m_source.forms, &m_source.kinds}) {
            for (const Entry& entry : *list) {
                collect_from(entry);
            }
        }
        for (const auto* list : {&m_source.forms, &m_source.kinds}) {
            for (const Entry& entry : *list) {
                check_picture_indices(entry);
            }
        }
    }

    void check_picture_indices(const Entry& entry) {
        for (const Property& p : entry.properties) {
            // Nodes store the index in one byte, so 255 is the last usable one; the list may be
            // longer if no property uses the later pictures. Every entry must have been collected
            // before this, because operator[] would add an unknown name with index 0.
            if (p.type == PropertyType::Picture && m_picture_index[p.picture.picture] > 255) {
                error("picture \"" + utf16_to_utf8(p.picture.picture) +
                          "\" is past the 256th of the picture list; nodes cannot refer to it",
                      p.line);
            }
        }
        for (const Entry& control : entry.controls) {
            check_picture_indices(control);
        }
    }

    // Every text that nodes and templates address by 16 bits, once each, right after the header.
    void pool_entry(const Entry& entry) {
        // Must visit each text that write_node and write_entry pass to pooled(), which throws for
        // one it cannot find. Font descriptions are left out because their nodes hold a list
        // index, and entry names because records address them by 32 bits.
        for (const Property& p : entry.properties) {
            intern(p.name);
            if (p.type == PropertyType::String) {
                intern(p.text);
            }
        }
        for (const auto& [id, kind] : entry.templates) {
            intern(id);
            intern(kind);
        }
        for (const Entry& control : entry.controls) {
            pool_entry(control);
        }
    }

    void write_pool() {
        for (const auto* list : {&m_source.forms, &m_source.kinds}) {
            for (const Entry& entry : *list) {
                pool_entry(entry);
            }
        }
        // The size includes the header. A pool that ends at exactly 65536 is allowed: its last
        // text starts at 65534 or earlier, which still fits 16 bits.
        if (m_out.size() > kShortTextLimit) {
            error("the property names, texts and template texts take " + std::to_string(m_out.size()) +
                  " bytes from the start; they must end within the first 65536");
        }
    }

    void intern(const std::u16string& text) {
        if (!m_pool.count(text)) {
            // The offset is taken before the text is appended. The first text lands at 540; if it
            // has two units it fills 6 bytes with its zero, and the next one starts at 546.
            m_pool[text] = static_cast<std::uint32_t>(m_out.size());
            append_text(text);
        }
    }

    // The cast drops nothing, because write_pool has already refused a pool that runs past 65536
    // bytes.
    std::uint16_t pooled(const std::u16string& text) { return static_cast<std::uint16_t>(m_pool.at(text)); }

    void append_text(const std::u16string& text) {
        for (const char16_t unit : text) {
            put16(unit);
        }
        put16(0);
    }

    // Low byte first, whatever the byte order of the host.
    void put16(std::uint32_t v) {
        m_out.push_back(static_cast<std::uint8_t>(v));
        m_out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void put32(std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    }
    // Overwrites four bytes that must already be in the buffer; it does not extend it.
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            m_out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }

    void write_node(const Property& p) {
        // A node's size depends on its type alone: 8 bytes for Integer and Font, 6 for Point and
        // Color, 4 for String, 20 for Picture. Tables store no count, so the number of nodes
        // follows from the table's length and these sizes.
        put16(pooled(p.name));
        switch (p.type) {
            case PropertyType::Integer:
                // Fills two bytes, so that the 32-bit value starts 4 bytes into the node.
                put16(0);
                put32(static_cast<std::uint32_t>(p.integer));
                break;
            case PropertyType::Point:
                put16(static_cast<std::uint16_t>(p.x));
                put16(static_cast<std::uint16_t>(p.y));
                break;
            case PropertyType::String:
                put16(pooled(p.text));
                break;
            case PropertyType::Picture:
                for (const std::uint16_t c : p.picture.coords) {
                    put16(c);
                }
                m_out.push_back(static_cast<std::uint8_t>(m_picture_index.at(p.picture.picture)));
                m_out.push_back(p.picture.stretch ? 1 : 0);
                break;
            case PropertyType::Color:
                m_out.insert(m_out.end(), p.color, p.color + 4);
                break;
            case PropertyType::Font:
                put16(0);
                put32(m_font_index.at(p.text));
                break;
        }
    }

    // The six tables of one entry; returns their (begin, end) pairs in entry order.
    std::vector<std::uint32_t> write_tables(const Entry& entry) {
        std::vector<std::uint32_t> ranges;
        // A type without properties still gets a pair, with begin equal to end, so each record
        // holds the same 12 offsets.
        for (std::size_t t = 0; t < kTableCount; ++t) {
            std::vector<const Property*> nodes;
            for (const Property& p : entry.properties) {
                if (static_cast<std::size_t>(p.type) == t) {
                    nodes.push_back(&p);
                }
            }
            std::sort(nodes.begin(), nodes.end(),
                      [](const Property* a, const Property* b) { return a->name < b->name; });
            ranges.push_back(static_cast<std::uint32_t>(m_out.size()));
            for (const Property* p : nodes) {
                write_node(*p);
            }
            ranges.push_back(static_cast<std::uint32_t>(m_out.size()));
        }
        return ranges;
    }

    std::uint32_t write_entry(const Entry& entry, bool form) {
        // Tables, the controls' tree and the name go out first, because the record starting at
        // `at` is contiguous and holds their offsets. Controls are written as non-forms, so the
        // recursion stops one level down.
        const std::vector<std::uint32_t> ranges = write_tables(entry);
        const std::uint32_t control_root = form ? write_tree(entry.controls, false) : 0;
        const std::uint32_t name = static_cast<std::uint32_t>(m_out.size());
        append_text(entry.name);
        const std::uint32_t at = static_cast<std::uint32_t>(m_out.size());
        // Links to the lower and the higher names, zero until link() fills them. The name offset
        // follows at byte 8 of the record and the table offsets at 12; a form adds its control
        // root at 60, the template count at 64 and the templates from 68.
        put32(0);
        put32(0);
        put32(name);
        for (const std::uint32_t r : ranges) {
            put32(r);
        }
        if (form) {
            put32(control_root);
            put32(static_cast<std::uint32_t>(entry.templates.size()));
            for (const auto& [id, kind] : entry.templates) {
                put16(pooled(id));
                put16(pooled(kind));
            }
        }
        return at;
    }

    // Writes the entries, then links them as a balanced search tree over their sorted names.
    std::uint32_t write_tree(const std::vector<Entry>& entries, bool forms) {
        std::vector<const Entry*> sorted;
        for (const Entry& entry : entries) {
            sorted.push_back(&entry);
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const Entry* a, const Entry* b) { return a->name < b->name; });
        // Stays parallel to the sorted names, so link() can work on positions alone.
        std::vector<std::uint32_t> offsets;
        for (const Entry* entry : sorted) {
            offsets.push_back(write_entry(*entry, forms));
        }
        return link(offsets, 0, offsets.size());
    }

    std::uint32_t link(const std::vector<std::uint32_t>& offsets, std::size_t lo, std::size_t hi) {
        if (lo == hi) {
            return 0;
        }
        // The middle entry becomes the root of its range, with lower names to the left and higher
        // ones to the right. Three entries put entry 1 on top of 0 and 2; two entries put entry 1
        // on top with a left child only.
        const std::size_t mid = lo + (hi - lo) / 2;
        patch32(offsets[mid], link(offsets, lo, mid));
        patch32(offsets[mid] + 4, link(offsets, mid + 1, hi));
        return offsets[mid];
    }

    void write_field(std::size_t at, const std::u16string& text) {
        // Relies on check_names for the length. No closing zero is written, because the reserved
        // header is already zero.
        for (std::size_t i = 0; i < text.size(); ++i) {
            m_out[at + 2 * i] = static_cast<std::uint8_t>(text[i]);
            m_out[at + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
        }
    }

    void write_header(std::uint32_t forms, std::uint32_t kinds, std::uint32_t texts) {
        std::copy(kMagic, kMagic + 8, m_out.begin());
        write_field(8, m_source.name);
        patch32(72, forms);
        patch32(76, kinds);
        patch32(80, static_cast<std::uint32_t>(m_result.pictures.size()));
        patch32(84, static_cast<std::uint32_t>(m_result.fonts.size()));
        patch32(88, texts);
        // A resolution takes 12 bytes, of which the last four stay zero: the second one is written
        // at 104 and 108. The room ends at 476, where the devices text begins.
        for (std::size_t i = 0; i < m_source.resolutions.size(); ++i) {
            patch32(92 + 12 * i, m_source.resolutions[i].first);
            patch32(92 + 12 * i + 4, m_source.resolutions[i].second);
        }
        write_field(476, m_source.devices);
    }

    const SkinSource& m_source;
    Diagnostics& m_diagnostics;
    CompiledSkin m_result;
    std::vector<std::uint8_t> m_out;
    // Maps a text to its byte offset in m_out, while the two maps below give positions in the
    // result's lists.
    std::map<std::u16string, std::uint32_t> m_pool;
    std::map<std::u16string, std::uint32_t> m_picture_index;
    std::map<std::u16string, std::uint32_t> m_font_index;
};

}  // namespace

CompiledSkin compile_skin(const SkinSource& source, Diagnostics& diagnostics) {
    return Writer(source, diagnostics).run();
}

}  // namespace skinc
