/*
 * Repacks frames by reading each parameter in one bit order and writing it in the other. Both
 * directions walk the same width table, so the values stay as they are and only their bit
 * positions move. The signature nibble exists only in the 33-byte form: it is dropped one way and
 * put back the other.
 */
#include "tests/support/gsm_frames.h"

#include <array>

namespace testing_support {

namespace {

// Bit widths of the 76 parameters of one frame: eight reflection coefficients, then per sub-frame the
// lag, gain, grid position, block maximum and 13 pulses.
std::array<int, 76> parameter_widths() {
    // The widths add up to 260 bits: 36 for the coefficients and 4 x 56 for the sub-frames. With
    // the 4-bit signature that makes 264 bits, or 33 bytes; two frames without it make 520 bits,
    // or 65 bytes.
    std::array<int, 76> w{};
    const int lar[8] = {6, 6, 5, 5, 4, 4, 3, 3};
    int n = 0;
    for (int v : lar) {
        w[n++] = v;
    }
    for (int sub = 0; sub < 4; ++sub) {
        w[n++] = 7;
        w[n++] = 2;
        w[n++] = 2;
        w[n++] = 6;
        for (int i = 0; i < 13; ++i) {
            w[n++] = 3;
        }
    }
    return w;
}

// The position runs on between calls, so a value may straddle bytes: after get(4), get(6) takes
// the low four bits of the first byte and the top two of the next.
struct MsbReader {
    const uint8_t* p;
    size_t bit = 0;
    int get(int n) {
        int v = 0;
        for (int i = 0; i < n; ++i, ++bit) {
            v = (v << 1) | ((p[bit / 8] >> (7 - bit % 8)) & 1);
        }
        return v;
    }
};

struct MsbWriter {
    uint8_t* p;
    size_t bit = 0;
    void put(int v, int n) {
        for (int i = n - 1; i >= 0; --i, ++bit) {
            // Bits are only ORed in, so the target must start out zeroed, as both converters'
            // output does.
            p[bit / 8] |= static_cast<uint8_t>(((v >> i) & 1) << (7 - bit % 8));
        }
    }
};

// The first bit read is the value's lowest: from 0x45, get(6) gives 5, and the two bits left (01)
// become the low bits of the next value.
struct LsbReader {
    const uint8_t* p;
    size_t bit = 0;
    int get(int n) {
        int v = 0;
        for (int i = 0; i < n; ++i, ++bit) {
            v |= ((p[bit / 8] >> (bit % 8)) & 1) << i;
        }
        return v;
    }
};

struct LsbWriter {
    uint8_t* p;
    size_t bit = 0;
    void put(int v, int n) {
        for (int i = 0; i < n; ++i, ++bit) {
            p[bit / 8] |= static_cast<uint8_t>(((v >> i) & 1) << (bit % 8));
        }
    }
};

}  // namespace

Bytes toast_to_wav49(const Bytes& frames) {
    const auto widths = parameter_widths();
    // Whole pairs only: 100 bytes give one block, and the remaining 34 are left out.
    const size_t pairs = frames.size() / 66;
    Bytes out(pairs * 65, 0);
    for (size_t b = 0; b < pairs; ++b) {
        // One writer serves both frames, so the second starts at bit 260, in the middle of byte
        // 32.
        LsbWriter w{out.data() + b * 65};
        for (int f = 0; f < 2; ++f) {
            MsbReader r{frames.data() + (2 * b + f) * 33};
            r.get(4);  // the 0xD signature
            for (int width : widths) {
                w.put(r.get(width), width);
            }
        }
    }
    return out;
}

Bytes wav49_to_toast(const Bytes& blocks) {
    const auto widths = parameter_widths();
    const size_t count = blocks.size() / 65;
    Bytes out(count * 66, 0);
    for (size_t b = 0; b < count; ++b) {
        LsbReader r{blocks.data() + b * 65};
        for (int f = 0; f < 2; ++f) {
            MsbWriter w{out.data() + (2 * b + f) * 33};
            w.put(0xD, 4);
            for (int width : widths) {
                w.put(r.get(width), width);
            }
        }
    }
    return out;
}

}  // namespace testing_support
