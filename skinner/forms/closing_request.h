#pragma once
// The way a request to close the program now (Ctrl-C or the session's SIGTERM, taken by a thread of its
// own) reaches the UI thread: a hidden window of the UI thread, to which `request` only posts. There
// every message loop then ends as its Cancel would (end_every_loop, message_loop.h), the main form's
// included, so the program closes within moments whatever question, progress, dialog or menu is open,
// and saves what it keeps on the way out. The requesting thread keeps only the window's handle: a
// request after the window has gone finds it missing.
#include "device/base/window_id.h"

namespace skinner {

class ClosingRequest {
  public:
    // On the UI thread.
    ClosingRequest();
    ~ClosingRequest();
    ClosingRequest(const ClosingRequest&) = delete;
    ClosingRequest& operator=(const ClosingRequest&) = delete;

    device::WindowId window() const { return m_window; }
    // From any thread; false when the window is not there (any more).
    static bool request(device::WindowId window);

  private:
    device::WindowId m_window;
};

}  // namespace skinner
