/*
 * Turns the id-based input calls into calls on device objects held in one shared table. Except for
 * opening, each call looks its id up first, and an unknown one yields InvalidHandle, or 0 for the
 * dropped count.
 */
#include "device/sound/wave_in.h"

#include "device/sound/wave_devices.h"
#include "device/sound/wave_in_device.h"

namespace device {
namespace {

WaveDevices<WaveInDevice>& inputs() {
    // Built on first use, which the language makes safe when several threads arrive together.
    static WaveDevices<WaveInDevice> devices;
    return devices;
}

}  // namespace

SoundResult wave_in_open(WaveInId& id, const WaveFormat& format, NoticeTarget target) {
    return inputs().open(id, format, target);
}

SoundResult wave_in_prepare_header(WaveInId id, WaveHeader& header) {
    return inputs().prepare_header(id, header);
}

SoundResult wave_in_unprepare_header(WaveInId id, WaveHeader& header) {
    // The look-up holds a shared pointer during the call, so a close on another thread cannot
    // destroy the device midway.
    return inputs().with(id, [&](WaveInDevice& input) { return input.unprepare(header); });
}

SoundResult wave_in_add_buffer(WaveInId id, WaveHeader& header) {
    return inputs().with(id, [&](WaveInDevice& input) { return input.add_buffer(header); });
}

SoundResult wave_in_start(WaveInId id) {
    return inputs().with(id, [](WaveInDevice& input) { return input.start(); });
}

SoundResult wave_in_stop(WaveInId id) {
    return inputs().with(id, [](WaveInDevice& input) { return input.stop(); });
}

SoundResult wave_in_reset(WaveInId id) {
    return inputs().with(id, [](WaveInDevice& input) { return input.reset(); });
}

SoundResult wave_in_close(WaveInId id) {
    // The id leaves the table only if the device agrees to close; after StillPlaying it remains
    // usable.
    return inputs().close(id);
}

uint64_t wave_in_dropped_bytes(WaveInId id) {
    auto input = inputs().find(id);
    return input ? input->dropped_bytes() : 0;
}

}  // namespace device
