// The structure check refuses skin data whose links, ranges, texts or list indices would lead a lookup
// outside the data or round a cycle.
#include <gtest/gtest.h>

#include <functional>

#include "skinner/skin/skin_file/skin_search.h"
#include "skinner/skin/skin_file/skin_validator.h"
#include "tests/support/test_skin.h"

namespace skinner {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The form fills every table the damage cases reach into and has a template and a control. One
// picture and one font are listed, so index 1 is already past either list. Removing a line here
// can leave a case writing into an empty table and hitting some other field.
const char* const kSource = R"(skin Check
pictures bg
form Main
  int Fullscreen 0
  point Size 240 268
  string Caption "Hi"
  picture Background bg 0 0 1 1 2 2 3 3 stretch
  color Normal 1 2 3 4
  font Normal "14 1 0 0 Tahoma"
  template btnOk Auto.Button
  control btnOk
    int X 1
  end
end
kind KindScroll
  int ScrollWidth 12
end
)";

// Overwrites four bytes in place, low byte first. The size stays the same, so offsets taken from
// the undamaged data still hold.
void put32(Bytes& data, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

void put16(Bytes& data, std::size_t at, std::uint16_t v) {
    data[at] = static_cast<std::uint8_t>(v);
    data[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Byte offsets of one form, one control and one kind within the compiled data.
struct Layout {
    std::uint32_t form = 0;
    std::uint32_t control = 0;
    std::uint32_t kind = 0;
    // Two links and a name offset take the first 12 bytes; then come the tables as pairs of begin
    // and end. For an entry at 100, table 3 has its begin at 136 and its end at 140. The cases
    // below use table 2 for strings, 3 for pictures and 5 for fonts.
    std::uint32_t table(std::uint32_t entry, int t) const { return entry + 12 + 8 * t; }
};

// Dereferences each result without a test, so it must be given undamaged data that holds these
// three names.
Layout layout_of(const Bytes& data) {
    const auto header = validate_skin_header(data);
    Layout l;
    int counter = 0;
    l.form = *find_entry(data, header->form_root, u"Main", counter);
    // Controls have their own tree in each form, with its root at offset 60 of the form; forms and
    // kinds start from the roots in the header.
    l.control = *find_entry(data, read_u32(data, l.form + 60), u"btnOk", counter);
    l.kind = *find_entry(data, header->kind_root, u"KindScroll", counter);
    return l;
}

TEST(SkinStructure, CompiledSkinPasses) {
    const Bytes data = testing_support::compile_test_skin(kSource);
    const auto header = validate_skin_header(data);
    ASSERT_TRUE(header);
    // An empty text means the structure was accepted; otherwise the text says what was refused.
    EXPECT_EQ(validate_skin_structure(data, *header), "");
}

TEST(SkinStructure, EveryUnsafeFieldIsRefused) {
    const Bytes good = testing_support::compile_test_skin(kSource);
    const Layout l = layout_of(good);
    const auto size = static_cast<std::uint32_t>(good.size());
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // Each case breaks one field and leaves the rest intact. Examples: moving a table end back by
    // 1 leaves a 20-byte picture node with 19 bytes, and setting a begin to its end + 6 puts the
    // range the wrong way round. The two tree cases stay inside the data, so a bounds check alone
    // would not catch them.
    const Case cases[] = {
        {"form root outside", [&](Bytes& d) { put32(d, 72, size - 10); }},
        {"kind root far outside", [&](Bytes& d) { put32(d, 76, 0xFFFFFFF0u); }},
        {"entry name outside", [&](Bytes& d) { put32(d, l.form + 8, size + 2); }},
        {"table end outside", [&](Bytes& d) { put32(d, l.table(l.form, 0) + 4, size + 8); }},
        {"table begin after end",
         [&](Bytes& d) { put32(d, l.table(l.form, 1), read_u32(d, l.table(l.form, 1) + 4) + 6); }},
        {"table not whole nodes",
         [&](Bytes& d) { put32(d, l.table(l.form, 3) + 4, read_u32(d, l.table(l.form, 3) + 4) - 1); }},
        {"node name outside", [&](Bytes& d) { put16(d, read_u32(d, l.table(l.kind, 0)), 0xFFFF); }},
        {"string value outside", [&](Bytes& d) { put16(d, read_u32(d, l.table(l.form, 2)) + 2, 0xFFFE); }},
        {"picture index past the list", [&](Bytes& d) { d[read_u32(d, l.table(l.form, 3)) + 18] = 1; }},
        {"font index past the list", [&](Bytes& d) { put32(d, read_u32(d, l.table(l.form, 5)) + 4, 1); }},
        {"template count huge", [&](Bytes& d) { put32(d, l.form + 64, 0x40000000); }},
        {"template text outside", [&](Bytes& d) { put16(d, l.form + 68, 0xFFFF); }},
        {"control tree loops to itself", [&](Bytes& d) { put32(d, l.control, l.control); }},
        {"control tree reaches the form", [&](Bytes& d) { put32(d, l.control + 4, l.form); }},
        {"picture count huge", [&](Bytes& d) { put32(d, 80, 0x7FFFFFFF); }},
        {"packed texts outside", [&](Bytes& d) { put32(d, 88, size - 1); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for every case, so that damage does not add up.
        Bytes data = good;
        c.damage(data);
        const auto header = validate_skin_header(data);
        // The header check has to pass here even where the case changed a root or a count in the
        // header; the refusal must come from the structure check.
        ASSERT_TRUE(header) << c.what;
        EXPECT_NE(validate_skin_structure(data, *header), "") << c.what;
    }
}

// A form's templates may run up to the end of the data; a count of one more than fits is refused before
// any of them is read.
TEST(SkinStructure, TemplatesMayReachTheEndOfTheDataButNotOneMore) {
    const Bytes good = testing_support::compile_test_skin(kSource);
    const Layout l = layout_of(good);
    // The count is at offset 64 of the form and the 4-byte templates start at 68. With 700 bytes
    // of data and the form at 600, (700 - 600 - 68) / 4 = 8 templates end exactly at 700, and a
    // ninth would need 704.
    const auto fit = static_cast<std::uint32_t>((good.size() - l.form - 68) / 4);
    for (const std::uint32_t count : {fit, fit + 1}) {
        Bytes data = good;
        put32(data, l.form + 64, count);
        const auto header = validate_skin_header(data);
        ASSERT_TRUE(header);
        const std::string error = validate_skin_structure(data, *header);
        // Only this one message is looked for. With the larger count, bytes that belong to other
        // structures are read as templates, so the fitting case may still be refused for a
        // different reason.
        EXPECT_EQ(error.find("templates outside the data") != std::string::npos, count > fit)
            << count << " of " << fit << ": " << error;
    }
}

}  // namespace
}  // namespace skinner
