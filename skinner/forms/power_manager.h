#pragma once
// Switching the display off while nobody touches the device, and on again at the next key or tap.
//
// `PowerManagerImplPocket` watches the form's window: every key press or tap counts as activity, and a
// one-second form timer switches the display off when the form's window is in front, the display is
// on, an interval is set and more than the interval passed since the last activity. The owner restarts
// the inactivity clock while it plays or records.
//
// The press or tap that switches a dark display on is swallowed, and so is its release (and the
// characters of the key): the user cannot see what lies under a blind tap, and it must not stop a
// recording or press a command. A press while the display is on reaches the form as usual.
//
// The base `PowerManagerImpl` does nothing (the display is always on); it serves the Smartphone.
// A display driver without the power escapes (device/window/display_power.h) makes the Pocket PC one a
// no-op too. UI thread only.
#include <cstdint>
#include <memory>

#include "foundation/tick_clock.h"
#include "skinner/forms/control_subclass.h"

namespace skinner {

class Form;

class PowerManagerImpl {
  public:
    explicit PowerManagerImpl(Form* form) : m_form(form) {}
    virtual ~PowerManagerImpl() = default;
    PowerManagerImpl(const PowerManagerImpl&) = delete;
    PowerManagerImpl& operator=(const PowerManagerImpl&) = delete;

    virtual void set_display_on(bool /*on*/) {}
    virtual bool is_display_on() { return true; }

    void set_interval(double seconds) { m_interval = seconds; }
    void restart_inactivity_clock() { m_clock.restart(); }

  protected:
    Form* m_form = nullptr;
    int m_timer_id = 0;
    double m_interval = 0;  // seconds without activity before the display goes off; 0: never
    TickClock m_clock;
};

class PowerManagerImplPocket : public PowerManagerImpl, public ControlSubclass {
  public:
    explicit PowerManagerImplPocket(Form* form);
    ~PowerManagerImplPocket() override;

    void set_display_on(bool on) override;
    bool is_display_on() override;

    device::LResult handle_message(uint32_t message, device::WParam wparam, device::LParam lparam,
                                   bool* call_default) override;

  private:
    // The release still to swallow after a waking press: 0 none.
    uint32_t m_swallow_release = 0;
    uint32_t m_swallow_key = 0;         // the virtual key of a waking key press
    bool m_swallow_key_notice = false;  // the form's key notice of that press is still to come
};

class PowerManager {
  public:
    explicit PowerManager(Form* form);
    ~PowerManager();
    PowerManager(const PowerManager&) = delete;
    PowerManager& operator=(const PowerManager&) = delete;

    bool is_display_on();
    void set_interval(double seconds);  // 0 switches the automatic turn-off off
    void restart_inactivity_clock();    // now counts as the last activity

  private:
    std::unique_ptr<PowerManagerImpl> m_impl;
};

}  // namespace skinner
