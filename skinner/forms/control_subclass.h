#pragma once
// Window subclassing: several objects watch and answer the messages of one native window without knowing
// of each other (the form window, the hardware-key and power managers, native edits, the calendar).
//
// The first hook attached to a window swaps the window's procedure for one shared procedure; the last one
// detached puts the old procedure back. The shared procedure calls the window's hooks from the most
// recently attached to the first, each with its call-default flag set to true; a hook that clears the
// flag consumes the message and its result becomes the answer (of several, the earliest attached wins),
// and then the old procedure is not called. A hook that swallows the message (`swallow_message`) ends
// the walk there: the hooks attached before it and the old procedure never see it. On WM_DESTROY every
// hook is detached, last attached first.
//
// Hooks may attach and detach (and be destroyed) while a message is passed along: the walk goes over the
// hooks attached when the message arrived, and skips any that have been detached since. A hook attached
// meanwhile sees only later messages. UI thread only.
#include <cstdint>

#include "device/window/message.h"

namespace skinner {

class ControlSubclass {
  public:
    ControlSubclass() = default;
    virtual ~ControlSubclass();  // detaches
    ControlSubclass(const ControlSubclass&) = delete;
    ControlSubclass& operator=(const ControlSubclass&) = delete;

    // Attaches to `window` (detaching from any other first). Nothing for a window that is not there.
    void subclass(device::WindowId window);
    void unsubclass();  // nothing when detached
    device::WindowId get_window() const { return m_window; }
    bool is_attached() const { return static_cast<bool>(m_window); }

    // Answers a message of the window; clear `*call_default` to consume it. The base consumes nothing.
    virtual device::LResult handle_message(uint32_t message, device::WParam wparam, device::LParam lparam,
                                           bool* call_default);

  protected:
    // Called inside handle_message: the message stops here. Hooks attached earlier than this one and the
    // old procedure never see it, and this hook's result is the answer. For input that must not act at
    // all (the press that wakes a dark display).
    static void swallow_message();

  private:
    static device::LResult shared_procedure(device::WindowId window, uint32_t message, device::WParam wparam,
                                            device::LParam lparam);

    device::WindowId m_window;
    uint64_t m_serial = 0;  // which attachment this is; tells a re-attached hook from its old self
};

}  // namespace skinner
