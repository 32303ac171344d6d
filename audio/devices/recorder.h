#pragma once
// What the document asks of any recorder: start and stop capture, its health, and its format.
namespace audio {

class Recorder {
  public:
    virtual ~Recorder() = default;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual bool is_stopped() = 0;
    virtual bool is_ok() = 0;
    virtual int get_channels() = 0;
    virtual int get_bits_per_sample() = 0;
    virtual int get_sample_rate() = 0;
    virtual int get_bitrate() = 0;  // bits per second
};

}  // namespace audio
