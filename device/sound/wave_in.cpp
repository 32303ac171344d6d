#include "device/sound/wave_in.h"

#include "device/sound/device_table.h"
#include "device/sound/sound_backend.h"
#include "device/sound/wave_in_device.h"

namespace device {
namespace {

DeviceTable<WaveInDevice>& inputs() {
    static DeviceTable<WaveInDevice> table;
    return table;
}

}  // namespace

SoundResult wave_in_open(WaveInId& id, const WaveFormat& format, NoticeTarget target) {
    id = 0;
    if (!format.is_valid()) {
        return SoundResult::BadFormat;
    }
    std::shared_ptr<SoundBackend> backend = sound_backend();
    if (!backend) {
        return SoundResult::NoDriver;
    }
    auto input = std::make_shared<WaveInDevice>(format, target);
    const uint32_t new_id = inputs().add(input);
    if (!input->open(*backend, new_id)) {
        inputs().remove(new_id);
        return SoundResult::BadDeviceId;
    }
    id = new_id;
    target.post(Notice{NoticeKind::InputOpen, new_id, nullptr, 0});
    return SoundResult::Ok;
}

SoundResult wave_in_prepare_header(WaveInId id, WaveHeader& header) {
    if (!inputs().find(id)) {
        return SoundResult::InvalidHandle;
    }
    header.flags |= kHeaderPrepared;
    return SoundResult::Ok;
}

SoundResult wave_in_unprepare_header(WaveInId id, WaveHeader& header) {
    auto input = inputs().find(id);
    return input ? input->unprepare(header) : SoundResult::InvalidHandle;
}

SoundResult wave_in_add_buffer(WaveInId id, WaveHeader& header) {
    auto input = inputs().find(id);
    return input ? input->add_buffer(header) : SoundResult::InvalidHandle;
}

SoundResult wave_in_start(WaveInId id) {
    auto input = inputs().find(id);
    return input ? input->start() : SoundResult::InvalidHandle;
}

SoundResult wave_in_stop(WaveInId id) {
    auto input = inputs().find(id);
    return input ? input->stop() : SoundResult::InvalidHandle;
}

SoundResult wave_in_reset(WaveInId id) {
    auto input = inputs().find(id);
    return input ? input->reset() : SoundResult::InvalidHandle;
}

SoundResult wave_in_close(WaveInId id) {
    auto input = inputs().find(id);
    if (!input) {
        return SoundResult::InvalidHandle;
    }
    const SoundResult result = input->close();
    if (result == SoundResult::Ok) {
        inputs().remove(id);
    }
    return result;
}

uint64_t wave_in_dropped_bytes(WaveInId id) {
    auto input = inputs().find(id);
    return input ? input->dropped_bytes() : 0;
}

}  // namespace device
