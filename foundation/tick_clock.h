#pragma once
// Elapsed time in seconds, for durations and log time stamps.
//
// Both read the device clock's 64-bit millisecond scale, which never wraps, rather than the handheld's
// 32-bit tick count that turns over every 49.7 days: a span that crosses the turn-over stays right.
// Under the manual test clock they follow it.
class TickClock {
  public:
    TickClock();
    // Starts again from now; returns the new start in milliseconds.
    double restart();
    // Seconds since the start (milliseconds x 0.001).
    double elapsed() const;

  private:
    unsigned long long m_start_ms = 0;
};

// Seconds since the process started (taken during static initialisation, before main runs).
double seconds_since_start();
