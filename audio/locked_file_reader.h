#pragma once
// What the file readers share: the re-entrant lock that every operation of a reader takes (see
// file_reader.h), and the stream format the reader found when its file opened, which stays fixed from
// then on and which the getters below read under that lock. A reader sets the format while it opens its
// file; a reader that did not open leaves it at 0.
#include "audio/file_reader.h"
#include "foundation/critical_section.h"

namespace audio {

class LockedFileReader : public FileReader {
  public:
    int get_channels() override;
    int get_sample_rate() override;
    // Bits per second of the coded stream.
    int get_bitrate() override;

  protected:
    liba::CriticalSection m_lock;
    int m_channels = 0;  // 0: not open
    int m_rate = 0;
    int m_bitrate = 0;
};

}  // namespace audio
