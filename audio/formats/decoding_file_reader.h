#pragma once
// What the readers that decode their files to PCM themselves share (Ogg Vorbis, Musepack): a provider
// of PCM with the readers' lock and format, and the push of a stretch of the file to the linked
// consumer, taken from `get_data` block by block as the player would pull it.
#include "audio/locked_file_reader.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"

namespace audio {

class DecodingFileReader : public Provider<PCMData>, public LockedFileReader {
  public:
    // Units are sample frames: whole blocks are pushed until `units` frames have passed, so the last
    // block may reach beyond them.
    bool push_units(int units) override;
    bool push_seconds(double seconds) override;
};

}  // namespace audio
