#pragma once
// The inner loops of the equalizer's second-order filter on interleaved 32-bit samples (1 or 2 channels),
// in Q28 fixed point with 64-bit products:
//   y[n] = (b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]) >> 28, held to 32 bits.
// b1 and a1 are the same number for the equalizer's peaking filters, so b1 is never read.
//
// The careful form saturates every output, inside the recursion. The quick form splits the work: the
// feed-forward sums of the input (independent per sample, so several at a time) and then the feedback
// recursion with no clamp on its chain of dependent steps; it reports whether any output left the 32-bit
// range, and where none did its outputs are those of the careful form bit for bit (the same sums modulo
// 2^64, and no clamp acted). Where one did, the caller runs the careful form over the same input again.
#include <cstdint>

namespace audio {

struct BiquadQ28 {  // coefficients in Q28, normalised by a0
    int64_t a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0;
};

// One channel's last two inputs and outputs.
struct BiquadHistory {
    int32_t y1 = 0, y2 = 0, x1 = 0, x2 = 0;
};

// The careful form, in place: `samples` holds frames x channels inputs and receives the outputs.
void biquad_saturating(const BiquadQ28& c, int32_t* samples, int frames, int channels,
                       BiquadHistory* history);

// Feed-forward sums b0 x[n] + a1 x[n-1] + b2 x[n-2] of every sample into `sums` (wrapping modulo 2^64),
// with the inputs before the first frame from the history. The plain form is the reference of the
// vector form, which is used where the processor has AVX2 and the coefficients fit 32 bits.
void biquad_feed_forward(const BiquadQ28& c, const int32_t* x, int frames, int channels,
                         const BiquadHistory* history, int64_t* sums);
void biquad_feed_forward_plain(const BiquadQ28& c, const int32_t* x, int frames, int channels,
                               const BiquadHistory* history, int64_t* sums);

// The same sums straight from little-endian 16-bit samples (interleaved bytes), each taken as its value
// times 2^shift (shift at most 15); the history holds inputs at that scale.
void biquad_feed_forward_16(const BiquadQ28& c, const uint8_t* pcm, int frames, int channels, int shift,
                            const BiquadHistory* history, int64_t* sums);
void biquad_feed_forward_16_plain(const BiquadQ28& c, const uint8_t* pcm, int frames, int channels, int shift,
                                  const BiquadHistory* history, int64_t* sums);
// The input at sample i (of frames x channels) of such a block, scaled.
int32_t biquad_input_16(const uint8_t* pcm, int i, int shift);

// The recursion over feed-forward sums into `y`; the history's outputs move on. False when an output
// left the 32-bit range: then `y` and the history's outputs are of no use.
bool biquad_feedback(const BiquadQ28& c, const int64_t* sums, int frames, int channels,
                     BiquadHistory* history, int32_t* y);

}  // namespace audio
