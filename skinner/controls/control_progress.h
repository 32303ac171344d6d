#pragma once
// The progress bar and slider: a filled part ("Progress") over the "Background" and a thumb ("Track",
// "TrackSize" pixels long) in one of four orientations ("Orientation": 0 top to bottom, 1 right to
// left, 2 bottom to top, 3 left to right, the default). The thumb's near side lies at the start edge
// plus (extent - track size) x value, so it never leaves the rectangle; the pen grabs it by its middle.
#include "skinner/controls/control_progress_base.h"

namespace skinner {

class ControlProgress : public ControlProgressBase {
  public:
    ControlProgress(Container* container, const std::wstring& name, int kind = 0);
    ~ControlProgress() override;

    void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
    double position_from_point(Point p) const override;
    void refresh_properties() override;

    // The filled part and the thumb for a value and a direction (an orientation value).
    void get_progress_rect(double fraction, int direction, Point& origin, Point& size) const;
    void get_track_rect(double fraction, int direction, Point& origin, Point& size) const;
    void paint_bar(Canvas& canvas);
    void paint_track(Canvas& canvas);

    int get_orientation() const { return m_orientation; }
    int get_track_size() const { return m_track_size; }

  protected:
    const Picture& progress() const { return m_progress; }

  private:
    void read_progress_properties();

    Picture m_progress;
    int m_orientation = 3;
    int m_track_size = 0;
};

}  // namespace skinner
