#pragma once
// Answers every message box or error form that comes to the front while the main form runs, noting its
// caption: a 5 ms timer of a helper window closes whatever window is in front of the form.
#include <string>
#include <vector>

#include "app/main_form/main_form.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "tests/app/main_form/dialog_script.h"

namespace app_testing {

class BoxAnswerer {
  public:
    explicit BoxAnswerer(MainForm& form)
        : m_ticks([this, &form] {
              const device::WindowId front = device::get_foreground_window();
              if (front && front != form.get_window()) {
                  captions.push_back(device::get_window_text(front));
                  device::post_message(front, device::WM_CLOSE, 0, 0);
              }
          }) {}

    std::vector<std::wstring> captions;

  private:
    TickingWindow m_ticks;
};

}  // namespace app_testing
