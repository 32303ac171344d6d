/*
 * Each call finds the device behind an id in one process-wide table and runs a single operation on
 * it, so the queueing and playing rules stay in WaveOutDevice. Opening, preparing and closing are
 * operations of the table itself. The others hand `with` a lambda, whose result is meant as the
 * result of the call.
 */
#include "device/sound/wave_out.h"

#include "device/sound/wave_devices.h"
#include "device/sound/wave_out_device.h"

namespace device {
namespace {

WaveDevices<WaveOutDevice>& outputs() {
    // Built during the first call. The language makes that construction thread-safe, so threads
    // that arrive together share one table without a start-up step.
    static WaveDevices<WaveOutDevice> devices;
    return devices;
}

}  // namespace

SoundResult wave_out_open(WaveOutId& id, const WaveFormat& format, NoticeTarget target) {
    return outputs().open(id, format, target);
}

SoundResult wave_out_prepare_header(WaveOutId id, WaveHeader& header) {
    return outputs().prepare_header(id, header);
}

SoundResult wave_out_unprepare_header(WaveOutId id, WaveHeader& header) {
    return outputs().with(id, [&](WaveOutDevice& output) { return output.unprepare(header); });
}

SoundResult wave_out_write(WaveOutId id, WaveHeader& header) {
    return outputs().with(id, [&](WaveOutDevice& output) { return output.write(header); });
}

SoundResult wave_out_reset(WaveOutId id) {
    return outputs().with(id, [](WaveOutDevice& output) { return output.reset(); });
}

SoundResult wave_out_pause(WaveOutId id) {
    return outputs().with(id, [](WaveOutDevice& output) { return output.pause(); });
}

SoundResult wave_out_restart(WaveOutId id) {
    return outputs().with(id, [](WaveOutDevice& output) { return output.restart(); });
}

SoundResult wave_out_set_volume(WaveOutId id, uint32_t volume) {
    return outputs().with(id, [&](WaveOutDevice& output) {
        // The setter returns nothing, so the lambda supplies the Ok.
        output.set_volume(volume);
        return SoundResult::Ok;
    });
}

SoundResult wave_out_get_volume(WaveOutId id, uint32_t& volume) {
    return outputs().with(id, [&](WaveOutDevice& output) {
        volume = output.volume();
        return SoundResult::Ok;
    });
}

SoundResult wave_out_close(WaveOutId id) {
    return outputs().close(id);
}

}  // namespace device
