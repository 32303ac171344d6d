#pragma once
// The software input gain. Level g maps to a factor by two straight lines: 0 -> 0.05, 0.5 -> 1.0,
// 1.0 -> 10.0. At exactly 0.5 the block itself is handed on; otherwise every sample of every channel is
// scaled in double arithmetic and clamped to its range (8-bit around 128; every other depth as 16-bit).
#include "audio/record/record_level_control_impl.h"

namespace audio {

class RecordLevelControlSoft : public RecordLevelControlImpl {
  public:
    double get_level() override { return m_level; }
    // Clamped to 0..1: the lines above are meant for that range, and a negative level would turn the
    // signal upside down.
    void set_level(double level) override;
    PCMData process(const PCMData& in) override;

    // The gain factor of a level.
    static double factor_for(double level);

  private:
    double m_level = 0.5;
};

}  // namespace audio
