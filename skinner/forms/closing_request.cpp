/*
 * Owns a message-only window whose procedure answers WM_CLOSE by ending the message loops, so a
 * posted message carries the request over to the window's thread.
 */
#include "skinner/forms/closing_request.h"

#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/window.h"
#include "skinner/forms/message_loop.h"

namespace skinner {

ClosingRequest::ClosingRequest() {
    device::register_class({"TlxClosingRequest", device::default_window_proc, 0});
    device::CreateParams params;
    params.class_name = "TlxClosingRequest";
    params.message_only = true;
    m_window = device::create_window(params);
    device::set_window_proc(m_window,
                            [](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) {
                                // WM_CLOSE stops here: default handling would destroy the window,
                                // and later requests could not reach it.
                                if (m != device::WM_CLOSE) {
                                    return device::default_window_proc(w, m, wp, lp);
                                }
                                end_every_loop();
                                return device::LResult{0};
                            });
}

ClosingRequest::~ClosingRequest() {
    device::destroy_window(m_window);
}

bool ClosingRequest::request(device::WindowId window) {
    // Posting does not wait for the loops to end; the result tells whether the message was queued.
    return device::post_message(window, device::WM_CLOSE, 0, 0);
}

}  // namespace skinner
