#include "device/gdi/surface_png.h"

#include "device/gdi/picture_codec.h"

namespace device {

bool save_surface_png(const WindowSurface& surface, const std::string& path) {
    if (surface.width() <= 0 || surface.height() <= 0)
        return false;
    // The view only reads: encoding never writes through it.
    const PixelBuffer view = PixelBuffer::view(const_cast<Pixel*>(surface.data()), surface.width(),
                                               surface.height(), surface.stride());
    return save_png(view, path);
}

}  // namespace device
