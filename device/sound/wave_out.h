#pragma once
// Waveform output, as the handheld offers it to the player.
//
// The model: the owner opens a device with a PCM format and the target of its notices (its thread's
// message queue, or a NoticeChannel); the device posts OutputOpen there. The owner prepares headers and
// writes them; buffers play in write order, a partly filled buffer plays its `buffer_length`. Each played
// buffer gets kHeaderDone (kept until the header is written again), loses kHeaderInQueue, and comes back as
// an OutputDone notice, in order. `wave_out_reset` stops at once and hands back every queued buffer (a notice
// each, in order) before it returns; it never waits for the owning thread, so the owner may call it from
// inside a notice handler while holding its own locks. `wave_out_close` needs every buffer back (else
// StillPlaying) and posts OutputClose. Pause holds the sound at its place; restart continues there.
//
// Threads: every call may come from any thread; the notices arrive at the target given to open.
// The volume is applied in software as sound leaves the device, so a change is heard within the short
// device buffer, not after the queued buffers.
#include "device/sound/notice_target.h"
#include "device/sound/wave_types.h"

namespace device {

// Opens the default output device. On success `id` is set and OutputOpen is posted after the call
// returns; on failure `id` is 0 and nothing is posted. The target must outlive the device.
SoundResult wave_out_open(WaveOutId& id, const WaveFormat& format, NoticeTarget target);
SoundResult wave_out_prepare_header(WaveOutId id, WaveHeader& header);
// StillPlaying while the buffer is queued; keeps kHeaderDone.
SoundResult wave_out_unprepare_header(WaveOutId id, WaveHeader& header);
// Unprepared when the header was not prepared; NoMemory when the device refuses the buffer;
// NoDriver once the device has been lost.
SoundResult wave_out_write(WaveOutId id, WaveHeader& header);
SoundResult wave_out_reset(WaveOutId id);
SoundResult wave_out_pause(WaveOutId id);
SoundResult wave_out_restart(WaveOutId id);
// Low word left, high word right, each 0..0xFFFF; mono uses the left word.
SoundResult wave_out_set_volume(WaveOutId id, uint32_t volume);
SoundResult wave_out_get_volume(WaveOutId id, uint32_t& volume);
SoundResult wave_out_close(WaveOutId id);

}  // namespace device
