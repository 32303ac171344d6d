#pragma once
// The hidden host of the media player that plays WMA files: made as a top-level window titled
// "Windows Media" that is never shown, placed in one of four rows of the screen, holding the player with
// all its on-screen parts hidden. `play` loads a file and waits, pumping the program's own messages,
// until the player has loaded it.
#include <functional>
#include <memory>
#include <string>

#include "device/base/geometry.h"
#include "device/media/media_player.h"

namespace audio {

class WMAWindow {
  public:
    // Runs the program's message step once (the skin engine's, for messages from WM_USER on) while a
    // file loads; set by the application, none by default.
    using MessageStep = std::function<void()>;
    static void set_message_step(MessageStep step);

    // The window's rectangle; `player` null means no player could be made.
    WMAWindow(const device::Rect& placement, std::unique_ptr<device::MediaPlayer> player);
    ~WMAWindow();

    // Stops the player, loads the file held at 0 s and waits until it is loaded; false when the player
    // refused a step or did not finish loading within `timeout_ms`.
    bool play(const std::wstring& path, int timeout_ms);

    device::MediaPlayer* player() { return m_player.get(); }
    const device::Rect& placement() const { return m_placement; }

  private:
    void on_create();

    device::Rect m_placement;
    std::unique_ptr<device::MediaPlayer> m_player;  // null when none could be made
};

}  // namespace audio
