#pragma once
// The control whose presence gives a form a main menu: while it exists the form keeps a menu bar and
// rebuilds it after changes. It draws nothing and lets the pen pass through.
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
