#pragma once
// The native side of a Form: its device window, hooked (ControlSubclass), with the window messages
// turned into the form's container operations (pen, keys, text, timers, size, activation, paint,
// close), painting through an off-screen bitmap (or straight into the window when the "Flicker" switch
// is on), and the form's menu-bar manager (one that does nothing until the form's main menu hands it the
// platform's, skinner/forms/menu_manager_impl.h). UI thread only.
#include <memory>
#include <optional>
#include <vector>

#include "device/gdi/gdi_ids.h"
#include "skinner/draw/point.h"
#include "skinner/forms/control_subclass.h"
#include "skinner/forms/pen_buttons.h"

namespace skinner {

class Form;
class MenuManagerImpl;

// Ends the loops: posted by a form's window when it closes.
constexpr uint32_t WM_USER_KEY = device::WM_USER + 2;
constexpr uint32_t WM_USER_WININICHANGE = device::WM_USER + 4;
constexpr uint32_t WM_USER_CLOSE = device::WM_USER + 33;

class FormImpl : public ControlSubclass {
  public:
    // Creates the window: a popup of the parent's window when there is a parent, visible when asked.
    FormImpl(Form* parent, bool popup, bool visible);
    // Adopts a window made by the caller.
    FormImpl(device::WindowId window, bool popup);
    ~FormImpl() override;

    device::LResult handle_message(uint32_t message, device::WParam wparam, device::LParam lparam,
                                   bool* call_default) override;

    void set_form(Form* form) { m_form = form; }
    Form* get_form() const { return m_form; }
    bool is_popup() const { return m_popup; }
    bool is_flicker() const { return m_flicker; }
    MenuManagerImpl& menu_manager();
    bool has_menu_manager() const { return m_menu_manager != nullptr; }
    void set_menu_manager(std::unique_ptr<MenuManagerImpl> manager);

    void invalidate_rect(Point origin, Point size);
    void repaint_all();
    Point get_dirty_origin() const { return m_dirty_origin; }
    Point get_dirty_size() const { return m_dirty_size; }
    void move_window(Point position, Point size);

    // Set when this window has processed its close (WM_USER+33); the loop of its form takes it.
    bool take_closed();
    void clear_closed() { m_closed = false; }
    bool is_closed() const { return m_closed; }

  private:
    // A message of the window as its handler sees it: the form it found the window in, the message's
    // parameters and the flag that lets the default procedure answer too.
    struct FormMessage {
        Form& form;
        device::WParam wparam;
        device::LParam lparam;
        bool* call_default;
    };
    // A handler's answer to its message: a value answers at once, leaving the menu bar as it is (the
    // message changed nothing it shows); none lets the bar follow the form's entries and answers 0.
    using MessageAnswer = std::optional<device::LResult>;
    struct HandledMessage {
        uint32_t message;
        MessageAnswer (FormImpl::*handle)(const FormMessage& m);
    };
    static const std::vector<HandledMessage>& handled_messages();
    MessageAnswer handle_set_focus(const FormMessage& m);
    MessageAnswer handle_kill_focus(const FormMessage& m);
    MessageAnswer handle_close(const FormMessage& m);
    MessageAnswer handle_erase_background(const FormMessage& m);
    MessageAnswer handle_ime_composition(const FormMessage& m);
    MessageAnswer handle_paint(const FormMessage& m);
    MessageAnswer handle_size(const FormMessage& m);
    MessageAnswer handle_activate(const FormMessage& m);
    MessageAnswer handle_setting_change(const FormMessage& m);
    MessageAnswer handle_copy_data(const FormMessage& m);
    MessageAnswer handle_key_down(const FormMessage& m);
    MessageAnswer handle_char(const FormMessage& m);
    MessageAnswer handle_key_up(const FormMessage& m);
    MessageAnswer handle_user_key(const FormMessage& m);
    MessageAnswer handle_command(const FormMessage& m);
    MessageAnswer handle_init_menu_popup(const FormMessage& m);
    MessageAnswer handle_hotkey(const FormMessage& m);
    MessageAnswer handle_timer(const FormMessage& m);
    MessageAnswer handle_mouse_move(const FormMessage& m);
    MessageAnswer handle_left_down(const FormMessage& m);
    MessageAnswer handle_left_up(const FormMessage& m);
    MessageAnswer handle_left_double_click(const FormMessage& m);
    MessageAnswer handle_mouse_wheel(const FormMessage& m);
    MessageAnswer handle_capture_changed(const FormMessage& m);
    MessageAnswer handle_user_close(const FormMessage& m);

    void init();
    void paint();
    void button_down(PenButton button, Point p, bool double_click);
    void button_up(PenButton button, Point p);
    void on_close();
    void on_capture_changed(device::LParam lparam);
    // The Smartphone's log lines of a focus change: the windows, and whether the other is one of ours.
    void log_focus_change(const wchar_t* what, const wchar_t* other_name, device::WParam other,
                          const wchar_t* direction);

    std::unique_ptr<MenuManagerImpl> m_menu_manager;  // none until the form has a main menu
    HeldButtons m_held;  // buttons pressed on this window and not yet released to the form
    Point m_last_up{-1, -1};
    bool m_flicker = false;
    bool m_popup = false;
    Point m_dirty_origin;
    Point m_dirty_size;
    device::BitmapId m_bitmap;
    Form* m_form = nullptr;
    bool m_closed = false;
};

// The "Flicker" switch: paint straight into the window instead of through an off-screen bitmap.
bool read_flicker_setting();
// The window class of every form: "SkinnerClass_" and the application's name.
std::string form_window_class();

}  // namespace skinner
