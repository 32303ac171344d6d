#pragma once
// Which platform the skin lookups test Devices texts against ("P" Pocket PC, "S" Smartphone).
//
// Follows the window layer's platform flag (skinner/platform.h): this build runs the Pocket PC path.
// Tests may force either answer to check variant choice, for as long as a ScopedSmartphoneSkin stands.
#include <optional>

namespace skinner {

bool skin_is_smartphone();
class ScopedSmartphoneSkin {
  public:
    explicit ScopedSmartphoneSkin(bool smartphone);
    ~ScopedSmartphoneSkin();
    ScopedSmartphoneSkin(const ScopedSmartphoneSkin&) = delete;
    ScopedSmartphoneSkin& operator=(const ScopedSmartphoneSkin&) = delete;

  private:
    std::optional<bool> m_previous;
};

}  // namespace skinner
