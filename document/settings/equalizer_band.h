#pragma once
// One band of the three-band equalizer as the settings keep it.

struct EqualizerBand {
    EqualizerBand() = default;
    EqualizerBand(double frequency_hz, double amplitude_value, double width_value, bool is_active)
        : frequency(frequency_hz), amplitude(amplitude_value), width(width_value), active(is_active) {}

    bool operator==(const EqualizerBand&) const = default;

    double frequency = 0.0;  // centre frequency, Hz
    double amplitude = 0.0;  // gain, as the equalizer stage takes it
    double width = 0.0;      // band width, as the equalizer stage takes it
    bool active = false;     // the band is in the play path
};
