#pragma once
// One band of the playback equalizer: a peaking filter (centre in Hz, width in octaves, gain in dB) on
// 8-bit or 16-bit PCM, mono or stereo, followed by a soft limiter that rescales whole half-waves whose
// peak passes 3/4 of full scale, so that a boost bends loud passages instead of clipping them.
//
// In and out: PCM of 1 or 2 channels and 8 or 16 bits comes out in the same format (and length, once
// the delay below is full); other formats, and every block while the gain is 0 dB or the centre is at
// or above rate / 2.01, pass through as the same buffer. To see a half-wave whole before it leaves, an
// active band delays its output by rate / 10 frames. The delay is filled from the stream itself: the
// first blocks of a stream come out shorter by that much (pulled, the band pulls on until it has
// something to give; pushed, a block that only fills the delay passes nothing on), so no silence is put
// in front of the sound. The empty record (end of stream) hands out what is still delayed, after which
// the band starts afresh. So no sound of one stream is lost, played late or played at the start of the
// next.
//
// Fixed point: coefficients in Q28 held in 64-bit integers; samples widened to 32 bits with full scale
// 2^27; products and sums in 64-bit arithmetic (see biquad_kernels.h).
//
// Threads: pulled on the player thread; the setters and `reset` come from the UI thread. All under
// the stage lock.
#include <cstdint>
#include <vector>

#include "audio/dsp/biquad_kernels.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/processor.h"

namespace audio {

class EqualizerPCM : public Processor<PCMData, PCMData> {
  public:
    static constexpr int32_t kFullScale = 0x8000000;  // 2^27: a sample at 16-bit or 8-bit full scale
    static constexpr int32_t kKnee = 0x6000000;       // limiter acts on half-waves peaking above this
    static constexpr double kBypassRatio = 0.49751243781094534;  // 1 / 2.01 of the sample rate

    using Coefficients = BiquadQ28;

    EqualizerPCM() = default;

    void set_frequency(double hz);
    void set_bandwidth(double octaves);
    void set_gain(double db);
    // Forgets the delayed sound, the filter history and the limiter's place (a seek or a new stream).
    void reset();

    // The Q28 coefficients of a setting at a rate; false when the band is bypassed there.
    static bool design(double centre, double octaves, double gain_db, int rate, Coefficients& out);
    // The limiter's new magnitude for a half-wave peak above the knee.
    static int32_t limit_target(int32_t peak);

    // The end of a stream (an empty record) hands out the delayed frames first, in pieces of at most
    // the asked frames when pulled; the empty record follows them.
    PCMData get_data(int maximum) override;
    void on_data(const PCMData& block) override;

  protected:
    PCMData process(const PCMData& block) override;

  private:
    using History = BiquadHistory;

    bool ensure_design(int rate);
    void ensure_work(int channels, int rate, int frames);
    void widen(const PCMData& block, int first_frame, int frames);
    void filter(const PCMData& block, int first_frame, int frames);
    void find_loud(int first_frame, int frames);
    void limit(int channel, int end, bool flush);
    void scale_half_wave(int channel, int from, int to, int32_t peak);
    PCMData narrow(int frames, int bits) const;
    void drop_front(int frames, int keep);
    PCMData flush();
    PCMData take_tail(int maximum);

    double m_frequency = 0.0;  // Hz
    double m_bandwidth = 1.0;  // octaves
    double m_gain = 0.0;       // dB
    int m_design_rate = 0;     // Hz
    bool m_designed = false;
    bool m_design_tried = false;  // a design was made (or refused) for the current settings and rate
    Coefficients m_c;
    History m_history[2];
    // Widened samples, interleaved: the delayed frames (the look-ahead) and then the newest block.
    std::vector<int32_t> m_work;
    std::vector<int64_t> m_sums;  // the filter's feed-forward sums of the newest block
    int m_work_channels = 0;
    int m_work_rate = 0;
    int m_work_bits = 0;     // bits of the stream that filled the work buffer, for the flushed tail
    int m_delayed = 0;       // frames of the current stream held at the start of the work buffer
    int m_scan[2] = {0, 0};  // per channel: frame where the next half-wave starts
    // Per channel, whether the frames the filter has just produced, from m_known_from (-1: none) to the
    // end of the work buffer, hold a sample beyond the knee.
    int m_known_from = -1;
    bool m_known_loud[2] = {false, false};
    PCMData m_tail;  // flushed frames not yet pulled
};

}  // namespace audio
