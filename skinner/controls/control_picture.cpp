/*
 * Places one picture in the control's rectangle and draws it there. The constructor and
 * refresh_properties read the same skin values, and paint asks get_picture_box for the place and
 * draws only when the size it gets back is not zero.
 */
#include "skinner/controls/control_picture.h"

#include <algorithm>

#include "skinner/controls/style.h"

namespace skinner {

ControlPicture::ControlPicture(Container* container, const std::wstring& name, int kind)
    : ControlButton(container, name, kind) {
    set_want_focus(false);
    read_picture_properties();
}

ControlPicture::~ControlPicture() = default;

void ControlPicture::read_picture_properties() {
    m_h_alignment = read_alignment(*this, L"PictureHAlignment", false, 1);
    m_v_alignment = read_alignment(*this, L"PictureVAlignment", true, 1);
    // The picture held now is the fallback, so one given by set_picture stays when the skin names
    // none.
    m_picture = get_picture_property(L"Picture", m_picture);
}

void ControlPicture::refresh_properties() {
    ControlButton::refresh_properties();
    read_picture_properties();
}

void ControlPicture::set_picture(const Picture& picture) {
    m_picture = picture;
    invalidate();
}

void ControlPicture::get_picture_box(Point& origin, Point& size) const {
    const Point p = get_position();
    const Point s = get_size();
    const Point own = m_picture.get_size();
    origin = p;
    size = {0, 0};
    const PictureRep* rep = m_picture.get_rep();
    // A picture that is empty or not loaded leaves the size at zero; the test also keeps the
    // divisions below from a zero divisor.
    if (own.x == 0 || own.y == 0 || rep == nullptr || !rep->is_loaded()) {
        return;
    }
    const double fx = s.x < own.x ? static_cast<double>(s.x) / own.x : 1.0;
    const double fy = s.y < own.y ? static_cast<double>(s.y) / own.y : 1.0;
    // The smaller factor serves both axes: 200 x 200 in 100 x 50 gives 0.5 and 0.25, so the result
    // is 50 x 50 and, centred, starts 25 pixels in.
    size = scale_point(own, std::min(fx, fy));
    origin.x = m_h_alignment == 1 ? p.x + (s.x - size.x) / 2 : m_h_alignment == 2 ? p.x + s.x - size.x : p.x;
    origin.y = m_v_alignment == 1 ? p.y + (s.y - size.y) / 2 : m_v_alignment == 2 ? p.y + s.y - size.y : p.y;
}

void ControlPicture::paint(Canvas& canvas, Point, Point) {
    Point origin;
    Point size;
    get_picture_box(origin, size);
    if (size.x != 0 && size.y != 0) {
        m_picture.draw(canvas, origin, size);
    }
}

}  // namespace skinner
