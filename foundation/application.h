#pragma once
// The process object: built first by the program entry under the application's name, destroyed last.
// It owns the active-object scheduler, fixes the window class name "SkinnerClass_" + name that every
// form window registers and that marks a running instance, and keeps the program to one instance per
// user: a second start hands its command line to the running one (WM_COPYDATA, dwData 0, the text as
// UTF-16 without a terminating zero) and ends. While it stands, the device layer's diagnostics go to the
// program's log (DeviceLogRoute).
//
// The instance that wins the named mutex serves its window class to other processes (remote_windows.h)
// once check_single_instance has found no other. A hand-over that gets no answer within the time-out
// counts as found (the second start must not open a second window) and is reported by
// `handover_timed_out`, so the program can end with a failure code instead of hanging. The same holds
// for the wait on the mutex itself: a start that holds it longer than the time-out (its message box
// waits for an answer, say) makes the next start give up (`still_starting`), never wait without end. When the
// usual runtime folder of locks and sockets had to be given up for another (device/ipc/runtime_folder.h), the
// check says so in the log.
// UI thread only.
#include <memory>
#include <string>

#include "device/ipc/named_mutex.h"
#include "foundation/com_scope.h"
#include "foundation/device_log_route.h"

class CActiveScheduler;

namespace os {

using InstanceHandle = const void*;

class Application {
  public:
    Application(InstanceHandle instance, const std::wstring& name);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* instance();
    CActiveScheduler& scheduler() { return *m_scheduler; }
    InstanceHandle instance_handle() const { return m_instance; }
    const std::wstring& window_class_name() const { return m_class_name; }

    // True when a running instance took the command line: this process must end without a window.
    bool check_single_instance(const std::wstring& command_line);
    void release_single_instance();
    bool handover_timed_out() const { return m_handover_timed_out; }
    // The time-out passed while another start still held the mutex (no hand-over was tried).
    bool still_starting() const { return m_still_starting; }
    const std::wstring& command_line() const { return m_command_line; }

    // How long a second start waits for the running instance to answer (ms).
    static void set_handover_timeout_ms(unsigned ms);

  private:
    // First in, last out: the device layer's lines reach the log for the whole run.
    DeviceLogRoute m_log_route;
    std::unique_ptr<liba::ComScope> m_com;
    InstanceHandle m_instance = nullptr;
    device::NamedMutex m_mutex;
    std::wstring m_class_name;
    std::unique_ptr<CActiveScheduler> m_scheduler;
    bool m_found = false;
    bool m_handover_timed_out = false;
    bool m_still_starting = false;
    bool m_serving = false;
    std::wstring m_command_line;
};

// The command line of a start from its arguments: argv[1..] joined with blanks. A single argument that
// is a relative path of something that exists is made absolute, because the running instance that may
// receive it has another working folder.
std::wstring command_line_from_arguments(int argc, const char* const* argv);

}  // namespace os
