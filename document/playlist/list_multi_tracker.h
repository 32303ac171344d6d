#pragma once
// The multitrack play log "mtr": root "Log" with "version" = "multitracker" and the list header
// ("HeaderID", "Name", "StartTime" as "YYYY MM DD HH MM SS"), one "LogEvent" per item with element
// texts: "MediaLocation", "MediaLength", "ClipBeg", "FadeIn", "FadeOut", "ClipEnd", "StartNext",
// "StartTime", ten metadata elements ("MediaTitle" = "title", "MediaArtist" = "artist", the others under
// their own names) and "Track". Times are whole milliseconds in the file, seconds in memory.
//
// Placement: an event's "StartTime" is where it starts on the log's time line; the start offset in
// memory is that minus the end of the event before. Without a usable "StartTime" the event follows the
// one before it by "StartNext" (a positive value overlaps them).
#include "document/playlist/list.h"

namespace playlist {

class ListMultiTracker : public List {
  public:
    ListMultiTracker() = default;
    explicit ListMultiTracker(const std::wstring& path);

    bool is_loaded() const override { return m_loaded; }
    // False when the document could not be written (the old file is then untouched).
    bool save(const std::wstring& path) override;
    std::wstring format_name() const override { return L"mtr"; }

  private:
    bool m_loaded = false;
};

}  // namespace playlist
