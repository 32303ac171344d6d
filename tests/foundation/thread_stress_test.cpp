// Many threads passing shared buffers to each other through locked queues, slicing, copying and writing
// them as the audio stages do. Run under ThreadSanitizer (make tsan) it must report nothing; the checks
// below catch lost or corrupted bytes in any build.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/critical_section.h"
#include "foundation/event.h"
#include "foundation/lock.h"
#include "foundation/shared_buffer.h"
#include "foundation/thread.h"

namespace {

// A hand-over point between two threads, guarded as the pipeline guards its stages.
class Queue {
  public:
    void push(const SharedBuffer& buffer) {
        liba::Lock lock(m_section);
        m_items.push_back(buffer);
        m_ready.set();
    }
    // Waits for an item; false once closed and drained.
    bool pop(SharedBuffer& out) {
        for (;;) {
            m_ready.wait();
            liba::Lock lock(m_section);
            if (!m_items.empty()) {
                out = m_items.front();
                m_items.pop_front();
                return true;
            }
            if (m_closed)
                return false;
            m_ready.reset();
        }
    }
    void close() {
        liba::Lock lock(m_section);
        m_closed = true;
        m_ready.set();
    }

  private:
    liba::CriticalSection m_section;
    liba::Event m_ready;
    std::deque<SharedBuffer> m_items;
    bool m_closed = false;
};

constexpr int kBlockBytes = 256;
constexpr int kBlocksPerProducer = 400;

// Every block carries its producer and sequence number in byte 0 and 1 and a pattern in the rest.
uint8_t pattern(int producer, int sequence, int i) {
    return static_cast<uint8_t>(producer * 31 + sequence + i);
}

class Producer : public liba::Thread {
  public:
    Producer(int id, Queue& out, const SharedBuffer& origin) : m_id(id), m_out(out), m_origin(origin) {}
    ~Producer() override { join(); }

  protected:
    void run() override {
        for (int sequence = 0; sequence < kBlocksPerProducer; ++sequence) {
            // Start from a share of a block that every producer holds, then make it private and write.
            SharedBuffer block(m_origin);
            uint8_t* bytes = block.writable_data();
            bytes[0] = static_cast<uint8_t>(m_id);
            bytes[1] = static_cast<uint8_t>(sequence);
            for (int i = 2; i < kBlockBytes; ++i)
                bytes[i] = pattern(m_id, sequence, i);
            m_out.push(block);
            // Keep a slice around a while, as a stage keeps the rest of a partial take.
            m_kept = SharedBuffer(block, 2, 16);
        }
    }

  private:
    int m_id;
    Queue& m_out;
    SharedBuffer m_origin;
    SharedBuffer m_kept;
};

// Splits each block into slices, forwards them, and scribbles on its own copies of some of them.
class Slicer : public liba::Thread {
  public:
    Slicer(Queue& in, Queue& out) : m_in(in), m_out(out) {}
    ~Slicer() override { join(); }
    std::atomic<int> m_bad{0};

  protected:
    void run() override {
        SharedBuffer block;
        while (m_in.pop(block)) {
            for (int k = 0; k < kBlockBytes; k += 64) {
                SharedBuffer part(block, k, 64);
                m_out.push(part);
                SharedBuffer mine(part);
                mine.fill(0xFF);  // must never show through to `part` or `block`
                if (part.data()[0] == 0xFF && k > 1 && part.data()[1] == 0xFF)
                    ++m_bad;
            }
        }
    }

  private:
    Queue& m_in;
    Queue& m_out;
};

class Checker : public liba::Thread {
  public:
    explicit Checker(Queue& in) : m_in(in) {}
    ~Checker() override { join(); }
    std::atomic<int> m_slices{0};
    std::atomic<int> m_bad{0};

  protected:
    void run() override {
        SharedBuffer part;
        while (m_in.pop(part)) {
            ++m_slices;
            const uint8_t* bytes = part.data();
            const int k = part.offset() % kBlockBytes;  // offsets within a private 256-byte block
            if (part.length() != 64)
                ++m_bad;
            // Slices starting at 0 carry the header; the rest can be checked once the header is known,
            // which only the first slice has, so check the pattern's internal steps instead.
            for (int i = 1; i < part.length(); ++i) {
                if (k + i >= 3 && static_cast<uint8_t>(bytes[i] - bytes[i - 1]) != 1)
                    ++m_bad;
            }
            SharedBuffer copy(part);
            copy.writable_data()[0] ^= 0x5A;  // a private copy; `part` keeps its byte
            if (copy.data()[0] == part.data()[0])
                ++m_bad;
        }
    }

  private:
    Queue& m_in;
};

TEST(ThreadStress, SharedBuffersCrossThreadsWithoutRacesOrDamage) {
    constexpr int kProducers = 6;
    constexpr int kSlicers = 3;
    constexpr int kCheckers = 3;
    Queue blocks;
    Queue slices;
    SharedBuffer origin(kBlockBytes);
    origin.fill(0);

    std::vector<std::unique_ptr<Checker>> checkers;
    std::vector<std::unique_ptr<Slicer>> slicers;
    std::vector<std::unique_ptr<Producer>> producers;
    for (int i = 0; i < kCheckers; ++i)
        checkers.push_back(std::make_unique<Checker>(slices));
    for (int i = 0; i < kSlicers; ++i)
        slicers.push_back(std::make_unique<Slicer>(blocks, slices));
    for (int i = 0; i < kProducers; ++i)
        producers.push_back(std::make_unique<Producer>(i, blocks, origin));
    for (auto& c : checkers)
        ASSERT_TRUE(c->start());
    for (auto& s : slicers)
        ASSERT_TRUE(s->start());
    for (auto& p : producers)
        ASSERT_TRUE(p->start());

    for (auto& p : producers)
        p->join();
    blocks.close();
    for (auto& s : slicers)
        s->join();
    slices.close();
    int total = 0;
    for (auto& c : checkers) {
        c->join();
        total += c->m_slices;
        EXPECT_EQ(c->m_bad.load(), 0);
    }
    for (auto& s : slicers)
        EXPECT_EQ(s->m_bad.load(), 0);
    EXPECT_EQ(total, kProducers * kBlocksPerProducer * (kBlockBytes / 64));
    // Every share came back: the origin is again the only holder of its block, and still all zero.
    producers.clear();
    EXPECT_EQ(origin.share_count(), 1);
    for (int i = 0; i < kBlockBytes; ++i)
        ASSERT_EQ(origin.data()[i], 0);
}

// Eight threads take and drop shares of one block as fast as they can; the count must come back to 1.
TEST(ThreadStress, ShareCountSurvivesConcurrentSharesAndReleases) {
    const SharedBuffer block(1024);
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&block, &bad, t] {
            SharedBuffer kept;
            for (int i = 0; i < 40000; ++i) {
                SharedBuffer copy(block);
                SharedBuffer part(copy, (i + t) % 512, 16);
                kept = part;
                if (copy.share_count() < 3)
                    ++bad;  // block, copy and part at least
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(block.share_count(), 1);
}

}  // namespace
