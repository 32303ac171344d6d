#pragma once
// The recording queue: decouples capture from encoding and writing. The recorder thread pushes blocks
// in (`on_data` appends a share of the block and returns at once); the queue's own worker thread pushes
// them on, in arrival order, to the encoder or WAV writer linked behind it, outside the queue's lock, so
// a slow writer never holds up the recorder.
//
// It stops taking data, for good until `reset`, when more than 10,000,000 bytes are pending or the
// device reports less than 1,000,000 bytes of free physical memory (asked at most once a second, not
// for every block); the document reads that through `is_accepting` as a failed recording. Pending
// counts (`get_queued_blocks`, `get_queued_bytes`) include the block the worker is writing at the
// moment, so a count of 0 means everything has been written and the record chain may be closed.
//
// Threads: `on_data` on the recorder thread; the getters, `reset`, construction and destruction on the UI
// thread; pushing on on the worker (thread level 0). Push-only: `get_data` returns the empty record.
#include <deque>

#include "audio/pipeline/consumer.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"
#include "device/system/memory_status.h"
#include "foundation/event.h"
#include "foundation/thread.h"

namespace audio {

class ActiveBuffer : public Consumer<PCMData>, public Provider<PCMData>, public liba::Thread {
  public:
    static constexpr long long kMaxQueuedBytes = 10000000;
    static constexpr unsigned long long kMinFreeMemory = 1000000;

    ActiveBuffer();
    // Stops and joins the worker; blocks still queued are dropped (not written).
    ~ActiveBuffer() override;

    void on_data(const PCMData& block) override;
    PCMData get_data(int maximum) override;

    bool is_accepting();
    int get_queued_bytes();
    int get_queued_blocks();
    // Accepting again; every queued block dropped (a block being written finishes and is still counted
    // until it has been).
    void reset();

  protected:
    void run() override;

  private:
    std::deque<PCMData> m_queue;
    bool m_accepting = true;
    long long m_queued_bytes = 0;   // blocks in m_queue
    long long m_writing_bytes = 0;  // the block the worker is pushing on, while it does
    bool m_writing = false;
    liba::Event m_wake;
    device::RecentMemoryStatus m_memory;  // read under the stage lock: once a second, not once a block
};

}  // namespace audio
