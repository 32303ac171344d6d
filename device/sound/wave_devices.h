#pragma once
// The open devices of one kind (WaveInDevice or WaveOutDevice) by id, and the calls that every kind
// answers alike: open, prepare, the look-up behind every other call, close (private to device/sound).
#include <cstdint>
#include <memory>

#include "device/sound/device_table.h"
#include "device/sound/notice_target.h"
#include "device/sound/sound_backend.h"

namespace device {

template <class Device>
class WaveDevices {
  public:
    // On success `id` is set and the opened notice is posted after the call returns; on failure `id`
    // is 0 and nothing is posted.
    SoundResult open(uint32_t& id, const WaveFormat& format, NoticeTarget target) {
        id = 0;
        if (!format.is_valid()) {
            return SoundResult::BadFormat;
        }
        std::shared_ptr<SoundBackend> backend = sound_backend();
        if (!backend) {
            return SoundResult::NoDriver;
        }
        auto device = std::make_shared<Device>(format, target);
        const uint32_t new_id = m_table.add(device);
        if (!device->open(*backend, new_id)) {
            m_table.remove(new_id);
            return SoundResult::BadDeviceId;
        }
        id = new_id;
        target.post(Notice{Device::kNotices.opened, new_id, nullptr, 0});
        return SoundResult::Ok;
    }

    SoundResult prepare_header(uint32_t id, WaveHeader& header) {
        if (!m_table.find(id)) {
            return SoundResult::InvalidHandle;
        }
        header.flags |= kHeaderPrepared;
        return SoundResult::Ok;
    }

    // What `call` answers for the open device; InvalidHandle when the id names none.
    template <typename Call>
    SoundResult with(uint32_t id, Call call) {
        std::shared_ptr<Device> device = m_table.find(id);
        return device ? call(*device) : SoundResult::InvalidHandle;
    }

    std::shared_ptr<Device> find(uint32_t id) const { return m_table.find(id); }

    SoundResult close(uint32_t id) {
        return with(id, [&](Device& device) {
            const SoundResult result = device.close();
            if (result == SoundResult::Ok) {
                m_table.remove(id);
            }
            return result;
        });
    }

  private:
    DeviceTable<Device> m_table;
};

}  // namespace device
