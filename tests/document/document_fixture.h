#pragma once
// A document on the in-memory devices: its own application and documents folders, a manual clock, the
// in-memory sound device, whose record of everything played is the sound a test checks, and a
// run-at-time service that only notes the registrations (a test's schedule never leaves a real start
// behind). `run` moves the clock in steps, lets the player refill after each and calls the document's
// tick every 200 ms, as the main form's timer does.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/base/clock.h"
#include "device/sound/memory/memory_sound_backend.h"
#include "device/sound/sound_backend.h"
#include "device/system/run_at_time.h"
#include "document/document.h"
#include "document/play_order.h"
#include "tests/document/document_home.h"
#include "tests/support/outside_tool.h"
#include "tests/support/wav_files.h"

namespace testing_support {

// Notes every registration instead of making it.
class NotedRunAtTime : public device::RunAtTimeBackend {
  public:
    struct Call {
        std::wstring program;
        std::optional<SYSTEMTIME> when;
    };
    bool set(const std::wstring& program, const std::optional<SYSTEMTIME>& when) override {
        calls.push_back({program, when});
        return true;
    }
    std::vector<Call> calls;
};

class DocumentFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        device::Clock::use_manual(1000);
        m_backend = std::make_shared<device::MemorySoundBackend>();
        device::set_sound_backend(m_backend);
        m_run_at_time = std::make_shared<NotedRunAtTime>();
        device::set_run_at_time_backend(m_run_at_time);
        PlayOrder::fix_random_start(12345u);
    }
    void TearDown() override {
        m_document.reset();
        PlayOrder::fix_random_start(std::nullopt);
        device::set_run_at_time_backend(nullptr);
        device::set_sound_backend(nullptr);
        device::Clock::use_real();
    }

    Document& document() {
        if (!m_document) {
            m_document = std::make_unique<Document>();
        }
        return *m_document;
    }

    // `ms` of device time in 50 ms steps, the tick every fourth step.
    void run(int ms) {
        Document& doc = document();
        doc.player().sync();
        for (int t = 0; t < ms; t += kStepMs) {
            device::Clock::advance(kStepMs);
            doc.player().sync();
            if (doc.recorder() != nullptr) {
                doc.recorder()->sync();  // what was captured has gone down the chain
            }
            m_elapsed += kStepMs;
            if (m_elapsed % kTickMs == 0) {
                doc.on_timer();
                doc.player().sync();
            }
        }
    }
    // Runs until nothing plays any more (bounded by `limit_ms`); true when playback ended.
    bool run_until_stopped(int limit_ms) {
        for (int t = 0; t < limit_ms; t += kTickMs) {
            if (!document().is_playing() && document().player().is_idle()) {
                return true;
            }
            run(kTickMs);
        }
        return !document().is_playing();
    }

    std::string path(const std::string& name) const { return m_home.file(name); }
    std::wstring wpath(const std::string& name) const { return m_home.wfile(name); }

    // A 16-bit PCM WAV of the test signal; returns its data bytes.
    Bytes write_pcm_wav(const std::string& name, int frames, int channels, int rate, int variant = 1) {
        const Bytes data = to_bytes(test_signal(frames, channels, rate, variant));
        EXPECT_TRUE(python_write_wav(path(name), channels, 2, rate, data));
        return data;
    }

    static std::vector<PlaylistItem> items(const std::vector<std::wstring>& paths) {
        std::vector<PlaylistItem> list;
        for (const std::wstring& p : paths) {
            PlaylistItem item;
            item.path = p;
            list.push_back(item);
        }
        return list;
    }

    static constexpr int kStepMs = 50;
    static constexpr int kTickMs = 200;

    DocumentHome m_home;
    std::shared_ptr<device::MemorySoundBackend> m_backend;
    std::shared_ptr<NotedRunAtTime> m_run_at_time;
    std::unique_ptr<Document> m_document;
    int m_elapsed = 0;
};

// python3 with numpy, for the sample comparisons; empty when there is none.
inline std::string numpy_python() {
    for (const char* candidate : {"/usr/bin/python3", "python3"}) {
        const std::string tool = candidate[0] == '/' ? std::string(candidate) : find_tool(candidate);
        if (!tool.empty() && run_tool({tool, "-c", "import numpy, wave"}).exit_code == 0) {
            return tool;
        }
    }
    return "";
}

}  // namespace testing_support

#define TLX_REQUIRE_NUMPY()                                        \
    do {                                                           \
        if (::testing_support::numpy_python().empty()) {           \
            GTEST_SKIP() << "python3 with numpy is not installed"; \
        }                                                          \
    } while (0)
