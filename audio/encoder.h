#pragma once
// The face of a record chain's encoding stage that the document asks for the coded bit rate (to show
// the remaining recording time): the WAV PCM writer, the MS ADPCM and GSM encoders, the MP3 encoder.
namespace audio {

class Encoder {
  public:
    virtual ~Encoder() = default;
    // Bits per second of the coded stream; 0 while the stage has not seen its first block.
    virtual int get_bitrate() = 0;
};

}  // namespace audio
