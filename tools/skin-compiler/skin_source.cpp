/*
 * Parses the line-based skin text into a SkinSource and converts between UTF-8 and UTF-16. Each
 * line is checked for zeros and bad UTF-8, split into words and handled by its first word, while a
 * stack of open entries decides what may stand there. A mistake is reported with its file and
 * line, and parsing goes on with the next line, so one run can show many. The result comes back
 * even after errors, so callers must check the diagnostics before using it. Words stay UTF-8 until
 * a statement stores them.
 */
#include "tools/skin-compiler/skin_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace skinc {

namespace {

// The four hex digits of a "\\u" escape at `at` as one UTF-16 unit.
bool read_escaped_unit(const std::string& line, std::size_t& at, char16_t& unit, std::string& error) {
    // At the end of the line this gives an empty string, which the length test refuses. The digit
    // test is needed because strtoul would also take blanks or a sign, as in "+1F0".
    const std::string digits = line.substr(at, 4);
    if (digits.size() != 4 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        error = "\\u takes four hexadecimal digits";
        return false;
    }
    unit = static_cast<char16_t>(std::strtoul(digits.c_str(), nullptr, 16));
    at += 4;
    return true;
}

// One character written as escapes after "\\u": a unit, or a surrogate pair as two escapes in a row. A
// zero, or a surrogate without its other half, is refused: either would break the names after it.
bool read_escaped_character(const std::string& line, std::size_t& at, std::u16string& units,
                            std::string& error) {
    char16_t unit = 0;
    if (!read_escaped_unit(line, at, unit, error)) {
        return false;
    }
    if (unit == 0) {
        error = "a zero character (texts of the compiled skin cannot hold one)";
        return false;
    }
    units.assign(1, unit);
    if (unit >= 0xDC00 && unit < 0xE000) {
        // `at` has already moved past the digits, so going back 4 finds them again for the
        // message.
        error = "\\u" + line.substr(at - 4, 4) + " is the second half of a surrogate pair without the first";
        return false;
    }
    if (unit < 0xD800 || unit >= 0xDC00) {
        return true;
    }
    const char* const unpaired = "a surrogate \\u escape must be followed by its second half";
    // At the end of the line the comparison meets an empty string and fails, so no separate length
    // check is needed.
    if (line.compare(at, 2, "\\u") != 0) {
        error = unpaired;
        return false;
    }
    at += 2;
    char16_t low = 0;
    if (!read_escaped_unit(line, at, low, error)) {
        return false;
    }
    if (low < 0xDC00 || low >= 0xE000) {
        error = unpaired;
        return false;
    }
    units.push_back(low);
    return true;
}

// Splits one line into words: blanks separate, "..." quotes (with \" \\ \n \t \uXXXX).
bool split_words(const std::string& line, std::vector<std::string>& words, std::string& error) {
    // On failure `words` may already hold the words before the mistake; the caller uses them only
    // on success.
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The carriage return counts as a blank because getline leaves it at the end of lines that
        // end in CR LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#' &&
                   (words.empty() || i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t')) {
            // A comment: a line that begins with #, or # followed by a blank ("#FF8000" is a colour).
            break;
        } else if (c == '"') {
            // A quoted word may be empty or hold blanks. It ends at the closing quote, so "a"b
            // gives two words.
            std::string word;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size()) {
                    d = line[i++];
                    if (d == 'n') {
                        d = '\n';
                    } else if (d == 't') {
                        d = '\t';
                    } else if (d == 'u') {
                        std::u16string units;
                        if (!read_escaped_character(line, i, units, error)) {
                            return false;
                        }
                        word += utf16_to_utf8(units);  // kept as UTF-8 until the word is converted
                        continue;
                    }
                }
                word.push_back(d);
            }
            if (!closed) {
                error = "unterminated quoted text";
                return false;
            }
            words.push_back(word);
        } else {
            // An unquoted word runs to the next blank. Quotes, backslashes and # inside it are
            // plain characters.
            const std::size_t end = line.find_first_of(" \t\r", i);
            words.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? line.size() : end;
        }
    }
    return true;
}

// The whole word must be a number within low to high. `value` is written even when the result is
// false.
bool parse_number(const std::string& word, long long low, long long high, long long& value) {
    if (word.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    // Base 16 needs "0x" and at least one more character. Otherwise the base is 10, so "010" is
    // ten and not octal eight, and "0x" alone is refused at its x.
    const int base = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X') ? 16 : 10;
    value = std::strtoll(word.c_str(), &end, base);
    // errno catches a number too large for long long, which strtoll would only clamp. *end catches
    // trailing characters, as in "12px".
    return errno == 0 && *end == 0 && value >= low && value <= high;
}

// Builds one SkinSource line by line. run() moves the result out, so a Parser is good for one
// text.
class Parser {
  public:
    Parser(const std::string& file, Diagnostics& diagnostics) : m_diagnostics(diagnostics) {
        m_skin.file = file;
    }

    SkinSource run(const std::string& text) {
        m_file = m_skin.file;
        read_lines(text);
        // Names only the innermost open entry, even when a control and its form both lack their
        // "end".
        if (!m_stack.empty()) {
            report("missing \"end\" for the entry begun on line " + std::to_string(m_stack.back()->line));
        }
        if (m_skin.name.empty()) {
            report("the skin has no \"skin NAME\" line");
        }
        return std::move(m_skin);
    }

  private:
    // Also runs for included files, nested inside the outer call. The order of the checks matters:
    // splitting and converting expect lines without zeros and with sound UTF-8.
    void read_lines(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // Counted before any check, so messages number lines from 1, with blank and comment
            // lines included.
            ++m_line;
            std::vector<std::string> words;
            std::string error;
            if (line.find('\0') != std::string::npos) {
                // Compiled texts end at a zero: one inside a name would shift every name after it.
                report("a zero character (texts of the compiled skin cannot hold one)");
            } else if (const std::size_t at = malformed_utf8_at(line); at != std::string::npos) {
                // Read leniently, an overlong zero would split a name as a zero does.
                report("malformed UTF-8 at byte " + std::to_string(at + 1) +
                       " of the line (cut short, overlong or not UTF-8 at all; sources are UTF-8)");
            } else if (!split_words(line, words, error)) {
                report(error);
            } else if (!words.empty()) {
                statement(words);
            }
        }
    }

    // "include FILE": the statements of FILE (relative to the including file) as if they stood here.
    // Skins of one design share their kinds and styles this way; messages name the included file.
    void include(const std::vector<std::string>& w) {
        if (w.size() != 2) {
            report("\"include FILE\" takes one file name");
            return;
        }
        // The main file has depth 0, so eight nested includes work and the ninth is refused. This
        // is what stops a file that includes itself.
        if (m_include_depth == 8) {
            report("includes nested deeper than 8 (does a file include itself?)");
            return;
        }
        // Relative to the file being read, not to the working directory. An absolute name replaces
        // the parent path altogether.
        const std::filesystem::path path = std::filesystem::path(m_file).parent_path() / w[1];
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            report("cannot read the included file \"" + path.string() + "\"");
            return;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // report() and nested includes use m_file and m_line, so both are saved here and put back
        // afterwards. The stack of entries is left alone: an included file can add properties to
        // an entry opened outside it.
        const std::string outer_file = m_file;
        const int outer_line = m_line;
        m_file = path.string();
        m_line = 0;
        ++m_include_depth;
        read_lines(text);
        --m_include_depth;
        m_file = outer_file;
        m_line = outer_line;
    }

    // Only records the message. The caller must leave the statement itself.
    void report(const std::string& message) {
        m_diagnostics.errors.push_back(m_file + ":" + std::to_string(m_line) + ": error: " + message);
    }

    // Needs at least one word, which read_lines makes sure of. Keywords are tried first, and
    // anything else counts as a property when an entry is open.
    void statement(const std::vector<std::string>& w) {
        const std::string& key = w[0];
        if (key == "include") {
            include(w);
        } else if (key == "skin" || key == "devices") {
            // A second "skin" or "devices" line replaces the text of the first.
            if (w.size() != 2 || !m_stack.empty()) {
                report("\"" + key + "\" takes one text, outside every entry");
                return;
            }
            (key == "skin" ? m_skin.name : m_skin.devices) = utf8_to_utf16(w[1]);
        } else if (key == "resolution") {
            resolution(w);
        } else if (key == "pictures") {
            // Adds to the list, so the names can be spread over several lines, and their order is
            // kept.
            for (std::size_t i = 1; i < w.size(); ++i) {
                m_skin.pictures.push_back(utf8_to_utf16(w[i]));
            }
        } else if (key == "form" || key == "kind") {
            begin_top_entry(w, key == "form" ? m_skin.forms : m_skin.kinds);
        } else if (key == "control") {
            begin_control(w);
        } else if (key == "end") {
            if (m_stack.empty()) {
                report("\"end\" without an open entry");
            } else {
                m_stack.pop_back();
            }
        } else if (key == "template") {
            // A stack of one means that no control is open, and m_in_form tells a form from a
            // kind.
            if (w.size() != 3 || m_stack.size() != 1 || !m_in_form) {
                report("\"template ID KIND\" belongs directly inside a form");
                return;
            }
            m_stack.back()->templates.emplace_back(utf8_to_utf16(w[1]), utf8_to_utf16(w[2]));
        } else if (m_stack.empty()) {
            report("unknown statement \"" + key + "\"");
        } else {
            property(w);
        }
    }

    void resolution(const std::vector<std::string>& w) {
        long long width = 0;
        long long height = 0;
        // The limits keep the casts below from losing bits: 0xFFFFFFFF is the largest value a
        // 32-bit field holds.
        if (w.size() != 3 || !parse_number(w[1], 0, 0xFFFFFFFF, width) ||
            !parse_number(w[2], 0, 0xFFFFFFFF, height)) {
            report("\"resolution WIDTH HEIGHT\" takes two unsigned numbers");
        } else if (m_skin.resolutions.size() == 32) {
            report("more than 32 resolutions");
        } else {
            m_skin.resolutions.emplace_back(static_cast<std::uint32_t>(width),
                                            static_cast<std::uint32_t>(height));
        }
    }

    void begin_top_entry(const std::vector<std::string>& w, std::vector<Entry>& list) {
        if (w.size() != 2 || !m_stack.empty()) {
            report("\"" + w[0] + " NAME\" starts a top-level entry (is an \"end\" missing?)");
            return;
        }
        list.push_back(Entry{utf8_to_utf16(w[1]), {}, {}, {}, m_line});
        // The pointer leads into a vector that may move its elements when it grows. It stays good
        // because the list grows only while no entry is open.
        m_stack.push_back(&list.back());
        m_in_form = w[0] == "form";
    }

    void begin_control(const std::vector<std::string>& w) {
        if (w.size() != 2 || m_stack.size() != 1 || !m_in_form) {
            report("\"control NAME\" belongs directly inside a form");
            return;
        }
        // The same rule holds one level down: controls are added only while the form is the sole
        // open entry, so no pointer to an earlier control is in use.
        Entry& form = *m_stack.back();
        form.controls.push_back(Entry{utf8_to_utf16(w[1]), {}, {}, {}, m_line});
        m_stack.push_back(&form.controls.back());
    }

    // The caller must have checked the number of words, since w[first + i] is read unchecked. It
    // stops at the first bad word and reports it, leaving `out` partly filled.
    bool numbers(const std::vector<std::string>& w, std::size_t first, std::size_t count, long long low,
                 long long high, long long* out) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!parse_number(w[first + i], low, high, out[i])) {
                report("\"" + w[first + i] + "\" is not a number from " + std::to_string(low) + " to " +
                       std::to_string(high));
                return false;
            }
        }
        return true;
    }

    // Called only with an entry open, as the last line writes to the top of the stack.
    void property(const std::vector<std::string>& w) {
        const std::string& type = w[0];
        if (w.size() < 3) {
            report("a property needs a type, a name and a value");
            return;
        }
        // Tells two failures apart at the end: "int a 99999999999" has been reported by numbers(),
        // while "int a 1 2" never got that far and still needs its message.
        const std::size_t errors_before = m_diagnostics.errors.size();
        Property p;
        p.name = utf8_to_utf16(w[1]);
        p.line = m_line;
        long long v[10] = {};
        // The word count is tested before numbers() reads the words, and its range makes the cast
        // exact.
        if (type == "int" && w.size() == 3 && numbers(w, 2, 1, INT32_MIN, INT32_MAX, v)) {
            p.type = PropertyType::Integer;
            p.integer = static_cast<std::int32_t>(v[0]);
        } else if (type == "point" && w.size() == 4 && numbers(w, 2, 2, INT16_MIN, INT16_MAX, v)) {
            p.type = PropertyType::Point;
            p.x = static_cast<std::int16_t>(v[0]);
            p.y = static_cast<std::int16_t>(v[1]);
        } else if (type == "string" && w.size() == 3) {
            p.type = PropertyType::String;
            p.text = utf8_to_utf16(w[2]);
        } else if (type == "font" && w.size() == 3) {
            p.type = PropertyType::Font;
            p.text = utf8_to_utf16(w[2]);
        } else if (type == "color") {
            // color() and picture() report their own mistakes, so a failure just leaves.
            if (!color(w, p)) {
                return;
            }
        } else if (type == "picture") {
            if (!picture(w, p)) {
                return;
            }
        } else {
            if (type != "int" && type != "point" && type != "string" && type != "font") {
                report("unknown property type \"" + type + "\"");
            } else if (m_diagnostics.errors.size() == errors_before) {
                report("wrong number of values for \"" + type + "\"");
            }
            return;
        }
        // Every failure has returned by now, so an entry receives only complete properties.
        m_stack.back()->properties.push_back(std::move(p));
    }

    bool color(const std::vector<std::string>& w, Property& p) {
        p.type = PropertyType::Color;
        // Starts at zero, so a colour written without X gets 0 as its fourth value.
        long long v[4] = {};
        if (w.size() == 3 && w[2].size() == 7 && w[2][0] == '#') {
            // "#FF8000" becomes 0xFF8000, and the shifts take out 255, 128 and 0.
            const unsigned long rgb = std::strtoul(w[2].c_str() + 1, nullptr, 16);
            v[0] = (rgb >> 16) & 0xFF;
            v[1] = (rgb >> 8) & 0xFF;
            v[2] = rgb & 0xFF;
        } else if ((w.size() == 5 || w.size() == 6) && numbers(w, 2, w.size() - 2, 0, 255, v)) {
        } else {
            report("\"color NAME R G B [X]\" or \"color NAME #RRGGBB\"");
            return false;
        }
        for (int i = 0; i < 4; ++i) {
            p.color[i] = static_cast<std::uint8_t>(v[i]);
        }
        return true;
    }

    bool picture(const std::vector<std::string>& w, Property& p) {
        p.type = PropertyType::Picture;
        // Cannot go below zero, because property() demands at least three words. It counts the
        // words after the picture's name.
        std::size_t count = w.size() - 3;
        // With no words after the name, the last word is the picture itself, so a picture called
        // "tile" is not taken for the flag.
        const bool flagged = count > 0 && (w.back() == "stretch" || w.back() == "tile");
        if (flagged) {
            p.picture.stretch = w.back() == "stretch";
            --count;
        }
        long long v[8] = {};
        // The count is tested first, which also keeps numbers() inside the eight places of v.
        if ((count != 8 && count != 4) || !numbers(w, 3, count, 0, 65535, v)) {
            report("\"picture NAME PICTURE OX OY [MINX MINY MAXX MAXY] EX EY [stretch|tile]\"");
            return false;
        }
        p.picture.picture = utf8_to_utf16(w[2]);
        if (count == 4) {
            // Without borders the whole part is corner: border min = origin, border max = end.
            const long long full[8] = {v[0], v[1], v[0], v[1], v[2], v[3], v[2], v[3]};
            // Goes through a second array because v is both source and target. "2 3 20 30" becomes
            // 2 3 2 3 20 30 20 30.
            std::copy(full, full + 8, v);
        }
        for (int i = 0; i < 8; ++i) {
            p.picture.coords[i] = static_cast<std::uint16_t>(v[i]);
        }
        return true;
    }

    SkinSource m_skin;
    // Belongs to the caller. Errors stay there after the parser is gone.
    Diagnostics& m_diagnostics;
    // The open entries, innermost last: a form or kind at the bottom and at most one control above
    // it. The pointers lead into m_skin.
    std::vector<Entry*> m_stack;
    // Describes the bottom of the stack and means something only while an entry is open.
    bool m_in_form = false;
    int m_line = 0;
    // The file being read. It differs from m_skin.file inside an include.
    std::string m_file;
    int m_include_depth = 0;
};

}  // namespace

SkinSource parse_skin_source(const std::string& text, const std::string& file, Diagnostics& diagnostics) {
    return Parser(file, diagnostics).run(text);
}

namespace {

// One well-formed UTF-8 sequence at `at`: its code point and length. False for a sequence that is cut
// short, has a stray or missing continuation byte, is longer than it needs to be (an overlong form such
// as F0 80 80 80 for U+0000), or names a surrogate or a point beyond U+10FFFF.
bool decode_utf8_at(const std::string& text, std::size_t at, std::uint32_t& code, std::size_t& length) {
    // Without the cast a byte such as 0xC3 could be negative where char is signed, and the
    // comparison below would take it for ASCII.
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
        code = c;
        length = 1;
        return true;
    }
    // The smallest code point that needs this length. Anything lower is an overlong form and is
    // refused at the end.
    std::uint32_t least = 0;
    if ((c >> 5) == 6) {
        length = 2;
        least = 0x80;
    } else if ((c >> 4) == 14) {
        length = 3;
        least = 0x800;
    } else if ((c >> 3) == 30) {
        length = 4;
        least = 0x10000;
    } else {
        // A continuation byte in first place, or a byte from 0xF8 up, begins no sequence.
        return false;
    }
    if (at + length > text.size()) {
        return false;
    }
    // Keeps the payload bits of the first byte: 5, 4 or 3 for lengths 2, 3 and 4. For C3 A9 that
    // is 3, and 3 << 6 | 0x29 gives 0xE9.
    code = c & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
        const auto d = static_cast<unsigned char>(text[at + k]);
        if ((d >> 6) != 2) {
            return false;
        }
        code = code << 6 | (d & 0x3F);
    }
    // C0 80 decodes to 0, below its least value 0x80, and fails here. `length` can be set even
    // when the result is false, so callers must not step by it then.
    return code >= least && code <= 0x10FFFF && !(code >= 0xD800 && code < 0xE000);
}

}  // namespace

// The position counts from 0; read_lines adds 1 for its message. Empty text is well formed.
std::size_t malformed_utf8_at(const std::string& text) {
    std::uint32_t code = 0;
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); i += length) {
        if (!decode_utf8_at(text, i, code, length)) {
            return i;
        }
    }
    return std::string::npos;
}

// Does not fail: a byte that begins no good sequence becomes U+FFFD, and reading goes on with the
// very next byte.
std::u16string utf8_to_utf16(const std::string& text) {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t code = 0;
        std::size_t length = 0;
        if (!decode_utf8_at(text, i, code, length)) {
            code = 0xFFFD;
            length = 1;
        }
        if (code >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600. Its upper bits give 0x3D and its lower ten 0x200, so
            // the pair is D83D DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

// A surrogate without its partner is written as three bytes like any other unit, a form that
// decode_utf8_at refuses. Texts from escapes hold none, as read_escaped_character turns them away.
std::string utf16_to_utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // Undoes the split in utf8_to_utf16. The extra step of i passes over the second half,
            // which would otherwise be written again by itself.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            // The first byte carries the length mark and the top bits, the following ones six bits
            // each: 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | code >> 6));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | code >> 12));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | code >> 18));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

}  // namespace skinc
