#pragma once
// Repair of 16-bit half-waves that were clipped at full scale: a run of three or more samples stuck at
// 32767 or -32768 is taken as the flattened top of a larger arc. From the slopes on either side the
// arc's apex is estimated (at most 49152); when it lies beyond full scale the whole half-wave is scaled
// down so that the apex just fits, and each run is redrawn as the scaled arc: a rising parabola, a
// plateau where the estimate reached its cap, and a falling parabola.
namespace audio {

// Repairs the half-wave [from, to) of one channel's samples (`frames` in all; neighbours outside the
// half-wave are read but never changed).
void repair_clipped_half_wave(int* samples, int frames, int from, int to);

}  // namespace audio
