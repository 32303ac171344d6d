#pragma once
// The notices a waveform device sends to the thread that owns it, numbered as the handheld's messages
// (so they can travel in a thread's message queue unchanged: number, device id as the first parameter,
// header as the second).
#include <cstdint>

#include "device/sound/wave_types.h"

namespace device {

enum class NoticeKind : uint32_t {
    Quit = 0x0012,         // the owner asks its own thread to end
    OutputOpen = 0x03BB,   // MM_WOM_OPEN
    OutputClose = 0x03BC,  // MM_WOM_CLOSE
    OutputDone = 0x03BD,   // MM_WOM_DONE: `header` has been played
    InputOpen = 0x03BE,    // MM_WIM_OPEN
    InputClose = 0x03BF,   // MM_WIM_CLOSE
    InputData = 0x03C0,    // MM_WIM_DATA: `header` holds `bytes_recorded` captured bytes
    Wake = 0x0400,         // WM_USER: the owner's own wake-up, carrying no device
};

struct Notice {
    NoticeKind kind = NoticeKind::Wake;
    uint32_t device = 0;           // the WaveOutId or WaveInId that sent it; 0 for Wake and Quit
    WaveHeader* header = nullptr;  // for OutputDone and InputData
    uintptr_t param = 0;           // free for Wake notices posted by the owner
};

}  // namespace device
