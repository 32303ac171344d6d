#pragma once
// The platform part of an edit. The plain one does nothing and lets the skinned edit type, draw and
// select its own text (Pocket PC). On Smartphone a native edit window does the typing
// (ControlEditNativeImpl): it answers false to `handles_input` and follows the calls below.
#include <memory>
#include <string>

#include "skinner/draw/point.h"

namespace skinner {

class ControlEdit;

class ControlEditImpl {
  public:
    explicit ControlEditImpl(bool handles_input = true) : m_handles_input(handles_input) {}
    virtual ~ControlEditImpl() = default;
    ControlEditImpl(const ControlEditImpl&) = delete;
    ControlEditImpl& operator=(const ControlEditImpl&) = delete;

    // True: the skinned edit handles keys, typing, hit tests and its text drawing itself.
    bool handles_input() const { return m_handles_input; }

    virtual void set_input_mode(const std::wstring& /*mode*/) {}
    virtual void set_text(const std::wstring& /*text*/) {}
    virtual bool set_focus() { return false; }
    virtual void set_selection(int /*anchor*/, int /*caret*/) {}
    virtual void set_readonly(bool /*readonly*/) {}
    virtual void show(bool /*shown*/) {}
    virtual void focus_select_all() {}
    virtual void focus_lost() {}
    virtual void move(Point /*position*/, Point /*size*/) {}
    virtual void set_enabled(bool /*enabled*/) {}

  private:
    bool m_handles_input;
};

// The implementation for an edit: on Smartphone the native one, for an edit whose form has a window;
// otherwise the plain one.
std::unique_ptr<ControlEditImpl> create_edit_impl(ControlEdit* edit);

}  // namespace skinner
