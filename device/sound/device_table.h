#pragma once
// The open devices of one kind by id (private to device/sound). Ids start at 1 and are never reused
// within a run, so a stale id is found missing instead of reaching another device.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace device {

template <class T>
class DeviceTable {
  public:
    uint32_t add(std::shared_ptr<T> item) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint32_t id = m_next_id++;
        m_items.emplace(id, std::move(item));
        return id;
    }
    // Kept alive by the caller's copy while a call runs, even when another thread closes the id.
    std::shared_ptr<T> find(uint32_t id) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_items.find(id);
        return it == m_items.end() ? nullptr : it->second;
    }
    std::shared_ptr<T> remove(uint32_t id) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_items.find(id);
        if (it == m_items.end()) {
            return nullptr;
        }
        std::shared_ptr<T> item = std::move(it->second);
        m_items.erase(it);
        return item;
    }

  private:
    mutable std::mutex m_mutex;
    std::map<uint32_t, std::shared_ptr<T>> m_items;
    uint32_t m_next_id = 1;
};

}  // namespace device
