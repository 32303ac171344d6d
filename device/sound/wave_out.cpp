#include "device/sound/wave_out.h"

#include "device/sound/device_table.h"
#include "device/sound/sound_backend.h"
#include "device/sound/wave_out_device.h"

namespace device {
namespace {

DeviceTable<WaveOutDevice>& outputs() {
    static DeviceTable<WaveOutDevice> table;
    return table;
}

}  // namespace

SoundResult wave_out_open(WaveOutId& id, const WaveFormat& format, NoticeTarget target) {
    id = 0;
    if (!format.is_valid()) {
        return SoundResult::BadFormat;
    }
    std::shared_ptr<SoundBackend> backend = sound_backend();
    if (!backend) {
        return SoundResult::NoDriver;
    }
    auto output = std::make_shared<WaveOutDevice>(format, target);
    const uint32_t new_id = outputs().add(output);
    if (!output->open(*backend, new_id)) {
        outputs().remove(new_id);
        return SoundResult::BadDeviceId;
    }
    id = new_id;
    target.post(Notice{NoticeKind::OutputOpen, new_id, nullptr, 0});
    return SoundResult::Ok;
}

SoundResult wave_out_prepare_header(WaveOutId id, WaveHeader& header) {
    if (!outputs().find(id)) {
        return SoundResult::InvalidHandle;
    }
    header.flags |= kHeaderPrepared;
    return SoundResult::Ok;
}

SoundResult wave_out_unprepare_header(WaveOutId id, WaveHeader& header) {
    auto output = outputs().find(id);
    return output ? output->unprepare(header) : SoundResult::InvalidHandle;
}

SoundResult wave_out_write(WaveOutId id, WaveHeader& header) {
    auto output = outputs().find(id);
    return output ? output->write(header) : SoundResult::InvalidHandle;
}

SoundResult wave_out_reset(WaveOutId id) {
    auto output = outputs().find(id);
    return output ? output->reset() : SoundResult::InvalidHandle;
}

SoundResult wave_out_pause(WaveOutId id) {
    auto output = outputs().find(id);
    return output ? output->pause() : SoundResult::InvalidHandle;
}

SoundResult wave_out_restart(WaveOutId id) {
    auto output = outputs().find(id);
    return output ? output->restart() : SoundResult::InvalidHandle;
}

SoundResult wave_out_set_volume(WaveOutId id, uint32_t volume) {
    auto output = outputs().find(id);
    if (!output) {
        return SoundResult::InvalidHandle;
    }
    output->set_volume(volume);
    return SoundResult::Ok;
}

SoundResult wave_out_get_volume(WaveOutId id, uint32_t& volume) {
    auto output = outputs().find(id);
    if (!output) {
        return SoundResult::InvalidHandle;
    }
    volume = output->volume();
    return SoundResult::Ok;
}

SoundResult wave_out_close(WaveOutId id) {
    auto output = outputs().find(id);
    if (!output) {
        return SoundResult::InvalidHandle;
    }
    const SoundResult result = output->close();
    if (result == SoundResult::Ok) {
        outputs().remove(id);
    }
    return result;
}

}  // namespace device
