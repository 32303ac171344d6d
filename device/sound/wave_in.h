#pragma once
// Waveform input, as the handheld offers it to the recorder.
//
// The model: the owner opens a device with a PCM format and the target of its notices (its thread's
// message queue, or a NoticeChannel; InputOpen is posted there),
// prepares headers and adds them; `wave_in_start` fills the added buffers in order. A full buffer gets
// `bytes_recorded` = its length, kHeaderDone (kept until it is added again; unprepare keeps it too, so the
// owner can see how many buffers are back at once) and comes back as an InputData notice, in order.
// While no buffer is queued, captured sound is dropped (an overrun; the device keeps running).
// `wave_in_stop` hands back the buffer being filled with what it holds so far, possibly 0 bytes; the
// others stay queued. `wave_in_reset` stops and hands back every queued buffer before it returns, never
// waiting for the owning thread. `wave_in_close` needs every buffer back and posts InputClose.
//
// Threads: every call may come from any thread; the notices arrive at the target given to open.
#include <cstdint>

#include "device/sound/notice_target.h"
#include "device/sound/wave_types.h"

namespace device {

SoundResult wave_in_open(WaveInId& id, const WaveFormat& format, NoticeTarget target);
SoundResult wave_in_prepare_header(WaveInId id, WaveHeader& header);
SoundResult wave_in_unprepare_header(WaveInId id, WaveHeader& header);
// Unprepared, NoMemory (refused by the device) or NoDriver (device lost) on failure.
SoundResult wave_in_add_buffer(WaveInId id, WaveHeader& header);
SoundResult wave_in_start(WaveInId id);
SoundResult wave_in_stop(WaveInId id);
SoundResult wave_in_reset(WaveInId id);
SoundResult wave_in_close(WaveInId id);
// Bytes dropped so far because no buffer was queued (for the log).
uint64_t wave_in_dropped_bytes(WaveInId id);

}  // namespace device
