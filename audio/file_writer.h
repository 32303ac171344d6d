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
    // Puts everything accepted so far into the file now, and the file's sizes into its header, so that
    // a crash loses none of it. The owner calls it while no data comes (a paused recording); while data
    // comes, every writer keeps at most about a second of it unwritten by itself.
    virtual void write_held() {}
    // The system's error number (errno) of the first write that failed, such as ENOSPC; 0 when none
    // did or the writer cannot tell. For messages that say why.
    virtual int write_error() { return 0; }
};

}  // namespace audio
