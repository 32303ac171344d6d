#pragma once
// Limits shared by the playback DSP stages.
namespace audio {

// The highest sample rate the stages work on (Hz). Their look-ahead and history buffers are sized from
// the rate, so a block whose header claims an absurd rate passes through untouched instead of making
// a stage reserve gigabytes.
constexpr int kMaxDspSampleRate = 768000;

}  // namespace audio
