#pragma once
// ASX play lists: an "ASX" root with one "ENTRY" per item, each with a "REF" whose "HREF" is the file,
// an optional "TITLE" (metadata "title") and "PARAM" name/value pairs (the first one is kept as metadata).
//
// Written:  <ASX version="3.0"><ENTRY><REF HREF="memo.wav"/><TITLE>Memo</TITLE>
//           <PARAM name="artist" value="Me"/></ENTRY></ASX>
// Read: element and attribute names in any letter case, as ASX itself allows and as other players write
// them ("<Entry>", "<ref href=...>"); entries inside "REPEAT" blocks count as entries. Only path, "title"
// and the first PARAM are kept; durations stay unknown.
//
// A list that held entries this reader could not take (an ENTRY without a REF, an ENTRYREF to another
// list) refuses to be saved over the file it came from, so writing it back never drops them.
#include "document/playlist/list.h"

namespace playlist {

class ListASX : public List {
  public:
    ListASX() = default;
    explicit ListASX(const std::wstring& path);

    bool is_loaded() const override { return m_loaded; }
    // False when the document could not be written, or when it would replace the file this list was read
    // from and that file held entries the list does not carry.
    bool save(const std::wstring& path) override;
    std::wstring format_name() const override { return L"ASX"; }

    // Entries of the file that the list does not carry.
    int skipped_entries() const { return m_skipped; }

  private:
    bool m_loaded = false;
    int m_skipped = 0;
    std::wstring m_source;
};

}  // namespace playlist
