/*
 * Keeps one process-wide backend, built on first request and handed out by shared pointer, so
 * replacing it does not destroy one that a caller still holds.
 */
#include "device/sound/sound_backend.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "device/sound/alsa/alsa_sound_backend.h"
#include "device/sound/memory/memory_sound_backend.h"

namespace device {
namespace {

std::mutex g_mutex;
std::shared_ptr<SoundBackend> g_backend;

std::shared_ptr<SoundBackend> make_default_backend() {
    const char* name = std::getenv("TAMBERLIVOXEN_SOUND");
    if (name != nullptr && std::strcmp(name, "memory") == 0) {
        return std::make_shared<MemorySoundBackend>();
    }
    return std::make_shared<AlsaSoundBackend>();
}

}  // namespace

std::shared_ptr<SoundBackend> sound_backend() {
    // The lock spans both check and creation, so two first callers get the same backend.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_backend) {
        g_backend = make_default_backend();
    }
    return g_backend;
}

// After a null is set, the next request builds the default again.
void set_sound_backend(std::shared_ptr<SoundBackend> backend) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_backend = std::move(backend);
}

}  // namespace device
