/*
 * Lays a bitmap over the window surface and selects it into a new DC, so that drawing lands in the
 * surface itself.
 */
#include "device/gdi/paint_dc.h"

#include "device/gdi/gdi.h"

namespace device {

DcId create_paint_dc(const PaintInfo& info) {
    if (!info.surface || info.surface->width() <= 0 || info.surface->height() <= 0)
        return {};
    WindowSurface& surface = *info.surface;
    const BitmapId bitmap =
        create_bitmap_over(surface.data(), surface.width(), surface.height(), surface.stride(), info.surface);
    if (!bitmap)
        return {};
    const DcId dc = create_compatible_dc();
    select_bitmap(dc, bitmap);
    set_origin(dc, info.origin);
    set_system_clip(dc, info.paint.offset(info.origin.x, info.origin.y));
    return dc;
}

void release_paint_dc(DcId dc) {
    // Asked before delete_dc, because afterwards the handle no longer leads to the bitmap.
    const BitmapId bitmap = selected_bitmap(dc);
    if (!delete_dc(dc))
        return;
    delete_bitmap(bitmap);
}

}  // namespace device
