/*
 * Renders a compiled skin as indented text. The input is first unwrapped from its archive if it is
 * one, then a single reader walks the result: the header fields, the two lists of texts, and the
 * two trees whose roots stand in the header. Offsets count from the start of the unwrapped data.
 * An offset that leads outside it reads as zero or becomes an error line, so that a damaged file
 * still gives a partial dump.
 */
#include "tools/skin-compiler/skin_dump.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace skinc {

namespace {

// Holds only a reference to the bytes, so the vector must outlive it. The text and the set of seen
// entries grow as it goes, so one object serves one run.
class Dumper {
  public:
    explicit Dumper(const std::vector<std::uint8_t>& data) : m_data(data) {}

    std::string run() {
        // The last header field starts at 476 and holds 32 units of two bytes, so the header ends
        // at 476 + 64 = 540.
        if (m_data.size() < 540) {
            return "error: shorter than the 540-byte header\n";
        }
        line("skin " + quote_field(8));
        line("devices " + quote_field(476));
        for (std::size_t i = 0; i < 32; ++i) {
            // The slots are 12 bytes apart, from 92 up to 92 + 12 * 32 = 476. A slot with both
            // numbers zero is skipped but still counts, so the printed numbers may have gaps.
            const std::uint32_t w = u32(92 + 12 * i);
            const std::uint32_t h = u32(96 + 12 * i);
            if (w != 0 || h != 0) {
                line("resolution " + std::to_string(i) + " " + std::to_string(w) + " " + std::to_string(h));
            }
        }
        lists();
        tree(u32(72), "form", 0);
        tree(u32(76), "kind", 0);
        return m_out;
    }

  private:
    // Subtracts instead of adding at + n, which could wrap around for a huge offset.
    bool fits(std::size_t at, std::size_t n) const { return at <= m_data.size() && n <= m_data.size() - at; }
    // Little-endian: the bytes 34 12 give 0x1234. Outside the data the result is 0, which the
    // callers treat like a stored zero.
    std::uint32_t u16(std::size_t at) const { return fits(at, 2) ? m_data[at] | m_data[at + 1] << 8 : 0; }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }

    void line(const std::string& text, int depth = 0) { m_out += std::string(2 * depth, ' ') + text + "\n"; }

    // Stops at a zero unit, at max_units or at the end of the data. `bytes` receives the length
    // with the terminator: "ab" stops at i = 2 and takes 6 bytes, so the next packed text begins 6
    // further on.
    std::string quote_units(std::size_t at, std::size_t max_units, std::size_t* bytes = nullptr) const {
        std::string q = "\"";
        std::size_t i = 0;
        for (; i < max_units && fits(at + 2 * i, 2); ++i) {
            const std::uint32_t unit = u16(at + 2 * i);
            if (unit == 0) {
                break;
            }
            if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
                q.push_back(static_cast<char>(unit));
            } else {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u%04X", unit);
                q += buffer;
            }
        }
        if (bytes != nullptr) {
            *bytes = 2 * (i + 1);
        }
        return q + "\"";
    }

    // The data size serves as a limit in units that is not reached before the bytes run out.
    std::string quote(std::size_t at) const { return quote_units(at, m_data.size()); }
    std::string quote_field(std::size_t at) const { return quote_units(at, 32); }

    void lists() {
        const std::uint32_t pictures = u32(80);
        const std::uint32_t fonts = u32(84);
        line("pictures " + std::to_string(pictures));
        line("fonts " + std::to_string(fonts));
        std::size_t at = u32(88);
        // Packed texts carry no offsets, so each is found only by walking over those before it,
        // pictures first and then fonts. The sum is 64 bits wide because two 32-bit counts could
        // wrap.
        for (std::uint64_t i = 0; i < std::uint64_t{pictures} + fonts; ++i) {
            if (!fits(at, 2)) {
                line("error: packed texts run past the end");
                return;
            }
            std::size_t bytes = 0;
            const std::string text = quote_units(at, m_data.size(), &bytes);
            // Font numbers start again at 0: with 3 pictures, i = 4 is font 1.
            const bool picture = i < pictures;
            line(std::string(picture ? "picture-list " : "font-list ") +
                 std::to_string(picture ? i : i - pictures) + " " + text);
            at += bytes;
        }
    }

    // An entry holds six pairs of begin and end offsets from +12 on. The last pair ends at +60,
    // which is the whole size of an entry that is not a form.
    void tables(std::size_t entry, int depth) {
        static const char* const kTypes[] = {"int", "point", "string", "picture", "color", "font"};
        static const std::size_t kSizes[] = {8, 6, 4, 20, 6, 8};
        for (std::size_t t = 0; t < 6; ++t) {
            const std::uint32_t begin = u32(entry + 12 + 8 * t);
            const std::uint32_t end = u32(entry + 16 + 8 * t);
            // value() indexes some bytes without a check of its own and relies on this test: whole
            // records only, all inside the data. An empty table passes and prints nothing, and a
            // bad one does not stop the others.
            if (begin > end || end > m_data.size() || (end - begin) % kSizes[t] != 0) {
                line("error: bad " + std::string(kTypes[t]) + " table", depth);
                continue;
            }
            for (std::size_t node = begin; node < end; node += kSizes[t]) {
                line(std::string(kTypes[t]) + " " + quote(u16(node)) + " " + value(t, node), depth);
            }
        }
    }

    static std::string num(std::int64_t v) { return std::to_string(v); }

    // `type` is the position in kTypes. The casts bring back the sign: a point coordinate stored
    // as 0xFFFF prints as -1.
    std::string value(std::size_t type, std::size_t node) const {
        switch (type) {
            case 0:
                return num(static_cast<std::int32_t>(u32(node + 4)));
            case 1:
                return num(static_cast<std::int16_t>(u16(node + 2))) + " " +
                       num(static_cast<std::int16_t>(u16(node + 4)));
            case 2:
                return quote(u16(node + 2));
            case 3: {
                // The 20-byte record: the name offset at 0, eight 16-bit numbers at 2 to 17, the
                // picture's list index at 18 and the stretch flag at 19.
                std::string text = "index=" + num(m_data[node + 18]);
                for (int i = 0; i < 8; ++i) {
                    text += " " + num(u16(node + 2 + 2 * i));
                }
                return text + (m_data[node + 19] != 0 ? " stretch" : " tile");
            }
            case 4:
                return num(m_data[node + 2]) + " " + num(m_data[node + 3]) + " " + num(m_data[node + 4]) +
                       " " + num(m_data[node + 5]);
            default:
                return "index=" + num(u32(node + 4));
        }
    }

    // Links are offsets at +0 (left) and +4 (right), with 0 for no subtree. Siblings keep the
    // depth, and only the controls of a form go one deeper.
    void tree(std::uint32_t at, const std::string& kind, int depth) {
        if (at == 0) {
            return;
        }
        const bool form = kind == "form";
        // A form has 8 bytes more than other entries: the root of its controls at +60 and the
        // template count at +64. The insert runs only for an entry that fits, and a second visit
        // ends the walk, so links in a circle cannot recurse forever.
        if (!fits(at, form ? 68 : 60) || !m_seen.insert(at).second) {
            line("error: " + kind + " entry at " + num(at) + " outside the data or reached twice", depth);
            return;
        }
        line(kind + " @" + num(at) + " " + quote(u32(at + 8)), depth);
        tables(at, depth + 1);
        if (form) {
            const std::uint32_t count = u32(at + 64);
            // Dividing the space left avoids an overflow of 4 * count. The subtraction cannot go
            // below zero, as the entry's 68 bytes were checked above. With 20 bytes left, at most
            // 5 templates pass.
            if (count > (m_data.size() - at - 68) / 4) {
                line("error: templates outside the data", depth + 1);
            } else {
                for (std::uint32_t i = 0; i < count; ++i) {
                    const std::size_t t = at + 68 + 4 * i;
                    line("template " + quote(u16(t)) + " " + quote(u16(t + 2)), depth + 1);
                }
            }
            tree(u32(at + 60), "control", depth + 1);
        }
        tree(u32(at), kind, depth);
        tree(u32(at + 4), kind, depth);
    }

    const std::vector<std::uint8_t>& m_data;
    std::set<std::uint32_t> m_seen;
    std::string m_out;
};

// Looks only at the part after the last slash or backslash, so a folder named "a.skin" does not
// count.
bool ends_in_skin(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t slash = name.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    return dot != std::string::npos && file.substr(dot + 1) == "skin";
}

}  // namespace

// Walks the local headers of a zip from the front and does not use its central directory. The
// lambdas read without bounds checks, so each use depends on a check made before it.
std::vector<std::uint8_t> skin_data_of(const std::vector<std::uint8_t>& file) {
    auto u16 = [&](std::size_t at) -> std::uint32_t { return file[at] | file[at + 1] << 8; };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    std::size_t at = 0;
    while (at + 30 <= file.size() && u32(at) == 0x04034b50) {
        const std::uint32_t size = u32(at + 22);
        const std::size_t name_length = u16(at + 26);
        const std::size_t data = at + 30 + name_length + u16(at + 28);
        // Only stored entries can be copied out: method 0, equal sizes, and flag bit 3 clear,
        // since with it the sizes follow the data. `data` is compared first so that the
        // subtraction after it cannot wrap.
        if (u16(at + 8) != 0 || u32(at + 18) != size || (u16(at + 6) & 8) != 0 || data > file.size() ||
            size > file.size() - data) {
            break;
        }
        if (ends_in_skin(std::string(file.begin() + at + 30, file.begin() + at + 30 + name_length))) {
            return std::vector<std::uint8_t>(file.begin() + data, file.begin() + data + size);
        }
        // The next header follows the data at once: an entry at 0 with a 12-byte name, no extra
        // field and 100 bytes has its data at 42 and its successor at 142.
        at = data + size;
    }
    return file;
}

std::string dump_skin(const std::vector<std::uint8_t>& file) {
    const std::vector<std::uint8_t> data = skin_data_of(file);
    return Dumper(data).run();
}

}  // namespace skinc
