#pragma once
// Record chains: the encoder and the file writer of one recording (or conversion), owned together.
// The document pushes PCM into `get_consumer`, asks `get_encoder` for the coded bit rate and
// `get_file_writer` whether the file is fine and how long it is. A play chain can link its raw reader
// straight to the writer (`accept`, play_chain.h) through the matching connect operation, so that
// stretches of a file are copied without decoding.
//
// The end of a recording: `finish` codes what the encoder still holds (the last, partly filled codec
// block, padded with silence) while the writer is linked, then closes the writer, and says whether the
// whole file reached the disk. The destructor finishes a chain that was not finished, so no tail is
// lost, and unlinks a reader that `accept` linked.
//
// Threads: made and finished on the UI thread; data is pushed on the recording queue's thread (or the
// conversion worker's) under the stages' own locks. The owner stops pushing before `finish`.
#include <string>
#include <vector>

#include "audio/encoder.h"
#include "audio/file_writer.h"
#include "audio/pipeline/coded_data.h"
#include "audio/pipeline/consumer.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"

namespace audio {

class RecordChain {
  public:
    virtual ~RecordChain() = default;

    virtual Encoder* get_encoder() = 0;
    virtual Consumer<PCMData>* get_consumer() = 0;
    virtual FileWriter* get_file_writer() = 0;
    virtual std::wstring get_codec_name() = 0;

    // Each links the reader (its provider face) straight to the writer when the chain writes that kind
    // of data; false, linking nothing, otherwise.
    virtual bool connect_mpc_reader(Provider<PCMData>*) { return false; }
    virtual bool connect_vorbis_reader(Provider<PCMData>*) { return false; }
    virtual bool connect_wav_gsm_reader(Provider<GSMData>*) { return false; }
    virtual bool connect_wav_adpcm_reader(Provider<ADPCMData>*) { return false; }
    virtual bool connect_wav_pcm_reader(Provider<PCMData>*) { return false; }
    virtual bool connect_mp3_reader(Provider<MP3Data>*) { return false; }

    // Writes the encoder's last block and closes the file; true when everything reached it. Later
    // calls only repeat the answer.
    virtual bool finish() = 0;
};

}  // namespace audio
