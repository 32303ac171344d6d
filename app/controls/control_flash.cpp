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

void ControlFlash::paint(skinner::Canvas& canvas, skinner::Point, skinner::Point) {
    m_painted_on = shows_on();
    (m_painted_on ? m_on : m_off).draw(canvas, get_position(), get_size());
}

void ControlFlash::on_timer(int) {
    // A steady lamp stays as painted: the tick costs one division and no drawing.
    if (shows_on() != m_painted_on) {
        invalidate();
    }
}
