#pragma once
// Answers every message box or error form that comes to the front while the main form runs, noting its
// caption: a 5 ms timer of a helper window closes whatever window is in front of the form.
#include <string>
#include <vector>

#include "app/main_form/main_form.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"

namespace app_testing {

class BoxAnswerer {
  public:
    explicit BoxAnswerer(MainForm& form) : m_form(form) {
        device::register_class({"BoxAnswerer", device::default_window_proc, 0});
        device::CreateParams params;
        params.class_name = "BoxAnswerer";
        params.message_only = true;
        m_window = device::create_window(params);
        device::set_window_proc(m_window,
                                [this](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) {
                                    if (m != device::WM_TIMER) {
                                        return device::default_window_proc(w, m, wp, lp);
                                    }
                                    const device::WindowId front = device::get_foreground_window();
                                    if (front && front != m_form.get_window()) {
                                        captions.push_back(device::get_window_text(front));
                                        device::post_message(front, device::WM_CLOSE, 0, 0);
                                    }
                                    return device::LResult{0};
                                });
        device::set_timer(m_window, 1, 5);
    }
    ~BoxAnswerer() { device::destroy_window(m_window); }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    std::vector<std::wstring> captions;

  private:
    MainForm& m_form;
    device::WindowId m_window = device::kNoWindow;
};

}  // namespace app_testing
