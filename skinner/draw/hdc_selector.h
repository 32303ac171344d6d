#pragma once
// A memory DC with one bitmap selected into it for the length of a drawing call; the destructor selects
// the previous bitmap back and deletes the DC. A bitmap that cannot be selected (it is already in
// another DC) is a fatal error of the program.
#include "device/gdi/gdi_ids.h"

namespace skinner {

class HDCSelector {
  public:
    // With no bitmap, it holds no DC.
    HDCSelector(device::DcId like, device::BitmapId bitmap);
    ~HDCSelector();
    HDCSelector(const HDCSelector&) = delete;
    HDCSelector& operator=(const HDCSelector&) = delete;

    device::DcId dc() const { return m_dc; }

  private:
    device::DcId m_dc;
    device::BitmapId m_previous;
};

}  // namespace skinner
