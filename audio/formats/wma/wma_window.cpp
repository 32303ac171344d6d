/*
 * Sets up a media player with its on-screen controls hidden, then loads files into it on request,
 * blocking the caller until the load ends or time runs out. The constructor runs the set-up once
 * and only logs a failure, so an object without a player can exist, and its play returns false.
 * While waiting, play alternates between polling the player, running the message step and
 * sleeping. That step is one slot shared by all instances.
 */
#include "audio/formats/wma/wma_window.h"

#include <algorithm>
#include <cstdint>

#include "device/base/clock.h"
#include "device/thread/sleep.h"
#include "foundation/log.h"

namespace audio {
namespace {

// Built on first use, so setting it does not depend on the initialisation order of static objects.
WMAWindow::MessageStep& message_step() {
    static WMAWindow::MessageStep step;
    return step;
}

}  // namespace

void WMAWindow::set_message_step(MessageStep step) {
    message_step() = std::move(step);
}

WMAWindow::WMAWindow(const device::Rect& placement, std::unique_ptr<device::MediaPlayer> player)
    : m_placement(placement), m_player(std::move(player)) {
    on_create();
}

WMAWindow::~WMAWindow() {
    if (m_player) {
        m_player->stop();
    }
}

void WMAWindow::on_create() {
    os::log() << L"WMAWindow::OnCreate Begin\n";
    if (!m_player) {
        os::log() << L"FAILED(m_wndView.QueryControl(&m_spWMPPlayer))\n";
        return;
    }
    const struct {
        device::MediaControls part;
        const wchar_t* failure;
    } parts[] = {
        {device::MediaControls::Controls, L"FAILED(m_spWMPPlayer->put_ShowControls\n"},
        {device::MediaControls::PositionControls, L"FAILED(m_spWMPPlayer->put_ShowPositionControls\n"},
        {device::MediaControls::AudioControls, L"FAILED(m_spWMPPlayer->put_ShowAudioControls\n"},
        {device::MediaControls::Tracker, L"FAILED(m_spWMPPlayer->put_ShowTracker\n"},
    };
    for (const auto& p : parts) {
        // The first refusal ends the set-up with the later parts untouched; the player is kept and
        // play still uses it.
        if (!m_player->set_shown(p.part, false)) {
            os::log() << p.failure;
            return;
        }
    }
    os::log() << L"WMAWindow::OnCreate End\n";
}

bool WMAWindow::play(const std::wstring& path, int timeout_ms) {
    if (!m_player) {
        return false;
    }
    os::log() << L"WMAWindow::Play Begin\n";
    if (!m_player->stop()) {
        return false;
    }
    m_player->set_position(0.0);
    // Auto start goes off before the open, or the file could begin playing as soon as it loads.
    if (!m_player->set_auto_start(false) || !m_player->open(path)) {
        return false;
    }
    os::log() << L"Begin waiting for player\n";
    // The player loads on its own; the program's messages keep flowing meanwhile. A player that never
    // reports the end of loading must not hang the program: the wait is bounded.
    const uint64_t give_up = device::Clock::now_ms() + static_cast<uint64_t>(std::max(timeout_ms, 0));
    for (;;) {
        long load_state = 4;
        bool done = false;
        if (!m_player->read_load_state(load_state)) {
            load_state = 0;
        }
        // A failed read counts as not done, so polling goes on until the deadline.
        if (!m_player->read_load_done(done)) {
            done = false;
        }
        if (load_state == static_cast<long>(device::MediaLoadState::Ready) || done) {
            break;
        }
        // Tested after the load check, so even a timeout of 0 gets one poll.
        if (device::Clock::now_ms() >= give_up) {
            os::log() << L"Player did not load in time\n";
            return false;
        }
        // Calling an empty std::function throws, hence the test.
        if (message_step()) {
            message_step()();
        }
        device::sleep_ms(100);
    }
    os::log() << L"End waiting for player\n";
    return true;
}

}  // namespace audio
