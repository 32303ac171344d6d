#pragma once
// The transfer curve of the level filter: 256 output levels for the input levels 128 x (i + 1), in
// 16-bit sample units divided by 128 (256 is full scale), built from three settings:
// - curve (-256..256): above 0 raises low levels (a booster), below 0 lowers them, 0 leaves them;
// - gate (0..256): levels below gate x 128 are silenced, with a straight ramp up to the curve (a noise
//   gate);
// - limit (0..256): levels above a knee are pressed together (a limiter); 256 leaves only the quietest
//   step.
// Mapping a sample magnitude through the table gives the output magnitude in Q14.
#include <array>
#include <cstddef>
#include <cstdint>

namespace audio {

class LevelCurve {
  public:
    static constexpr int kSize = 256;

    LevelCurve() { set_identity(); }

    // False (and nothing changes) for values outside their ranges; all three 0 give the identity.
    bool set(int curve, int gate, int limit);
    void set_identity();
    bool is_identity() const { return m_identity; }

    int entry(int i) const { return m_entries[static_cast<size_t>(i)]; }
    // The output magnitude, in Q14, of a sample magnitude 0..32768 (interpolated between entries).
    int64_t map(int magnitude) const;

  private:
    std::array<int, kSize> m_entries{};
    bool m_identity = true;
};

}  // namespace audio
