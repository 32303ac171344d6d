// Fonts and text. Exact pixels are checked only with the built-in box face (golden images); with a real
// face (DejaVu, as the Debian package installs it) the tests check what does not depend on the face's
// version: the face chosen, metric relations, two-colour output, ink positions and pixel counts.
#include "device/gdi/font.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "device/gdi/gdi.h"
#include "tests/device/gdi/gdi_surface.h"
#include "tests/support/golden_image.h"

namespace {

using device::Colour;
using device::FontSpec;
using device::Rect;
using device::rgb;
namespace tf = device::text_format;
using testing_support::GdiSurface;

const std::string kGolden = "tests/device/gdi/golden/";

bool have_dejavu() {
    return std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body; inside a helper it would leave only the helper. The do/while makes it one statement.
#define REQUIRE_DEJAVU()                                                          \
    do {                                                                          \
        if (!have_dejavu())                                                       \
            GTEST_SKIP() << "DejaVu fonts (fonts-dejavu-core) are not installed"; \
    } while (0)

// Owns one font for a scope. The tests that also use a GdiSurface declare it after the font, so
// the surface and its DC are destroyed before the font that was selected there.
class Font {
  public:
    explicit Font(FontSpec spec) : m_id(device::create_font(spec)) {}
    ~Font() { device::delete_font(m_id); }
    device::FontId id() const { return m_id; }

  private:
    device::FontId m_id;
};

// A negative height sets the em size and a positive one the cell height, so -18 and 18 ask for
// different fonts.
FontSpec spec(std::wstring face, int height, int weight = 400, bool italic = false, bool underline = false) {
    return FontSpec{height, weight, italic, underline, std::move(face)};
}

struct Ink {
    int count = 0;
    // Starts inside out so that the first ink pixel replaces all four edges through min and max.
    // With no ink it stays that way, so check count before using the box.
    Rect box{1 << 20, 1 << 20, -1, -1};
};

Ink ink_of(const GdiSurface& s, Colour ink) {
    Ink result;
    for (int y = 0; y < s.pixels().height(); ++y) {
        for (int x = 0; x < s.pixels().width(); ++x) {
            // GdiSurface::at returns 24 bits, so the ink passed in must have nothing above them or
            // no pixel will match.
            if (s.at(x, y) != ink)
                continue;
            ++result.count;
            // Right and bottom are exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}, which
            // is 1 wide.
            result.box = {std::min(result.box.left, x), std::min(result.box.top, y),
                          std::max(result.box.right, x + 1), std::max(result.box.bottom, y + 1)};
        }
    }
    return result;
}

// The font, colour and mode stay set in the DC after the call; the golden test relies on this when
// it calls draw_text directly. The rectangle is a copy, so the caller's is left unchanged.
void draw(GdiSurface& s, device::FontId font, std::wstring_view text, Rect rect, uint32_t format,
          Colour colour = rgb(0, 0, 0)) {
    device::select_font(s.dc(), font);
    device::set_text_colour(s.dc(), colour);
    device::set_background_mode(s.dc(), device::BackgroundMode::Transparent);
    device::draw_text(s.dc(), text, rect, format);
}

TEST(FontFaces, HandheldFacesMapToInstalledFaces) {
    REQUIRE_DEJAVU();
    struct Case {
        const wchar_t* face;
        const char* file;
    };
    const Case cases[] = {{L"Tahoma", "DejaVuSans.ttf"},
                          {L"tahoma", "DejaVuSans.ttf"},
                          {L"Courier New", "DejaVuSansMono.ttf"},
                          {L"A face nobody has", ""}};
    for (const Case& c : cases) {
        Font font(spec(c.face, -18));
        ASSERT_TRUE(font.id()) << "an unknown face falls back instead of failing";
        // An empty file name means that only the existence of a fallback matters, not which face
        // was picked.
        if (*c.file != '\0') {
            EXPECT_EQ(std::filesystem::path(device::font_file(font.id())).filename(), c.file);
        }
    }
    Font bold(spec(L"Tahoma", -18, 700));
    EXPECT_EQ(std::filesystem::path(device::font_file(bold.id())).filename(), "DejaVuSans-Bold.ttf");
}

TEST(FontFaces, MetricsFollowTheRequestedHeight) {
    REQUIRE_DEJAVU();
    for (int em : {10, 18, 37}) {
        Font font(spec(L"Tahoma", -em));
        const auto m = device::get_font_metrics(font.id());
        ASSERT_TRUE(m);
        EXPECT_EQ(m->em, em);
        EXPECT_EQ(m->height, m->ascent + m->descent);
        EXPECT_GT(m->ascent, m->descent);
        EXPECT_GE(m->height, em) << "the cell is taller than the em";
        // Integer division truncates, and the extra 1 leaves room for rounding: an em of 18 allows
        // 234 / 10 + 1 = 24, and an em of 37 allows 49.
        EXPECT_LE(m->height, em * 13 / 10 + 1);
    }
    Font cell(spec(L"Tahoma", 24));  // a positive height asks for the cell height
    EXPECT_NEAR(device::get_font_metrics(cell.id())->height, 24, 1);
}

TEST(FontFaces, AdvancesAddUpToTheExtent) {
    REQUIRE_DEJAVU();
    Font font(spec(L"Tahoma", -18));
    // One pixel is enough, as the test only measures; the surface is there for its DC.
    GdiSurface s(1, 1);
    device::select_font(s.dc(), font.id());
    const int w_a = device::get_text_extent(s.dc(), L"Ab").width;
    const int w_b = device::get_text_extent(s.dc(), L"&c").width;
    EXPECT_GT(w_a, 0);
    // The text is cut between b and &, so an adjustment for that pair would make the whole differ
    // from the sum of its parts.
    EXPECT_EQ(device::get_text_extent(s.dc(), L"Ab&c").width, w_a + w_b) << "no kerning";
    EXPECT_EQ(device::get_text_extent(s.dc(), L"").width, 0);
    EXPECT_EQ(device::get_text_extent(s.dc(), L"a\tb").width, device::get_text_extent(s.dc(), L"ab").width)
        << "control characters take no room";
}

// Monochrome rendering: on any background every pixel is the background or the text colour, and the
// ink is the same set of pixels.
TEST(FontText, IsOneColourOnEveryBackground) {
    REQUIRE_DEJAVU();
    Font font(spec(L"Tahoma", -15));
    // Has to differ from each background in the loop, or ink_of would count the bare background
    // too, up to all 120 x 24 = 2880 pixels.
    const Colour ink = rgb(20, 200, 90);
    int first_count = -1;
    for (Colour background : {rgb(255, 255, 255), rgb(0, 0, 0), rgb(128, 128, 128), rgb(200, 30, 30)}) {
        GdiSurface s(120, 24, background);
        draw(s, font.id(), L"Hello, World & more", {2, 2, 118, 22}, tf::SingleLine | tf::NoPrefix, ink);
        int others = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 120; ++x)
                others += s.at(x, y) != ink && s.at(x, y) != background;
        }
        EXPECT_EQ(others, 0) << std::hex << background;
        const int count = ink_of(s, ink).count;
        EXPECT_GT(count, 100);
        // -1 means no count yet. The first background supplies the reference that the other three
        // must match exactly.
        if (first_count < 0)
            first_count = count;
        EXPECT_EQ(count, first_count);
    }
}

TEST(FontText, BoldUnderlineAndAmpersandAddInk) {
    REQUIRE_DEJAVU();
    const auto ink_for = [](const FontSpec& font_spec, std::wstring_view text) {
        Font font(font_spec);
        // White is passed because the default fill is 0, the very value counted as ink below.
        GdiSurface s(160, 30, rgb(255, 255, 255));
        draw(s, font.id(), text, {0, 0, 160, 30}, tf::SingleLine);
        return ink_of(s, 0);
    };
    const Ink plain = ink_for(spec(L"Tahoma", -18), L"Record");
    EXPECT_GT(ink_for(spec(L"Tahoma", -18, 700), L"Record").count, plain.count);
    const Ink underlined = ink_for(spec(L"Tahoma", -18, 400, false, true), L"Record");
    // None of the letters in "Record" goes below the baseline, so the line under them adds its own
    // pixels instead of covering glyph ink. It must add nearly the width of the text, with one
    // pixel of slack.
    EXPECT_GE(underlined.count, plain.count + plain.box.width() - 1);
    EXPECT_GT(underlined.box.bottom, plain.box.bottom);
    // The format here lacks NoPrefix, so this also shows that '&' is not swallowed as a prefix
    // mark.
    EXPECT_GT(ink_for(spec(L"Tahoma", -18), L"R&D").count, ink_for(spec(L"Tahoma", -18), L"RD").count)
        << "'&' is drawn as itself";
}

TEST(FontText, AlignmentPlacesTheInk) {
    REQUIRE_DEJAVU();
    Font font(spec(L"Tahoma", -14));
    const Rect box{10, 6, 150, 46};
    struct Case {
        uint32_t format;
        const char* where;
    };
    const Case cases[] = {{tf::Left | tf::Top, "left top"},
                          {tf::Center | tf::VCenter, "centre"},
                          {tf::Right | tf::Bottom, "right bottom"}};
    for (const Case& c : cases) {
        GdiSurface s(160, 52, rgb(255, 255, 255));
        draw(s, font.id(), L"Hello", box, c.format | tf::SingleLine);
        const Ink ink = ink_of(s, 0);
        ASSERT_GT(ink.count, 0) << c.where;
        EXPECT_GE(ink.box.left, box.left) << c.where;
        EXPECT_LE(ink.box.right, box.right) << c.where;
        // Left top is the case that remains when neither Center nor Right is set.
        if (c.format & tf::Center) {
            EXPECT_NEAR((ink.box.left + ink.box.right) / 2, (box.left + box.right) / 2, 2) << c.where;
            // The box centre is (6 + 46) / 2 = 26. The slack is wider than for the horizontal
            // check because "Hello" has no descenders, so its ink need not sit in the middle of
            // the text cell.
            EXPECT_NEAR((ink.box.top + ink.box.bottom) / 2, (box.top + box.bottom) / 2, 3) << c.where;
        } else if (c.format & tf::Right) {
            EXPECT_GE(ink.box.right, box.right - 3) << c.where;
            // The cell's descent lies below the ink of "Hello", so the ink may end up to 6 pixels
            // above the edge, at 40 or lower.
            EXPECT_GE(ink.box.bottom, box.bottom - 6) << c.where;
        } else {
            EXPECT_LE(ink.box.left, box.left + 2) << c.where;
            EXPECT_LE(ink.box.top, box.top + 6) << c.where;
        }
    }
}

// The box face gives exact pixels: the nine alignments, clipping to the rectangle, an opaque background
// and the line breaks of a multi-line text.
TEST(FontText, BoxFaceLayoutGolden) {
    Font font(spec(std::wstring(device::kTestBoxFace), -10));
    const auto m = device::get_font_metrics(font.id());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ascent, 8);
    EXPECT_EQ(m->descent, 2);
    GdiSurface s(96, 84, rgb(255, 255, 255));
    const uint32_t h[] = {tf::Left, tf::Center, tf::Right};
    const uint32_t v[] = {tf::Top, tf::VCenter, tf::Bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Boxes of 29 x 19 at steps of 31 and 21 leave gaps of 2 pixels. The last one covers x
            // 64 to 92 and y 44 to 62, so its bottom row is shared with the multi-line rectangle
            // below, which starts at y 62. The drawing order is therefore part of the golden
            // image.
            const Rect box = Rect::from_size(2 + col * 31, 2 + row * 21, 29, 19);
            device::fill_rect(s.dc(), box, rgb(220, 220, 250));
            draw(s, font.id(), L"Ab c", box, h[col] | v[row] | tf::SingleLine, rgb(0, 0, 160));
        }
    }
    // Wider than its box: cut at the box.
    draw(s, font.id(), L"too long text", Rect::from_size(2, 66, 20, 10), tf::SingleLine, rgb(160, 0, 0));
    // Opaque background fills the text's own box.
    device::set_background_mode(s.dc(), device::BackgroundMode::Opaque);
    device::set_background_colour(s.dc(), rgb(255, 230, 0));
    // At 30 wide the rectangle has room to spare, which lets the image show that the fill follows
    // the text and not the rectangle.
    Rect opaque = Rect::from_size(26, 66, 30, 10);
    device::draw_text(s.dc(), L"a b", opaque, tf::SingleLine);
    device::set_background_mode(s.dc(), device::BackgroundMode::Transparent);
    // Multi-line: broken at line feeds, each line aligned on its own.
    Rect lines = Rect::from_size(60, 62, 34, 20);
    // The result is the height of the text: two lines of ascent 8 plus descent 2 make 20.
    EXPECT_EQ(device::draw_text(s.dc(), L"ab\ncdef", lines, tf::Right), 20);
    testing_support::expect_golden(s.pixels(), kGolden + "text_box_face.png");
}

TEST(FontText, CalcRectMeasuresWithoutDrawing) {
    Font font(spec(std::wstring(device::kTestBoxFace), -10));
    GdiSurface s(40, 40, rgb(255, 255, 255));
    device::select_font(s.dc(), font.id());
    Rect r{1, 1, 2, 2};
    EXPECT_EQ(device::draw_text(s.dc(), L"abc\nde", r, tf::CalcRect | tf::NoPrefix | tf::VCenter), 20);
    // Left and top are kept, even with VCenter, while right and bottom are rewritten. The widest
    // line, "abc", takes 3 x 5 = 15, and two lines of 10 put the bottom at 1 + 20 = 21.
    EXPECT_EQ(r, (Rect{1, 1, 1 + 15, 21}));
    EXPECT_EQ(ink_of(s, 0).count, 0);
    EXPECT_EQ(device::get_text_extent(s.dc(), L"abc"), (device::Size{15, 10}));
}

}  // namespace
