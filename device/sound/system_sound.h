#pragma once
// The system sounds: short PCM WAV files the handheld plays for its own events (the start and end of a
// recording). `play_system_sound` plays one to its audible end before it returns, so a recording started
// right afterwards does not capture it.
//
// A bare name is looked up in the system folder (special_folders.h); a path is used as it is. The
// sound plays on its own output device of the current sound backend. A file that is missing or is not
// a PCM WAV plays nothing (false). With the manual test clock the device time the sound takes passes
// during the call (the clock is advanced in small steps until the device hands the sound back), as it
// would on the real clock; the program's one UI thread is the caller, so nothing else advances it then.
//
// Every sound played is noted with the device clock's times for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace device {

bool play_system_sound(const std::wstring& name);

struct SystemSoundEvent {
    std::wstring name;
    uint64_t started_ms = 0;  // device clock
    uint64_t ended_ms = 0;
};
std::vector<SystemSoundEvent> system_sounds_played();
void clear_system_sounds_played();

}  // namespace device
