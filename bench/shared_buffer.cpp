// What the audio stages pay for handing blocks around: share, slice and assign of a SharedBuffer
// (one atomic step each, no allocation), against copying the bytes, and the copy-on-write of a slice.
#include <chrono>
#include <cstdio>
#include <vector>

#include "foundation/shared_buffer.h"

namespace {

template <class Step>
double ns_per_step(int steps, Step step) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        step(i);
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / steps;
}

}  // namespace

int main() {
    constexpr int kSteps = 5000000;
    constexpr int kBlock = 0x4000 * 4;  // one pull of 0x4000 stereo 16-bit frames
    const SharedBuffer block(kBlock);
    volatile int sink = 0;

    std::printf("share + release:   %6.1f ns\n", ns_per_step(kSteps, [&](int) {
                    SharedBuffer copy(block);
                    sink = sink + copy.length();
                }));
    std::printf("slice + release:   %6.1f ns\n", ns_per_step(kSteps, [&](int i) {
                    SharedBuffer part(block, i & 1023, 4096);
                    sink = sink + part.length();
                }));
    SharedBuffer target;
    std::printf("assign:            %6.1f ns\n", ns_per_step(kSteps, [&](int) {
                    target = block;
                    sink = sink + target.length();
                }));
    std::printf("copy 64 KiB bytes: %6.1f ns\n", ns_per_step(20000, [&](int) {
                    std::vector<uint8_t> copy(block.data(), block.data() + block.length());
                    sink = sink + copy[0];
                }));
    std::printf("write 4 KiB slice of a shared block (copy on write): %6.1f ns\n",
                ns_per_step(200000, [&](int) {
                    SharedBuffer part(block, 0, 4096);
                    part.writable_data()[0] = 1;
                    sink = sink + part.data()[0];
                }));
    return 0;
}
