#pragma once
// The Smartphone part of an edit: a native "edit" child window of the form (device/widgets/
// edit_window.h) that does the typing, placed over the skinned control and kept in step with it. The
// skinned ControlEdit then only frames it: it hands its text, selection, read-only flag, input mode
// ("TextDefault" or "Numbers"), place and visibility to the window, and takes back every text the window
// reports changed (EN_CHANGE to the form window), raising its own on_text_changed once per change.
//
// Keys pressed in the window also reach the form's key handling (so Enter, Escape, Tab and the soft
// keys keep working while the window has the keyboard focus), and the window still gets them. The
// control follows the window's focus: a tap into the window makes it the focused control, and when the
// control loses the focus to another one the keyboard goes back to the form window. A password edit's
// window shows its password character and copies nothing. Deleting the object destroys the window.
// UI thread only.
#include <string>

#include "skinner/controls/control_edit_impl.h"
#include "skinner/forms/control_subclass.h"

namespace skinner {

class ControlEditNativeImpl : public ControlEditImpl, public ControlSubclass {
  public:
    explicit ControlEditNativeImpl(ControlEdit* edit);
    ~ControlEditNativeImpl() override;

    void set_input_mode(const std::wstring& mode) override;
    void set_text(const std::wstring& text) override;
    bool set_focus() override;
    void set_selection(int anchor, int caret) override;
    void set_readonly(bool readonly) override;
    void show(bool shown) override;
    void focus_select_all() override;
    void focus_lost() override;
    void move(Point position, Point size) override;
    void set_enabled(bool enabled) override;

    // The native window's messages.
    device::LResult handle_message(uint32_t message, device::WParam wparam, device::LParam lparam,
                                   bool* call_default) override;
    // The window's text changed: the edit takes it when it differs from its own.
    void on_en_change();

    device::WindowId get_native_window() const { return m_native; }

  private:
    // Watches the form window for the native window's EN_CHANGE.
    class ControlEditParentMonitor : public ControlSubclass {
      public:
        explicit ControlEditParentMonitor(ControlEditNativeImpl* owner) : m_owner(owner) {}
        device::LResult handle_message(uint32_t message, device::WParam wparam, device::LParam lparam,
                                       bool* call_default) override;

      private:
        ControlEditNativeImpl* m_owner;
    };

    void log_focus_change(uint32_t message, device::WindowId other) const;

    ControlEdit* m_edit;
    device::WindowId m_form_window;
    device::WindowId m_native;
    ControlEditParentMonitor m_parent_monitor;
};

}  // namespace skinner
