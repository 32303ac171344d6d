/*
 * Simulates sound devices by moving bytes between the device core and in-memory records as the
 * clock advances. Opening a stream builds a StreamState, which a MemoryStream then drives from a
 * clock listener or its own thread. Each tick works out how many frames are due, then takes them
 * from the feed or hands supplied PCM to the sink. All streams of a backend share one Shared
 * record, which the accessors read. Locks are taken in the order stream mutex, record_mutex,
 * Shared::mutex, and a path may skip some but must not reverse them.
 */
#include "device/sound/memory/memory_sound_backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "device/base/clock.h"

namespace device {

struct MemorySoundBackend::Shared {
    mutable std::mutex mutex;
    // Guards `played` and `captured`, and is held while a tick moves sound through the device: the device
    // hands a buffer back (its done notice) inside that move, so a test that wakes on the notice and reads
    // the record waits here until the bytes are in it. Taken before the device's own lock, never after.
    mutable std::mutex record_mutex;
    std::vector<uint8_t> played;
    std::deque<uint8_t> capture_source;
    std::vector<uint8_t> captured;
    WaveFormat last_output_format;
    int output_opens = 0;
    std::vector<OutputEvent> timeline;
    std::vector<uint64_t> capture_starts;
    bool refuse_open = false;
    int refuse_buffers = 0;
    std::vector<std::weak_ptr<StreamState>> streams;
};

// One open stream. Clock listeners and the pacing thread reach it only through a weak pointer and its
// mutex, so a tick that races with the stream's closing either finishes first or finds it detached.
struct MemorySoundBackend::StreamState {
    std::mutex mutex;
    OutputFeed* feed = nullptr;
    InputSink* sink = nullptr;
    WaveFormat format;
    uint64_t start_ms = 0;
    uint64_t frames_done = 0;
    bool capture_started = false;
    std::shared_ptr<Shared> shared;

    void tick() {
        std::lock_guard<std::mutex> lock(mutex);
        // Both pointers are null once the stream has closed.
        if (feed == nullptr && sink == nullptr) {
            return;
        }
        const uint64_t elapsed = Clock::now_ms() - start_ms;
        // The total is counted from the opening, not added up per tick, so rounding losses do not
        // build up. At 11025 Hz, 40 ms gives 441 frames, while forty separate 1 ms steps of 11
        // would give 440.
        const uint64_t due_total = elapsed * format.samples_per_sec / 1000;
        if (due_total <= frames_done) {
            return;
        }
        const size_t bytes = static_cast<size_t>(due_total - frames_done) * format.block_align;
        // Advanced before anything moves, so time in which the feed had too little or the sink was
        // not capturing is gone, and is not made up in a later burst.
        frames_done = due_total;
        std::lock_guard<std::mutex> record_lock(shared->record_mutex);
        if (feed != nullptr) {
            std::vector<uint8_t> out(bytes);
            const size_t n = feed->take(out.data(), bytes);
            // Just the bytes the feed delivered are recorded; a shortfall adds no silence.
            shared->played.insert(shared->played.end(), out.begin(), out.begin() + n);
            return;
        }
        // Supplied PCM stays in the source until capturing begins.
        if (!sink->is_capturing()) {
            return;
        }
        std::vector<uint8_t> in;
        {
            std::lock_guard<std::mutex> shared_lock(shared->mutex);
            // Noted once per stream, even if no PCM is waiting; stopping and restarting capture on
            // the same stream adds no second entry.
            if (!capture_started) {
                capture_started = true;
                shared->capture_starts.push_back(Clock::now_ms());
            }
            const size_t n = std::min(bytes, shared->capture_source.size());
            in.assign(shared->capture_source.begin(), shared->capture_source.begin() + n);
            // The bytes leave the source whether or not the sink finds room for them. Those it
            // does not take are missing from `captured` as well.
            shared->capture_source.erase(shared->capture_source.begin(), shared->capture_source.begin() + n);
        }
        // Through the queued buffers' own room, as a real capture delivers, then the rest (none queued,
        // or a room smaller than what is left) through put, which spreads or drops it.
        size_t taken = 0;
        while (taken < in.size() && sink->capture_into([&](uint8_t* room, size_t room_bytes) {
            const size_t n = std::min(room_bytes, in.size() - taken);
            std::copy(in.begin() + static_cast<std::ptrdiff_t>(taken),
                      in.begin() + static_cast<std::ptrdiff_t>(taken + n), room);
            taken += n;
            return n;
        })) {
        }
        taken += sink->put(in.data() + taken, in.size() - taken);
        shared->captured.insert(shared->captured.end(), in.begin(),
                                in.begin() + static_cast<std::ptrdiff_t>(taken));
    }

    // Holding the stream mutex keeps the destructor from detaching the feed or sink during the
    // call. After closing, this does nothing.
    void lose() {
        std::lock_guard<std::mutex> lock(mutex);
        if (feed != nullptr) {
            feed->lost();
        }
        if (sink != nullptr) {
            sink->lost();
        }
    }
};

namespace {

class MemoryStream : public SoundStream {
  public:
    explicit MemoryStream(std::shared_ptr<MemorySoundBackend::StreamState> state)
        : m_state(std::move(state)) {
        // The listener holds a weak pointer, so it does not keep the state alive. The pacing
        // thread uses `this` instead, which is why the destructor has to join it.
        std::weak_ptr<MemorySoundBackend::StreamState> weak = m_state;
        if (Clock::is_manual()) {
            m_listener = Clock::add_advance_listener([weak] {
                if (auto state = weak.lock()) {
                    state->tick();
                }
            });
        } else {
            m_pacer = std::thread([this] {
                while (!m_stop) {
                    m_state->tick();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
        }
    }
    ~MemoryStream() override {
        if (m_listener != 0) {
            Clock::remove_advance_listener(m_listener);
        }
        // The thread is joined before the stream mutex is taken: its tick needs that mutex, so
        // joining while holding it would deadlock.
        m_stop = true;
        if (m_pacer.joinable()) {
            m_pacer.join();
        }
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // A non-null feed marks an output stream; input streams leave no event in the timeline.
        if (m_state->feed != nullptr) {
            note_output(*m_state->shared, MemorySoundBackend::OutputEvent::Closed, m_state->format);
        }
        m_state->feed = nullptr;
        m_state->sink = nullptr;
    }
    // record_mutex keeps the played size steady while the event is written, so the event's byte
    // count includes whole ticks. The caller must hold neither of the two locks.
    static void note_output(MemorySoundBackend::Shared& shared, MemorySoundBackend::OutputEvent::Kind kind,
                            const WaveFormat& format) {
        std::lock_guard<std::mutex> record_lock(shared.record_mutex);
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.timeline.push_back({kind, Clock::now_ms(), shared.played.size(), format});
    }
    bool accept_buffer(size_t /*bytes*/) override {
        std::lock_guard<std::mutex> lock(m_state->shared->mutex);
        // The count is shared by all streams: with 2 set, the next two buffers are refused,
        // whichever streams they go to, and the third is accepted.
        if (m_state->shared->refuse_buffers > 0) {
            --m_state->shared->refuse_buffers;
            return false;
        }
        return true;
    }

  private:
    std::shared_ptr<MemorySoundBackend::StreamState> m_state;
    int m_listener = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_pacer;
};

// Drops entries of destroyed streams so the list does not grow with each open. The caller holds
// shared.mutex.
void prune_streams(MemorySoundBackend::Shared& shared) {
    std::erase_if(shared.streams, [](const auto& weak) { return weak.expired(); });
}

}  // namespace

MemorySoundBackend::MemorySoundBackend() : m_shared(std::make_shared<Shared>()) {}

MemorySoundBackend::~MemorySoundBackend() = default;

std::unique_ptr<SoundStream> MemorySoundBackend::open_output(const WaveFormat& format, OutputFeed& feed) {
    auto state = std::make_shared<StreamState>();
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // A refused open leaves no trace: no count, no format and no timeline event.
        if (m_shared->refuse_open) {
            return nullptr;
        }
        m_shared->last_output_format = format;
        ++m_shared->output_opens;
        prune_streams(*m_shared);
        m_shared->streams.push_back(state);
    }
    // The state is filled in before the MemoryStream exists, because its constructor may start
    // ticking at once. The block above has released the mutex by now, since note_output locks it
    // again.
    state->feed = &feed;
    state->format = format;
    state->start_ms = Clock::now_ms();
    state->shared = m_shared;
    MemoryStream::note_output(*m_shared, OutputEvent::Opened, format);
    return std::make_unique<MemoryStream>(state);
}

std::unique_ptr<SoundStream> MemorySoundBackend::open_input(const WaveFormat& format, InputSink& sink) {
    auto state = std::make_shared<StreamState>();
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        if (m_shared->refuse_open) {
            return nullptr;
        }
        prune_streams(*m_shared);
        m_shared->streams.push_back(state);
    }
    state->sink = &sink;
    state->format = format;
    state->start_ms = Clock::now_ms();
    state->shared = m_shared;
    return std::make_unique<MemoryStream>(state);
}

std::vector<uint8_t> MemorySoundBackend::played() const {
    std::lock_guard<std::mutex> lock(m_shared->record_mutex);
    return m_shared->played;
}

size_t MemorySoundBackend::played_size() const {
    std::lock_guard<std::mutex> lock(m_shared->record_mutex);
    return m_shared->played.size();
}

WaveFormat MemorySoundBackend::last_output_format() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->last_output_format;
}

int MemorySoundBackend::output_opens() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->output_opens;
}

std::vector<MemorySoundBackend::OutputEvent> MemorySoundBackend::output_timeline() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->timeline;
}

// Events already in the timeline keep their byte counts; later ones count from the emptied record.
void MemorySoundBackend::clear_played() {
    std::lock_guard<std::mutex> lock(m_shared->record_mutex);
    m_shared->played.clear();
}

void MemorySoundBackend::supply_capture(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->capture_source.insert(m_shared->capture_source.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> MemorySoundBackend::captured() const {
    std::lock_guard<std::mutex> lock(m_shared->record_mutex);
    return m_shared->captured;
}

size_t MemorySoundBackend::capture_waiting() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->capture_source.size();
}

std::vector<uint64_t> MemorySoundBackend::capture_starts() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->capture_starts;
}

// Affects later opens; streams already open carry on.
void MemorySoundBackend::set_refuse_open(bool refuse) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->refuse_open = refuse;
}

// Replaces what is left of an earlier count instead of adding to it.
void MemorySoundBackend::refuse_next_buffers(int count) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->refuse_buffers = count;
}

void MemorySoundBackend::lose_devices() {
    // The streams are collected under the shared mutex but told after it is released. lose takes
    // the stream mutex, which tick holds while it takes the shared one, so calling it inside the
    // lock could deadlock.
    std::vector<std::shared_ptr<StreamState>> open;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        for (auto& weak : m_shared->streams) {
            if (auto state = weak.lock()) {
                open.push_back(state);
            }
        }
    }
    for (auto& state : open) {
        state->lose();
    }
}

}  // namespace device
