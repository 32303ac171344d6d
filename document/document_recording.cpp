// Starting a recording: a new file named by the settings, a given chain, over or behind an existing
// file, or an insert into one; and where a running recording stands.
#include <algorithm>

#include "audio/chains/record_chains.h"
#include "audio/pipeline/connect.h"
#include "device/sound/system_sound.h"
#include "document/chains/create_play_chain.h"
#include "document/document.h"
#include "document/helpers/file_names.h"
#include "document/helpers/texts.h"
#include "document/recording_units.h"
#include "document/settings/recording_format.h"
#include "foundation/file.h"
#include "foundation/file_info.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"

namespace {

constexpr const wchar_t* kStartSound = L"Voicbeep.wav";
constexpr const wchar_t* kBookmarkName = L"Bookmark";
constexpr const wchar_t* kInsertPrefix = L"insert";
constexpr const wchar_t* kInsertExtension = L"tmp";
constexpr const wchar_t* kFallbackFolder = L"%my_documents%";

// A file of the program's own making may still be anything: a format the recorder cannot take is
// refused before any buffer is allocated.
bool is_recordable_format(int channels, int sample_rate, int bits) {
    // Both limits of the rate are inclusive. 44100 Hz, stereo, 16 bits passes; the same sound with
    // 24 bits is refused.
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && sample_rate >= 1000 &&
           sample_rate <= 192000;
}

// Tries the path by opening it, which leaves an empty file behind on success. From then on the
// naming helpers see the name as taken, and record has to remove the file if no chain can be built
// for it.
bool can_create(const std::wstring& path) {
    // The naming helpers return an empty path when every number is taken, so that case ends here
    // as a plain refusal.
    if (path.empty()) {
        return false;
    }
    os::File file(path, 1);
    return !file.has_error();
}

// The folder a new recording goes to: the given one, or the settings' folder with its date folder.
std::wstring recording_folder(const UserSettings& settings, const std::wstring& folder) {
    if (!settings.default_folder) {
        return folder;
    }
    if (!settings.date_folder) {
        return settings.record_folder;
    }
    const DateTime today = DateTime::now();
    // Year first and two digits for month and day, so the folders sort by date: 5 March 2007 gives
    // "2007-03-05".
    const std::wstring name = std::to_wstring(today.year()) + L"-" + two_digit_text(today.month()) + L"-" +
                              two_digit_text(today.day());
    FileInfo(settings.record_folder).create_folder(name);  // an existing folder is fine
    return join_path(settings.record_folder, name);
}

}  // namespace

// Picks a file name from the settings, proves that it can be created, builds the chain for it and
// leaves the start itself to record_to_chain. The folder argument counts only when the settings'
// default folder is off.
bool Document::record(const std::wstring& folder) {
    m_pending_notice.state_changed = true;
    // m_stopping stays set for the whole of stop_recording, including the modal wait form. A start
    // arriving in that time would replace the chain the queue is still being written to.
    if (m_stopping) {
        return false;
    }
    stop(nullptr);
    const RecordingFormat format = recording_format_of(m_settings);
    const std::wstring target_folder = recording_folder(m_settings, folder);
    // Anything but "mp3" is stored under the wav extension, whatever the codec.
    const std::wstring extension = format.codec == L"mp3" ? L"mp3" : L"wav";
    std::wstring path = m_settings.include_date
                            ? recording_file_name(target_folder, m_settings.prefix, extension)
                            : numbered_file_path(target_folder, m_settings.prefix, extension);
    // An unusable first choice falls back to the documents folder, there with a dated name even if
    // the settings ask for numbers.
    if (!can_create(path)) {
        path = recording_file_name(expanded_path(kFallbackFolder), m_settings.prefix, extension);
        if (!can_create(path)) {
            return false;
        }
    }
    m_record_file = path;
    std::unique_ptr<audio::RecordChain> chain = audio::create_record_chain(
        path, format.codec, format.channels, format.bits, format.sample_rate, format.bit_rate, false);
    if (!chain) {
        FileInfo(path).remove();  // the empty file of the test open
    }
    // A null chain is passed on too; record_to_chain turns it into a false result.
    return record_to_chain(std::move(chain), path);
}

bool Document::record_to_chain(std::unique_ptr<audio::RecordChain> chain, const std::wstring& path) {
    return record_to_chain(std::move(chain), path, recording_format_of(m_settings));
}

// The format sets up the recorder, so it has to be the one the chain was built with. The shorter
// overload takes it from the settings, as record does for its own chain.
bool Document::record_to_chain(std::unique_ptr<audio::RecordChain> chain, const std::wstring& path,
                               const RecordingFormat& format) {
    m_pending_notice.state_changed = true;
    if (m_stopping) {
        return false;
    }
    if (is_playing() || is_recording()) {
        stop(nullptr);
    }
    // Taken over only after the stop, because stop_recording finishes and resets whatever chain
    // m_record_chain holds.
    m_record_chain = std::move(chain);
    if (!m_record_chain) {
        return false;
    }
    // Set again after the stop, since merging an insert clears m_record_file.
    m_record_file = path;
    m_title = file_name_of(path);
    m_bookmarks = BookmarkList();
    m_recorder = std::make_unique<audio::RecorderPCM>(format.channels, format.sample_rate, format.bits);
    m_record_start_units = 0;
    m_record_bit_rate = format.bit_rate;
    link_recording();
    return start_recorder();
}

// Records over an existing file in that file's own channels, rate and bits, not those of the
// settings. The bookmark file is removed only once the chain is open, so a refused start keeps it.
bool Document::record_overwrite(const std::wstring& path) {
    m_pending_notice.state_changed = true;
    if (m_stopping) {
        return false;
    }
    if (is_playing() || is_recording()) {
        stop(nullptr);
    }
    if (!open_for_recording(path, path, false)) {
        return false;
    }
    // The old marks point into sound that is gone.
    FileInfo(bookmark_file_name(path)).remove();
    m_title = file_name_of(path);
    return start_recorder();
}

// Continues an existing file in its own format. The bookmarks are kept, and open_for_recording
// adds one at the joint.
bool Document::record_append(const std::wstring& path) {
    m_pending_notice.state_changed = true;
    if (m_stopping) {
        return false;
    }
    if (is_playing() || is_recording()) {
        stop(nullptr);
    }
    if (!open_for_recording(path, path, true)) {
        return false;
    }
    m_title = file_name_of(path);
    return start_recorder();
}

// Records into a temporary file beside the target, in the target's format. The target itself is
// untouched until stop_recording finds m_insert_target set and calls merge_insert.
bool Document::record_insert(const std::wstring& target, int32_t position) {
    m_pending_notice.state_changed = true;
    if (m_stopping) {
        return false;
    }
    stop(nullptr);
    // Both insert fields are set after the stop: stop_recording reads them, and would otherwise
    // merge the recording it is ending into the new target. A negative position means the start of
    // the file.
    m_insert_position = std::max<int32_t>(position, 0);
    m_insert_target = target;
    const std::wstring temporary =
        numbered_file_path(parent_folder_of(target), kInsertPrefix, kInsertExtension);
    if (!temporary.empty() && open_for_recording(target, temporary, false)) {
        m_title = file_name_of(temporary) + L" for " + file_name_of(target);
        if (start_recorder()) {
            return true;
        }
    }
    // A target left behind here would make the next ordinary recording end in a merge.
    m_insert_target.clear();
    return false;
}

bool Document::record_insert_at_play_position() {
    m_pending_notice.state_changed = true;
    if (!is_playing()) {
        return false;
    }
    // Copied before the insert's stop resets the current item.
    const std::wstring path = m_current_item.path;
    // Read while the play chain still exists, in the reader's own units, which merge_insert later
    // uses to split the target.
    const int32_t position = m_play_chain->get_reader()->get_position();
    return record_insert(path, position);
}

// Sets up recorder, chain, bookmarks and links without starting. The source supplies the format
// and the target receives the sound; they are the same file except for an insert.
bool Document::open_for_recording(const std::wstring& source, const std::wstring& target, bool append) {
    m_recorder = recorder_for_file(source);
    int length = 0;
    // The target is opened for writing only after the recorder has accepted the format, so an
    // unsuitable file is refused before it is changed.
    if (m_recorder && m_recorder->is_ok()) {
        m_record_chain = record_chain_for_file(source, target, append, &length);
    }
    if (!m_recorder || !m_record_chain) {
        m_recorder.reset();
        m_record_chain.reset();
        return false;
    }
    if (append) {
        m_bookmarks = BookmarkList(bookmark_file_name(source));
        // The old length is where the new sound begins. Position reports count on from it: with
        // 5000 units present and 200 recorded, get_record_position returns 5200.
        m_bookmarks.add_mark(length, kBookmarkName);
        m_bookmarks.save(bookmark_file_name(source));
        m_record_start_units = length;
    } else {
        m_bookmarks = BookmarkList();
        m_record_start_units = 0;
    }
    m_record_file = target;
    link_recording();
    return true;
}

std::unique_ptr<audio::RecorderPCM> Document::recorder_for_file(const std::wstring& path) {
    std::unique_ptr<audio::PlayChain> chain = create_play_chain(path, nullptr);
    if (!chain || !chain->get_reader()->is_open()) {
        return nullptr;
    }
    audio::FileReader* reader = chain->get_reader();
    const int channels = reader->get_channels();
    const int rate = reader->get_sample_rate();
    const int bits = reader->get_bits_per_sample();
    // The reader belongs to the chain, so its values are copied before the chain goes. This also
    // closes the file before it is opened again for writing.
    chain.reset();
    if (!is_recordable_format(channels, rate, bits)) {
        return nullptr;
    }
    auto recorder = std::make_unique<audio::RecorderPCM>(channels, rate, bits);
    return recorder->is_ok() ? std::move(recorder) : nullptr;
}

// Builds a record chain with the source's codec and format. merge_insert uses it as well, with a
// null length because it needs none.
std::unique_ptr<audio::RecordChain> Document::record_chain_for_file(const std::wstring& source,
                                                                    const std::wstring& target, bool append,
                                                                    int* length) {
    std::unique_ptr<audio::PlayChain> chain = create_play_chain(source, nullptr);
    if (!chain || !chain->get_reader()->is_open()) {
        return nullptr;
    }
    audio::FileReader* reader = chain->get_reader();
    const std::wstring codec = chain->get_codec_name();
    const int channels = reader->get_channels();
    const int bits = reader->get_bits_per_sample();
    const int rate = reader->get_sample_rate();
    const int bit_rate = reader->get_bitrate();
    if (length != nullptr) {
        *length = reader->get_length();
    }
    // Source and target can be the same file, so reading ends before the writer opens it.
    chain.reset();
    std::unique_ptr<audio::RecordChain> record_chain =
        audio::create_record_chain(target, codec, channels, bits, rate, bit_rate, append);
    if (!record_chain || record_chain->get_file_writer() == nullptr ||
        !record_chain->get_file_writer()->is_ok()) {
        return nullptr;
    }
    // Stored only on success; get_record_position needs it to turn recorded time into units.
    m_record_bit_rate = bit_rate;
    return record_chain;
}

void Document::link_recording() {
    // The meter counts this recording alone; earlier sound is covered by m_record_start_units.
    m_time_meter.reset();
    audio::connect<audio::PCMData>(m_recorder.get(), &m_muter);
    // Connects the queue to the new chain's consumer. stop_recording cuts this link once the queue
    // is empty and before the chain is destroyed.
    audio::connect<audio::PCMData>(&m_active_buffer, m_record_chain->get_consumer());
}

// The start sound plays to its end first, so the recording does not begin with it.
bool Document::start_recorder() {
    device::play_system_sound(kStartSound);
    return m_recorder->start();
}

int32_t Document::get_record_position() {
    if (!is_recording() || !m_record_chain) {
        return 0;
    }
    // The meter gives time, while positions are in units that depend on the codec, so the elapsed
    // time is converted before the start offset is added.
    const int32_t recorded = recording_units(m_record_chain->get_codec_name(), m_recorder->get_channels(),
                                             m_recorder->get_sample_rate(), m_recorder->get_bits_per_sample(),
                                             m_record_bit_rate, m_time_meter.get_time());
    return m_record_start_units + recorded;
}
