/*
 * Converts between play list items and a timed log that describes each event by its fades and its
 * cross-fade into the next one. An item's offset is thus stored in the event before it: reading
 * carries the computed point forward to the following event, while writing looks ahead to the next
 * item. Fade positions count from the start of the audio in the file, but the clip end counts back
 * from its end, so the two are converted using duration and fade-out length.
 */
#include "document/playlist/list_offline_radio.h"

#include <algorithm>

#include "document/playlist/log_elements.h"
#include "document/playlist/playlist_paths.h"
#include "document/playlist/whole_number_text.h"
#include "foundation/xml_document.h"

namespace playlist {

namespace {

constexpr double kSecondsPerMs = 0.001;
// "StartTime" counts 100-nanosecond units.
constexpr double kStartTimeUnitsPerSecond = 10000000.0;

struct AudioInfoKey {
    const wchar_t* element;
    const wchar_t* key;
};
constexpr AudioInfoKey kAudioInfo[] = {
    {L"Title", L"title"}, {L"Artist", L"artist"}, {L"Number", L"MediaID"}, {L"Comment", L"MediaComment"}};

// -1 stands for none; negative values count as 0.
void read_fade(const XmlDocument& event, const wchar_t* name, double& out) {
    // The value -1 is compared before scaling, while it is still in milliseconds. 1500 gives 1.5
    // s, -1 and -200 both give 0, and an unreadable element leaves the default.
    double value = 0.0;
    if (!read_element_number(event, name, value)) {
        return;
    }
    out = value == -1.0 ? 0.0 : std::max(0.0, value * kSecondsPerMs);
}

// Needs the duration and the fade-out length already set. With a duration of 200 s, a fade-out of
// 5 s and a value of 190000, the clip end is 200 - 190 - 5 = 5 s. A fade that would end behind the
// audio gives 0.
void read_clip_end(const XmlDocument& event, PlaylistItem& item) {
    double value = 0.0;
    if (!read_element_number(event, L"EndFadeDown", value)) {
        return;
    }
    item.clip_end =
        value == -1.0 ? 0.0 : std::max(0.0, item.duration - value * kSecondsPerMs - item.fade_out_length);
}

PlaylistItem read_event(const XmlDocument& event, double& cross_fade_point) {
    PlaylistItem item;
    std::wstring path;
    if (read_element_text(event, L"FileName", path)) {
        item.path = path_from_list(path);
    }
    double length = 0.0;
    if (read_element_number(event, L"AudioLength", length)) {
        item.duration = length * kSecondsPerMs;
    }
    read_fade(event, L"StartFadeUp", item.clip_begin);
    read_fade(event, L"StartFadeUpLength", item.fade_in_length);
    read_fade(event, L"EndFadeDownLength", item.fade_out_length);
    // Has to follow the reads of length and fade-out, which it calculates with.
    read_clip_end(event, item);
    double cross_fade = 0.0;
    if (read_element_number(event, L"CrossFade", cross_fade)) {
        // The item takes the point left by the event before it, 0 for the first, and only then is
        // the point for the next one set. With a clip end of 5 s and a cross-fade of 8000, the
        // next offset is 5 - 8 = -3. Swapping the two lines would give each item its own
        // cross-fade.
        item.start_offset = cross_fade_point;
        cross_fade_point = item.clip_end - cross_fade * kSecondsPerMs;
    }
    std::wstring text;
    if (read_element_text(event, L"EntryType", text)) {
        item.metadata[L"EntryType"] = text;
    }
    const XmlDocument info = event.find_child(L"AudioInfo");
    for (const AudioInfoKey& field : kAudioInfo) {
        if (read_element_text(info, field.element, text)) {
            item.metadata[field.key] = text;
        }
    }
    return item;
}

std::wstring ms_text(double seconds) {
    return whole_units_text(seconds, 1000.0);
}

void write_event(const XmlDocument& event, const PlaylistItem& item, const PlaylistItem* next,
                 double& start) {
    append_text_element(event, L"FileName", item.path);
    append_text_element(event, L"AudioLength", ms_text(item.duration));
    append_text_element(event, L"StartFadeUp", ms_text(item.clip_begin));
    append_text_element(event, L"StartFadeUpLength", ms_text(item.fade_in_length));
    append_text_element(event, L"EndFadeDownLength", ms_text(item.fade_out_length));
    // The reverse of read_clip_end: 200 - 5 - 5 = 190 s is written as 190000.
    append_text_element(event, L"EndFadeDown", ms_text(item.duration - item.fade_out_length - item.clip_end));
    // The reverse of the offset calculation in read_event: a clip end of 5 s and a next offset of
    // -3 give 8000. The last item has nothing to fade into and gets 0.
    append_text_element(event, L"CrossFade", next ? ms_text(item.clip_end - next->start_offset) : L"0");
    // The first item starts the log at 0; a list whose first item has no length keeps writing 0.
    if (start == 0.0) {
        append_text_element(event, L"StartTime", L"0");
    } else {
        // On entry this is the end of the previous item, so adding the offset gives this item's
        // start. After a first item of 200 s, an offset of -3 gives 197 s, written as 1970000000.
        // Loading does not use the value; it places items by "CrossFade".
        start += item.start_offset;
        append_text_element(event, L"StartTime", whole_units_text(start, kStartTimeUnitsPerSecond));
    }
    // Moves from this item's start to its end, ready for the next call.
    start += item.duration;
    if (item.metadata.count(L"EntryType") != 0) {
        append_text_element(event, L"EntryType", item.metadata.at(L"EntryType"));
    }
    const XmlDocument info = event.append_child(L"AudioInfo");
    for (const AudioInfoKey& field : kAudioInfo) {
        append_text_element(info, field.element, metadata_or_empty(item, field.key));
    }
    append_text_element(event, L"Track", whole_number_text(item.number));
}

}  // namespace

ListOfflineRadio::ListOfflineRadio(const std::wstring& path) {
    const XmlDocument root = XmlDocument::load(path).find_child(L"Log");
    // The root alone decides: a "Log" without events loads as an empty list.
    if (root.is_empty()) {
        return;
    }
    double cross_fade_point = 0.0;
    for (int i = 0; i < root.child_count(); ++i) {
        const XmlDocument event = root.child_at(i);
        if (event.name() == L"LogEvent") {
            m_items.push_back(read_event(event, cross_fade_point));
        }
    }
    m_loaded = true;
}

bool ListOfflineRadio::save(const std::wstring& path) {
    const XmlDocument document = XmlDocument::create();
    const XmlDocument root = document.append_child(L"Log");
    double start = 0.0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Points into the item vector, which must not change during the loop; null marks the last
        // item.
        const PlaylistItem* next = i + 1 < m_items.size() ? &m_items[i + 1] : nullptr;
        write_event(root.append_child(L"LogEvent"), m_items[i], next, start);
    }
    return document.save(path);
}

}  // namespace playlist
