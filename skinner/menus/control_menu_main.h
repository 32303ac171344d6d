#pragma once
// The control whose presence gives a form a main menu: while it exists the form keeps a menu bar and
// rebuilds it after changes. The first one in a form gives the form's window the platform's menu manager
// (a Smartphone's soft keys, a Pocket PC's bar of buttons or soft keys), which the window keeps. It draws
// nothing and lets the pen pass through.
#include <memory>

#include "skinner/forms/control.h"

namespace skinner {

class ControlMenuMain : public Control {
  public:
    ControlMenuMain(Container* container, const std::wstring& id, int kind = 0);
    ~ControlMenuMain() override;

    void paint(Canvas&, Point, Point) override {}
    bool hit_test(Point) const override { return false; }
    bool get_want_focus() const override { return false; }
};

}  // namespace skinner
