#pragma once
// The skinned push button: four looks (Normal, Pressed, Highlighted, Disabled), a caption, and a press
// state machine fed by the pen, the action key (Enter) and the form (default and cancel buttons).
// The button counts as pressed while any of the three holds it; exactly one click follows a press,
// made by whichever source lets go last, and a pen lifted off the button lets go without a click.
// What a click does beyond telling the listener is the implementation's (control_button_impl.h),
// which the concrete class makes. UI thread only.
#include <memory>
#include <string>

#include "skinner/controls/control_button_impl.h"
#include "skinner/controls/style.h"
#include "skinner/forms/control.h"
#include "skinner/forms/form.h"

namespace skinner {

class ControlButtonBase : public Control, public PressableButton {
  public:
    ControlButtonBase(Container* container, const std::wstring& name, int kind = 0);
    ~ControlButtonBase() override;

    virtual void set_text(const std::wstring& text);
    // The implementation's click, then the listener's on_click.
    virtual bool click(const ButtonEvent& event);
    virtual const ButtonStyles& get_state_styles() const { return m_styles; }

    // Clicks at the button's centre when it is enabled; false when disabled.
    bool perform_click();
    void set_pressed(bool pressed) override;
    bool is_pressed() const { return m_pen_down || m_key_down || m_forced; }
    const std::wstring& get_caption() const { return m_caption; }
    int get_action() const { return m_action; }
    ControlButtonImpl* get_impl() const { return m_impl.get(); }
    // The style the button draws with now: Disabled, Pressed, Highlighted (hovered) or Normal.
    const Style& current_style() const;

    void on_command(const std::wstring& command) override;
    bool get_want_focus() const override;
    void on_focus_lost(Control* new_focus) override;
    void on_visibility_changed(bool effective) override;
    void on_enabled_changed(bool effective) override;
    void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
    bool hit_test(Point p) const override;
    void on_mouse_move(Point p) override;
    void on_left_down(Point p, bool flag) override;
    void on_left_up(Point p, bool flag) override;
    bool on_key_down(Key key) override;
    bool on_key_up(Key key) override;
    Point get_preferred_size() const override { return get_skin_size(); }
    void refresh_properties() override;

  protected:
    void read_properties();
    void set_impl(std::unique_ptr<ControlButtonImpl> impl) { m_impl = std::move(impl); }
    void reset_impl() { m_impl.reset(); }
    // For subclasses that draw the caption themselves.
    Point border_min() const { return m_border_min; }
    Point border_max() const { return m_border_max; }

  private:
    // Enter and Escape on a dialog (the form's default and cancel buttons), claimed by the action.
    void offer_roles();
    void withdraw_roles(bool also_where_set);

    Form* m_role_form = nullptr;
    Point m_border_min;
    Point m_border_max;
    std::unique_ptr<ControlButtonImpl> m_impl;
    int m_action = ACTION_NOTHING;
    ButtonStyles m_styles;
    int m_h_alignment = 1;
    int m_v_alignment = 1;
    bool m_pen_down = false;
    bool m_key_down = false;
    bool m_forced = false;
    std::wstring m_caption;
};

}  // namespace skinner
