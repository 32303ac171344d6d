/*
 * Lets handles share loaded bitmaps through a use-counted cache, while each handle keeps its own
 * grid points and stretch flag. A handle is counted in before it takes an entry and counted out
 * after it gives the entry back, because the cache lasts only while handles live. Hit tests run a
 * point back through the nine-part mapping to a mask pixel.
 */
#include "skinner/draw/picture.h"

#include <memory>

#include "device/gdi/gdi.h"
#include "skinner/draw/nine_part.h"

namespace skinner {

Picture::Picture() {
    Cache::handle_born();
}

Picture::Picture(const std::wstring& path, const std::wstring& name, bool stretch, int scale)
    : m_stretch(stretch) {
    Cache::handle_born();
    const PictureKey key{path, name, scale};
    m_entry = Cache::acquire(key, [&] { return std::make_unique<PictureRep>(key); });
    const PictureRep& rep = *m_entry->second.rep;
    // With both at the far corner, there is no fixed right or bottom part until a caller moves the
    // border.
    m_border_max = m_end = {rep.width(), rep.height()};
}

Picture::Picture(const Picture& other)
    : m_entry(other.m_entry),
      m_origin(other.m_origin),
      m_border_min(other.m_border_min),
      m_border_max(other.m_border_max),
      m_end(other.m_end),
      m_stretch(other.m_stretch) {
    Cache::handle_born();
    Cache::add_use(m_entry);
}

Picture& Picture::operator=(const Picture& other) {
    // This also covers self-assignment, where releasing first could drop the last use of the entry
    // about to be taken.
    if (m_entry != other.m_entry) {
        Cache::release(m_entry);
        m_entry = other.m_entry;
        Cache::add_use(m_entry);
    }
    m_origin = other.m_origin;
    m_border_min = other.m_border_min;
    m_border_max = other.m_border_max;
    m_end = other.m_end;
    m_stretch = other.m_stretch;
    return *this;
}

Picture::~Picture() {
    release();
    Cache::handle_died();
}

void Picture::release() {
    Cache::release(m_entry);
    // Keeps a later release, such as the destructor's, from giving the same use back twice.
    m_entry = nullptr;
}

const PictureRep* Picture::get_rep() const {
    return m_entry == nullptr ? nullptr : m_entry->second.rep.get();
}

size_t Picture::cache_size() {
    return Cache::size();
}

bool Picture::is_transparent_at(Point point, Point box_origin, Point box_size) const {
    const PictureRep* rep = get_rep();
    if (rep == nullptr || !rep->is_loaded())
        return true;
    const NinePartGeometry g = geometry_of(*this);
    const int x = map_to_source(point.x, box_origin.x, box_origin.x + box_size.x, g.origin.x, g.border_min.x,
                                g.border_max.x, g.end.x, g.stretch);
    const int y = map_to_source(point.y, box_origin.y, box_origin.y + box_size.y, g.origin.y, g.border_min.y,
                                g.border_max.y, g.end.y, g.stretch);
    if (x < 0 || y < 0)
        return true;
    if (!rep->mask())
        return false;
    const device::PixelBuffer* mask = device::bitmap_pixels(rep->mask());
    if (mask == nullptr || x >= mask->width() || y >= mask->height())
        return true;
    // Any level above black counts as painted, so a half-opaque 0x808080 is not transparent.
    return (mask->at(x, y) & 0x00FFFFFF) == 0;
}

}  // namespace skinner
