#pragma once
// The desktop's CLIPBOARD selection as the device clipboard's desktop side (see
// device/system/clipboard.h): text copied in the program is offered to other X clients as UTF8_STRING
// (and STRING, TEXT, TARGETS), and text another client holds is fetched when the program reads the
// clipboard.
//
// It has a connection and an unmapped window of its own, served by a thread of its own that sleeps in
// poll() until the server or a request wakes it; every Xlib call on that connection is made on that
// thread. Large transfers (INCR) are not taken part in: such a paste gives nothing.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "device/screen/desktop_identity.h"
#include "device/system/clipboard.h"

namespace device {

class X11Clipboard : public DesktopClipboard {
  public:
    // None when the display cannot be opened. Its window carries the program's identity and belongs
    // to `owner` (the device screen's window), as every top-level window of ours does.
    static std::unique_ptr<X11Clipboard> open(const std::string& display_name,
                                              const DesktopIdentity& identity = {}, unsigned long owner = 0);
    ~X11Clipboard() override;

    void publish_text(const std::wstring& text) override;
    std::optional<std::wstring> fetch_text() override;

    struct Connection;  // the Xlib state, private to the implementation

  private:
    X11Clipboard();
    bool start(const std::string& display_name, const DesktopIdentity& identity, unsigned long owner);
    void run();
    void wake();
    void handle_pending_events();
    void handle_requests();

    std::unique_ptr<Connection> m_x;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;

    std::mutex m_mutex;  // guards the fields below
    std::condition_variable m_answered;
    std::string m_offered;   // UTF-8 of the text we hold the selection for
    bool m_own = false;      // we hold the selection
    bool m_publish = false;  // a publish waits for the thread
    bool m_stop = false;
    int m_fetch_asked = 0;     // fetches asked for ...
    int m_fetch_started = 0;   // ... sent to the server ...
    int m_fetch_answered = 0;  // ... and answered
    std::optional<std::string> m_fetched;
};

}  // namespace device
