// The equalizer filter's split form against its careful form: the vector feed-forward sums equal the
// plain ones, and the recursion gives the careful form's outputs and history bit for bit wherever it
// reports every output inside 32 bits, and reports the blocks where the careful form had to saturate.
#include "audio/dsp/biquad_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "audio/dsp/equalizer_pcm.h"

namespace {

using audio::BiquadHistory;
using audio::BiquadQ28;

// One equalizer band, its members in the order `design` takes them: {60, 0.2, 12} is a band at 60
// Hz, 0.2 octaves wide, boosted by 12 dB.
struct Setting {
    double hz, octaves, db;
};

// Runs both forms over the same blocks in step, each with its own history, so that an error in
// what is carried from one block to the next shows in a later block. The fixed seed gives the same
// samples on every run.
TEST(BiquadKernels, TheSplitFormGivesTheCarefulFormsOutputs) {
    std::mt19937 random(9);
    // Cuts, boosts up to the limit (whose coefficients pass 32 bits), narrow and wide bands.
    const Setting settings[] = {{100, 1, 4},   {1000, 1.5, -3}, {8000, 1, 6},    {60, 0.2, 12},
                                {3000, 6, 24}, {15000, 2, 18},  {440, 0.5, -24}, {20, 8, 24}};
    // Counts the blocks the recursion gave up on. Without the check at the end, the test could
    // pass although the saturating branch was never entered.
    int saturated = 0;
    for (const Setting& k : settings) {
        BiquadQ28 c;
        ASSERT_TRUE(audio::EqualizerPCM::design(k.hz, k.octaves, k.db, 44100, c));
        for (int channels : {1, 2}) {
            for (int level : {1 << 20, 1 << 26, audio::EqualizerPCM::kFullScale}) {
                SCOPED_TRACE(testing::Message()
                             << k.hz << " Hz " << k.db << " dB, " << channels << " ch, " << level);
                BiquadHistory careful_history[2];
                BiquadHistory split_history[2];
                for (int block = 0; block < 6; ++block) {
                    // The blocks are 1, 2, 574, 611, 648 and 685 frames long. The first two are so
                    // short that the state handed to the next block still rests on what came
                    // before them.
                    const int frames = block == 0 ? 1 : block == 1 ? 2 : 500 + 37 * block;
                    std::vector<int32_t> x(static_cast<size_t>(frames) * channels);
                    for (int32_t& v : x) {
                        // The remainder runs from 0 to 2 * level - 1, so samples lie in [-level,
                        // level): for 1 << 20, from -1048576 to 1048575.
                        v = static_cast<int32_t>(random() % (2u * level)) - level;
                    }
                    std::vector<int64_t> sums(x.size());
                    std::vector<int64_t> plain(x.size());
                    // Both sums read the same `split_history`, which must still hold the state
                    // from the end of the previous block; it is replaced only once this block has
                    // been judged.
                    audio::biquad_feed_forward(c, x.data(), frames, channels, split_history, sums.data());
                    audio::biquad_feed_forward_plain(c, x.data(), frames, channels, split_history,
                                                     plain.data());
                    ASSERT_EQ(sums, plain);

                    // The careful form overwrites its buffer with its output, so it works on a
                    // copy of the input.
                    std::vector<int32_t> careful = x;
                    audio::biquad_saturating(c, careful.data(), frames, channels, careful_history);
                    std::vector<int32_t> y(x.size());
                    // The recursion advances a copy, so that a block it reports as outside 32 bits
                    // leaves no half-moved history behind.
                    BiquadHistory moved[2] = {split_history[0], split_history[1]};
                    const bool inside =
                        audio::biquad_feedback(c, sums.data(), frames, channels, moved, y.data());
                    // An output at either 32-bit limit is taken as a sign of saturation. The test
                    // asks for it in one direction only: a block reported outside must contain
                    // such a value, while a block reported inside must match the careful output
                    // sample for sample.
                    bool clamped = false;
                    for (int32_t v : careful) {
                        clamped = clamped || v == INT32_MAX || v == INT32_MIN;
                    }
                    if (!inside) {
                        ASSERT_TRUE(clamped)
                            << "reported outside 32 bits, yet the careful form did not clamp";
                        ++saturated;
                        split_history[0] = careful_history[0];  // as the equalizer carries on
                        split_history[1] = careful_history[1];
                        // The recursion's outputs for such a block are not compared, and the next
                        // block starts from the careful form's state.
                        continue;
                    }
                    ASSERT_EQ(y, careful) << block;
                    for (int ch = 0; ch < channels; ++ch) {
                        ASSERT_EQ(moved[ch].y1, careful_history[ch].y1);
                        ASSERT_EQ(moved[ch].y2, careful_history[ch].y2);
                        // The equalizer moves the inputs on itself; the careful form does it here.
                        moved[ch].x1 = careful_history[ch].x1;
                        moved[ch].x2 = careful_history[ch].x2;
                    }
                    split_history[0] = moved[0];
                    split_history[1] = moved[1];
                }
            }
        }
    }
    EXPECT_GT(saturated, 0) << "no block reached the careful form's clamp";
}

}  // namespace

namespace {

// Filters the same random bytes three ways: widened to 32 bits first, and straight from 16 bits in
// the fast and the plain form. The widened sums are the reference for both others.
TEST(BiquadKernels, SumsStraightFrom16BitSamplesEqualThoseOfTheWidenedSamples) {
    std::mt19937 random(10);
    for (const double db : {6.0, -12.0, 24.0}) {  // +24 dB takes coefficients past 32 bits
        BiquadQ28 c;
        ASSERT_TRUE(audio::EqualizerPCM::design(2000, 3, db, 44100, c));
        for (int channels : {1, 2}) {
            // With 0 frames every buffer is empty and the calls have nothing to write. The small
            // and odd counts reach short blocks and leftovers, and 333 stereo frames make 666
            // samples in 1332 bytes.
            for (int frames : {0, 1, 2, 3, 5, 333}) {
                std::vector<uint8_t> pcm(static_cast<size_t>(frames) * channels * 2);
                for (uint8_t& b : pcm) {
                    b = static_cast<uint8_t>(random());
                }
                std::vector<int32_t> x(static_cast<size_t>(frames) * channels);
                for (size_t i = 0; i < x.size(); ++i) {
                    x[i] = audio::biquad_input_16(pcm.data(), static_cast<int>(i), 12);
                    // Samples are stored low byte first, and the cast to 16 bits brings in the
                    // sign: bytes 0x00 0x80 give -32768, which the shift by 12 turns into
                    // -134217728.
                    ASSERT_EQ(x[i], static_cast<int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8)) * 4096);
                }
                // Values differ between slots and channels, so a mix-up can show in the sums. The
                // last two of each history are multiples of 4096, as every widened sample is: 3 <<
                // 12 is 12288.
                const BiquadHistory history[2] = {{1, 2, 3 << 12, -4 << 12}, {-5, 6, -7 << 12, 8 << 12}};
                std::vector<int64_t> widened(x.size()), straight(x.size()), plain(x.size());
                audio::biquad_feed_forward_plain(c, x.data(), frames, channels, history, widened.data());
                audio::biquad_feed_forward_16(c, pcm.data(), frames, channels, 12, history, straight.data());
                audio::biquad_feed_forward_16_plain(c, pcm.data(), frames, channels, 12, history,
                                                    plain.data());
                EXPECT_EQ(straight, widened) << db << " " << channels << " " << frames;
                EXPECT_EQ(plain, widened) << db << " " << channels << " " << frames;
            }
        }
    }
}

}  // namespace
