/*
 * Checks where diagnostic lines go: to standard error while no sink stands, otherwise to the
 * innermost sink alone. A sink lasts as long as its scoped object, so the tests use blocks to end
 * one at a chosen point.
 */
#include "device/base/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Diagnostics, WithoutASinkLinesGoToStandardError) {
    testing::internal::CaptureStderr();
    device::diagnostic("sound: cannot open \xC3\xA9");
    device::diagnostic(std::wstring_view(L"gdi: wide"));
    // Narrow and wide lines each gain one newline, and the UTF-8 bytes come out as they went in.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sound: cannot open \xC3\xA9\ngdi: wide\n");
}

// A sink takes every line while it stands, nested sinks included, and the one before is back after it.
TEST(Diagnostics, ScopedSinksNestAndRestore) {
    std::vector<std::wstring> outer_lines, inner_lines;
    testing::internal::CaptureStderr();
    {
        const device::ScopedDiagnosticSink outer(
            [&](std::wstring_view line) { outer_lines.emplace_back(line); });
        device::diagnostic("one");
        {
            const device::ScopedDiagnosticSink inner(
                [&](std::wstring_view line) { inner_lines.emplace_back(line); });
            device::diagnostic("two");
        }
        device::diagnostic("three");
    }
    device::diagnostic("four");
    EXPECT_EQ(outer_lines, (std::vector<std::wstring>{L"one", L"three"}));
    EXPECT_EQ(inner_lines, (std::vector<std::wstring>{L"two"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "four\n");
}

TEST(Diagnostics, LinesFromManyThreadsArriveWhole) {
    std::vector<std::wstring> lines;
    {
        // The vector has no lock of its own, so this relies on the sink being called by one thread
        // at a time.
        const device::ScopedDiagnosticSink sink([&](std::wstring_view line) { lines.emplace_back(line); });
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 200; ++i) {
                    device::diagnostic(std::string(30, static_cast<char>('a' + t)));
                }
            });
        }
        // Joined inside the block, so no thread is still writing when the sink goes away.
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    ASSERT_EQ(lines.size(), 800u);
    for (const std::wstring& line : lines) {
        // Each thread repeats a single letter, so a line mixed from two threads would differ from
        // its own first letter.
        EXPECT_EQ(line, std::wstring(30, line[0]));
    }
}

}  // namespace
