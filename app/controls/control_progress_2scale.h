#pragma once
// A level meter that also marks a threshold: the progress bar's value and thumb, and a second value
// drawn with the picture "Progress2". From the top or the left the second picture covers the bar from
// its start to the second value, over the fill; from the right or the bottom it covers the stretch from
// the second value to the value, when the value is the larger. Setting the second value alone does not
// repaint: the owner sets the main value right after. Both values are drawn clamped to 0..1, so a bad
// value never paints over the neighbours. UI thread only.
#include "skinner/controls/control_progress.h"

class ControlProgress2Scale : public skinner::ControlProgress {
  public:
    ControlProgress2Scale(skinner::Container* container, const std::wstring& name, int kind = 0);
    ~ControlProgress2Scale() override;

    void set_second_value(double value) { m_second_value = value; }
    double get_second_value() const { return m_second_value; }

    void paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) override;
    void refresh_properties() override;

  private:
    void read_second_picture();

    double m_second_value = 0.0;
    skinner::Picture m_second;
};
