/*
 * Formats a playback speed as short text and paints it centred in the colour that fits it.
 * set_speed stores the speed, rebuilds the text and picks the colour, and paint only draws these
 * stored results.
 */
#include "app/controls/control_speed.h"

#include <cmath>

#include "skinner/draw/skin_handles.h"

std::wstring speed_text(double speed) {
    // Half a tenth is added so that cutting off further digits rounds: 1.46 becomes 1.51, whole is
    // 1, tenths is 5, giving "x1.5".
    const double v = speed + 0.05;
    if (!std::isfinite(v) || std::fabs(v) > 1e9) {
        return L"x?";  // no real speed is anywhere near; never convert such a value to an integer
    }
    const double whole = std::trunc(v);
    const auto tenths = static_cast<long long>((v - whole) * 10.0);
    return L"x" + std::to_wstring(static_cast<long long>(whole)) + L"." + std::to_wstring(tenths);
}

ControlSpeed::ControlSpeed(skinner::Container* container, const std::wstring& name, int kind)
    : skinner::Control(container, name, kind) {
    read_properties();
    set_speed(0.0);
}

ControlSpeed::~ControlSpeed() = default;

void ControlSpeed::read_properties() {
    m_font = get_font_property(L"Normal", skinner::Font{});
    m_normal = get_color_property(L"Normal", skinner::SkinColor{});
    m_highlighted = get_color_property(L"Highlighted", skinner::SkinColor{});
    // The chosen colour is a copy, so new skin colours need a new choice even when the speed stays
    // the same.
    choose_colour();
}

void ControlSpeed::refresh_properties() {
    skinner::Control::refresh_properties();
    read_properties();
}

void ControlSpeed::choose_colour() {
    m_current = m_speed == 1.0 ? m_normal : m_highlighted;
}

void ControlSpeed::set_speed(double speed) {
    // This also keeps the text empty while the speed is still its initial 0.0.
    if (speed == m_speed) {
        return;
    }
    m_speed = speed;
    m_text = speed_text(speed);
    choose_colour();
    invalidate();
}

void ControlSpeed::paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) {
    m_font.draw_text(canvas, skinner::gdi_colour(m_current), m_text, get_position(), get_size(),
                     skinner::HAlignment::Center, skinner::VAlignment::VCenter);
    skinner::Control::paint(canvas, clip_origin, clip_size);
}
