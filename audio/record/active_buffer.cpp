/*
 * Queues blocks under the stage lock and lets a worker thread push them on. on_data appends and
 * sets m_wake; run takes one block under the lock, releases it for the push, then enters it again
 * to clear the writing marks. A refused block turns m_accepting off, yet the worker still drains
 * what was queued before.
 */
#include "audio/record/active_buffer.h"

namespace audio {

ActiveBuffer::ActiveBuffer() {
    start();
}

ActiveBuffer::~ActiveBuffer() {
    request_stop();
    m_wake.set();
    join();
    // Entered only after the join: the worker needs this lock to finish its current block, so
    // joining while holding it would deadlock.
    liba::Lock lock(stage_lock());
    m_queue.clear();
}

void ActiveBuffer::on_data(const PCMData& block) {
    liba::Lock lock(stage_lock());
    if (!m_accepting) {
        return;
    }
    // The new block's size is not part of the test, so the pending total can pass the limit by one
    // block.
    if (m_queued_bytes + m_writing_bytes > kMaxQueuedBytes) {
        m_accepting = false;
        return;
    }
    if (m_memory.available() < kMinFreeMemory) {
        m_accepting = false;
        return;
    }
    m_queue.push_back(block);
    m_queued_bytes += block.buffer.length();
    m_wake.set();
}

PCMData ActiveBuffer::get_data(int /*maximum*/) {
    return PCMData();
}

bool ActiveBuffer::is_accepting() {
    liba::Lock lock(stage_lock());
    return m_accepting;
}

int ActiveBuffer::get_queued_bytes() {
    liba::Lock lock(stage_lock());
    return static_cast<int>(m_queued_bytes + m_writing_bytes);
}

int ActiveBuffer::get_queued_blocks() {
    liba::Lock lock(stage_lock());
    return static_cast<int>(m_queue.size()) + (m_writing ? 1 : 0);
}

void ActiveBuffer::reset() {
    liba::Lock lock(stage_lock());
    m_accepting = true;
    m_queue.clear();
    m_queued_bytes = 0;
}

void ActiveBuffer::run() {
    set_priority(0);
    while (!is_stop_requested()) {
        PCMData block;
        bool taken = false;
        {
            liba::Lock lock(stage_lock());
            if (!m_queue.empty()) {
                block = m_queue.front();
                m_queue.pop_front();
                // The bytes move from the queued to the writing count within one lock, so a getter
                // never finds the block missing from both.
                m_queued_bytes -= block.buffer.length();
                m_writing_bytes = block.buffer.length();
                m_writing = true;
                taken = true;
            } else {
                // Cleared under the lock: a block appended after this sets the event again, so the wait
                // below cannot miss it.
                m_wake.reset();
            }
        }
        if (!taken) {
            m_wake.wait();
            continue;
        }
        push(block);
        liba::Lock lock(stage_lock());
        m_writing = false;
        m_writing_bytes = 0;
    }
}

}  // namespace audio
