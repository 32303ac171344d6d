#pragma once
// A top-level skinned window: a Container that owns its native window (FormImpl), reads its look and
// placement from a skin form, keeps its menu-bar entries and can run modally.
//
// The process keeps the list of live forms (creation order) and the form now running modally. A form
// joins the list before it reads its properties and leaves it first thing in its destructor.
// `do_modal` runs the form's own loop, which ends only when this form's window has processed its close
// (a loop never ends on another form's close). UI thread only.
#include <memory>
#include <string>
#include <vector>

#include "device/base/window_id.h"

#include "skinner/draw/font.h"
#include "skinner/draw/picture.h"
#include "skinner/forms/container.h"
#include "skinner/forms/menu_item_list.h"
#include "skinner/skin/skin_refresh.h"

namespace skinner {

class PressableButton;
class FormImpl;

// Holds the form's window implementation; deletes it after the rest of the form is gone.
class FormImplHolder {
  public:
    FormImplHolder() = default;
    virtual ~FormImplHolder();
    FormImplHolder(const FormImplHolder&) = delete;
    FormImplHolder& operator=(const FormImplHolder&) = delete;
    FormImpl* get_impl() const { return m_impl.get(); }

  protected:
    void make(Form* parent, Form* form, bool popup);
    void adopt(std::unique_ptr<FormImpl> impl, Form* form);

  private:
    std::unique_ptr<FormImpl> m_impl;
};

class Form : public FormImplHolder, public Container, public SkinRefreshTarget {
  public:
    Form(Form* parent, Properties* properties, const std::wstring& form_name, Listener* owner = nullptr);
    Form(Form* parent, std::unique_ptr<FormImpl> impl, Properties* properties, const std::wstring& form_name,
         Listener* owner = nullptr);
    ~Form() override;

    void refresh_skin() override;
    bool on_keydown(Key key) override;
    bool on_keyup(Key key) override;
    virtual void place_window();
    virtual bool can_close() { return true; }
    virtual void on_copy_data(const std::wstring& text);
    virtual void on_picture_failed_to_load(const Picture& picture);

    // SkinRefreshTarget: the skin facade refreshes the live forms that use it.
    const Properties* skin_properties() const override { return get_properties(); }

    void do_modal();
    void show(bool shown);
    void close();
    // The main menu: the control whose presence gives the form a menu bar (ControlMenuMain,
    // skinner/menus/control_menu_main.h); the form only repaints it when the bar is to be rebuilt.
    void register_menu_main(Control* menu);
    void unregister_menu_main(Control* menu);
    void show_menu_bar();
    void invalidate_rect(Point origin, Point size);
    void repaint_all();
    int start_timer(double seconds);
    void stop_timer(int timer_id);
    Point get_window_position() const;
    bool is_window_visible() const;
    bool is_modifier_down(int which) const;
    void set_sip_visible(bool visible);
    void paint_children(Canvas& canvas, Point clip_origin, Point clip_size) {
        paint(canvas, clip_origin, clip_size);
    }

    Form* get_parent_form() const { return m_parent; }
    bool is_modal() const { return m_modal; }
    Control* get_menu_main() const { return m_menu_main; }
    MenuItemList& get_menu_item_list() { return m_menu_items; }
    const Picture& get_background() const { return m_background; }
    const Font& get_default_font() const { return m_default_font; }
    void set_default_button(PressableButton* button) {
        set_role_button(ButtonRole::Default, button, kSetRole);
    }
    void set_cancel_button(PressableButton* button) { set_role_button(ButtonRole::Cancel, button, kSetRole); }
    // Buttons offer themselves for the two roles by their kind (an OK button for Enter, a Cancel button
    // for Escape); the strongest offer holds the role, the first of equal ones, and a button set by
    // the calls above outranks every offer. An offered button is pressed only while the form runs
    // modally. A button withdraws its offers when the skin is read again, and from every role when it
    // goes away.
    enum class ButtonRole { Default, Cancel };
    void offer_role_button(ButtonRole role, PressableButton* button, int strength);
    void withdraw_role_button(PressableButton* button, bool also_where_set);
    int get_start_position_x() const { return m_start_position_x; }
    int get_start_position_y() const { return m_start_position_y; }
    device::WindowId get_window() const;

    static const std::vector<Form*>& get_form_list();
    static Form* get_modal_form();

  protected:
    void read_form_properties();

  private:
    static constexpr int kSetRole = 1 << 30;
    void construct();
    void set_role_button(ButtonRole role, PressableButton* button, int strength);
    PressableButton* role_button_for(Key key) const;

    Font m_default_font;
    MenuItemList m_menu_items;
    PressableButton* m_default_button = nullptr;
    PressableButton* m_cancel_button = nullptr;
    int m_default_strength = 0;
    int m_cancel_strength = 0;
    bool m_modal = false;
    Form* m_parent = nullptr;
    Control* m_menu_main = nullptr;
    Picture m_background;
    int m_start_position = 0;
    int m_start_position_x = 0;
    int m_start_position_y = 0;
};

// Presses and releases of the default and cancel buttons (Enter and Escape), answered by the button
// controls: set_pressed(true) on the key's press, set_pressed(false) on its release, which clicks.
class PressableButton {
  public:
    virtual ~PressableButton() = default;
    virtual void set_pressed(bool pressed) = 0;
};

// A message box with the OK button owned by the form's window (by none without a form).
void show_message_box(Form* form, const std::wstring& caption, const std::wstring& text);

}  // namespace skinner
