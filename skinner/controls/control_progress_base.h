#pragma once
// A value between 0.0 and 1.0 with three pictures ("Background", "Track", "TrackDisabled") and the pen
// dragging of a slider: the control never moves itself when dragged, it tells its listener the value
// under the pen (on_value_changed), and the listener decides whether to call set_position, which
// reports on_position_set whenever the stored value changes. UI thread only.
#include "skinner/draw/picture.h"
#include "skinner/forms/control.h"

namespace skinner {

class ControlProgressBase : public Control {
  public:
    ControlProgressBase(Container* container, const std::wstring& name, int kind = 0);
    ~ControlProgressBase() override;

    virtual void on_position_dragged(double value) { on_value_changed(this, value); }
    virtual void on_position_changed() { on_position_set(this); }
    virtual double position_from_point(Point p) const = 0;

    // Clamped to 0.0 .. 1.0; an unchanged value does nothing.
    void set_position(double value);
    // (value - min) / (max - min), or 0.0 when max is not above min.
    void set_position_in_range(double min, double max, double value);
    double get_position_value() const { return m_position; }
    bool is_dragging() const { return m_dragging; }

    void on_left_down(Point p, bool double_tap) override;
    void on_mouse_move(Point p) override;
    void on_left_up(Point, bool) override { m_dragging = false; }
    void refresh_properties() override;

  protected:
    const Picture& background() const { return m_background; }
    const Picture& track() const { return m_track; }
    const Picture& track_disabled() const { return m_track_disabled; }

  private:
    void read_base_properties();

    Picture m_background;
    Picture m_track;
    Picture m_track_disabled;
    double m_position = 0.0;
    bool m_dragging = false;
};

}  // namespace skinner
