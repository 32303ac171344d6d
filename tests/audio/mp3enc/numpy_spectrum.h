#pragma once
// Spectrum measurements by numpy in an outside python3, as an independent check of our own arithmetic.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mp3check {

// True when a python3 with numpy can be run (the one on PATH, else the system's own).
bool numpy_available();

struct SpectrumPeak {
    bool ok = false;
    double hz = 0;
    double dbfs = -200;  // a full-scale sine (amplitude 32768) is 0 dB
};

// The strongest component between lo_hz and hi_hz of x[from, from + n) under a Blackman-Harris window,
// its level in dB of full scale.
SpectrumPeak numpy_peak(const std::vector<int16_t>& x, int rate, size_t from, size_t n, double lo_hz,
                        double hi_hz);

}  // namespace mp3check
