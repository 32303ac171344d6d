#pragma once
// The process-wide cache pattern that pictures and fonts share: an ordered map from a key to a use
// count and an owned representation. The map is created when the first handle comes to life and deleted
// with the last one (a count of live handles); an entry is created on first request and erased with its
// representation when its use count drops to zero. UI thread only, unlocked.
#include <cstddef>
#include <map>
#include <memory>
#include <utility>

namespace skinner {

template <typename Key, typename Rep>
class SharedCache {
  public:
    struct Entry {
        int use_count = 0;
        std::unique_ptr<Rep> rep;
    };
    using Map = std::map<Key, Entry>;
    using Slot = typename Map::value_type;

    // Every handle calls these once in its life.
    static void handle_born() {
        if (s_handles++ == 0)
            s_map = new Map;
    }
    static void handle_died() {
        if (--s_handles == 0) {
            delete s_map;
            s_map = nullptr;
        }
    }

    // The entry for the key, made with `make()` when missing; its use count + 1.
    template <typename Make>
    static Slot* acquire(const Key& key, Make make) {
        auto it = s_map->find(key);
        if (it == s_map->end())
            it = s_map->emplace(key, Entry{0, make()}).first;
        ++it->second.use_count;
        return &*it;
    }
    static void add_use(Slot* slot) {
        if (slot != nullptr)
            ++slot->second.use_count;
    }
    static void release(Slot* slot) {
        if (slot == nullptr)
            return;
        if (--slot->second.use_count == 0)
            s_map->erase(slot->first);
    }
    static size_t size() { return s_map == nullptr ? 0 : s_map->size(); }

  private:
    static inline Map* s_map = nullptr;
    static inline int s_handles = 0;
};

}  // namespace skinner
