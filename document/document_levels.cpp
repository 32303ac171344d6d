// Volume, equalizer, level filter, speed, input gain and switch, voice activation and the meters.
#include <algorithm>
#include <array>

#include "audio/dsp/speed_stages.h"
#include "audio/pipeline/connect.h"
#include "document/document.h"
#include "foundation/lock.h"
#include "foundation/log.h"

namespace {

constexpr std::array<int, 4> kLevelFilterValues = {0, 8, 32, 128};
constexpr double kPitchLockThreshold = 0.75;
// The narrowest band the play path takes, in octaves: the curve's narrowest band is width 0, and a
// peaking filter 0 octaves wide changes nothing, so a band the user shapes would stay silent.
constexpr double kNarrowestBandOctaves = 0.1;

}  // namespace

int level_filter_value(int level) {
    return kLevelFilterValues[static_cast<size_t>(std::clamp(level, 0, 3))];
}

void Document::set_volume(double volume) {
    m_pending_notice.volume_changed = true;
    m_player.set_volume(volume);
    // The player keeps the volume within 0..1; the settings store what it plays at, so a step past
    // either end never saves a volume out of range.
    m_settings.volume = m_player.get_volume();
}

double Document::get_volume() {
    return m_player.get_volume();
}

void Document::apply_equalizers() {
    // Each band's output is unlinked first: relinking a stage's consumer elsewhere does not tell the
    // provider it had, and a band left out would otherwise cut the path when it is unlinked later.
    for (audio::EqualizerPCM& eq : m_equalizers) {
        audio::connect<audio::PCMData>(&eq, nullptr);
    }
    audio::Provider<audio::PCMData>* port = &m_null_processor;
    for (size_t k = 0; k < m_equalizers.size(); ++k) {
        const EqualizerBand& band = m_settings.equalizer[k];
        audio::EqualizerPCM& eq = m_equalizers[k];
        if (!band.active) {
            // Out of the path it would keep what it delayed and play that old sound when next switched on.
            eq.reset();
            continue;
        }
        eq.set_gain(band.amplitude);
        eq.set_frequency(band.frequency);
        eq.set_bandwidth(band.width >= kNarrowestBandOctaves ? band.width : kNarrowestBandOctaves);
        audio::connect<audio::PCMData>(port, &eq);
        port = &eq;
    }
    audio::connect<audio::PCMData>(port, &m_fast_play);
}

void Document::set_noise(int level) {
    m_settings.noise = level;
    set_settings(m_settings);
    apply_level_filter();
}

void Document::set_limiter(int level) {
    m_settings.limiter = level;
    set_settings(m_settings);
    apply_level_filter();
}

void Document::set_booster(int level) {
    m_settings.booster = level;
    set_settings(m_settings);
    apply_level_filter();
}

void Document::apply_level_filter() {
    {
        liba::Lock lock(m_level_filter.stage_lock());
        m_level_filter.clear_state();
    }
    m_level_filter.set_curve(level_filter_value(m_settings.booster), level_filter_value(m_settings.noise),
                             level_filter_value(m_settings.limiter));
}

// With the pitch kept only two speeds exist: half speed (the stretch filter alone) below 0.75 and normal
// speed from 0.75 up.
void Document::set_speed(double speed, bool pitch_lock) {
    m_pending_notice.state_changed = true;
    double stored = speed;
    if (pitch_lock) {
        stored = speed < kPitchLockThreshold ? 0.5 : 1.0;
    }
    const audio::SpeedStages stages = audio::speed_stages(stored, pitch_lock);
    set_stretch_factor(stages.stretch_factor);
    m_fast_play.set_rate(stages.fast_play_rate);
    m_settings.speed = stored;
    m_settings.pitch_lock = pitch_lock;
}

// The filter restarts its search only when the factor really changes.
void Document::set_stretch_factor(int factor) {
    if (m_stretch_filter.factor() != factor) {
        m_stretch_filter.set_factor(factor);
    }
}

void Document::set_input(double gain) {
    os::log() << L"Document::set_input" << gain << L"\n";
    m_pending_notice.state_changed = true;
    m_settings.input = gain;
    m_record_level_control.set_level(gain);
}

double Document::get_input() {
    return m_record_level_control.get_level();
}

void Document::set_input_on(bool on) {
    m_pending_notice.state_changed = true;
    m_settings.input_on = on;
    m_muter.set_muted(!on);
}

bool Document::is_input_active() {
    return m_record_level_control.linked_consumer() == &m_record_level_meter && !m_muter.is_muted();
}

void Document::set_vas_on(bool on) {
    m_pending_notice.state_changed = true;
    m_settings.vas_on = on;
}

void Document::set_vas_threshold(double threshold) {
    m_pending_notice.state_changed = true;
    m_settings.vas = threshold;
    m_record_level_meter.set_threshold(threshold);
}

double Document::get_input_meter() {
    return is_recording() && is_input_active() ? m_record_level_meter.get_level() : 0.0;
}

double Document::get_output_meter() {
    return is_playing() ? m_level_meter.get_level() : 0.0;
}

double Document::get_vas_meter() {
    return is_input_active() && m_settings.vas_on ? get_input_meter() : 0.0;
}
