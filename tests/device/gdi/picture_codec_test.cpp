// Picture decoding and PNG writing. ImageMagick makes the fixtures and reads our PNGs back, so the
// decoders and the writer are checked against an independent implementation.
#include "device/gdi/picture_codec.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "device/gdi/gdi.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace {

using device::DecodeStatus;
using device::Pixel;
using device::PixelBuffer;
using Bytes = std::vector<uint8_t>;

// A 7 x 5 picture of few colours (GIF keeps them exactly), with an odd width so row padding shows.
PixelBuffer sample_picture() {
    static const Pixel kColours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808040, 0x20C0E0};
    PixelBuffer p(7, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x)
            p.set(x, y, kColours[(x + 2 * y) % 7]);
    }
    return p;
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes to_ppm(const PixelBuffer& p) {
    const std::string head =
        "P6\n" + std::to_string(p.width()) + " " + std::to_string(p.height()) + "\n255\n";
    Bytes out(head.begin(), head.end());
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const Pixel v = p.at(x, y);
            out.insert(out.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        }
    }
    return out;
}

int max_channel_difference(const PixelBuffer& a, const PixelBuffer& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            for (int shift : {0, 8, 16}) {
                const int d = int((a.at(x, y) >> shift) & 0xFF) - int((b.at(x, y) >> shift) & 0xFF);
                worst = std::max(worst, std::abs(d));
            }
        }
    }
    return worst;
}

void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A BMP of the sample picture at 24 bits, bottom-up (or top-down with a negative height).
Bytes sample_bmp(bool top_down = false) {
    const PixelBuffer p = sample_picture();
    const size_t stride = (size_t(p.width()) * 3 + 3) & ~size_t(3);
    Bytes b(54 + stride * size_t(p.height()), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, uint32_t(p.width()));
    put32(b, 22, uint32_t(top_down ? -p.height() : p.height()));
    put16(b, 26, 1);
    put16(b, 28, 24);
    for (int y = 0; y < p.height(); ++y) {
        const int file_row = top_down ? y : p.height() - 1 - y;
        for (int x = 0; x < p.width(); ++x) {
            const Pixel v = p.at(x, y);
            uint8_t* d = b.data() + 54 + size_t(file_row) * stride + size_t(x) * 3;
            d[0] = uint8_t(v);
            d[1] = uint8_t(v >> 8);
            d[2] = uint8_t(v >> 16);
        }
    }
    return b;
}

// A 1-bit BMP 10 x 2 with a two-colour palette; the bits are 1010000011 / 0101111100.
Bytes one_bit_bmp() {
    Bytes b(62 + 8, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, 62);
    put32(b, 14, 40);
    put32(b, 18, 10);
    put32(b, 22, 2);
    put16(b, 26, 1);
    put16(b, 28, 1);
    put32(b, 54, 0x00332211);  // index 0: red 0x33
    put32(b, 58, 0x00FFFFFF);
    const uint8_t bottom[] = {0x5F, 0x00};
    const uint8_t top[] = {0xA0, 0xC0};
    std::memcpy(b.data() + 62, bottom, 2);
    std::memcpy(b.data() + 66, top, 2);
    return b;
}

bool same_pixels(const PixelBuffer& a, const PixelBuffer& b) {
    return a.width() == b.width() && a.height() == b.height() && max_channel_difference(a, b) == 0;
}

TEST(BmpReader, ReadsBottomUpAndTopDownRowsAlike) {
    for (bool top_down : {false, true}) {
        const auto picture = device::decode_bmp(sample_bmp(top_down));
        ASSERT_EQ(picture.status, DecodeStatus::Ok) << picture.error;
        EXPECT_EQ(picture.bits_per_pixel, 24);
        EXPECT_TRUE(same_pixels(picture.pixels, sample_picture())) << top_down;
    }
}

TEST(BmpReader, ReadsPaletteBits) {
    const auto picture = device::decode_bmp(one_bit_bmp());
    ASSERT_EQ(picture.status, DecodeStatus::Ok) << picture.error;
    const char* rows[] = {"1010000011", "0101111100"};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(picture.pixels.at(x, y), rows[y][x] == '1' ? 0xFFFFFFu : 0x332211u) << x << "," << y;
        }
    }
}

// A 4-bit BMP 4 x 1 whose palette holds two colours, with the indices 0, 1, 2 and 3: the two past the
// palette (the first of them equal to its size) show black, never the bytes that follow the palette.
TEST(BmpReader, AnIndexAtOrPastThePaletteSizeIsBlack) {
    Bytes b(62 + 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, 62);
    put32(b, 14, 40);
    put32(b, 18, 4);
    put32(b, 22, 1);
    put16(b, 26, 1);
    put16(b, 28, 4);
    put32(b, 46, 2);  // colours used
    put32(b, 54, 0x00112233);
    put32(b, 58, 0x00445566);
    b[62] = 0x01;  // right after the palette: what index 2 would read
    b[63] = 0x23;
    const auto picture = device::decode_bmp(b);
    ASSERT_EQ(picture.status, DecodeStatus::Ok) << picture.error;
    EXPECT_EQ(picture.pixels.at(0, 0), 0x112233u);
    EXPECT_EQ(picture.pixels.at(1, 0), 0x445566u);
    EXPECT_EQ(picture.pixels.at(2, 0), 0u);
    EXPECT_EQ(picture.pixels.at(3, 0), 0u);
}

// Each case spoils one field of a valid header; none may decode, crash or allocate wildly.
TEST(BmpReader, RejectsHeadersThatDoNotAddUp) {
    struct Case {
        const char* what;
        size_t at;
        int width;  // 2 or 4 bytes
        uint32_t value;
    };
    const Case cases[] = {
        {"huge width", 18, 4, 0x7FFFFFFF},
        {"negative width", 18, 4, uint32_t(-7)},
        {"zero width", 18, 4, 0},
        {"huge height", 22, 4, 0x7FFFFFF0},
        {"most negative height", 22, 4, 0x80000000},
        {"huge top-down height", 22, 4, uint32_t(-100000)},
        {"width over the limit", 18, 4, 10001},
        {"two planes", 26, 2, 2},
        {"16 bits", 28, 2, 16},
        {"run-length coded", 30, 4, 1},
        {"unknown header size", 14, 4, 64},
        {"header beyond the file", 14, 4, 124},
        {"data offset inside the header", 10, 4, 20},
        {"data offset beyond the file", 10, 4, 0xFFFFFFF0},
        {"palette larger than the bits allow", 46, 4, 3},  // applied to the 1-bit file below
    };
    for (const Case& c : cases) {
        Bytes bytes = std::string(c.what).starts_with("palette") ? one_bit_bmp() : sample_bmp();
        if (c.width == 2) {
            put16(bytes, c.at, c.value);
        } else {
            put32(bytes, c.at, c.value);
        }
        EXPECT_EQ(device::decode_bmp(bytes).status, DecodeStatus::Error) << c.what;
    }
}

TEST(BmpReader, RejectsEveryTruncation) {
    const Bytes whole = sample_bmp();
    for (size_t size = 2; size < whole.size(); ++size) {
        const Bytes part(whole.begin(), whole.begin() + ptrdiff_t(size));
        ASSERT_EQ(device::decode_bmp(part).status, DecodeStatus::Error) << size;
    }
    EXPECT_EQ(device::decode_bmp(Bytes{'B'}).status, DecodeStatus::NotThisFormat);
}

TEST(PictureCodec, PngRoundTrip) {
    const PixelBuffer p = sample_picture();
    const Bytes png = device::encode_png(p);
    const auto back = device::decode_png(png);
    ASSERT_EQ(back.status, DecodeStatus::Ok);
    EXPECT_TRUE(same_pixels(back.pixels, p));
    const auto rgba = device::decode_png_rgba(png);
    ASSERT_EQ(rgba.width, 7);
    ASSERT_EQ(rgba.height, 5);
    EXPECT_EQ(rgba.rgba[4 * 9 + 0], uint8_t(p.at(2, 1) >> 16));
    EXPECT_EQ(rgba.rgba[4 * 9 + 3], 0xFF) << "an opaque PNG gets full alpha";
    EXPECT_EQ(device::decode_png_rgba(Bytes{1, 2, 3}).width, 0);
}

// ImageMagick reads our PNG and finds no pixel different from the same picture as a PPM.
TEST(PictureCodec, ImageMagickReadsOurPngUnchanged) {
    TLX_REQUIRE_TOOL("compare");
    testing_support::TempDir dir;
    const PixelBuffer p = sample_picture();
    ASSERT_TRUE(device::save_png(p, dir.file("ours.png")));
    write_file(dir.file("ref.ppm"), to_ppm(p));
    const auto result = testing_support::run_tool(
        {"compare", "-metric", "AE", dir.file("ours.png"), dir.file("ref.ppm"), dir.file("diff.png")});
    EXPECT_EQ(result.exit_code, 0) << "compare found differing pixels";
}

// Reads a binary PPM as ImageMagick writes it (P6, 8 bits).
PixelBuffer from_ppm(const Bytes& bytes) {
    size_t at = 0;
    const auto token = [&] {
        while (at < bytes.size() && std::isspace(bytes[at]))
            ++at;
        std::string t;
        while (at < bytes.size() && !std::isspace(bytes[at]))
            t += char(bytes[at++]);
        return t;
    };
    if (token() != "P6")
        return {};
    const int w = std::stoi(token());
    const int h = std::stoi(token());
    token();  // maximum value, 255
    ++at;
    if (bytes.size() < at + size_t(w) * size_t(h) * 3)
        return {};
    PixelBuffer p(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x, at += 3)
            p.set(x, y, Pixel(bytes[at]) << 16 | Pixel(bytes[at + 1]) << 8 | bytes[at + 2]);
    }
    return p;
}

// ImageMagick writes each format and variant, and decodes each file itself; our decoders must show the
// same pixels (exactly for lossless files; JPEG and 16-bit PNG within a level or two).
TEST(PictureCodec, DecodesWhatImageMagickWrites) {
    TLX_REQUIRE_TOOL("convert");
    testing_support::TempDir dir;
    write_file(dir.file("src.ppm"), to_ppm(sample_picture()));
    struct Case {
        const char* file;  // ImageMagick picks the format by the prefix or the extension
        std::vector<std::string> options;
        int tolerance;
    };
    const Case cases[] = {
        {"plain.png", {}, 0},
        {"interlaced.png", {"-interlace", "PNG"}, 0},
        {"deep.png", {"-depth", "16"}, 1},
        {"grey.png", {"-colorspace", "Gray"}, 0},
        {"PNG8:palette.png", {}, 0},
        {"plain.gif", {}, 0},
        {"interlaced.gif", {"-interlace", "GIF"}, 0},
        {"bmp3:plain.bmp", {}, 0},
        {"bmp3:palette.bmp", {"-type", "Palette"}, 0},
        {"plain.jpg", {"-quality", "95"}, 2},
        {"progressive.jpg", {"-quality", "90", "-interlace", "JPEG"}, 2},
        {"grey.jpg", {"-colorspace", "Gray"}, 2},
    };
    for (const Case& c : cases) {
        std::string target = c.file;
        std::string prefix;
        if (const size_t colon = target.find(':'); colon != std::string::npos) {
            prefix = target.substr(0, colon + 1);
            target = target.substr(colon + 1);
        }
        std::vector<std::string> argv{"convert", dir.file("src.ppm")};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(prefix + dir.file(target));
        ASSERT_EQ(testing_support::run_tool(argv).exit_code, 0) << c.file;
        const auto decoded = device::decode_picture(read_file(dir.file(target)));
        ASSERT_EQ(decoded.status, DecodeStatus::Ok) << c.file << ": " << decoded.error;
        const auto reference =
            testing_support::run_tool({"convert", dir.file(target), "-depth", "8", "ppm:-"});
        ASSERT_EQ(reference.exit_code, 0) << c.file;
        const PixelBuffer expected = from_ppm(Bytes(reference.output.begin(), reference.output.end()));
        ASSERT_EQ(expected.width(), decoded.pixels.width()) << c.file;
        ASSERT_EQ(expected.height(), decoded.pixels.height()) << c.file;
        EXPECT_LE(max_channel_difference(decoded.pixels, expected), c.tolerance) << c.file;
    }
}

// Cut short anywhere after the signature, a picture fails cleanly: an error, never a half picture.
TEST(PictureCodec, TruncatedPicturesFail) {
    TLX_REQUIRE_TOOL("convert");
    testing_support::TempDir dir;
    PixelBuffer big(40, 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x)
            big.set(x, y, Pixel(x * 6) << 16 | Pixel(y * 8) << 8 | Pixel((x ^ y) * 4));
    }
    write_file(dir.file("src.ppm"), to_ppm(big));
    for (const char* file : {"t.png", "t.gif", "t.jpg"}) {
        ASSERT_EQ(testing_support::run_tool({"convert", dir.file("src.ppm"), dir.file(file)}).exit_code, 0);
        const Bytes whole = read_file(dir.file(file));
        ASSERT_EQ(device::decode_picture(whole).status, DecodeStatus::Ok) << file;
        // Every length for the headers, then steps through the data; the last bytes of a GIF are only its
        // trailer and a JPEG's only its end marker, so stop before them.
        const size_t stop = whole.size() - 2;
        for (size_t size = 8; size < stop; size += size < 200 ? 1 : 7) {
            const Bytes part(whole.begin(), whole.begin() + ptrdiff_t(size));
            ASSERT_EQ(device::decode_picture(part).status, DecodeStatus::Error) << file << " cut at " << size;
        }
    }
}

TEST(PictureCodec, SavesAnyBitmap) {
    testing_support::TempDir dir;
    const device::BitmapId bitmap = device::create_bitmap_from(sample_picture());
    ASSERT_TRUE(device::save_bitmap_png(bitmap, dir.file("screen.png")));
    EXPECT_TRUE(same_pixels(device::decode_png(read_file(dir.file("screen.png"))).pixels, sample_picture()));
    device::delete_bitmap(bitmap);
    EXPECT_FALSE(device::save_bitmap_png(bitmap, dir.file("stale.png")));
    EXPECT_FALSE(device::save_png(sample_picture(), dir.file("no/such/folder.png")));
}

TEST(PictureCodec, UnknownBytesAreNoFormat) {
    EXPECT_EQ(device::decode_picture(Bytes{}).status, DecodeStatus::NotThisFormat);
    EXPECT_EQ(device::decode_picture(Bytes{'h', 'e', 'l', 'l', 'o', '!', '!', '!'}).status,
              DecodeStatus::NotThisFormat);
    EXPECT_EQ(device::decode_gif(sample_bmp()).status, DecodeStatus::NotThisFormat);
    EXPECT_EQ(device::decode_png(sample_bmp()).status, DecodeStatus::NotThisFormat);
    EXPECT_EQ(device::decode_jpeg(sample_bmp()).status, DecodeStatus::NotThisFormat);
}

}  // namespace
