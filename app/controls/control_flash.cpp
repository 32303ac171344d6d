#include "app/controls/control_flash.h"

ControlFlash::ControlFlash(skinner::Container* container, const std::wstring& name, int kind)
    : skinner::Control(container, name, kind) {
    start_timer(kPeriodSeconds);
    read_pictures();
}

ControlFlash::~ControlFlash() = default;

void ControlFlash::read_pictures() {
    m_off = get_picture_property(L"Off", skinner::Picture{});
    m_on = get_picture_property(L"On", skinner::Picture{});
}

void ControlFlash::refresh_properties() {
    skinner::Control::refresh_properties();
    read_pictures();
}

bool ControlFlash::shows_on() const {
    if (!m_flashing) {
        return false;
    }
    const auto half_periods = static_cast<long long>(m_clock.elapsed() / kPeriodSeconds);
    return half_periods % 2 == 1;
}

void ControlFlash::paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) {
    // A box that covers only part of the lamp (a neighbour's repaint, a form closing over it) draws the
    // picture the rest of the lamp shows: the tick that finds the picture changed repaints it whole.
    // Switching here would leave the lamp half in one picture and half in the other.
    const skinner::Point at = get_position();
    const skinner::Point size = get_size();
    const bool whole = clip_origin.x <= at.x && clip_origin.y <= at.y &&
                       clip_origin.x + clip_size.x >= at.x + size.x &&
                       clip_origin.y + clip_size.y >= at.y + size.y;
    if (whole) {
        m_painted_on = shows_on();
    }
    (m_painted_on ? m_on : m_off).draw(canvas, at, size);
}

void ControlFlash::on_timer(int) {
    // A steady lamp stays as painted: the tick costs one division and no drawing.
    if (shows_on() != m_painted_on) {
        invalidate();
    }
}
