/*
 * Keeps a list of bands and maps each one between frequency, gain and width and the pixels of the
 * control. A press stores the index of the band hit in m_current, moves go to that band's drag,
 * which converts the pen through x_to_frequency and y_to_gain, and the release ends the drag
 * before raising the click. Painting goes the other way: centre and half_width give pixel
 * positions, from which curve_points sums one bell per band.
 */
#include "app/controls/control_equalizer.h"

#include <algorithm>
#include <cmath>

#include "device/gdi/gdi.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/skin_handles.h"

namespace {

int truncated(double value) {
    return static_cast<int>(value);
}

// Rounded half away from zero.
int rounded(double value) {
    return value < 0 ? truncated(value - 0.5) : truncated(value + 0.5);
}

// The box is half open and its halves are rounded down: a width of 7 covers centre - 3 to centre +
// 2. A size of 0 or 1 covers nothing, so a part without a picture cannot be hit.
bool inside_box(skinner::Point p, skinner::Point centre, skinner::Point size) {
    const int hw = size.x / 2;
    const int hh = size.y / 2;
    return centre.x - hw <= p.x && p.x < centre.x + hw && centre.y - hh <= p.y && p.y < centre.y + hh;
}

}  // namespace

// The band reads position, size and axis through the owner pointer at each call, so the owner must
// outlive it. The width limits follow the handle picture: one 10 pixels wide gives 10 to 30.
ControlEqualizer::Band::Band(ControlEqualizer& owner, const std::wstring& name, double frequency, double gain,
                             double width)
    : m_owner(&owner), m_frequency(frequency), m_gain(gain), m_width(width), m_name(name) {
    m_icon = owner.get_picture_property(name + L"Icon", skinner::Picture{});
    m_handle = owner.get_picture_property(name + L"Handle", skinner::Picture{});
    m_colour = owner.get_color_property(name + L"Color", skinner::SkinColor{});
    m_minimum_half_width = m_handle.get_size().x;
    m_maximum_half_width = 3 * m_handle.get_size().x;
}

skinner::Point ControlEqualizer::Band::centre() const {
    const ControlEqualizer& o = *m_owner;
    const skinner::Point p = o.get_position();
    const skinner::Point s = o.get_size();
    const double base = o.m_frequency_base;
    int x = 0;
    // With base 20, a first cell of 5 and cells of 10, frequency 10 lands at x 2 and 80, two
    // octaves above the base, at x 25. The linear part also keeps log2 away from 0.
    if (m_frequency < base) {
        x = truncated(o.m_first_cell_width * m_frequency / base);
    } else {
        x = truncated(std::log2(m_frequency / base) * o.m_cell_width + o.m_first_cell_width);
    }
    // Clamping limits only the drawn position; the stored gain keeps its value. Screen y grows
    // downwards, so the offset is subtracted: gain 10 in a height of 100 lies 25 pixels above the
    // middle.
    const int y = truncated(s.y * std::clamp(m_gain / kGainRange, -1.0, 1.0) * 0.5);
    return {p.x + x, p.y + s.y / 2 - y};
}

int ControlEqualizer::Band::half_width() const {
    return truncated(std::clamp(m_width, 0.0, 1.0) * (m_maximum_half_width - m_minimum_half_width) +
                     m_minimum_half_width);
}

bool ControlEqualizer::Band::hit(skinner::Point pen) {
    m_last_pen = pen;
    const skinner::Point c = centre();
    const int a = half_width();
    // Where the boxes overlap the centre wins, then the right handle.
    if (inside_box(pen, c, m_icon.get_size())) {
        m_drag_mode = kCentre;
    } else if (inside_box(pen, {c.x + a, c.y}, m_handle.get_size())) {
        m_drag_mode = kRightHandle;
    } else if (inside_box(pen, {c.x - a, c.y}, m_handle.get_size())) {
        m_drag_mode = kLeftHandle;
    } else {
        m_drag_mode = kNone;
    }
    return m_drag_mode != kNone;
}

void ControlEqualizer::Band::drag(skinner::Point pen) {
    const skinner::Point p = m_owner->get_position();
    const skinner::Point s = m_owner->get_size();
    switch (m_drag_mode) {
        case kCentre:
            // The centre jumps to the pen, without keeping the offset of the grab. std::max keeps
            // the upper bound from falling below the lower one, which std::clamp does not allow.
            m_frequency = m_owner->x_to_frequency(std::clamp(pen.x - p.x, 0, std::max(s.x, 0)));
            m_gain = m_owner->y_to_gain(std::clamp(pen.y - p.y, 0, std::max(s.y, 0)));
            break;
        case kLeftHandle:
        case kRightHandle: {
            // Outward movement counts as positive on either side, and both handles change the one
            // shared width. From a half width of 20 within 10 to 30, 4 pixels outward give 24 and
            // a stored width of 14 / 20 = 0.7.
            const int moved = m_drag_mode == kRightHandle ? pen.x - m_last_pen.x : m_last_pen.x - pen.x;
            const int wanted = std::clamp(half_width() + moved, m_minimum_half_width, m_maximum_half_width);
            // A band without a handle picture has no travel: its width stays as it is.
            if (m_maximum_half_width > m_minimum_half_width) {
                m_width = static_cast<double>(wanted - m_minimum_half_width) /
                          (m_maximum_half_width - m_minimum_half_width);
            }
            m_last_pen = pen;
            break;
        }
        default:
            break;
    }
}

void ControlEqualizer::Band::paint(skinner::Canvas& canvas) const {
    const skinner::Point c = centre();
    const int a = half_width();
    const skinner::Point handle = m_handle.get_size();
    const int hw = handle.x / 2;
    const int hh = handle.y / 2;
    // The line comes first so that the pictures cover it. The handles are shifted by half their
    // width, which centres each where hit() looks for it.
    canvas.draw_line({c.x - hw - a, c.y}, {c.x - hw + a, c.y}, skinner::gdi_colour(m_colour));
    const skinner::Point icon = m_icon.get_size();
    m_icon.draw(canvas, {c.x - icon.x / 2, c.y - icon.y / 2}, icon);
    m_handle.draw(canvas, {c.x - hw - a, c.y - hh}, handle);
    m_handle.draw(canvas, {c.x - hw + a, c.y - hh}, handle);
}

ControlEqualizer::ControlEqualizer(skinner::Container* container, const std::wstring& name, int kind)
    : skinner::ControlFrame(container, name, kind) {
    read_properties();
}

ControlEqualizer::~ControlEqualizer() = default;

void ControlEqualizer::read_properties() {
    m_line = get_color_property(L"Line", m_line);
    m_grid = get_color_property(L"Grid", m_grid);
    // A colour no skin line can give (its fourth byte is always 0) tells that "Fill" is absent.
    constexpr skinner::SkinColor kAbsent{0, 0, 0, 0xFF};
    const skinner::SkinColor fill = get_color_property(L"Fill", kAbsent);
    m_fill = fill == kAbsent ? std::nullopt : std::optional<skinner::SkinColor>(fill);
    m_cell_width = get_scaled_integer_property(L"CellWidth", m_cell_width);
    m_first_cell_width = get_scaled_integer_property(L"FirstCellWidth", m_first_cell_width);
    // The axis divides by both: a skin without them, or with 0, keeps a usable axis.
    m_cell_width = std::max(m_cell_width, 1);
    // Zero is allowed here: x_to_frequency then never enters its linear part, the one that divides
    // by this width.
    m_first_cell_width = std::max(m_first_cell_width, 0);
    const int base = get_integer_property(L"FrequencyBase", m_frequency_base);
    m_frequency_base = base > 0 ? base : kDefaultFrequencyBase;
}

void ControlEqualizer::refresh_properties() {
    skinner::ControlFrame::refresh_properties();
    read_properties();
    // A band reads its pictures only in its constructor, so the bands are built again. width() is
    // already the stored half and is passed on as it is, unlike in set_band. The order stays, so
    // m_current still points at the same band.
    std::vector<Band> old;
    old.swap(m_bands);
    for (const Band& band : old) {
        m_bands.emplace_back(*this, band.name(), band.frequency(), band.gain(), band.width());
    }
}

ControlEqualizer::Band* ControlEqualizer::find(const std::wstring& name) {
    auto it = std::find_if(m_bands.begin(), m_bands.end(), [&](const Band& b) { return b.name() == name; });
    return it == m_bands.end() ? nullptr : &*it;
}

const ControlEqualizer::Band* ControlEqualizer::find(const std::wstring& name) const {
    return const_cast<ControlEqualizer*>(this)->find(name);
}

void ControlEqualizer::set_band(const std::wstring& name, double frequency, double gain, double width) {
    // Removing first keeps names unique. `name` must not refer to a stored band's own string,
    // since the removal changes that string before it is read again below.
    remove_band(name);
    m_bands.emplace_back(*this, name, frequency, gain, width * 0.5);
}

bool ControlEqualizer::remove_band(const std::wstring& name) {
    auto it = std::find_if(m_bands.begin(), m_bands.end(), [&](const Band& b) { return b.name() == name; });
    if (it == m_bands.end()) {
        return false;
    }
    const int index = static_cast<int>(it - m_bands.begin());
    m_bands.erase(it);
    // The pen's band keeps its place in the list; a band removed under it ends the drag.
    if (m_current == index) {
        m_current = -1;
    } else if (m_current > index) {
        --m_current;
    }
    return true;
}

double ControlEqualizer::get_frequency(const std::wstring& name) const {
    const Band* band = find(name);
    return band != nullptr ? band->frequency() : 0.0;
}

double ControlEqualizer::get_gain(const std::wstring& name) const {
    const Band* band = find(name);
    return band != nullptr ? band->gain() : 0.0;
}

double ControlEqualizer::get_width(const std::wstring& name) const {
    const Band* band = find(name);
    return band != nullptr ? band->width() * 2.0 : 0.0;
}

// Reverses the mapping in Band::centre: with base 20, a first cell of 5 and cells of 10, x 2 gives
// 8 and x 25 gives 80. Only the octave part drops fractions.
double ControlEqualizer::x_to_frequency(int x) const {
    x = std::max(x, 0);
    if (x < m_first_cell_width) {
        return static_cast<double>(x) / m_first_cell_width * m_frequency_base;
    }
    return std::trunc(m_frequency_base *
                      std::exp2(static_cast<double>(x - m_first_cell_width) / m_cell_width));
}

double ControlEqualizer::y_to_gain(int y) const {
    const int h = get_size().y;
    if (h <= 0) {
        return 0.0;
    }
    // For a height of 100, y 0 gives 20, y 25 gives 10 and y 100 gives -20.
    return -2.0 * (y - h / 2) * kGainRange / h;
}

void ControlEqualizer::on_left_down(skinner::Point p, bool double_click) {
    if (double_click) {
        return;
    }
    m_current = -1;
    for (size_t k = 0; k < m_bands.size(); ++k) {
        if (m_bands[k].hit(p)) {
            m_current = static_cast<int>(k);
            break;
        }
    }
}

void ControlEqualizer::on_mouse_move(skinner::Point p) {
    if (m_current >= 0 && m_current < static_cast<int>(m_bands.size())) {
        m_bands[static_cast<size_t>(m_current)].drag(p);
        invalidate();
    }
}

void ControlEqualizer::on_left_up(skinner::Point p, bool) {
    if (m_current < 0 || m_current >= static_cast<int>(m_bands.size())) {
        return;
    }
    // The drag mode is cleared but m_current stays set: later moves change no values, and
    // current_band() still names the band while the owner handles the click.
    m_bands[static_cast<size_t>(m_current)].end_drag();
    skinner::ButtonEvent event;
    event.point = p;
    on_click(this, event);
}

std::vector<skinner::Point> ControlEqualizer::curve_points() const {
    const skinner::Point pos = get_position();
    const skinner::Point size = get_size();
    const double half = size.y * 0.5;
    struct Bell {
        int centre_x;
        double height;
        double reach;
    };
    std::vector<Bell> bells;
    for (const Band& band : m_bands) {
        const skinner::Point c = band.centre();
        // The centre's distance from the middle as a share of half the height, positive downwards:
        // gain 10 in a height of 100 gives -0.5.
        const double v = half > 0 ? ((c.y - pos.y) - half) / half : 0.0;
        bells.push_back({c.x, v, static_cast<double>(band.half_width() + band.handle_width())});
    }
    std::vector<skinner::Point> points;
    points.reserve(static_cast<size_t>(std::max(size.x, 0)));
    for (int x = pos.x; x < pos.x + size.x; ++x) {
        double s = 0.0;
        for (const Bell& bell : bells) {
            const double d = x - bell.centre_x;
            // The strict test also keeps a reach of 0 from being divided by. The cosine term is 2
            // at the centre and falls to about 0 at the reach, so a lone band's curve passes
            // through its centre: 2 * -0.5 * 50 * 0.5 = -25. Overlapping bells add up without a
            // limit.
            if (std::fabs(d) < bell.reach) {
                s += (std::cos(d / bell.reach * 3.1415) + 1.0) * bell.height * half * 0.5;
            }
        }
        points.push_back({x, pos.y + size.y / 2 + rounded(s)});
    }
    return points;
}

void ControlEqualizer::paint_fill(skinner::Canvas& canvas) const {
    if (!m_fill) {
        return;
    }
    const skinner::Point p = get_position();
    const skinner::Point s = get_size();
    const int left = p.x + border_min().x;
    const int right = p.x + s.x - border_max().x;
    const int top = p.y + border_min().y;
    const int bottom = p.y + s.y - border_max().y;
    const device::Colour colour = skinner::gdi_colour(*m_fill);
    for (const skinner::Point& point : curve_points()) {
        if (point.x >= left && point.x < right) {
            // A curve above the top fills the whole column, and one below the bottom fills
            // nothing.
            const int from = std::clamp(point.y + 1, top, bottom);
            canvas.fill_rect({point.x, from}, {1, bottom - from}, colour);
        }
    }
}

void ControlEqualizer::paint_grid(skinner::Canvas& canvas) const {
    const skinner::Point p = get_position();
    const skinner::Point s = get_size();
    const device::Colour colour = skinner::gdi_colour(m_grid);
    canvas.draw_line({p.x, p.y + s.y / 2}, {p.x + s.x, p.y + s.y / 2}, colour);
    for (int k = 0; k < 6; ++k) {
        // Multiplying before dividing keeps the rounding from adding up: a width of 100 gives 8,
        // 24, 41, 58, 74 and 91. The lines split the width evenly and do not follow the frequency
        // axis.
        const int x = p.x + s.x / 12 + (k * s.x) / 6;
        canvas.draw_line({x, p.y}, {x, p.y + s.y}, colour);
    }
}

void ControlEqualizer::paint_curve(skinner::Canvas& canvas) const {
    for (const Band& band : m_bands) {
        band.paint(canvas);
    }
    const std::vector<skinner::Point> points = curve_points();
    if (!points.empty()) {
        device::polyline(canvas.dc(), points, skinner::gdi_colour(m_line));
    }
}

void ControlEqualizer::paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) {
    skinner::ControlFrame::paint(canvas, clip_origin, clip_size);
    paint_fill(canvas);
    paint_grid(canvas);
    paint_curve(canvas);
    // Going backwards matches the search order in on_left_down, so where bands overlap the one
    // seen on top is the one grabbed.
    for (auto it = m_bands.rbegin(); it != m_bands.rend(); ++it) {
        it->paint(canvas);
    }
}
