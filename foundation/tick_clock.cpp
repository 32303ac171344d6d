#include "foundation/tick_clock.h"

#include "device/base/clock.h"

namespace {

const unsigned long long g_process_start_ms = device::Clock::now_ms();

// Milliseconds from start to now as seconds; 0 when now lies before start (the clock was switched
// between real and manual time in between).
double seconds_between(unsigned long long start_ms, unsigned long long now_ms) {
    return now_ms >= start_ms ? static_cast<double>(now_ms - start_ms) * 0.001 : 0.0;
}

}  // namespace

TickClock::TickClock() : m_start_ms(device::Clock::now_ms()) {}

double TickClock::restart() {
    m_start_ms = device::Clock::now_ms();
    return static_cast<double>(m_start_ms);
}

double TickClock::elapsed() const {
    return seconds_between(m_start_ms, device::Clock::now_ms());
}

double seconds_since_start() {
    return seconds_between(g_process_start_ms, device::Clock::now_ms());
}
