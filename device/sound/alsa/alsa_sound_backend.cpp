/*
 * Settles the device name and configuration once, at construction, and passes them to
 * AlsaStream::open for each stream.
 */
#include "device/sound/alsa/alsa_sound_backend.h"

#include <cstdlib>

#include "device/sound/alsa/alsa_stream.h"

namespace device {
namespace {

// An empty variable counts as unset, so both give "default".
std::string device_from_environment() {
    const char* name = std::getenv("TAMBERLIVOXEN_ALSA_DEVICE");
    return (name != nullptr && *name != '\0') ? name : "default";
}

// A configuration file of its own (ALSA's file plugin in end-to-end runs); empty: ALSA's own.
std::string config_from_environment() {
    const char* path = std::getenv("TAMBERLIVOXEN_ALSA_CONFIG");
    return path != nullptr ? path : "";
}

}  // namespace

AlsaSoundBackend::AlsaSoundBackend()
    : m_device_name(device_from_environment()), m_config_file(config_from_environment()) {}

AlsaSoundBackend::AlsaSoundBackend(std::string device_name, std::string config_file)
    : m_device_name(std::move(device_name)), m_config_file(std::move(config_file)) {}

// Exactly one of feed and sink is non-null in these two calls; AlsaStream takes its direction from
// that. It keeps the pointer for its thread, so the feed must outlive the stream.
std::unique_ptr<SoundStream> AlsaSoundBackend::open_output(const WaveFormat& format, OutputFeed& feed) {
    return AlsaStream::open(m_device_name, m_config_file, format, &feed, nullptr);
}

std::unique_ptr<SoundStream> AlsaSoundBackend::open_input(const WaveFormat& format, InputSink& sink) {
    return AlsaStream::open(m_device_name, m_config_file, format, nullptr, &sink);
}

}  // namespace device
