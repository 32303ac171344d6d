// Hardware buttons: the shell's bindings, hot keys taken by windows, WM_HOTKEY in place of key messages,
// and the shell taking a button back when its registration goes.
#include "device/window/hot_keys.h"

#include "device/window/input.h"
#include "device/window/messages.h"
#include "tests/device/window/window_fixture.h"

namespace device::testing {
namespace {

class HotKeys : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Button bindings outlive a single test, so they are reset before and after each one;
        // otherwise a test that switches the entry point off would affect the next.
        reset_hardware_buttons();
        m_window = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
        set_foreground_window(m_window);
        // Showing the window and bringing it to the foreground may leave messages behind; they are
        // drained and forgotten so that a test sees only what its own presses cause.
        drain();
        m_seen.clear();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        reset_hardware_buttons();
    }
    // Delivers a full press and lets the window's procedure record it, so an ordinary key leaves
    // two entries: WM_KEYDOWN and WM_KEYUP.
    void press(uint32_t vk) {
        deliver_key(KeyAction::Down, vk, 0);
        deliver_key(KeyAction::Up, vk, 0);
        drain();
    }
    std::vector<Seen> keys_and_hot_keys() const { return seen({WM_KEYDOWN, WM_KEYUP, WM_HOTKEY}); }
    WindowId m_window;
};

TEST_F(HotKeys, ShellHoldsEveryButtonUntilFreedAndThenAWindowMayTakeIt) {
    EXPECT_TRUE(has_unregister_func1());
    press(0xC1);
    EXPECT_TRUE(keys_and_hot_keys().empty());  // the shell's press
    EXPECT_EQ(shell_button_presses(), 1u);
    EXPECT_FALSE(register_hot_key(m_window, 7, MOD_WIN, 0xC1));

    EXPECT_FALSE(unregister_func1(0, 0xC1));  // only MOD_WIN bindings exist
    EXPECT_TRUE(unregister_func1(MOD_WIN, 0xC1));
    EXPECT_FALSE(shell_holds_button(0xC1));
    EXPECT_TRUE(shell_holds_button(0xC2));
    // Freed and not taken: an ordinary key.
    press(0xC1);
    EXPECT_EQ(keys_and_hot_keys().size(), 2u);
    m_seen.clear();

    EXPECT_TRUE(register_hot_key(m_window, 7, MOD_WIN, 0xC1));
    press(0xC1);
    // The whole press yields one message, with the registration id 7 in wparam and the modifier
    // and key packed into lparam. No key messages come with it.
    EXPECT_EQ(keys_and_hot_keys(),
              (std::vector<Seen>{{m_window, WM_HOTKEY, 7, make_lparam(static_cast<int>(MOD_WIN), 0xC1)}}));
    // Still the single press from the start: neither the freed key nor the hot key counted as the
    // shell's.
    EXPECT_EQ(shell_button_presses(), 1u);

    const WindowId other = make_top({0, 0, 10, 10}, WS_POPUP);
    EXPECT_FALSE(register_hot_key(other, 7, MOD_WIN, 0xC1));  // another window holds it
}

TEST_F(HotKeys, ShellTakesTheButtonBackWhenTheRegistrationGoes) {
    ASSERT_TRUE(unregister_func1(MOD_WIN, 0xC2));
    ASSERT_TRUE(register_hot_key(m_window, 0xC2, MOD_WIN, 0xC2));
    // Registrations are looked up by id, not by key; here the id merely happens to equal the key
    // code, 0xC2.
    EXPECT_FALSE(unregister_hot_key(m_window, 5));  // no such id
    EXPECT_TRUE(unregister_hot_key(m_window, 0xC2));
    EXPECT_TRUE(shell_holds_button(0xC2));
    press(0xC2);
    EXPECT_TRUE(keys_and_hot_keys().empty());

    const WindowId doomed = make_top({0, 0, 10, 10}, WS_POPUP);
    ASSERT_TRUE(unregister_func1(MOD_WIN, 0xC3));
    ASSERT_TRUE(register_hot_key(doomed, 1, MOD_WIN, 0xC3));
    EXPECT_FALSE(shell_holds_button(0xC3));
    // Destroying the window ends its registration without an unregister call, and the button goes
    // back to the shell.
    destroy_window(doomed);
    EXPECT_TRUE(shell_holds_button(0xC3));
}

TEST_F(HotKeys, DeviceWithoutTheEntryPointKeepsEveryButtonWithTheShell) {
    reset_hardware_buttons(false);
    EXPECT_FALSE(has_unregister_func1());
    EXPECT_FALSE(unregister_func1(MOD_WIN, 0xC1));
    // Fails because the shell could not be made to let go of the button first.
    EXPECT_FALSE(register_hot_key(m_window, 1, MOD_WIN, 0xC1));
    EXPECT_TRUE(shell_holds_button(0xC1));
}

}  // namespace
}  // namespace device::testing
