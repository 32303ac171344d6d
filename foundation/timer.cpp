#include "foundation/timer.h"

#include <cmath>

#include "device/base/clock.h"
#include "foundation/c_active_scheduler.h"

namespace liba {

namespace {

// Due times are compared as signed 32-bit differences, so nothing may lie further ahead than this.
constexpr double kLongestDelayMs = 2147483647.0;

uint32_t delay_ms(double seconds) {
    const double ms = std::trunc(seconds * 1000.0);
    if (!(ms > 0.0)) {  // also NaN
        return 0;
    }
    return static_cast<uint32_t>(std::min(ms, kLongestDelayMs));
}

}  // namespace

void TimerImpl::run() {
    CActiveScheduler::scheduler().remove_timer(*this);
    m_owner.m_listener.on_timer(m_owner);
}

void TimerImpl::DoCancel() {
    auto& scheduler = CActiveScheduler::scheduler();
    scheduler.remove_timer(*this);
    scheduler.notify(*this);  // ends the cancel's wait; adds nothing when the expiry is already posted
}

Timer::Timer(Listener& listener) : m_impl(std::make_unique<TimerImpl>(*this)), m_listener(listener) {}

Timer::~Timer() {
    stop();
}

void Timer::start(double seconds) {
    auto& scheduler = CActiveScheduler::scheduler();
    if (m_impl->is_active()) {
        scheduler.cancel(*m_impl);
    }
    m_impl->set_due_tick(device::Clock::tick_count() + delay_ms(seconds));
    scheduler.set_active(*m_impl);
    scheduler.add_timer(*m_impl);
    scheduler.rearm();
}

void Timer::stop() {
    m_impl->cancel();
}

bool Timer::is_active() const {
    return m_impl->is_active();
}

}  // namespace liba
