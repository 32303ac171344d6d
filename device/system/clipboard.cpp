#include "device/system/clipboard.h"

#include <map>
#include <mutex>

namespace device {
namespace {

struct Clipboard {
    std::mutex mutex;
    bool open = false;
    std::map<uint32_t, std::vector<uint8_t>> blocks;
};

Clipboard& clipboard() {
    static Clipboard c;
    return c;
}

}  // namespace

bool clipboard_open() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (c.open) {
        return false;
    }
    c.open = true;
    return true;
}

void clipboard_close() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    c.open = false;
}

bool clipboard_empty() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.open) {
        return false;
    }
    c.blocks.clear();
    return true;
}

bool clipboard_set(uint32_t format, std::vector<uint8_t> block) {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.open) {
        return false;
    }
    c.blocks[format] = std::move(block);
    return true;
}

const std::vector<uint8_t>* clipboard_data(uint32_t format) {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.open) {
        return nullptr;
    }
    const auto it = c.blocks.find(format);
    // The map never moves its elements, and only the opener may change them while it is open.
    return it == c.blocks.end() ? nullptr : &it->second;
}

}  // namespace device
