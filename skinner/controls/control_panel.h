#pragma once
// A control with a container of its own, filled from the skin form its "FormTemplate" names: the base
// of every composite control (combo boxes, tabs, scroll bars, grids) and of the program's panels.
// Pen, keys, text, timers, visibility and enabling pass on to the inner container; its notifications
// come back to the panel, which hands them on to its own container. The "Background" picture is drawn
// under the children (the template form's own "Background" wins over the control's) and its opaque
// pixels make the panel hittable. UI thread only.
#include <string>

#include "skinner/draw/picture.h"
#include "skinner/forms/container.h"
#include "skinner/forms/control.h"

namespace skinner {

class ControlPanel : public Control {
  public:
    ControlPanel(Container* container, const std::wstring& name, int kind = 0,
                 Properties* properties = nullptr);
    ~ControlPanel() override;

    void on_child_focus() override { set_focus(); }
    bool take_native_focus() override { return m_inner.take_native_focus(); }
    void on_focus_gained() override;
    void on_focus_lost(Control* new_focus) override;
    void on_visibility_changed(bool effective) override { m_inner.set_visible(effective); }
    bool wants_gestures(Point p) const override { return m_inner.wants_gestures(p); }
    void on_enabled_changed(bool effective) override { m_inner.set_enabled(effective); }
    void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
    bool hit_test(Point p) const override;
    void on_mouse_enter() override {}
    void on_mouse_move(Point p) override { m_inner.on_mouse_move(p); }
    void on_mouse_leave(Control*) override { m_inner.on_mouse_leave(); }
    void on_left_down(Point p, bool flag) override { m_inner.on_left_down(p, flag); }
    void on_left_up(Point p, bool flag) override { m_inner.on_left_up(p, flag); }
    void on_right_down(Point p, bool flag) override { m_inner.on_right_down(p, flag); }
    void on_right_up(Point p, bool flag) override { m_inner.on_right_up(p, flag); }
    void on_middle_down(Point p, bool flag) override { m_inner.on_middle_down(p, flag); }
    void on_middle_up(Point p, bool flag) override { m_inner.on_middle_up(p, flag); }
    void on_mouse_wheel(Point p, int delta) override { m_inner.on_mouse_wheel(p, delta); }
    bool on_text(const std::wstring& text) override { return m_inner.on_text(text); }
    bool on_key_down(Key key) override { return m_inner.on_keydown(key); }
    bool on_key_up(Key key) override { return m_inner.on_keyup(key); }
    void on_timer(int) override {}
    void dispatch_timer(int timer_id) override;
    void set_rect(Point position, Point size) override;
    Point get_preferred_size() const override;
    void refresh_properties() override;
    Container* get_inner_container() override { return &m_inner; }

    Container& inner() { return m_inner; }
    const Picture& get_background() const { return m_background; }

  protected:
    // For controls that place their own children: the rectangle and the container's area, no layout.
    void set_rect_without_layout(Point position, Point size);
    void read_background();

  private:
    Container m_inner;
    Picture m_background;
};

}  // namespace skinner
