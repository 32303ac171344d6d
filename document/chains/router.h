#pragma once
// A reader that plays only the ranges a bookmark list's play list names, in play-list order, and then
// reports the end. The range of a mark runs from its position to the next mark's (the last mark's to
// the end of the file). `Router<R>` is the reader R itself with three operations replaced: `get_data`
// reads inside the current range only and moves on to the next entry (seeking when its range does not
// start where the reader stands), `is_finished` is true once every entry has played, and destruction.
// Positions, seeks, formats and unit conversions stay R's, so seeking a routed chain moves the reader,
// and a position outside the current range makes the next read move on.
//
// A range never ends inside a sample frame (PCM) or a block (ADPCM, GSM); an MP3 frame that starts
// inside a range is read whole, so even a range shorter than one frame plays that frame. A range of
// length 0 gives nothing, and the reader moves straight on to the next entry.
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

// How many units one read may take at `position` inside the range [start, start + length).
struct RangeReadCount {
    // Whole sample frames (PCM readers) or blocks left in the range, at most `requested`.
    template <class R>
    static int count(R& reader, int start, int length, int position, int requested) {
        const long long left = static_cast<long long>(start) + length - position;
        const int unit = bytes_per_unit(reader);
        return static_cast<int>(std::min<long long>(left / unit, requested));
    }
    // One frame, read whole.
    static int count(audio::FileReaderMP3&, int, int, int, int requested) { return std::min(1, requested); }

  private:
    // WAV PCM positions count bytes, read in whole sample frames; the other readers count their own
    // units (blocks, sample frames).
    template <class R>
    static int bytes_per_unit(R&) {
        return 1;
    }
    static int bytes_per_unit(audio::FileReaderWAVPCM& reader) {
        const int align = reader.get_channels() * ((reader.get_bits_per_sample() + 7) / 8);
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
        const int start = m_bookmarks.play_mark(entry).position;
        const int length = m_bookmarks.play_range_length(entry, R::get_length());
        if (position < start || static_cast<long long>(position) >= static_cast<long long>(start) + length) {
            return Data{};
        }
        const int n = RangeReadCount::count(static_cast<R&>(*this), start, length, position, requested);
        return n > 0 ? R::get_data(n) : Data{};
    }

    const BookmarkList m_bookmarks;
    std::atomic<int> m_entry{0};
};
