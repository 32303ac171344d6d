/*
 * Converts an audio file to MP3 on a worker thread while a modal form shows the progress. Pushing
 * the reader drives the line: PCM runs from the chain through m_gapless to the encoder, and MP3
 * data runs back through m_gapless to a writer on a temporary file, which takes the target's name
 * only once complete. The threads meet in m_outcome: the worker stores Failed or Done, the timer
 * sees it and closes the form, and run_modal joins the worker before settling the result.
 */
#include "explorer/dialogs/convert_form.h"

#include "audio/formats/mp3/file_reader_mp3.h"
#include "audio/pipeline/connect.h"
#include "document/bookmarks/bookmark_list.h"
#include "document/chains/create_play_chain.h"
#include "document/helpers/file_names.h"
#include "explorer/file_operations/error_form.h"
#include "foundation/file_info.h"
#include "foundation/path_text.h"
#include "skinner/skin/properties.h"

namespace {

// The worker looks for a stop request or a failed writer only between pushes, so a larger value
// makes cancelling slower.
constexpr int kUnitsPerPush = 5000;

void remove_if_there(const std::wstring& path) {
    FileInfo file(path);
    if (file.exists()) {
        file.remove();
    }
}

}  // namespace

// For the target /music/a.mp3 the temporary file is /music/.a.mp3.converting, in the same folder.
// Without a readable source no encoder or writer is made and the chain is dropped, so later code
// tests these pointers.
ConvertForm::ConvertForm(skinner::Form* parent, skinner::Properties* properties, const std::wstring& source,
                         const std::wstring& target)
    : skinner::Form(parent, properties, L"Convert"),
      m_file_name(this, L"frmFileName"),
      m_progress(this, L"pbProgress"),
      m_chain(create_play_chain(source, nullptr)),
      m_source(source),
      m_target(target),
      m_temporary(folder_of(target) + L"/." + file_name_of(target) + L".converting") {
    m_file_name.set_text(file_name_of(source));
    if (is_readable() && m_chain->get_provider() != nullptr) {
        m_encoder = std::make_unique<audio::EncoderMP3>(kBitRate);
        remove_if_there(m_temporary);  // left by a crash: never ours to keep
        m_writer = std::make_unique<audio::FileWriterMP3>(m_temporary, false);
        audio::connect<audio::PCMData>(m_chain->get_provider(), m_gapless.pcm_in());
        audio::connect<audio::PCMData>(m_gapless.pcm_out(), m_encoder.get());
        audio::connect<audio::MP3Data>(m_encoder.get(), m_gapless.mp3_in());
        audio::connect<audio::MP3Data>(m_gapless.mp3_out(), m_writer.get());
    } else {
        m_chain.reset();
    }
    m_timer_id = start_timer(0.1);
}

// The worker is joined before anything it pushes through is taken apart, and links are cut before
// the objects they lead to go. A form that never ran is not Done either, so its temporary file is
// removed too.
ConvertForm::~ConvertForm() {
    request_stop();
    join();
    stop_timer(m_timer_id);
    if (m_chain) {
        audio::connect<audio::PCMData>(m_chain->get_provider(), nullptr);
    }
    audio::connect<audio::PCMData>(m_gapless.pcm_out(), nullptr);
    if (m_encoder) {
        audio::connect<audio::MP3Data>(m_encoder.get(), nullptr);
    }
    audio::connect<audio::MP3Data>(m_gapless.mp3_out(), nullptr);
    if (m_outcome.load() != Outcome::Done) {
        discard_target();
    }
    m_writer.reset();
    m_encoder.reset();
    m_chain.reset();
}

// Can run twice, from run_modal and again from the destructor; the second call finds no writer and
// no file. The worker must have been joined, since it uses the writer.
void ConvertForm::discard_target() {
    if (m_encoder) {
        audio::connect<audio::MP3Data>(m_encoder.get(), nullptr);
    }
    audio::connect<audio::MP3Data>(m_gapless.mp3_out(), nullptr);
    m_writer.reset();
    remove_if_there(m_temporary);
}

bool ConvertForm::has_enough_space() const {
    if (!is_readable()) {
        return false;
    }
    const double free = os::disk_free_space(folder_of(m_target));
    // The factor 0.125 turns bits into bytes: at 128000 bits per second, 60 seconds would need
    // 960000 bytes. An old target adds no room, as it is deleted only after the new file is
    // written.
    const double needed = m_chain->get_reader()->get_length_seconds() * kBitRate * 0.125;
    return free > needed;
}

ConvertForm::Outcome ConvertForm::run_modal() {
    if (!is_readable()) {
        return Outcome::Failed;
    }
    // Set before the worker starts; later it could overwrite the worker's own Failed or Done.
    m_outcome.store(Outcome::Running);
    start();
    set_priority(-1);
    do_modal();
    request_stop();
    join();
    Outcome expected = Outcome::Running;
    // Running is left only when the worker stored no result. A Done that came just as the user
    // closed the form stands.
    m_outcome.compare_exchange_strong(expected, Outcome::Cancelled);
    if (m_outcome.load() != Outcome::Done) {
        discard_target();  // at once, not when the form goes: the explorer refreshes right after
    }
    return m_outcome.load();
}

void ConvertForm::run() {
    audio::FileReader& reader = *m_chain->get_reader();
    while (!is_stop_requested()) {
        if (reader.is_finished()) {
            break;
        }
        if (!m_writer->is_ok()) {
            m_outcome.store(Outcome::Failed);  // a full disk: stop at once, the partial file goes
            return;
        }
        push_step();
    }
    // A stop request after the last push still yields a finished file, because the reader's state
    // decides here. Returning leaves Running for run_modal to turn into Cancelled.
    if (!reader.is_finished()) {
        return;  // cancelled
    }
    if (!finish_target()) {
        m_outcome.store(Outcome::Failed);
        return;
    }
    // This opens the finished target, so it follows finish_target. Done is stored afterwards,
    // which keeps the timer from closing the form on it too early.
    carry_bookmarks();
    m_outcome.store(Outcome::Done);
}

void ConvertForm::push_step() {
    m_chain->get_reader()->push_units(kUnitsPerPush);
}

// The encoder's last frames into the file, the file closed, its Info frame completed, and the file
// renamed over the target (an old target and its ".bm" go first, so the new file never inherits
// foreign bookmarks).
bool ConvertForm::finish_target() {
    // Finishing can still send data down the line, so each link is cut only after the stage before
    // it has finished.
    m_encoder->finish();
    audio::connect<audio::MP3Data>(m_encoder.get(), nullptr);
    m_gapless.frame_slot().finish();
    audio::connect<audio::MP3Data>(m_gapless.mp3_out(), nullptr);
    const bool written = m_writer->close() && m_writer->is_ok();
    m_writer.reset();
    if (!written || !m_gapless.write_into(m_temporary)) {
        return false;
    }
    // Up to here an old target is untouched, so a failed write leaves it as it was.
    remove_if_there(bookmark_file_name(m_target));
    remove_if_there(m_target);
    return FileInfo(m_temporary).move_to(m_target);
}

void ConvertForm::carry_bookmarks() {
    const BookmarkList source(bookmark_file_name(m_source));
    if (source.mark_count() == 0) {
        return;
    }
    audio::FileReader& from = *m_chain->get_reader();
    audio::FileReaderMP3 to(m_target);
    BookmarkList target;
    // Each reader counts in its own units, so a position is carried over as seconds.
    const auto carried = [&](int32_t position) {
        return to.seconds_to_units(from.units_to_seconds(position));
    };
    // Play-list marks go first and in play order, which the new play list thereby keeps; the other
    // marks follow without joining it.
    for (int i = 0; i < source.play_count(); ++i) {
        const Bookmark& mark = source.play_mark(i);
        target.add_to_play_list(target.add_mark(carried(mark.position), mark.name));
    }
    for (int j = 0; j < source.mark_count(); ++j) {
        const Bookmark& mark = source.mark(j);
        if (mark.play_index == -1) {
            target.add_mark(carried(mark.position), mark.name);
        }
    }
    target.save(bookmark_file_name(m_target));
}

void ConvertForm::on_timer_broadcast(int timer_id) {
    if (timer_id != m_timer_id) {
        skinner::Form::on_timer_broadcast(timer_id);
        return;
    }
    const Outcome now = m_outcome.load();
    // The timer runs from the constructor on, so a tick can come before run_modal has started the
    // worker.
    if (now == Outcome::NotStarted) {
        return;
    }
    if (m_chain) {
        audio::FileReader& reader = *m_chain->get_reader();
        m_progress.set_position_in_range(0, reader.get_length(), reader.get_position());
        if (!reader.is_open()) {
            close();
            return;
        }
    }
    if (now != Outcome::Running) {
        close();
    }
}

// Cancelling returns false without a message; only an unreadable source, too little space or a
// failed run shows one. On the early returns the form's destructor clears up the temporary file.
bool convert_wav_to_mp3(skinner::Form* parent, skinner::Properties* properties, const std::wstring& source,
                        const std::wstring& target) {
    const auto error = [&](const wchar_t* key) {
        ErrorForm form(parent, properties);
        ErrorForm::set_text(form, properties->translate(L"form.Convert.frmCaption.Text"),
                            properties->translate(key));
        form.do_modal();
    };
    ConvertForm form(parent, properties, source, target);
    if (!form.is_readable()) {
        form.show(false);
        error(L"on_convert_error");
        return false;
    }
    if (!form.has_enough_space()) {
        form.show(false);
        error(L"on_not_enough_storage_memory");
        return false;
    }
    const ConvertForm::Outcome outcome = form.run_modal();
    if (outcome == ConvertForm::Outcome::Failed) {
        form.show(false);
        error(L"on_convert_error");
    }
    return outcome == ConvertForm::Outcome::Done;
}
