/*
 * Hands capture control and format queries to RecorderPCMImpl, which is built with the requested
 * format and a reference back to this object, while get_data ends in the fatal reporter.
 */
#include "audio/devices/recorder_pcm.h"

#include "audio/devices/recorder_pcm_impl.h"
#include "audio/pipeline/misuse.h"

namespace audio {

RecorderPCM::RecorderPCM(int channels, int sample_rate, int bits_per_sample)
    : m_impl(std::make_unique<RecorderPCMImpl>(channels, sample_rate, bits_per_sample, *this)) {}

RecorderPCM::~RecorderPCM() {
    // Destroys the implementation while the object it was given a reference to is still whole.
    m_impl.reset();
}

PCMData RecorderPCM::get_data(int /*maximum*/) {
    // Must not return, because no PCMData follows it.
    fatal_recorder_pulled();
}

bool RecorderPCM::start() {
    return m_impl->start_capture();
}
void RecorderPCM::sync() {
    m_impl->sync();
}

bool RecorderPCM::stop() {
    return m_impl->stop_capture();
}
bool RecorderPCM::is_stopped() {
    return m_impl->is_stopped();
}
bool RecorderPCM::is_ok() {
    return m_impl->is_ok();
}
int RecorderPCM::get_channels() {
    return m_impl->channels();
}
int RecorderPCM::get_bits_per_sample() {
    return m_impl->bits();
}
int RecorderPCM::get_sample_rate() {
    return m_impl->sample_rate();
}
int RecorderPCM::get_bitrate() {
    return m_impl->bitrate();
}

}  // namespace audio
