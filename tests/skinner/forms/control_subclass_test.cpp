/*
 * Checks how message hooks chained in front of a window procedure pass a message along, answer it,
 * and come and go. Hooks and window write their names into one shared trace, so its order is the
 * call order, while the value returned by the ping shows whose answer won. The first tests fix the
 * calling order and the two ways to stop a message, the next ones detaching and window
 * destruction. The last runs a table of cases in which the chain changes while a message is still
 * travelling through it.
 */
#include "skinner/forms/control_subclass.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/window/message_queue.h"
#include "device/window/window.h"

namespace {

using device::LParam;
using device::LResult;
using device::WParam;

constexpr uint32_t kPing = device::WM_USER + 1;

// A hook that logs its name for every message and may consume it or act during the call.
class Hook : public skinner::ControlSubclass {
  public:
    // The trace is held by reference and must outlive the hook; the fixture owns it, and the hooks
    // are locals of the test bodies.
    Hook(std::vector<std::string>& trace, std::string name) : m_trace(trace), m_name(std::move(name)) {}

    // An action in during takes precedence over swallow, and swallow over consume. Returning 0
    // with call_default untouched leaves the answer to the others, so a plain hook does not hide
    // the window's 99.
    LResult handle_message(uint32_t message, WParam, LParam, bool* call_default) override {
        if (message != kPing && message != device::WM_DESTROY) {
            return 0;
        }
        // Logged before anything else, because the action below may destroy this hook and m_name
        // with it.
        m_trace.push_back(m_name);
        if (during) {
            auto action = during;  // the action may replace itself, or destroy this hook
            action();
            // No member may be read once the action has run, since the hook may no longer exist.
            return 0;
        }
        if (swallow) {
            swallow_message();
            return answer;
        }
        if (consume) {
            *call_default = false;
            return answer;
        }
        return 0;
    }

    std::function<void()> during;
    bool swallow = false;
    bool consume = false;
    LResult answer = 0;

  private:
    std::vector<std::string>& m_trace;
    std::string m_name;
};

class ControlSubclassTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The class procedure captures this, so each window gets a class of its own:
        // SubclassTest1, SubclassTest2 and so on, also when one test calls SetUp repeatedly.
        static int counter = 0;
        const std::string name = "SubclassTest" + std::to_string(++counter);
        device::register_class({name,
                                [this](device::WindowId w, uint32_t m, WParam wp, LParam lp) -> LResult {
                                    if (m == kPing) {
                                        m_trace.push_back("window");
                                        return 99;
                                    }
                                    return device::default_window_proc(w, m, wp, lp);
                                },
                                0});
        device::CreateParams p;
        p.class_name = name;
        p.message_only = true;
        m_window = device::create_window(p);
    }
    // A test may already have destroyed the window, in which case this passes an id that is no
    // longer in use.
    void TearDown() override { device::destroy_window(m_window); }

    // Sending is synchronous, so the trace is complete on return, and clearing it first makes it
    // describe this one message.
    LResult ping() {
        m_trace.clear();
        return device::send_message(m_window, kPing, 0, 0);
    }

    std::vector<std::string> m_trace;
    device::WindowId m_window;
};

using Trace = std::vector<std::string>;

TEST_F(ControlSubclassTest, NewestHookFirstAndAConsumedMessageSkipsTheWindowProcedure) {
    Hook older(m_trace, "older"), newer(m_trace, "newer");
    older.subclass(m_window);
    newer.subclass(m_window);
    EXPECT_EQ(ping(), 99);
    EXPECT_EQ(m_trace, (Trace{"newer", "older", "window"}));
    newer.consume = true;
    newer.answer = 5;
    EXPECT_EQ(ping(), 5);
    EXPECT_EQ(m_trace, (Trace{"newer", "older"}));  // the older one still sees it
    // With both consuming, newer answers 5 first, then older is called and answers 6, and the
    // later answer replaces the earlier one.
    older.consume = true;
    older.answer = 6;
    EXPECT_EQ(ping(), 6);  // the earliest attached consumer wins
}

TEST_F(ControlSubclassTest, ASwallowedMessageStopsAtItsHook) {
    Hook oldest(m_trace, "oldest"), middle(m_trace, "middle"), newest(m_trace, "newest");
    oldest.subclass(m_window);
    middle.subclass(m_window);
    newest.subclass(m_window);
    // The oldest hook would win with 6 if it were reached, so getting 7 shows that swallowing also
    // cuts off older consumers.
    oldest.consume = true;
    oldest.answer = 6;
    middle.swallow = true;
    middle.answer = 7;
    EXPECT_EQ(ping(), 7);
    EXPECT_EQ(m_trace, (Trace{"newest", "middle"}));  // neither the older hook nor the window
    middle.swallow = false;
    EXPECT_EQ(ping(), 6);  // swallowing does not stick to later messages
    EXPECT_EQ(m_trace, (Trace{"newest", "middle", "oldest"}));
}

TEST_F(ControlSubclassTest, DetachingTheLastHookRestoresTheProcedure) {
    Hook a(m_trace, "a"), b(m_trace, "b");
    a.subclass(m_window);
    b.subclass(m_window);
    // The older hook leaves first, while b still sits in front of it, so detaching need not follow
    // the reverse of the attaching order.
    a.unsubclass();
    EXPECT_FALSE(a.is_attached());
    EXPECT_EQ(ping(), 99);
    EXPECT_EQ(m_trace, (Trace{"b", "window"}));
    b.unsubclass();
    EXPECT_EQ(ping(), 99);
    EXPECT_EQ(m_trace, (Trace{"window"}));
    a.unsubclass();        // detached: nothing
    a.subclass(m_window);  // hooking again works from the restored procedure
    EXPECT_EQ(ping(), 99);
    EXPECT_EQ(m_trace, (Trace{"a", "window"}));
}

TEST_F(ControlSubclassTest, DestroyingTheWindowDetachesEveryHook) {
    auto a = std::make_unique<Hook>(m_trace, "a");
    auto b = std::make_unique<Hook>(m_trace, "b");
    a->subclass(m_window);
    b->subclass(m_window);
    m_trace.clear();
    device::destroy_window(m_window);
    // The window is missing here because its procedure logs only pings, not WM_DESTROY.
    EXPECT_EQ(m_trace, (Trace{"b", "a"}));
    EXPECT_FALSE(a->is_attached());
    EXPECT_FALSE(b->is_attached());
    a.reset();
    b.reset();
    Hook c(m_trace, "c");
    c.subclass(m_window);  // no such window any more
    EXPECT_FALSE(c.is_attached());
}

// Hooks that attach, detach or die while the message is being passed along (a language or skin change
// inside a form's message handling rebuilds its controls). Hooks are attached in the order a, b, c; c is
// called first.
TEST_F(ControlSubclassTest, HooksAttachAndDetachDuringACall) {
    // arrange runs before the first ping and plants an action in one hook; indexes 0, 1 and 2 are
    // a, b and c. An empty second belongs to a case that leaves no window to ping.
    struct Case {
        const char* name;
        std::function<void(std::vector<std::unique_ptr<Hook>>&, std::vector<std::string>&)> arrange;
        Trace first;   // this message
        Trace second;  // the next one
    };
    auto make = [this](const std::string& name) { return std::make_unique<Hook>(m_trace, name); };
    const Case cases[] = {
        {"a hook detaches itself",
         [](auto& hooks, auto&) { hooks[2]->during = [&] { hooks[2]->unsubclass(); }; },
         {"c", "b", "a", "window"},
         {"b", "a", "window"}},
        {"a hook destroys an older one not yet called",
         [](auto& hooks, auto&) { hooks[2]->during = [&] { hooks[1].reset(); }; },
         {"c", "a", "window"},
         {"c", "a", "window"}},
        {"a hook attaches a new one",
         [&](auto& hooks, auto&) {
             hooks[1]->during = [&] {
                 // The action runs again on the second ping, when size() is 4, so d is added once.
                 // Being attached during the first ping, d is not called until the second.
                 if (hooks.size() == 3) {
                     hooks.push_back(make("d"));
                     hooks.back()->subclass(m_window);
                 }
             };
         },
         {"c", "b", "a", "window"},
         {"d", "c", "b", "a", "window"}},
        {"a hook replaces every hook, itself included",
         [&](auto& hooks, auto&) {
             hooks[2]->during = [&] {
                 // handle_message runs a copy of the action, so clearing the member does not
                 // destroy the closure being executed.
                 hooks[2]->during = nullptr;
                 // Detaching b and a here keeps them from seeing the current message, yet it still
                 // reaches the window; x joins from the next one.
                 for (auto& h : hooks) {
                     h->unsubclass();
                 }
                 hooks.push_back(make("x"));
                 hooks.back()->subclass(m_window);
             };
         },
         {"c", "window"},
         {"x", "window"}},
        {"a hook closes the window",
         [&](auto& hooks, auto&) {
             hooks[2]->during = [&] {
                 // Destroying the window sends WM_DESTROY back through this hook, which would run
                 // the action again if it were still set. After that nested pass the hooks are
                 // detached, and the ping itself goes on to log the final "window".
                 hooks[2]->during = nullptr;
                 device::destroy_window(m_window);
             };
         },
         {"c", "c", "b", "a", "window"},  // WM_DESTROY passes along inside the first call
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh window. The actions read m_window when they run, so they
        // use the new id although the table was built earlier.
        TearDown();
        SetUp();
        std::vector<std::unique_ptr<Hook>> hooks;
        // A case holds at most four hooks, so an action's push_back never reallocates the vector.
        hooks.reserve(8);
        for (const char* name : {"a", "b", "c"}) {
            hooks.push_back(make(name));
            hooks.back()->subclass(m_window);
        }
        c.arrange(hooks, m_trace);
        ping();
        EXPECT_EQ(m_trace, c.first);
        if (device::is_window(m_window)) {
            ping();
            EXPECT_EQ(m_trace, c.second);
        }
        for (auto& h : hooks) {
            // The case that destroys an older hook leaves a null entry at index 1.
            if (h) {
                h->during = nullptr;
            }
        }
    }
}

}  // namespace
