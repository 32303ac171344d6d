// Display power of a form on the manual clock: off after the interval while the form is in front, never
// with interval 0 or another window in front, and on again at a tap or key whose press is swallowed.
#include "skinner/forms/power_manager.h"

#include "device/window/display_power.h"
#include "skinner/forms/message_loop.h"
#include "tests/skinner/forms/form_fixture.h"

namespace skinner::testing {
namespace {

constexpr device::Colour kRed = device::rgb(200, 0, 0);

class PowerForm : public Form {
  public:
    PowerForm(Properties* p, Listener* owner) : Form(nullptr, p, L"Main", owner), a(this, L"swA", kRed) {}
    Swatch a;
};

class PowerManagerTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        device::Clock::use_manual(1'000'000);
        device::reset_display_power();
        m_form = std::make_unique<PowerForm>(m_properties.get(), &m_recorder);
        m_form->show(true);
        settle();
    }
    void TearDown() override {
        m_form.reset();
        device::reset_display_power();
        device::Clock::use_real();
        FormFixture::TearDown();
    }
    void settle() {
        pump_messages();
        m_screen->compose();
    }
    // Whole seconds on the manual clock, with the form's timers run after each.
    void wait_seconds(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            device::Clock::advance(1000);
            settle();
        }
    }
    device::Point swatch_point() { return on_screen(*m_form, {20, 20}); }

    Recorder m_recorder;
    std::unique_ptr<PowerForm> m_form;
};

TEST_F(PowerManagerTest, GoesDarkAfterTheIntervalAndATapWakesItWithoutActing) {
    PowerManager power(m_form.get());
    power.set_interval(30);
    wait_seconds(30);
    EXPECT_TRUE(power.is_display_on());  // not yet more than 30 s
    EXPECT_EQ(shown(swatch_point()), kRed);
    wait_seconds(1);
    EXPECT_FALSE(power.is_display_on());
    EXPECT_EQ(shown(swatch_point()), device::rgb(0, 0, 0));  // the screen shows black

    tap(swatch_point());
    settle();
    EXPECT_TRUE(power.is_display_on());
    EXPECT_EQ(shown(swatch_point()), kRed);
    EXPECT_EQ(m_form->a.downs, 0);  // the waking tap never reached the control
    EXPECT_EQ(m_form->a.taps, 0);
    tap(swatch_point());
    settle();
    EXPECT_EQ(m_form->a.taps, 1);

    // The tap restarted the count.
    wait_seconds(30);
    EXPECT_TRUE(power.is_display_on());
    wait_seconds(1);
    EXPECT_FALSE(power.is_display_on());

    // A key wakes it too; the key and its character are swallowed, the next one arrives.
    device::MemoryScreenBackend::key('X', 'x');
    settle();
    EXPECT_TRUE(power.is_display_on());
    device::MemoryScreenBackend::key('Y', 'y');
    settle();
    EXPECT_EQ(m_form->a.text, L"y");
}

TEST_F(PowerManagerTest, KeyPressesAndTheOwnerRestartTheClock) {
    PowerManager power(m_form.get());
    power.set_interval(30);
    wait_seconds(20);
    device::MemoryScreenBackend::key('Y', 'y');
    settle();
    wait_seconds(20);
    power.restart_inactivity_clock();
    wait_seconds(30);
    EXPECT_TRUE(power.is_display_on());
    wait_seconds(1);
    EXPECT_FALSE(power.is_display_on());
}

TEST_F(PowerManagerTest, StaysOnWithIntervalZeroAnotherWindowInFrontOrNoEscapes) {
    {
        PowerManager power(m_form.get());
        wait_seconds(100);  // interval 0: never
        EXPECT_TRUE(power.is_display_on());
        power.set_interval(5);
        power.restart_inactivity_clock();

        device::register_class({"OtherProgram", device::default_window_proc, 0});
        device::CreateParams p;
        p.class_name = "OtherProgram";
        p.style = device::WS_POPUP | device::WS_VISIBLE;
        p.rect = {0, 0, 50, 50};
        const device::WindowId other = device::create_window(p);
        device::set_foreground_window(other);
        wait_seconds(10);
        EXPECT_TRUE(power.is_display_on());
        device::destroy_window(other);
    }
    device::reset_display_power(false);
    PowerManager power(m_form.get());
    power.set_interval(1);
    wait_seconds(5);
    EXPECT_TRUE(power.is_display_on());
    EXPECT_EQ(shown(swatch_point()), kRed);
}

}  // namespace
}  // namespace skinner::testing
