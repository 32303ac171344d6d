#pragma once
// The device context that paint code draws into, with a stack of clip rectangles. The bottom entry is
// the whole canvas box; callers pop exactly the clips they push, and popping the bottom entry is
// refused (it stays). A canvas lives for one paint pass; it does not own the DC.
#include <memory>
#include <vector>

#include "device/gdi/colour.h"
#include "device/gdi/gdi_ids.h"
#include "skinner/draw/point.h"

namespace skinner {

class CanvasImpl {
  public:
    CanvasImpl(device::DcId dc, Point origin, Point size);
    virtual ~CanvasImpl() = default;
    CanvasImpl(const CanvasImpl&) = delete;
    CanvasImpl& operator=(const CanvasImpl&) = delete;

    device::DcId dc() const { return m_dc; }
    void push_clip(Point origin, Point size);
    void pop_clip();
    const device::Rect& clip() const { return m_clips.back(); }
    size_t clip_depth() const { return m_clips.size(); }

  private:
    void apply_clip() const;

    device::DcId m_dc;
    std::vector<device::Rect> m_clips;
};

class Canvas {
  public:
    Canvas(device::DcId dc, Point origin, Point size)
        : m_impl(std::make_unique<CanvasImpl>(dc, origin, size)) {}

    device::DcId dc() const { return m_impl->dc(); }
    // Right and bottom exclusive; `colour` is red | green << 8 | blue << 16.
    void fill_rect(Point origin, Point size, device::Colour colour);
    // A one-pixel line from `from` up to, but not including, `to`.
    void draw_line(Point from, Point to, device::Colour colour);
    void push_clip(Point origin, Point size) { m_impl->push_clip(origin, size); }
    void pop_clip() { m_impl->pop_clip(); }
    const device::Rect& clip() const { return m_impl->clip(); }
    CanvasImpl& impl() { return *m_impl; }

  private:
    std::unique_ptr<CanvasImpl> m_impl;
};

}  // namespace skinner
