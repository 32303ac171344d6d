/*
 * Converts between the items of a play list and the events of a multitrack log, where each event
 * has an absolute start time. Loading and saving both go through the events in order and carry a
 * running end time in seconds, starting at 0. Reading subtracts that end from an event's start to
 * get the item's offset; writing adds the offset to the end to get the start back. Both directions
 * must therefore advance the end time by the same rule.
 */
#include "document/playlist/list_multi_tracker.h"

#include "document/playlist/log_elements.h"
#include "document/playlist/playlist_paths.h"
#include "document/playlist/whole_number_text.h"
#include "document/schedule/schedule.h"
#include "foundation/text_parsing.h"
#include "foundation/xml_document.h"

namespace playlist {

namespace {

constexpr double kSecondsPerMs = 0.001;

struct MetadataElement {
    const wchar_t* element;
    const wchar_t* key;
};
// Used by both reading and writing, so a pair added here is loaded and saved without further code.
// The left name is the element, the right one the metadata key.
constexpr MetadataElement kMetadata[] = {
    {L"MediaTitle", L"title"},    {L"MediaArtist", L"artist"},      {L"MediaID", L"MediaID"},
    {L"MediaType", L"MediaType"}, {L"DetailRefID", L"DetailRefID"}, {L"MediaComment", L"MediaComment"},
    {L"Status", L"Status"},       {L"Override", L"Override"},       {L"RelaxEarly", L"RelaxEarly"},
    {L"RelaxLate", L"RelaxLate"},
};

// Leaves the output alone when the element cannot be read, so the item keeps its default.
void read_seconds(const XmlDocument& event, const wchar_t* name, double& out) {
    double value = 0.0;
    if (read_element_number(event, name, value)) {
        out = value * kSecondsPerMs;
    }
}

void read_track(const XmlDocument& event, int& out) {
    std::wstring text;
    if (read_element_text(event, L"Track", text)) {
        // Parsed into a copy, so text that is not a number leaves the track number as it was.
        int value = out;
        if (liba::text_to_int(value, text.data(), text.data() + text.size()) != nullptr) {
            out = value;
        }
    }
}

// `end` is the running end time T of the events before, in seconds.
PlaylistItem read_event(const XmlDocument& event, double& end) {
    PlaylistItem item;
    std::wstring path;
    if (read_element_text(event, L"MediaLocation", path)) {
        item.path = path_from_list(path);
    }
    // The length has to be read before the placement below, which uses it to advance the end time.
    read_seconds(event, L"MediaLength", item.duration);
    read_seconds(event, L"ClipBeg", item.clip_begin);
    read_seconds(event, L"FadeIn", item.fade_in_length);
    read_seconds(event, L"FadeOut", item.fade_out_length);
    read_seconds(event, L"ClipEnd", item.clip_end);
    double start = -1.0;
    double next = 0.0;
    // With the previous end at 10 s, a start of 8000 and a length of 5 s, the offset is 8 - 10 =
    // -2 and the new end is 13. The initial -1 and the test for negative values send an unusable
    // start to the branch below.
    if (read_element_number(event, L"StartTime", start) && start >= 0.0) {
        const double s = start * kSecondsPerMs;
        item.start_offset = s - end;
        end = s + item.duration;
    } else if (read_element_number(event, L"StartNext", next)) {
        // The sign flips: a positive overlap in the file is a negative offset in memory. An
        // overlap of 2000 after an end of 10 s gives offset -2 and, for a 5 s item, the same end
        // of 13.
        item.start_offset = -(next * kSecondsPerMs);
        end = end + item.start_offset + item.duration;
    }
    std::wstring text;
    for (const MetadataElement& field : kMetadata) {
        if (read_element_text(event, field.element, text)) {
            item.metadata[field.key] = text;
        }
    }
    read_track(event, item.number);
    return item;
}

std::wstring ms_text(double seconds) {
    return whole_units_text(seconds, 1000.0);
}

void write_event(const XmlDocument& event, const PlaylistItem& item, double& end) {
    append_text_element(event, L"MediaLocation", item.path);
    append_text_element(event, L"MediaLength", ms_text(item.duration));
    append_text_element(event, L"ClipBeg", ms_text(item.clip_begin));
    append_text_element(event, L"FadeIn", ms_text(item.fade_in_length));
    append_text_element(event, L"FadeOut", ms_text(item.fade_out_length));
    append_text_element(event, L"ClipEnd", ms_text(item.clip_end));
    // Both placements are written. When the computed start is negative, as for a first item with
    // offset -1, read_event passes over "StartTime" and recovers the offset from this element.
    append_text_element(event, L"StartNext", ms_text(-item.start_offset));
    const double s = item.start_offset + end;
    append_text_element(event, L"StartTime", ms_text(s));
    end = s + item.duration;
    for (const MetadataElement& field : kMetadata) {
        // Each element of the table is written for each item, with an empty text when the item
        // lacks the key.
        append_text_element(event, field.element, metadata_or_empty(item, field.key));
    }
    append_text_element(event, L"Track", whole_number_text(item.number));
}

void read_header(const XmlDocument& root, List::Header& header) {
    root.get_attribute_wstring(L"HeaderID", header.id);
    root.get_attribute_wstring(L"Name", header.name);
    read_date_time_attribute(root, L"StartTime", header.created);
}

}  // namespace

ListMultiTracker::ListMultiTracker(const std::wstring& path) {
    const XmlDocument root = XmlDocument::load(path).find_child(L"Log");
    std::wstring version;
    // The version is what marks this format. ListOfflineRadio accepts any document with a "Log"
    // root, so code that must tell the two apart has to try this class first.
    if (!root.get_attribute_wstring(L"version", version) || version != L"multitracker") {
        return;
    }
    read_header(root, m_header);
    // Carried by reference from event to event, so events have to be read in document order. Other
    // children of the root are passed over and do not move it.
    double end = 0.0;
    for (int i = 0; i < root.child_count(); ++i) {
        const XmlDocument event = root.child_at(i);
        if (event.name() == L"LogEvent") {
            m_items.push_back(read_event(event, end));
        }
    }
    m_loaded = true;
}

bool ListMultiTracker::save(const std::wstring& path) {
    const XmlDocument document = XmlDocument::create();
    const XmlDocument root = document.append_child(L"Log");
    root.set_attribute_wstring(L"version", L"multitracker");
    root.set_attribute_wstring(L"HeaderID", m_header.id);
    root.set_attribute_wstring(L"Name", m_header.name);
    write_date_time_attribute(root, L"StartTime", m_header.created);
    // Starts at 0 as in the constructor; a different start would shift each written "StartTime"
    // against what loading expects.
    double end = 0.0;
    for (const PlaylistItem& item : m_items) {
        write_event(root.append_child(L"LogEvent"), item, end);
    }
    return document.save(path);
}

}  // namespace playlist
