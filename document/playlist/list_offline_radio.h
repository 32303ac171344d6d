#pragma once
// The timed play log "log": root "Log" (no attributes), one "LogEvent" per item with element texts:
// "FileName", "AudioLength", "StartFadeUp", "StartFadeUpLength", "EndFadeDownLength", "EndFadeDown",
// "CrossFade", "StartTime", "EntryType" (only when the item has one), "AudioInfo" with "Title",
// "Artist", "Number", "Comment", and "Track". Times are whole milliseconds in the file ("StartTime":
// units of 100 ns) and seconds in memory.
//
// A fade value of -1 in the file means none. "EndFadeDown" is where the fade-out starts, so the clip
// end is duration - EndFadeDown - fade-out. "CrossFade" of an event places the next one: its start
// offset is this event's clip end minus the cross-fade.
#include "document/playlist/list.h"

namespace playlist {

class ListOfflineRadio : public List {
  public:
    ListOfflineRadio() = default;
    explicit ListOfflineRadio(const std::wstring& path);

    bool is_loaded() const override { return m_loaded; }
    // False when the document could not be written (the old file is then untouched).
    bool save(const std::wstring& path) override;
    std::wstring format_name() const override { return L"log"; }

  private:
    bool m_loaded = false;
};

}  // namespace playlist
