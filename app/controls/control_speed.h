#pragma once
// The read-only playback speed, one centred line such as "x1.0": the "Normal" colour at exactly the
// normal speed, the "Highlighted" colour at any other. Nothing is drawn before a speed other than 0.0
// is set, nor without a "Normal" font. UI thread only.
#include <string>

#include "skinner/draw/font.h"
#include "skinner/forms/control.h"

// "x" and the speed rounded to one decimal, halves upward: 0.75 gives "x0.8", 2.0 gives "x2.0".
std::wstring speed_text(double speed);

class ControlSpeed : public skinner::Control {
  public:
    ControlSpeed(skinner::Container* container, const std::wstring& name, int kind = 0);
    ~ControlSpeed() override;

    void set_speed(double speed);
    double get_speed() const { return m_speed; }
    const std::wstring& get_text() const { return m_text; }
    skinner::SkinColor get_current_colour() const { return m_current; }

    void paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) override;
    void refresh_properties() override;

  private:
    void read_properties();
    void choose_colour();

    double m_speed = 0.0;
    std::wstring m_text;
    skinner::SkinColor m_current;
    skinner::SkinColor m_normal;
    skinner::SkinColor m_highlighted;
    skinner::Font m_font;
};
