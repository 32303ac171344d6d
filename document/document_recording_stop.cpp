// The end of a recording: capture stops, the queue writes out what it holds, the file is completed,
// the end sound plays, and an insert recording is merged into its target.
#include "audio/pipeline/connect.h"
#include "device/gdi/cursor.h"
#include "device/sound/system_sound.h"
#include "device/system/atomic_file.h"
#include "document/chains/create_play_chain.h"
#include "document/complete_form.h"
#include "document/document.h"
#include "document/helpers/file_names.h"
#include "document/settings/dialog_properties.h"
#include "foundation/file_info.h"
#include "foundation/path_text.h"
#include "foundation/sleep.h"

namespace {

constexpr const wchar_t* kEndSound = L"RecEnd.wav";
constexpr const wchar_t* kBookmarkName = L"Bookmark";
constexpr int kWaitFormBytes = 100000;
constexpr unsigned kDrainPollMs = 10;

// Pushes `units` of the chain's reader into the record chain it was handed to; true when the writer
// grew by exactly what the reader moved on and the reader moved on by all of it (or to its end). A
// reader of frames (MP3) moves on by whole frames, so a little further than asked.
bool copy_units(audio::PlayChain& from, audio::RecordChain& to, int units) {
    audio::FileReader* reader = from.get_reader();
    audio::FileWriter* writer = to.get_file_writer();
    if (!from.accept(to)) {
        return false;
    }
    const int position = reader->get_position();
    const int written = writer->get_length();
    reader->push_units(units);
    const int moved = reader->get_position() - position;
    const bool whole = moved >= units || reader->get_position() >= reader->get_length();
    return whole && writer->is_ok() && writer->get_length() - written == moved;
}

}  // namespace

bool Document::stop_recording(skinner::Form* parent) {
    m_stopping = true;
    m_write_held_when_drained = false;  // the close writes everything
    // The explorer selects the finished file; for an insert that is the target, not the temporary file.
    m_pending_notice.text = m_insert_target.empty() ? m_record_file : m_insert_target;
    // Deleted while still linked: the recorder pushes its last, partly filled buffer on the way out.
    m_recorder.reset();
    audio::connect<audio::PCMData>(&m_record_level_meter, &m_time_meter);
    wait_for_queue(parent);
    m_active_buffer.reset();
    audio::connect<audio::PCMData>(&m_active_buffer, nullptr);
    if (m_record_chain && !m_record_chain->finish()) {
        m_recording_failed = true;  // the main form says so at its next tick
    }
    m_record_chain.reset();
    device::play_system_sound(kEndSound);
    if (!m_insert_target.empty()) {
        merge_insert();
    }
    m_stopping = false;
    return true;
}

// A long rest is drained under the wait form, which shows how much is written; a short one, or one
// without a form to show it over, under the wait cursor.
void Document::wait_for_queue(skinner::Form* parent) {
    if (m_active_buffer.get_queued_bytes() > kWaitFormBytes && parent != nullptr) {
        CompleteForm form(parent, dialog_properties(), m_active_buffer);
        form.do_modal();
        // The form closes on an empty queue; a loop ended another way (the program closing) must still
        // not let the chain go while the queue writes into it.
    }
    if (m_active_buffer.get_queued_blocks() == 0) {
        return;
    }
    const device::CursorShape previous = device::set_cursor(device::CursorShape::Wait);
    while (m_active_buffer.get_queued_blocks() != 0) {
        liba::sleep(kDrainPollMs);
    }
    device::set_cursor(previous);
}

// The target becomes head + recording + tail in a new file beside it, which replaces the target in one
// rename only once it is whole; on any failure the target and its bookmarks stay as they were and the
// temporary recording stays in the folder.
void Document::merge_insert() {
    const std::wstring target = m_insert_target;
    const std::wstring recording = m_record_file;
    const int32_t position = m_insert_position;  // reader units of the target
    const std::wstring output = numbered_file_path(parent_folder_of(target), L"insert", L"tmp");
    m_insert_target.clear();
    m_record_file.clear();
    if (output.empty()) {
        return;
    }
    std::unique_ptr<audio::PlayChain> head_and_tail = create_play_chain(target, nullptr);
    std::unique_ptr<audio::PlayChain> inserted = create_play_chain(recording, nullptr);
    std::unique_ptr<audio::RecordChain> merged = record_chain_for_file(recording, output, false, nullptr);
    if (!merged) {
        return;
    }
    if (!head_and_tail || !head_and_tail->get_reader()->is_open() || !inserted ||
        !inserted->get_reader()->is_open()) {
        merged.reset();
        FileInfo(output).remove();
        return;
    }
    audio::FileReader* target_reader = head_and_tail->get_reader();
    const int recording_length = inserted->get_reader()->get_length();
    bool ok = copy_units(*head_and_tail, *merged, position);
    // Where the recording really begins: the head ends on a frame boundary of the target.
    const int32_t start = merged->get_file_writer()->get_length();
    ok = ok && copy_units(*inserted, *merged, recording_length);
    // The recording's chain goes while its reader still holds the writer, and the target's reader takes
    // the writer back in any case (the record chain lets go of the reader it took last).
    inserted.reset();
    const int32_t end = merged->get_file_writer()->get_length();
    const int tail = target_reader->get_length() - target_reader->get_position();
    ok = copy_units(*head_and_tail, *merged, ok ? tail : 0) && ok;
    ok = merged->finish() && ok;
    merged.reset();  // unlinks the target's reader, which must outlive it
    head_and_tail.reset();
    if (!ok || !device::replace_file_with(target, output)) {
        FileInfo(output).remove();
        return;
    }
    BookmarkList marks(bookmark_file_name(target));
    marks.insert_marks(start, recording_length, m_bookmarks.marks);
    marks.add_mark(start, kBookmarkName);
    marks.add_mark(end, kBookmarkName);
    marks.save(bookmark_file_name(target));
    FileInfo(recording).remove();
    FileInfo(bookmark_file_name(recording)).remove();
}
