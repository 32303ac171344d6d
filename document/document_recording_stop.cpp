// The end of a recording: capture stops, the queue writes out what it holds, the file is completed.
#include "audio/pipeline/connect.h"
#include "document/document.h"
#include "foundation/sleep.h"

bool Document::stop_recording(skinner::Form* /*parent*/) {
    m_pending_notice.text = m_record_file;
    // Deleted while still linked: the recorder pushes its last, partly filled buffer on the way out.
    m_recorder.reset();
    audio::connect<audio::PCMData>(&m_record_level_meter, &m_time_meter);
    while (m_active_buffer.get_queued_blocks() != 0) {
        liba::sleep(10);
    }
    m_active_buffer.reset();
    audio::connect<audio::PCMData>(&m_active_buffer, nullptr);
    m_record_chain.reset();
    return true;
}
