/*
 * Passes the public calls on to m_impl, which holds the playback state and runs the thread; only
 * on_data ends in the fatal reporter.
 */
#include "audio/devices/player_pcm.h"

#include "audio/devices/player_pcm_impl.h"
#include "audio/pipeline/misuse.h"

namespace audio {

PlayerPCM::PlayerPCM() : m_impl(std::make_unique<PlayerPCMImpl>(*this)) {}

PlayerPCM::~PlayerPCM() {
    // Joins the thread while this object is still whole, since the thread pulls through it and
    // takes its stage_lock().
    m_impl.reset();
}

void PlayerPCM::on_data(const PCMData& /*block*/) {
    fatal_player_pushed();
}

bool PlayerPCM::play() {
    return m_impl->request(PlayerPCMImpl::Request::Play);
}
bool PlayerPCM::stop() {
    return m_impl->request(PlayerPCMImpl::Request::Stop);
}
bool PlayerPCM::pause() {
    return m_impl->request(PlayerPCMImpl::Request::Pause);
}
bool PlayerPCM::is_paused() {
    // Reads the request flag, so it can be true before the device has paused.
    return m_impl->pause_requested();
}
void PlayerPCM::set_volume(double volume) {
    m_impl->set_volume(volume);
}
double PlayerPCM::get_volume() {
    return m_impl->volume();
}
bool PlayerPCM::is_ok() {
    return m_impl->is_ok();
}
bool PlayerPCM::is_idle() {
    return m_impl->is_idle();
}
void PlayerPCM::sync() {
    m_impl->sync();
}

}  // namespace audio
