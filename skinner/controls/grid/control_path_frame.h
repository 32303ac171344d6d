#pragma once
// A text frame that shows a folder path on one line (a backslash followed by n is part of the path),
// cut at its start with a leading ellipsis when it is too wide, so its end stays visible. The device
// root, and an empty path, show the language's "MyDevice" ("My Device"). UI thread only.
#include <string>

#include "skinner/controls/control_frame.h"

namespace skinner {

class ControlPathFrame : public ControlFrame {
  public:
    ControlPathFrame(Container* container, const std::wstring& id, int kind = 0);

    void layout_text(const std::wstring& text) override;
    void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
};

}  // namespace skinner
