#pragma once
// The face of a record chain's file writer (WAV or MP3): whether everything so far reached the file, and
// how much has been written, in the units of the matching reader (bytes for PCM and MP3, blocks for MS
// ADPCM and GSM).
namespace audio {

class FileWriter {
  public:
    virtual ~FileWriter() = default;
    // False once the file could not be made or opened, or a write fell short (a full disk).
    virtual bool is_ok() = 0;
    virtual int get_length() = 0;
    // The system's error number (errno) of the first write that failed, such as ENOSPC; 0 when none
    // did or the writer cannot tell. For messages that say why.
    virtual int write_error() { return 0; }
};

}  // namespace audio
