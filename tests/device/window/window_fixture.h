#pragma once
// A fixture for window-system tests: the manual clock, windows that log what they receive, and a
// clean-up that leaves no window, capture, queued message or quit behind for the next test.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "device/base/clock.h"
#include "device/window/message_queue.h"
#include "device/window/paint.h"
#include "device/window/window.h"

namespace device::testing {

struct Seen {
    WindowId window;
    uint32_t message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s);

}  // namespace device::testing

namespace device {
inline void PrintTo(const WindowId& id, std::ostream* os) {
    *os << "w" << id.value;
}
}  // namespace device

namespace device::testing {

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{w" << s.window.value << " 0x" << std::hex << s.message << std::dec << " " << s.wparam
              << " " << s.lparam << "}";
}

using Handler = std::function<std::optional<LResult>(WindowId, uint32_t, WParam, LParam)>;

class WindowFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::use_manual(100000);
        drain();
    }

    void TearDown() override {
        release_capture();
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
            destroy_window(*it);
        }
        drain();
        Clock::use_real();
    }

    // A window whose procedure logs every message, lets `handler` answer it when it wants to, and
    // otherwise leaves it to the default procedure.
    WindowId make(CreateParams params, Handler handler = {}, uint32_t class_style = 0) {
        static int counter = 0;
        const std::string name = "TestClass" + std::to_string(++counter);
        register_class({name,
                        [this, handler](WindowId w, uint32_t m, WParam wp, LParam lp) -> LResult {
                            m_seen.push_back({w, m, wp, lp});
                            if (handler) {
                                if (auto r = handler(w, m, wp, lp)) {
                                    return *r;
                                }
                            }
                            return default_window_proc(w, m, wp, lp);
                        },
                        class_style});
        params.class_name = name;
        const WindowId id = create_window(params);
        m_made.push_back(id);
        return id;
    }

    WindowId make_top(Rect rect = {0, 0, 100, 100}, uint32_t style = WS_POPUP, WindowId owner = {},
                      Handler handler = {}) {
        CreateParams p;
        p.style = style;
        p.rect = rect;
        p.parent = owner;
        return make(p, std::move(handler));
    }

    WindowId make_child(WindowId parent, Rect rect, Handler handler = {}) {
        CreateParams p;
        p.style = WS_CHILD | WS_VISIBLE;
        p.rect = rect;
        p.parent = parent;
        return make(p, std::move(handler));
    }

    // The logged messages whose numbers are in `which`, in order.
    std::vector<Seen> seen(std::set<uint32_t> which) const {
        std::vector<Seen> out;
        for (const Seen& s : m_seen) {
            if (which.count(s.message) != 0) {
                out.push_back(s);
            }
        }
        return out;
    }

    // Dispatches everything queued for this thread (paints validate, timers rearm).
    static void drain() {
        Message m;
        for (int i = 0; i < 1000 && peek_message(m, kNoWindow, 0, 0, PeekMode::Remove); ++i) {
            dispatch_message(m);
        }
    }

    std::vector<Seen> m_seen;
    std::vector<WindowId> m_made;
};

}  // namespace device::testing
