#pragma once
// Recording and conversion stage: turns pushed PCM blocks (8- or 16-bit, one or two channels, any rate
// the engine accepts) into MP3 bytes with the encoder engine (audio/mp3enc) and pushes them on as
// MP3Data runs: zero, one or more frames or parts of frames, frame_length equal to the byte count.
// Push only: get_data always answers the empty record.
//
// The engine is made on the first usable block and kept while channels, bits and rate stay the same; a
// change ends the old stream completely (its pending samples included) and starts a new one on the same
// consumer. finish() ends the stream: it codes what is pending, completes the last frame and pushes every
// byte while the consumer is still linked; the destructor does the same if finish() was not called.
// Blocks of other sample depths (a 24- or 32-bit WAV to convert) are refused and dropped.
//
// Threads: runs on the thread that pushes (the recording queue's worker while recording, the conversion
// worker while converting); every public operation takes the stage lock.
#include <cstdint>

#include "audio/encoder.h"
#include "audio/pipeline/coded_data.h"
#include "audio/pipeline/consumer.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"
#include "foundation/shared_buffer.h"

struct Mp3EncoderConfig;

namespace audio {

class EncoderMP3 : public Consumer<PCMData>, public Provider<MP3Data>, public Encoder {
  public:
    // `bit_rate` in bit/s (the engine takes whole kbit/s). `output_rate` 0 lets the engine choose the MPEG
    // rate; appending to an existing file passes the file's rate and `output_channels` its channel
    // count (0: as the blocks come), so that the new frames match it: stereo blocks are then coded as
    // mono (the mean of both channels) or mono blocks as two equal channels.
    explicit EncoderMP3(int bit_rate, int output_rate = 0, int output_channels = 0);
    ~EncoderMP3() override;

    void on_data(const PCMData& block) override;
    MP3Data get_data(int maximum) override;
    int get_bitrate() override;

    // Ends the stream: codes the pending samples, flushes the engine and pushes everything. The next
    // block starts a new stream.
    void finish();

    // True when blocks of the current format are coded (false before the first block, and for a
    // format the engine cannot code).
    bool has_engine();
    // False once a block was dropped because no engine could be made for its format (a rate the MPEG
    // versions lack, a bit rate no version offers there): the recording then misses it.
    bool is_ok();

  private:
    static constexpr int kFrameSamples = 1152;  // the most sample frames one engine frame takes

    void start_engine(const PCMData& block);
    // Takes whole sample frames from `data` into the pending samples until the frame is full or the
    // bytes run out; returns the bytes taken.
    int gather(const uint8_t* data, int bytes, int frame);
    // One sample frame (channels x bits) into the pending samples, as the engine codes it.
    void add_sample_frame(const uint8_t* p);
    void encode_pending();
    void end_stream();
    // A block of m_output_size bytes that nobody else holds, for the engine to write into.
    uint8_t* output_room();
    void push_bytes(int count);

    Mp3EncoderConfig* m_engine = nullptr;
    int m_bit_rate = 0;
    int m_output_rate = 0;
    int m_output_channels = 0;
    int m_channels = 0;
    int m_coded_channels = 0;  // the engine's: m_channels, or the file's when appending
    bool m_lost = false;
    int m_bits = 0;
    int m_sample_rate = 0;
    bool m_unusable = false;  // the engine refused this format: drop its blocks
    // The samples of the frame being gathered, already split into the engine's channels (and mixed
    // down or doubled as it codes them), and the bytes of a sample frame that a block ended inside.
    int16_t m_left[kFrameSamples] = {};
    int16_t m_right[kFrameSamples] = {};
    int m_pending_frames = 0;
    uint8_t m_partial[4] = {};
    int m_partial_count = 0;
    // The engine writes its bytes straight into the block that is pushed on (as a slice of the bytes
    // written); a block that no consumer kept is written again. Sized from the engine: one call never
    // writes more.
    SharedBuffer m_output;
    int m_output_size = 0;
};

}  // namespace audio
