#pragma once
// How one playback speed setting is split between the two speed stages: with the pitch kept, fast
// play stays at 1.0 and the stretch filter doubles the duration for speeds below 0.75 (the only
// pitch-keeping change it makes); otherwise fast play takes the speed and the stretch passes through.
namespace audio {

struct SpeedStages {
    double fast_play_rate = 1.0;  // for FastPlay::set_rate
    int stretch_factor = 1;       // for StretchFilter::set_factor
};

inline SpeedStages speed_stages(double speed, bool pitch_lock) {
    if (pitch_lock) {
        return SpeedStages{1.0, speed < 0.75 ? 2 : 1};
    }
    return SpeedStages{speed, 1};
}

}  // namespace audio
