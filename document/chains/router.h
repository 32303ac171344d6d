#pragma once
// A reader that plays only the ranges a bookmark list's play list names, in play-list order, and then
// reports the end. The range of a mark runs from its position to the next mark's (the last mark's to
// the end of the file). `Router<R>` is the reader R itself with three operations replaced: `get_data`
// reads inside the current range only and moves on to the next entry (seeking when its range does not
// start where the reader stands), `is_finished` is true once every entry has played, and destruction.
// Positions, seeks, formats and unit conversions stay R's, so seeking a routed chain moves the reader,
// and a position outside the current range makes the next read move on.
//
// A range never ends inside a sample frame (PCM) or a block (ADPCM, GSM), and one whose mark lies
// inside a sample frame starts with that frame, so a frame plays in the range that holds its last
// byte and never twice; an MP3 frame that starts inside a range is read whole, so even a range shorter than
// one frame plays that frame. A range of length 0 gives nothing, and the reader moves straight on to the next
// entry.
//
// Works on a copy of the list: later changes of the list it came from do not reach the ranges played.
// Threads: `get_data` on the player's thread; `is_finished` and R's operations from the UI thread.
#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

#include "audio/formats/mp3/file_reader_mp3.h"
#include "audio/formats/wav/file_reader_wav.h"
#include "document/bookmarks/bookmark_list.h"

// The next play-list entry after `entry` whose mark is on the play list; the play-list count when none.
int next_play_entry(const BookmarkList& list, int entry);

// Where a range starts for the reader, and how many units one read may take at `position` inside the
// range that ends before `end`.
struct RangeReadCount {
    // The start of the sample frame that holds `position` (PCM readers, whose positions count bytes);
    // the position itself for readers that count whole units. A mark written by hand or by another
    // program may lie inside a frame, and the reader cannot stand there.
    template <class R>
    static int unit_start(R& reader, int position) {
        const int unit = bytes_per_unit(reader);
        return position - position % unit;
    }
    // Whole sample frames (PCM readers) or blocks left in the range, at most `requested`.
    template <class R>
    static int count(R& reader, long long end, int position, int requested) {
        const long long left = end - position;
        const int unit = bytes_per_unit(reader);
        return static_cast<int>(std::min<long long>(left / unit, requested));
    }
    // One frame, read whole.
    static int count(audio::FileReaderMP3&, long long, int, int requested) { return std::min(1, requested); }

  private:
    // WAV PCM positions count bytes, read and sought in whole sample frames of the header's block
    // alignment; the other readers count their own units (blocks, sample frames).
    template <class R>
    static int bytes_per_unit(R&) {
        return 1;
    }
    static int bytes_per_unit(audio::FileReaderWAVPCM& reader) {
        const int align = reader.get_header().block_align;
        return align > 0 ? align : 1;
    }
};

template <class R>
class Router : public R {
  public:
    using Data = decltype(std::declval<R&>().get_data(0));

    Router(const std::wstring& path, const BookmarkList& bookmarks) : R(path), m_bookmarks(bookmarks) {
        m_entry = next_play_entry(m_bookmarks, -1);
        if (m_entry < m_bookmarks.play_count()) {
            R::set_position(m_bookmarks.play_mark(m_entry).position);
        }
    }
    ~Router() override = default;

    Data get_data(int requested) override {
        Data data = read_in_range(requested);
        while (data.empty() && m_entry < m_bookmarks.play_count()) {
            m_entry = next_play_entry(m_bookmarks, m_entry);
            if (m_entry >= m_bookmarks.play_count()) {
                break;
            }
            // A range that begins where the reader stands plays on without a seek.
            data = read_in_range(requested);
            if (data.empty()) {
                R::set_position(m_bookmarks.play_mark(m_entry).position);
                data = read_in_range(requested);
            }
        }
        if (data.empty()) {
            R::set_position(R::get_length());  // the wrapped reader stands at the end of the file
        }
        return data;
    }

    bool is_finished() override { return m_entry >= m_bookmarks.play_count(); }

  private:
    Data read_in_range(int requested) {
        const int entry = m_entry;
        if (entry >= m_bookmarks.play_count() || requested <= 0) {
            return Data{};
        }
        const int position = R::get_position();
        const int mark = m_bookmarks.play_mark(entry).position;
        const long long end =
            static_cast<long long>(mark) + m_bookmarks.play_range_length(entry, R::get_length());
        // A range plays from the frame that holds its start (where a seek to the mark leaves the reader).
        const int start = RangeReadCount::unit_start(static_cast<R&>(*this), mark);
        if (position < start || position >= end) {
            return Data{};
        }
        const int n = RangeReadCount::count(static_cast<R&>(*this), end, position, requested);
        return n > 0 ? R::get_data(n) : Data{};
    }

    const BookmarkList m_bookmarks;
    std::atomic<int> m_entry{0};
};
