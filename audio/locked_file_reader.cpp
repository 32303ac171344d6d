/*
 * Each getter holds the lock only for its own read, copying the value out before the lock is
 * released.
 */
#include "audio/locked_file_reader.h"

#include "foundation/lock.h"

namespace audio {

int LockedFileReader::get_channels() {
    liba::Lock lock(m_lock);
    return m_channels;
}

int LockedFileReader::get_sample_rate() {
    liba::Lock lock(m_lock);
    return m_rate;
}

int LockedFileReader::get_bitrate() {
    liba::Lock lock(m_lock);
    return m_bitrate;
}

}  // namespace audio
