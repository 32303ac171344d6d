#pragma once
// Searches over one channel's samples (ints of 16-bit range, or a little beyond after clip repair) for the
// level filter: where the next half-wave starts and where the nearest louder sample lies. Each has a plain
// form and, on x86-64, an SSE2 form that looks at four samples per step; both give the same index.
namespace audio {

// Whether the half-wave ends between two samples: a change of sign, or either sample 0.
inline bool crosses(int previous, int sample) {
    return previous == 0 || sample == 0 || (previous ^ sample) < 0;
}

// The first m in [from, end) with crosses(x[m - 1], x[m]) (from >= 1), or end.
int first_crossing(const int* x, int from, int end);
int first_crossing_plain(const int* x, int from, int end);

// The first l in [from, to] with |x[l]| > v, or to + 1.
int first_louder(const int* x, int from, int to, int v);
int first_louder_plain(const int* x, int from, int to, int v);

// The last l in [from, to] with |x[l]| > v, or from - 1.
int last_louder(const int* x, int from, int to, int v);
int last_louder_plain(const int* x, int from, int to, int v);

// One half-wave from `from` (from < limit, from < frames): its end (first_crossing from from + 1 up to
// frames) and the first frame of its largest magnitude among those before the limit, in one pass.
struct HalfWave {
    int end = 0;
    int loudest_at = 0;
};
HalfWave scan_half_wave(const int* x, int from, int frames, int limit);
HalfWave scan_half_wave_plain(const int* x, int from, int frames, int limit);

}  // namespace audio
