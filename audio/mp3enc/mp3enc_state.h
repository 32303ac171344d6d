#pragma once
// Internal state of the encoder engine and the functions its stages share. Not for users of the engine.
//
// One frame passes through: resampler (frame buffer) -> filterbank and MDCT (lines) -> iteration loop
// (gains, quantised values, reservoir) -> bitstream (header ring, main data, filler) -> copy-out.
#include <cstdint>

#include "audio/mp3enc/mp3enc.h"

constexpr int kMp3GranuleLines = 576;
constexpr int kMp3FrameBufferSamples = 3984;  // per channel; the driver keeps it below 3166
constexpr int kMp3PrimeSamples = 2014;
constexpr int kMp3RingSize = 256;
// Bit buffer in bytes: room for the frames of one call whose bytes the caller could not take at once (up
// to 17 frames of 1441 bytes for 1000 Hz input upsampled to 8000 Hz at 160 kbit/s) plus the reservoir.
constexpr int kMp3BitBufferBytes = 32768;
constexpr int kMp3NoGain = 210;  // global gain of a silent granule

// Coding record of one granule and channel.
struct Mp3CodingRecord {
    int64_t lines[kMp3GranuleLines] = {};  // spectral lines, replaced by mid and side in mid/side frames
    int32_t quantised[kMp3GranuleLines] = {};
    int32_t scalefac_l[22] = {};
    int32_t scalefac_s[13][3] = {};
    int part2_3_length = 0;
    int big_values = 0;  // lines, even
    int count1 = 0;      // end of the count1 region in lines
    int global_gain = kMp3NoGain;
    int scalefac_compress = 0;
    int block_type = 0;  // 0 normal, 2 only while priming
    int table_select[3] = {};
    int region0_count = 0;
    int region1_count = 0;
    int preflag = 0;
    int scalefac_scale = 0;
    int count1table_select = 0;
    int part2_length = 0;
    int long_band_limit = 21;
    int short_band_start = 12;
    const int* partition_row = nullptr;
    int slen[4] = {};
};

// One frame's header and side information, waiting to be spliced into the stream at its frame start.
struct Mp3HeaderEntry {
    int write_time = 0;  // total-bit position where the frame starts
    int length = 0;      // bytes
    uint8_t bytes[40] = {};
};

struct Mp3EncoderState {
    int first_frame_done = 0;
    int tables_made = 0;
    int resampler_ready = 0;
    int padding = 0;
    int granules = 2;
    int input_channels = 1;
    int output_channels = 1;

    int16_t frame_buffer[2][kMp3FrameBufferSamples] = {};
    int samples_to_encode = 1728;
    int samples_buffered = 528;
    int produced_in_call = 0;  // output samples the last mp3enc_encode call added

    float resample_ratio = 1.0f;
    int bit_rate_index = 0;
    int sample_rate_index = 0;
    int ms_flag = 0;  // 2 for mid/side frames
    float lowpass1 = 0, lowpass2 = 0, highpass1 = 0, highpass2 = 0;
    int cutoff_subband = 32;
    int highpass_subband = -1;

    // Bit buffer of the bitstream writer: complete bytes wait here until they are copied out.
    uint8_t bits[kMp3BitBufferBytes] = {};
    int byte_index = -1;
    int bit_index = 0;
    int total_bits = 0;

    // Side information of the frame being coded.
    int main_data_begin = 0;  // bytes
    int drain_bits = 0;
    int scfsi[2][4] = {};
    Mp3CodingRecord records[2][2];  // [granule][channel]

    int fractional_slots = 0;
    int slot_lag = 0;

    int previous_gain[2] = {180, 180};
    int gain_step = 4;
    uint8_t region_table[kMp3GranuleLines] = {};

    // Resampler (allocated on the first call that resamples).
    int filter_length = 0;                         // L
    int phases = 0;                                // P
    float* coefficients = nullptr;                 // (2P + 1) x (L + 1)
    int16_t* window[2] = {nullptr, nullptr};       // L + 1 of history, then one call's input, each
    float* window_floats[2] = {nullptr, nullptr};  // the same as floats, when down-sampling
    float input_time[2] = {0, 0};                  // up-sampling
    double down_time[2] = {0, 0};                  // down-sampling

    int side_info_length = 21;  // bytes, header included
    Mp3HeaderEntry ring[kMp3RingSize];
    int ring_write = 0;
    int ring_read = 0;
    int filler_toggle = 0;
    int reservoir_size = 0;  // bits
    int reservoir_max = 0;   // bits

    int long_bands[23] = {};
    int short_bands[14] = {};

    // Filterbank: subband samples [channel][set][slot][subband], and the priming copies.
    int64_t subbands[2][2][18][32] = {};
    int16_t prime[2][kMp3PrimeSamples] = {};

    // Quantiser: step multipliers (positive) and divisors (negative) by global gain, and powered lines.
    int64_t steps[330] = {};
    uint64_t powered[kMp3GranuleLines] = {};
    uint64_t powered_largest = 0;        // of the granule and channel being coded
    int powered_end = kMp3GranuleLines;  // even; the powered lines from here on are 0
};

// Frame driver and front end (encoder.cpp).
int mp3enc_frame_bits(const Mp3EncoderConfig* config);
int mp3enc_copy_out(Mp3EncoderState* state, uint8_t* out, int room);

// Resampler (resampler.cpp).
void mp3enc_fill_buffer(Mp3EncoderConfig* config, int16_t* const dest[2], const int16_t* const src[2],
                        int count, int* used, int* produced);
// One channel's output samples (at most `wanted`) from `count` new input samples, of which it takes at
// most kMp3MaxEncodeSamples; `used` tells how many it consumed.
int mp3enc_resample(Mp3EncoderConfig* config, int16_t* out, int wanted, const int16_t* in, int count,
                    int channel, int* used);
float mp3enc_blackman(float x, float fcn, int length);
// One output sample of a down-sampling filter: the taps' products summed in eight lanes. The dispatcher
// takes the AVX2 form where the processor has it; both forms give the same bits.
float mp3enc_resample_dot(const int16_t* x, const float* row, int taps);
float mp3enc_resample_dot_plain(const int16_t* x, const float* row, int taps);
bool mp3enc_resample_dot_fast(const int16_t* x, const float* row, int taps, float* value);
// Four outputs at once (value k from x[k] and row[k]) from the down-sampling window's floats, each with
// the bits mp3enc_resample_dot gives for the same samples as int16_t.
void mp3enc_resample_dots(const float* const x[4], const float* const row[4], int taps, float values[4]);
void mp3enc_resample_dots_plain(const float* const x[4], const float* const row[4], int taps,
                                float values[4]);
bool mp3enc_resample_dots_fast(const float* const x[4], const float* const row[4], int taps, float values[4]);
// Eight outputs of one row at once, each with the same bits as alone.
void mp3enc_resample_dots8(const float* const x[8], const float* row, int taps, float values[8]);
void mp3enc_resample_dots8_plain(const float* const x[8], const float* row, int taps, float values[8]);
bool mp3enc_resample_dots8_fast(const float* const x[8], const float* row, int taps, float values[8]);
int mp3enc_gcd(int a, int b);
void mp3enc_free_resampler(Mp3EncoderState* state);

// Filterbank and MDCT (filterbank.cpp).
void mp3enc_transform(Mp3EncoderState* state, const int16_t* channel0, const int16_t* channel1,
                      bool prime_only);
void mp3enc_window_subband(const int16_t* samples, int position, int64_t out[32]);
// The window's products: reversed[m] = sum over j of window[j][m] x oldest[m - 64 j]; same dispatch and
// guarantee as the kernels below.
void mp3enc_window_kernel(const int16_t* oldest, const int16_t window[8][64], int32_t reversed[64]);
void mp3enc_window_kernel_plain(const int16_t* oldest, const int16_t window[8][64], int32_t reversed[64]);
bool mp3enc_window_kernel_fast(const int16_t* oldest, const int16_t window[8][64], int32_t reversed[64]);
// The analysis matrixing on folded window sums (32 columns) into four partial sums of 16 rows; the
// dispatcher picks the AVX2 form where the processor has it. Every form gives the same bits.
void mp3enc_matrix_kernel(const int32_t columns[32], const int64_t matrix[32][16], int64_t parts[4][16]);
void mp3enc_matrix_kernel_plain(const int32_t columns[32], const int64_t matrix[32][16],
                                int64_t parts[4][16]);
// The AVX2 form, or false when this build or processor has none.
bool mp3enc_matrix_kernel_fast(const int32_t columns[32], const int64_t matrix[32][16], int64_t parts[4][16]);
void mp3enc_mdct_long(const int64_t in[36], int64_t out[18]);
// The MDCT's 18 x 18 matrix on folded inputs (rows padded to 20); same dispatch and guarantee as above.
void mp3enc_mdct_kernel(const int32_t folded[18], const int64_t matrix[18][20], int64_t out[20]);
void mp3enc_mdct_kernel_plain(const int32_t folded[18], const int64_t matrix[18][20], int64_t out[20]);
bool mp3enc_mdct_kernel_fast(const int32_t folded[18], const int64_t matrix[18][20], int64_t out[20]);

// Quantiser and rate control (quantizer.cpp, reservoir.cpp).
uint64_t mp3enc_pow34(uint64_t magnitude);
void mp3enc_make_steps(Mp3EncoderState* state);
// Quantises the first `count` powered lines at a step (a multiplier when positive, else a divisor). The
// dispatcher takes the AVX2 form where the processor has it; every form gives the bits of the reference,
// the form with the zero test on every line.
void mp3enc_quantize(const uint64_t* powered, int32_t* quantised, int count, int64_t step);
void mp3enc_quantize_reference(const uint64_t* powered, int32_t* quantised, int count, int64_t step);
void mp3enc_quantize_plain(const uint64_t* powered, int32_t* quantised, int count, int64_t step);
// The AVX2 form, or false when this build, processor or step has none.
bool mp3enc_quantize_fast(const uint64_t* powered, int32_t* quantised, int count, int64_t step);
int mp3enc_count_bits(Mp3EncoderState* state, int32_t* quantised, const uint64_t* powered,
                      Mp3CodingRecord* record);
void mp3enc_iteration_loop(Mp3EncoderConfig* config, const double ms_ratio[2]);
void mp3enc_reset_record(Mp3CodingRecord* record);
void mp3enc_reservoir_begin(Mp3EncoderConfig* config, int frame_bits);
void mp3enc_reservoir_max_bits(const Mp3EncoderConfig* config, int mean_bits, int* target, int* extra);
void mp3enc_reservoir_adjust(Mp3EncoderState* state, const Mp3CodingRecord* record, int mean_bits);
void mp3enc_reservoir_end(Mp3EncoderState* state, int mean_bits);

// Huffman coding (huffman.cpp).
void mp3enc_make_region_table(Mp3EncoderState* state);
int mp3enc_choose_table(const int32_t* begin, const int32_t* end, int* bits);
int mp3enc_count_region_bits(const Mp3EncoderState* state, const int32_t* quantised, Mp3CodingRecord* record);
// The same when the values from `end` (even) on are known to be 0.
int mp3enc_count_region_bits_below(const Mp3EncoderState* state, const int32_t* quantised,
                                   Mp3CodingRecord* record, int end);
int mp3enc_region_end(const Mp3EncoderState* state, const Mp3CodingRecord* record, int region);
void mp3enc_write_huffman(Mp3EncoderState* state, const Mp3CodingRecord* record);

// Bitstream (bitstream.cpp).
void mp3enc_init_bitstream(Mp3EncoderState* state);
void mp3enc_put_bits(Mp3EncoderState* state, uint32_t value, int count);
void mp3enc_format_frame(Mp3EncoderConfig* config, int frame_bits);
void mp3enc_flush_bitstream(Mp3EncoderConfig* config);
void mp3enc_write_filler(Mp3EncoderState* state, int count);
