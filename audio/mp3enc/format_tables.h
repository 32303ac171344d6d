#pragma once
// Frame formats: sample rates, bit rates and scale-factor bands of MPEG-1 (ISO/IEC 11172-3), MPEG-2
// (ISO/IEC 13818-3) and the MPEG-2.5 extension below 16000 Hz.

constexpr int kMp3RateCount = 9;

// Legal output rates in Hz, ascending.
extern const int kMp3OutputRates[kMp3RateCount];

// Layer III bit rates in kbit/s by version (0: MPEG-2 and 2.5, 1: MPEG-1); entry 0 is free format.
extern const int kMp3BitRates[2][15];

// Long-block (23) and short-block (14) band boundaries in lines, one row per rate, chosen by
// mp3_band_row. Rows 0-2: 22050, 24000, 16000; 3-5: 44100, 48000, 32000; 6: 11025; 7: 12000; 8: 8000.
extern const int kMp3LongBands[9][23];
extern const int kMp3ShortBands[9][14];

// Version (1 MPEG-1, 0 otherwise) and header sample-rate index of a legal output rate; false for others.
bool mp3_rate_info(int rate, int* version, int* index);

// The band row of an output rate (its version and index as from mp3_rate_info).
int mp3_band_row(int rate, int version, int index);
