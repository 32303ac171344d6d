// Skin fonts: descriptions, the cache, text drawing with the skin's alignments, and shortening. Exact
// pixels come from the built-in box face (every glyph a box of a known width); the real face is used
// only for properties that hold for any face.
#include "skinner/draw/font.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "device/gdi/font.h"
#include "skinner/draw/canvas.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "tests/device/gdi/gdi_surface.h"
#include "tests/support/golden_image.h"

namespace {

using skinner::Font;
using skinner::HAlignment;
using skinner::Point;
using skinner::VAlignment;
using testing_support::GdiSurface;

// "10 0 0 0" at scale 1: an em of 13 pixels, so every box-face character is 6 pixels wide, 13 high.
const std::wstring kBoxSpec = L"10 0 0 0 " + std::wstring(device::kTestBoxFace);
constexpr int kAdvance = 6;

// The scale is given to the constructor because the specification is turned into a record for that
// scale; the same text at another scale is another record.
Font font_of(const std::wstring& spec, int scale = 1) {
    Font f(scale);
    f.set_spec(spec);
    return f;
}

// The heights follow from size * scale * 96 / 72 with the fraction dropped, stored as a negative
// number: size 14 at scale 2 is 37.33 and gives -37, size 8 at scale 1 is 10.67 and gives -10.
// Face names are cut to 31 characters, and runs of spaces before the numbers or the face are
// skipped. A text with three numbers instead of four makes no font and leaves the fields at zero
// or empty.
TEST(SkinFont, SpecificationsBecomeFontRecords) {
    struct Case {
        const wchar_t* spec;
        int scale;
        bool made;
        int height;
        int weight;
        const wchar_t* face;
    };
    const Case cases[] = {
        {L"14 1 0 0 Tahoma", 2, true, -37, 700, L"Tahoma"},
        {L"14 0 0 0 Tahoma", 1, true, -18, 400, L"Tahoma"},
        {L"  9 0 1 1   Courier New", 1, true, -12, 400, L"Courier New"},
        {L"8 0 0 0 ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", 1, true, -10, 400,
         L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"},
        {L"14 1 0 Tahoma", 1, false, 0, 0, L""},
        {L"", 1, false, 0, 0, L""},
    };
    for (const Case& c : cases) {
        const Font f = font_of(c.spec, c.scale);
        const skinner::FontRep* rep = f.get_rep();
        ASSERT_NE(rep, nullptr) << "an entry even when the text does not parse";
        EXPECT_EQ(bool(rep->font()), c.made) << c.spec;
        EXPECT_EQ(rep->logical_height(), c.height) << c.spec;
        EXPECT_EQ(rep->weight(), c.weight) << c.spec;
        EXPECT_EQ(rep->face(), c.face) << c.spec;
    }
    EXPECT_TRUE(font_of(L"9 0 1 1 Courier New").get_rep()->is_italic());
    EXPECT_TRUE(font_of(L"9 0 1 1 Courier New").get_rep()->is_underlined());
}

TEST(SkinFont, CreationIsLogged) {
    // The sink writes into this string by reference, so the string is declared outside the block
    // and outlives both the sink and the font.
    std::wstring log;
    {
        const skinner::ScopedSkinLogSink sink([&](std::wstring_view line) { log += line; });
        const Font f = font_of(L"14 1 0 0 Tahoma", 2);
    }
    // The first height is the size as written in the specification; lfHeight is the value after
    // scale and dpi: 14 * 2 * 96 / 72 is 37.33, so -37.
    EXPECT_EQ(log,
              L"Creating font: {14 1 0 0 Tahoma}\nheight=14 name.scale=2}\n"
              L"dpiy=96 log_font.lfHeight=-37}\n");
}

TEST(SkinFont, CacheSharesPerSpecificationAndScale) {
    // This holds only while no Font with a specification is alive elsewhere, such as in a static
    // object. The counts below build on this zero.
    EXPECT_EQ(Font::cache_size(), 0u);
    {
        const Font a = font_of(L"12 0 0 0 Tahoma");
        const Font b = font_of(L"12 0 0 0 Tahoma");
        EXPECT_EQ(a.get_rep(), b.get_rep());
        const Font c = font_of(L"12 0 0 0 Tahoma", 2);
        EXPECT_NE(a.get_rep(), c.get_rep());
        Font d(3);
        // The target takes over the record of a, which was made for scale 1, while its own scale
        // stays 3. It therefore adds no cache entry, and the four handles hold two entries between
        // them.
        d = a;
        EXPECT_EQ(d.get_rep(), a.get_rep());
        EXPECT_EQ(d.scale(), 3) << "assignment keeps the target's scale";
        EXPECT_EQ(Font::cache_size(), 2u);
    }
    // An entry goes away with its last handle, so leaving the block empties the cache.
    EXPECT_EQ(Font::cache_size(), 0u);
}

TEST(SkinFont, EmptyAndUnparsedFontsDrawNothingAndDoNotFail) {
    // The surface is white and the text colour below is 0, black, so a single drawn pixel would
    // show.
    GdiSurface surface(40, 20, device::rgb(255, 255, 255));
    skinner::Canvas canvas(surface.dc(), {0, 0}, {40, 20});
    const Font empty;
    EXPECT_EQ(empty.get_text_extent(L"abc"), (Point{0, 0}));
    empty.draw_text(canvas, 0, L"abc", {0, 0}, {40, 20}, HAlignment::Left, VAlignment::Top);
    empty.draw_text_ellipsis_end(canvas, 0, L"abc", {0, 0}, {4, 20}, HAlignment::Left, VAlignment::Top);
    const Font unparsed = font_of(L"1 2 3");
    unparsed.draw_text(canvas, 0, L"", {0, 0}, {40, 20}, HAlignment::Left, VAlignment::Top);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(surface.at(x, y), device::rgb(255, 255, 255));
    }
}

// An empty text has no width but keeps the line height of 13. The ampersand counts as an ordinary
// character, so "a&b" is 18 pixels wide and not 12.
TEST(SkinFont, ExtentWithTheBoxFace) {
    const Font f = font_of(kBoxSpec);
    EXPECT_EQ(f.get_text_extent(L"abcd"), (Point{4 * kAdvance, 13}));
    EXPECT_EQ(f.get_text_extent(L""), (Point{0, 13}));
    EXPECT_EQ(f.get_text_extent(L"a&b"), (Point{3 * kAdvance, 13})) << "no prefix processing";
}

// A shortened text has to be strictly narrower than the box. At width 36, five letters and the
// ellipsis would take 36 pixels, so four letters remain, 30 pixels in total. At width 20 two
// letters and the ellipsis take 18. At width 5 the ellipsis is returned although it needs 6, and
// an empty text stays empty.
TEST(SkinFont, ShorteningTable) {
    const Font f = font_of(kBoxSpec);
    const std::wstring e = L"\u2026";
    struct Case {
        const wchar_t* text;
        int width;
        std::wstring end;
        std::wstring start;
    };
    const Case cases[] = {
        {L"abcdef", 37, L"abcdef", L"abcdef"},      // narrower than the box: unchanged
        {L"abcdef", 36, L"abcd" + e, e + L"cdef"},  // exactly as wide: shortened
        {L"abcdef", 20, L"ab" + e, e + L"ef"},
        {L"abcdef", 5, e, e},  // nothing fits
        {L"", 3, L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.fit_end(c.text, c.width), c.end) << c.text << " " << c.width;
        EXPECT_EQ(f.fit_start(c.text, c.width), c.start) << c.text << " " << c.width;
    }
}

// With a real face, where characters differ in width, a path shortened at its start always fits its
// box, and shortened at its end always does too.
TEST(SkinFont, ShortenedTextsAlwaysFit) {
    if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
        GTEST_SKIP() << "DejaVu fonts (fonts-dejavu-core) are not installed";
    }
    const Font f = font_of(L"9 0 0 0 Tahoma");
    const std::wstring path = L"/My Documents/Recordings/2026/Wide Interview WWW.wav";
    const int ellipsis = f.get_text_extent(L"\u2026").x;
    // The range starts at twice the ellipsis because a box too narrow for the ellipsis still gets
    // one, which would break the width checks. It ends below the full width of the path, so
    // shortening is needed at each step.
    for (int width = 2 * ellipsis; width < f.get_text_extent(path).x; ++width) {
        const std::wstring start = f.fit_start(path, width);
        const std::wstring end = f.fit_end(path, width);
        ASSERT_LT(f.get_text_extent(start).x, width) << width;
        ASSERT_LT(f.get_text_extent(end).x, width) << width;
        // Without its leading ellipsis the result must be an unchanged tail of the path; the next
        // check does the same for the head, without the trailing ellipsis.
        ASSERT_TRUE(path.ends_with(start.substr(1))) << width;
        ASSERT_TRUE(path.starts_with(end.substr(0, end.size() - 1))) << width;
    }
}

TEST(SkinFont, AlignmentAndEllipsisGolden) {
    const Font f = font_of(kBoxSpec);
    GdiSurface surface(120, 96, device::rgb(255, 255, 255));
    skinner::Canvas canvas(surface.dc(), {0, 0}, {120, 96});
    const HAlignment hs[] = {HAlignment::Left, HAlignment::Center, HAlignment::Right};
    const VAlignment vs[] = {VAlignment::Top, VAlignment::VCenter, VAlignment::Bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Boxes are 37 x 19 in steps of 39 and 21, which leaves gaps of 2 pixels. The text is
            // 18 x 13, so 19 pixels are left over across: an odd number, so the rounding of the
            // centred column is fixed by the golden image as well.
            const Point at{2 + col * 39, 2 + row * 21};
            canvas.fill_rect(at, {37, 19}, device::rgb(225, 225, 245));
            f.draw_text(canvas, device::rgb(0, 0, 150), L"a&b", at, {37, 19}, hs[col], vs[row]);
        }
    }
    // Eight letters need 48 pixels and the box has 40, so the text must be shortened. By the rule
    // in the shortening table five letters and the ellipsis stay, 36 pixels, which leaves 4 free
    // and makes the left and right alignment of the two rows visible.
    canvas.fill_rect({2, 66}, {40, 13}, device::rgb(245, 225, 225));
    f.draw_text_ellipsis_end(canvas, device::rgb(150, 0, 0), L"abcdefgh", {2, 66}, {40, 13}, HAlignment::Left,
                             VAlignment::Top);
    canvas.fill_rect({2, 81}, {40, 13}, device::rgb(245, 225, 225));
    f.draw_text_ellipsis_start(canvas, device::rgb(150, 0, 0), L"abcdefgh", {2, 81}, {40, 13},
                               HAlignment::Right, VAlignment::Top);
    testing_support::expect_golden(surface.pixels(), "tests/skinner/draw/golden/text_layout.png");
}

}  // namespace
