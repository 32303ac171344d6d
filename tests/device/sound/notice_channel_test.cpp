/*
 * Four threads post numbered wake-ups into one channel while the test's thread takes them out,
 * checking that none is lost, repeated or moved ahead of an earlier one from the same poster.
 */
#include "device/sound/notice_channel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Many posters, one owner: every notice arrives once, and each poster's notices keep their order.
TEST(NoticeChannelTest, KeepsEachPostersOrderAcrossThreads) {
    device::NoticeChannel channel;
    constexpr int kPosters = 4;
    constexpr int kEach = 2000;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&channel, p] {
            for (int i = 0; i < kEach; ++i) {
                // The number holds both poster and position: poster 2's item 5 is 4005, and 4005 /
                // 2000 = 2, 4005 % 2000 = 5.
                channel.post_wake(static_cast<uintptr_t>(p * kEach + i));
            }
        });
    }
    std::vector<int> next(kPosters, 0);
    for (int n = 0; n < kPosters * kEach; ++n) {
        const device::Notice notice = channel.wait();
        ASSERT_EQ(notice.kind, device::NoticeKind::Wake);
        const int poster = static_cast<int>(notice.param) / kEach;
        EXPECT_EQ(static_cast<int>(notice.param) % kEach, next[poster]++);
    }
    for (auto& t : posters) {
        t.join();
    }
    // All posters have ended by now, so an extra notice would be here.
    EXPECT_FALSE(channel.poll());
}

}  // namespace
