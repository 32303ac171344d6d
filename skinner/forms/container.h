#pragma once
// The ordered set of child controls of a form or of a panel: their layout by anchors against the
// container's design size, pen and key routing (topmost first), keyboard focus in tab order with
// wrap-around, hover and capture, the timer broadcast, painting in Z order, and the controls the skin
// lists as templates of its form. Notifications that reach a container go to its owner listener.
// Children are not owned, template controls are. UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "skinner/draw/picture.h"
#include "skinner/draw/point.h"
#include "skinner/forms/key.h"
#include "skinner/forms/listener.h"
#include "skinner/forms/pen_buttons.h"

namespace skinner {

class Canvas;
class Control;
class Form;
class Properties;

class Container : public Listener {
  public:
    Container(Form* form, Properties* properties, const std::wstring& name, int kind, Listener* owner);
    ~Container() override;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Listener: everything but the reserved slots goes to the owner listener.
    void on_click(Control* source, const ButtonEvent& event) override;
    void on_item_click(Control* source, const GridCellEvent& cell) override;
    void on_item_context_menu(Control* source, const GridCellEvent& cell) override;
    void on_inplace_edit_done(Control* source, const InplaceEditEvent& edit) override;
    void on_reserved_notification(intptr_t first, intptr_t second) override;
    void on_scroll(Control* source) override;
    void on_command(const std::wstring& command) override;
    void on_value_changed(Control* source, double value) override;
    void on_position_set(Control* source) override;
    void on_text_changed(Control* source) override;
    void on_empty_click(Control* source, int column) override;
    void on_empty_context_menu(Control* source, int column) override;
    void on_selection_changed(Control* source) override;
    void on_highlight_changed(Control* source) override;
    void on_child_focus() override;
    void on_init_menu(MenuItem& item) override;
    void on_dropdown_closed(Control* source) override;

    virtual void set_focus_control(Control* control);
    virtual bool has_focus(const Control* control) const { return m_active && control == m_focus; }
    virtual void set_active(bool active);
    virtual void resize(Point origin, Point size);
    virtual void refresh_skin();
    virtual bool on_text(const std::wstring& text);
    virtual bool on_keydown(Key key);
    virtual bool on_keyup(Key key);
    virtual void on_timer_broadcast(int timer_id);

    void register_control(Control* control);
    void unregister_control(Control* control);
    Control* find_control(const std::wstring& id) const;
    Point get_size() const { return m_size; }
    Point get_origin() const { return m_origin; }
    Point get_design_size() const { return m_design_size; }
    void set_area(Point origin, Point size);
    void layout_control(Control* control, Point origin, Point size);
    Point get_preferred_size() const;
    bool is_visible() const { return m_visible; }
    bool is_enabled() const { return m_enabled; }
    void set_visible(bool visible);
    void set_enabled(bool enabled);
    bool is_active() const { return m_active; }

    void paint(Canvas& canvas, Point clip_origin, Point clip_size);
    void on_mouse_move(Point p);
    // The pen route: a press goes to the capture control, or takes the topmost enabled child under it
    // as the capture control; the capture ends when its last held button is released.
    void on_button_down(PenButton button, Point p, bool flag);
    void on_button_up(PenButton button, Point p, bool flag);
    void on_left_down(Point p, bool flag);
    void on_middle_down(Point p, bool flag);
    void on_right_down(Point p, bool flag);
    void on_left_up(Point p, bool flag);
    void on_middle_up(Point p, bool flag);
    void on_right_up(Point p, bool flag);
    void on_mouse_wheel(Point p, int delta);
    void on_mouse_leave();
    bool hit_test(Point p) const;
    bool wants_gestures(Point p) const;
    bool set_hover(Control* control);
    bool take_native_focus();
    bool move_focus(bool forward);
    void on_z_order_changed(Control* control);
    void set_form_name(const std::wstring& name) { m_form_name = name; }
    void create_template_controls();

    int get_form_integer_property(const std::wstring& name, int default_value) const;
    Point get_form_point_property(const std::wstring& name, Point default_value) const;
    Picture get_form_picture_property(const std::wstring& name, const Picture& default_value) const;

    Form* get_form() const { return m_form; }
    Properties* get_properties() const { return m_properties; }
    const std::wstring& get_form_name() const { return m_form_name; }
    const std::wstring& get_kind_name() const { return m_kind_name; }
    Listener* get_owner_listener() const { return m_owner; }
    const std::vector<Control*>& get_children() const { return m_children; }
    Control* get_focus_control() const { return m_focus; }
    Control* get_hover_control() const { return m_hover; }
    Control* get_capture_control() const { return m_capture; }
    Point get_pointer_position() const { return m_pointer; }

  protected:
    void read_size();
    void delete_template_controls();

  private:
    Control* topmost_at(Point p) const;
    void resort();

    Point m_size;
    int m_kind = 0;
    Properties* m_properties = nullptr;
    std::wstring m_form_name;
    std::wstring m_kind_name;
    Point m_design_size;
    Point m_origin;
    Point m_pointer;
    bool m_visible = true;
    bool m_enabled = true;
    Listener* m_owner = nullptr;
    Form* m_form = nullptr;
    std::vector<Control*> m_children;
    std::vector<std::unique_ptr<Control>> m_templates;
    Control* m_focus = nullptr;
    bool m_active = false;
    Control* m_hover = nullptr;
    Control* m_capture = nullptr;
    HeldButtons m_held;  // buttons held on the capture control
};

// Creates the control a template entry names ("Auto.Button", "Auto.Frame", "Auto.Picture",
// "Auto.Panel"); none for a kind this build does not know yet. Installed by the controls library
// (skinner/controls/auto_controls.h); answers the factory installed before.
using AutoControlFactory = std::unique_ptr<Control> (*)(const std::wstring& kind_name, Container* container,
                                                        const std::wstring& id, int kind);
AutoControlFactory set_auto_control_factory(AutoControlFactory factory);
std::unique_ptr<Control> create_auto_control(const std::wstring& kind_name, Container* container,
                                             const std::wstring& id, int kind);

}  // namespace skinner
