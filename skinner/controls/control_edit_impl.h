#pragma once
// The platform part of an edit. On this platform the skinned edit types, draws and selects its own
// text, so the only part there is the plain one: it does nothing and lets the control handle input.
// A platform whose own edit window had to take the typing would derive from it, answer false to
// `handles_input` and follow the calls below.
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

  private:
    bool m_handles_input;
};

// The implementation for an edit on this platform: the plain one.
std::unique_ptr<ControlEditImpl> create_edit_impl(ControlEdit* edit);

}  // namespace skinner
