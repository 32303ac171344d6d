// How closely a repeating window timer keeps its period on the real clock: runs a 100 ms timer for 50
// periods and prints the median and worst lateness of the WM_TIMER messages, in milliseconds.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "device/base/clock.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"

int main() {
    device::register_class({"JitterBench", {}, 0});
    device::CreateParams params;
    params.class_name = "JitterBench";
    params.message_only = true;
    const device::WindowId window = device::create_window(params);
    constexpr int kPeriodMs = 100;
    constexpr int kCount = 50;
    device::set_timer(window, 1, kPeriodMs);
    std::vector<long> late;
    uint64_t expected = device::Clock::now_ms() + kPeriodMs;
    device::Message m;
    while (late.size() < kCount && device::get_message(m, window, device::WM_TIMER, device::WM_TIMER) == 1) {
        const uint64_t now = device::Clock::now_ms();
        late.push_back(static_cast<long>(now - expected));
        expected = now + kPeriodMs;  // the next period counts from this one
    }
    std::sort(late.begin(), late.end());
    std::printf("window timer %d ms x %d: median late %ld ms, worst %ld ms\n", kPeriodMs, kCount,
                late[late.size() / 2], late.back());
    device::destroy_window(window);
    return 0;
}
