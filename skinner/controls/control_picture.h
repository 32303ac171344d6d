#pragma once
// One picture inside the control's rectangle: shrunk to fit (keeping its proportions, never enlarged)
// and aligned by "PictureHAlignment" and "PictureVAlignment". A button by descent, so its id clicks it
// as a command, but it draws only the picture, takes no pen and no focus.
#include "skinner/controls/control_button.h"

namespace skinner {

class ControlPicture : public ControlButton {
  public:
    ControlPicture(Container* container, const std::wstring& name, int kind = 0);
    ~ControlPicture() override;

    void set_picture(const Picture& picture);
    const Picture& get_picture() const { return m_picture; }

    void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
    bool hit_test(Point) const override { return false; }
    void refresh_properties() override;

    // Where the picture is drawn: origin and size.
    void get_picture_box(Point& origin, Point& size) const;

  private:
    void read_picture_properties();

    Picture m_picture;
    int m_h_alignment = 1;
    int m_v_alignment = 1;
};

}  // namespace skinner
