#pragma once
// A device context over the window surface of one paint cycle (begin_paint .. end_paint): coordinates
// are the window's client coordinates and drawing is clipped to the box being repainted. Release it
// before end_paint; the surface must not be resized while the DC lives.
#include "device/gdi/gdi_ids.h"
#include "device/window/paint.h"

namespace device {

// An empty handle when the paint cycle has no surface.
DcId create_paint_dc(const PaintInfo& info);
// Deletes the DC and the bitmap over the surface.
void release_paint_dc(DcId dc);

}  // namespace device
