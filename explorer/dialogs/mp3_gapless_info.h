#pragma once
// What the conversion needs to open its MP3 with an Info frame (mp3_info_frame.h), so that gapless
// decoders give exactly the source's length: two pass-through stages and the patch at the end.
//
// `pcm()` goes between the source and the encoder and counts the source's sample frames; `mp3()` goes
// between the encoder and the writer, puts a placeholder Info frame of the stream's format in front of
// the first frame and counts the frames and bytes behind it. Once the writer has closed the file,
// `write_into` replaces the placeholder with the final frame. The stages run on the pushing thread (the
// conversion worker); `write_into` runs after the worker has ended.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/pipeline/coded_data.h"
#include "audio/pipeline/consumer.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"

class Mp3GaplessInfo {
  public:
    class PcmCounter : public audio::Consumer<audio::PCMData>, public audio::Provider<audio::PCMData> {
      public:
        void on_data(const audio::PCMData& block) override;
        audio::PCMData get_data(int) override { return audio::PCMData{}; }

        int64_t frames = 0;
        int sample_rate = 0;
    };

    class FrameSlot : public audio::Consumer<audio::MP3Data>, public audio::Provider<audio::MP3Data> {
      public:
        void on_data(const audio::MP3Data& data) override;
        audio::MP3Data get_data(int) override { return audio::MP3Data{}; }
        // Pushes bytes still held back (a stream that ended before a whole header came).
        void finish();

        bool reserved = false;  // the placeholder went out in front of the first frame
        bool in_step = true;    // every byte so far belonged to a whole sequence of frames
        uint8_t first_header[4] = {};
        int64_t frames = 0;  // audio frames begun (the placeholder not counted)
        int64_t bytes = 0;   // every byte pushed on, the placeholder's included

      private:
        void pass(const audio::MP3Data& data, int length);
        void count(const uint8_t* data, int length);

        bool m_started = false;       // the first header is known
        std::vector<uint8_t> m_lead;  // the first bytes, held until they hold a header

        int m_skip = 0;  // bytes of the current frame still to come
        uint8_t m_header[4] = {};
        int m_header_count = 0;
    };

    audio::Consumer<audio::PCMData>* pcm_in() { return &m_pcm; }
    audio::Provider<audio::PCMData>* pcm_out() { return &m_pcm; }
    audio::Consumer<audio::MP3Data>* mp3_in() { return &m_mp3; }
    FrameSlot& frame_slot() { return m_mp3; }
    audio::Provider<audio::MP3Data>* mp3_out() { return &m_mp3; }

    // The final Info frame over the placeholder at the start of the finished file. True when there was
    // nothing to replace (no frame reached the file) or the frame was written.
    bool write_into(const std::wstring& path);
    // The padding the final frame states: the samples after the source's last, at the stream's rate.
    int padding() const;

  private:
    PcmCounter m_pcm;
    FrameSlot m_mp3;
};
