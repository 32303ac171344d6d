// How long the recorder thread waits when it pushes a captured block down the recording road while the
// writer behind the recording queue is slow. The queue's worker writes outside the queue's lock, so
// every push should return in microseconds however long the writer sleeps.
//
// Pushes 5000-frame blocks of 44.1 kHz 16-bit stereo (20000 bytes, 113 ms of sound) through
// muter -> level control -> level meter -> time meter -> queue, every 20 ms of real time (five times
// faster than capture), while the writer sleeps 100 ms per block. Prints the worst and mean push time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "audio/pipeline/connect.h"
#include "audio/record/active_buffer.h"
#include "audio/record/level_meter_record.h"
#include "audio/record/muter.h"
#include "audio/record/record_level_control.h"
#include "audio/record/time_meter.h"

namespace {

using Clock = std::chrono::steady_clock;
using audio::PCMData;

class SleepyWriter : public audio::Consumer<PCMData> {
  public:
    void on_data(const PCMData& /*block*/) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ++m_written;
    }
    int written() const { return m_written; }

  private:
    int m_written = 0;
};

// The recorder's face: pushes what it is given.
class Pusher : public audio::Provider<PCMData> {
  public:
    PCMData get_data(int /*maximum*/) override { return PCMData(); }
    void send(const PCMData& block) { push(block); }
};

}  // namespace

int main() {
    audio::Muter muter;
    audio::RecordLevelControl level_control;
    level_control.set_level(0.6);  // the costly path: every sample scaled
    audio::LevelMeterRecord level_meter(2.0);
    audio::TimeMeter time_meter;
    audio::ActiveBuffer queue;
    SleepyWriter writer;
    Pusher recorder;
    audio::connect<PCMData>(&recorder, &muter);
    audio::connect<PCMData>(&muter, &level_control);
    audio::connect<PCMData>(&level_control, &level_meter);
    audio::connect<PCMData>(&level_meter, &time_meter);
    audio::connect<PCMData>(&time_meter, &queue);
    audio::connect<PCMData>(&queue, &writer);

    constexpr int kBlocks = 100;
    std::vector<uint8_t> bytes(20000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    std::vector<double> latencies_us;
    for (int i = 0; i < kBlocks; ++i) {
        const PCMData block(SharedBuffer(static_cast<int>(bytes.size()), bytes.data()), 2, 16, 44100);
        const auto before = Clock::now();
        recorder.send(block);
        const auto after = Clock::now();
        latencies_us.push_back(std::chrono::duration<double, std::micro>(after - before).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double worst = *std::max_element(latencies_us.begin(), latencies_us.end());
    double sum = 0;
    for (double v : latencies_us) {
        sum += v;
    }
    std::printf("pushes: %d blocks of 5000 frames (44.1 kHz stereo), writer sleeping 100 ms per block\n",
                kBlocks);
    std::printf("push latency: worst %.1f us, mean %.1f us\n", worst, sum / kBlocks);
    std::printf("writer backlog at the end: %d blocks (%d bytes) queued, %d written\n",
                queue.get_queued_blocks(), queue.get_queued_bytes(), writer.written());
    audio::connect<PCMData>(&queue, nullptr);
    audio::connect<PCMData>(&recorder, nullptr);
    return 0;
}
