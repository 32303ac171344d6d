#pragma once
// The platform part of a skinned button: what a button does beyond drawing itself and telling its
// listener. On a handheld an OK button may be the title strip's Done button, a caption button the
// window's title; the implementation says whether the skinned button is drawn and hittable (`shown`)
// and may take the focus (`focusable`). Every operation does nothing here; the factories choose the
// implementation by platform and the button's "Action". UI thread only.
#include <memory>
#include <string>

#include "skinner/draw/point.h"
#include "skinner/forms/listener.h"

namespace skinner {

class ControlButtonBase;
class ControlCheckBox;

// The button's "Action" values.
enum ButtonAction : int {
    ACTION_NOTHING = 0,
    ACTION_CAPTION = 1,
    ACTION_BORDER_LEFT = 2,
    ACTION_BORDER_RIGHT = 3,
    ACTION_BORDER_BOTTOM = 4,
    ACTION_BORDER_TOP = 5,
    ACTION_CORNER_BOTTOM_LEFT = 6,
    ACTION_CORNER_BOTTOM_RIGHT = 7,
    ACTION_CORNER_TOP_LEFT = 8,
    ACTION_CORNER_TOP_RIGHT = 9,
    ACTION_BUTTON_CLOSE = 10,
    ACTION_BUTTON_MINIMIZE = 11,
    ACTION_BUTTON_MAXIMIZE = 12,
    ACTION_BUTTON_SYSMENU = 13,
    ACTION_BUTTON_OK = 14,
    ACTION_BUTTON_CANCEL = 15,
    ACTION_BUTTON_YES = 16,
    ACTION_BUTTON_NO_MENU = 17,
};
// The value of an action name ("BUTTON_OK"), -1 for a name not in the table.
int action_from_name(const std::wstring& name);

class ControlButtonImpl {
  public:
    ControlButtonImpl(ControlButtonBase& button, bool shown, bool focusable)
        : m_button(button), m_shown(shown), m_focusable(focusable) {}
    virtual ~ControlButtonImpl() = default;
    ControlButtonImpl(const ControlButtonImpl&) = delete;
    ControlButtonImpl& operator=(const ControlButtonImpl&) = delete;

    virtual void set_text(const std::wstring&) {}
    virtual void on_visibility_changed(bool) {}
    virtual void on_enabled_changed(bool) {}
    virtual void set_checked(bool) {}
    virtual void on_click(const ButtonEvent&) {}
    virtual void on_left_down(Point, bool) {}
    virtual void on_mouse_move(Point, bool) {}
    virtual void on_left_up(Point, bool) {}

    bool is_shown() const { return m_shown; }
    bool is_focusable() const { return m_focusable; }
    ControlButtonBase& button() const { return m_button; }

  private:
    ControlButtonBase& m_button;
    bool m_shown;
    bool m_focusable;
};

// The implementation of a push button, by platform and action.
std::unique_ptr<ControlButtonImpl> create_button_impl(ControlButtonBase& button);
// The implementation of a check box.
std::unique_ptr<ControlButtonImpl> create_check_box_impl(ControlCheckBox& check_box);

}  // namespace skinner
