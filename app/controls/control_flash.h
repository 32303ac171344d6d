#pragma once
// A lamp that blinks between its "On" and "Off" pictures while a state is on, and shows "Off" otherwise.
// The blink phase counts in half seconds from the lamp's construction: "Off" in even ones, "On" in odd
// ones, so two lamps made together blink together. A half-second timer runs for the lamp's whole life;
// a tick repaints only when the picture to show differs from the one the lamp shows whole, and a paint of
// part of the lamp keeps that picture, so the lamp never shows two at once. UI thread only.
#include "foundation/tick_clock.h"
#include "skinner/draw/picture.h"
#include "skinner/forms/control.h"

class ControlFlash : public skinner::Control {
  public:
    ControlFlash(skinner::Container* container, const std::wstring& name, int kind = 0);
    ~ControlFlash() override;

    // Takes effect at the next tick (at most one period later).
    void set_flashing(bool flashing) { m_flashing = flashing; }
    bool is_flashing() const { return m_flashing; }
    // Whether the "On" picture is the one to show now.
    bool shows_on() const;

    void paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) override;
    void on_timer(int timer_id) override;
    void refresh_properties() override;

    static constexpr double kPeriodSeconds = 0.5;

  private:
    void read_pictures();

    skinner::Picture m_on;
    skinner::Picture m_off;
    bool m_flashing = false;
    bool m_painted_on = false;
    TickClock m_clock;
};
