#pragma once
// A picture of the skin: a value handle on a loaded bitmap set shared through one process-wide cache,
// plus the part of the bitmap it shows as a nine-part grid. The source runs from the origin to the end;
// the middle (border minimum to border maximum) stretches or tiles, the parts around it keep their own
// size. Coordinates are pixels of the loaded (scaled) bitmap. Copies share the bitmap set. UI thread only.
#include <string>

#include "skinner/draw/picture_rep.h"
#include "skinner/draw/point.h"
#include "skinner/skin/shared_cache.h"

namespace skinner {

class Canvas;

class Picture {
  public:
    Picture();
    // The whole bitmap (border maximum and end at the rep's width and height) of (scale, path, name).
    Picture(const std::wstring& path, const std::wstring& name, bool stretch, int scale = 1);
    Picture(const Picture& other);
    Picture& operator=(const Picture& other);
    ~Picture();

    const PictureRep* get_rep() const;
    void release();
    Point get_size() const { return {m_end.x - m_origin.x, m_end.y - m_origin.y}; }
    // The size of the parts that neither stretch nor tile.
    Point get_fixed_size() const {
        return {(m_end.x - m_border_max.x) + (m_border_min.x - m_origin.x),
                (m_end.y - m_border_max.y) + (m_border_min.y - m_origin.y)};
    }

    // Draws into the box from origin to origin + size; nothing for an empty handle, a picture that is
    // not loaded or an empty box.
    void draw(Canvas& canvas, Point origin, Point size) const;
    // Whether the picture drawn in the box leaves the point's pixel untouched.
    bool is_transparent_at(Point point, Point box_origin, Point box_size) const;

    Point origin() const { return m_origin; }
    Point border_min() const { return m_border_min; }
    Point border_max() const { return m_border_max; }
    Point end() const { return m_end; }
    bool is_stretch() const { return m_stretch; }
    void set_origin(Point p) { m_origin = p; }
    void set_border_min(Point p) { m_border_min = p; }
    void set_border_max(Point p) { m_border_max = p; }
    void set_end(Point p) { m_end = p; }
    void set_stretch(bool stretch) { m_stretch = stretch; }

    // Entries in the cache; 0 when no handle lives (for tests).
    static size_t cache_size();

  private:
    using Cache = SharedCache<PictureKey, PictureRep>;
    Cache::Slot* m_entry = nullptr;
    Point m_origin;
    Point m_border_min;
    Point m_border_max;
    Point m_end;
    bool m_stretch = false;
};

}  // namespace skinner
