#pragma once
// The codec names that settings, chains and the document share, compared exactly (case matters:
// "mp3" is lower case).
namespace audio {

inline constexpr const wchar_t* kCodecPCM = L"PCM";
inline constexpr const wchar_t* kCodecADPCM = L"ADPCM";
inline constexpr const wchar_t* kCodecGSM = L"GSM";
inline constexpr const wchar_t* kCodecMP3 = L"mp3";
inline constexpr const wchar_t* kCodecVorbis = L"Vorbis";
inline constexpr const wchar_t* kCodecMPC = L"MPC";
inline constexpr const wchar_t* kCodecWMA = L"WMA";

}  // namespace audio
