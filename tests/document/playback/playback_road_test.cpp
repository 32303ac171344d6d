// The playback road end to end on the in-memory sound device: what the device played, sample for
// sample, for the play modes, seeking, pausing, the end of a list and the gaps between items.
#include <gtest/gtest.h>

#include "document/bookmarks/bookmark_list.h"
#include "document/helpers/file_names.h"
#include "tests/document/document_fixture.h"

namespace {

using testing_support::Bytes;
using testing_support::DocumentFixture;
using testing_support::numpy_python;
using testing_support::run_tool;

// Two ways of checking the device's record: as a WAV file that numpy compares with several items
// joined, or as a count of openings that shows whether the device was kept from item to item.
// Tests on small mono files mostly compare the recorded bytes directly.
class PlaybackRoadTest : public DocumentFixture {
  protected:
    // The device's record as a WAV file (the sound a listener heard), for python to compare.
    std::string played_wav(int channels, int rate) {
        const std::string out = path("played.wav");
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
        // function has to return the path.
        EXPECT_TRUE(testing_support::python_write_wav(out, channels, 2, rate, m_backend->played()));
        return out;
    }
    // python's wave and numpy: the played file equals the given files' samples joined (exit code 0).
    static testing_support::ToolResult compare_with_joined(const std::string& played,
                                                           const std::vector<std::string>& parts) {
        // Both sides are read as little-endian 16-bit values in file order, so a swapped channel
        // or a shift by one sample counts as a difference. The two lengths are printed first,
        // which lets the output tell lost or added sound from altered sound.
        const std::string script =
            "import sys, wave, numpy\n"
            "def samples(p):\n"
            "    w = wave.open(p, 'rb'); d = w.readframes(w.getnframes()); w.close()\n"
            "    return numpy.frombuffer(d, dtype='<i2')\n"
            "played = samples(sys.argv[1])\n"
            "joined = numpy.concatenate([samples(p) for p in sys.argv[2:]])\n"
            "print(len(played), len(joined))\n"
            "sys.exit(0 if numpy.array_equal(played, joined) else 1)\n";
        // With "-c" python puts "-c" itself into sys.argv[0], so the played file is argv[1] and
        // the parts follow from argv[2] in the order in which they should have been heard.
        std::vector<std::string> argv = {numpy_python(), "-c", script, played};
        argv.insert(argv.end(), parts.begin(), parts.end());
        return run_tool(argv);
    }
    // Goes through the whole timeline, so a reopening at any join raises the count above 1.
    int opens() const {
        int n = 0;
        for (const auto& e : m_backend->output_timeline()) {
            n += e.kind == device::MemorySoundBackend::OutputEvent::Opened ? 1 : 0;
        }
        return n;
    }
};

TEST_F(PlaybackRoadTest, SequentialModePlaysTheListBackToBackWithTheWholeLastItem) {
    TLX_REQUIRE_NUMPY();
    write_pcm_wav("a.wav", 30000, 2, 44100, 1);
    write_pcm_wav("b.wav", 61111, 2, 44100, 2);
    write_pcm_wav("c.wav", 20001, 2, 44100, 3);
    Document& doc = document();
    doc.set_play_mode(PlaylistOnce);
    doc.set_playlist(L"", items({wpath("a.wav"), wpath("b.wav"), wpath("c.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    ASSERT_TRUE(run_until_stopped(20000));
    EXPECT_FALSE(doc.is_playing());
    EXPECT_TRUE(doc.is_ok());
    const auto r = compare_with_joined(played_wav(2, 44100), {path("a.wav"), path("b.wav"), path("c.wav")});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // One device for the whole list: the items of one format follow each other without a reopening.
    const auto timeline = m_backend->output_timeline();
    ASSERT_EQ(timeline.size(), 2u);
    EXPECT_EQ(timeline[0].kind, device::MemorySoundBackend::OutputEvent::Opened);
    EXPECT_EQ(timeline[1].kind, device::MemorySoundBackend::OutputEvent::Closed);
    // Together 111112 frames of two 16-bit channels, 4 bytes each, make 444448 bytes. The count
    // stands at the closing, so a device closed before the end of c.wav would show less.
    EXPECT_EQ(timeline[1].played_bytes, (30000u + 61111u + 20001u) * 4u);
}

TEST_F(PlaybackRoadTest, SingleModeStopsOnlyAfterEverySampleWasPlayed) {
    const Bytes data = write_pcm_wav("one.wav", 50000, 1, 22050);
    Document& doc = document();
    doc.set_play_mode(SingleOnce);
    // The file is listed twice, so a player that ran on into the next entry would record the data
    // two times and fail the comparison.
    doc.set_playlist(L"", items({wpath("one.wav"), wpath("one.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    ASSERT_TRUE(run_until_stopped(20000));
    EXPECT_EQ(m_backend->played(), data);
}

TEST_F(PlaybackRoadTest, RepeatModeWrapsToTheFirstItem) {
    const Bytes a = write_pcm_wav("a.wav", 8000, 1, 16000, 1);
    const Bytes b = write_pcm_wav("b.wav", 12000, 1, 16000, 2);
    Document& doc = document();
    doc.set_play_mode(PlaylistRepeat);
    doc.set_playlist(L"", items({wpath("a.wav"), wpath("b.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    // At 16 kHz a.wav lasts 0.5 s and b.wav 0.75 s; a, b and a again need 1.75 s, well inside the
    // 4 s.
    run(4000);
    EXPECT_TRUE(doc.is_playing());
    Bytes expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), a.begin(), a.end());
    const Bytes played = m_backend->played();
    // The repeat has gone on past the expected part, so only the start of the record is compared.
    // The size must be checked first, since std::equal with three iterators would read beyond a
    // shorter record.
    ASSERT_GE(played.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin()));
    EXPECT_EQ(opens(), 1);
    EXPECT_TRUE(doc.stop());
}

TEST_F(PlaybackRoadTest, SingleRepeatModePlaysTheItemAgainSampleForSample) {
    const Bytes a = write_pcm_wav("a.wav", 8000, 1, 16000, 1);
    write_pcm_wav("b.wav", 12000, 1, 16000, 2);
    Document& doc = document();
    doc.set_play_mode(SingleRepeat);
    doc.set_playlist(L"", items({wpath("a.wav"), wpath("b.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    run(2000);  // a.wav lasts half a second
    EXPECT_TRUE(doc.is_playing());
    // Three rounds need 1.5 s of the 2 s run. Had the list moved on, b.wav's samples would stand
    // where the second round begins.
    Bytes expected = a;
    expected.insert(expected.end(), a.begin(), a.end());
    expected.insert(expected.end(), a.begin(), a.end());
    const Bytes played = m_backend->played();
    ASSERT_GE(played.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin())) << "b.wav never follows";
    EXPECT_EQ(opens(), 1);
    EXPECT_TRUE(doc.stop());
}

// A lost device plays nothing more of the item: playback stops within a few ticks, whether the item
// still had sound to read or was only playing out what the player held, and the next item starts with
// its own first sample.
TEST_F(PlaybackRoadTest, ALostDeviceStopsPlaybackAndTheNextItemStartsClean) {
    // The 64000 frames last 4 s and the 32000 last 2 s, so about 3.5 s and 1.3 s are still unheard
    // when the device goes.
    struct Case {
        const char* name;
        int mode;
        int frames;  // of 16 kHz mono
        int lost_after_ms;
    };
    for (const Case& c : {Case{"in a list, with sound still to read", PlaylistOnce, 64000, 500},
                          Case{"a single item, while its last buffers play out", SingleOnce, 32000, 700}}) {
        SCOPED_TRACE(c.name);
        // The document of the round before goes first, as long.wav is then written again under the
        // same name with another length.
        m_document.reset();
        write_pcm_wav("long.wav", c.frames, 1, 16000, 1);
        const Bytes next = write_pcm_wav("next.wav", 4000, 1, 16000, 2);
        Document& doc = document();
        doc.set_play_mode(c.mode);
        doc.set_playlist(L"", items({wpath("long.wav"), wpath("next.wav")}), 0, false);
        ASSERT_TRUE(doc.play_item(0));
        run(c.lost_after_ms);
        // Without this check an item that had ended by itself would also pass the expectation
        // after the loss.
        ASSERT_TRUE(doc.is_playing());
        m_backend->lose_devices();
        run(3 * kTickMs);
        EXPECT_FALSE(doc.is_playing());
        // Emptied after the loss and before the next start, so that leftovers of long.wav played
        // in front of next.wav would show up in the final comparison.
        m_backend->clear_played();
        doc.set_play_mode(SingleOnce);
        ASSERT_TRUE(doc.play_item(1));
        ASSERT_TRUE(run_until_stopped(5000));
        EXPECT_EQ(m_backend->played(), next);
    }
}

TEST_F(PlaybackRoadTest, SeekByClampsToTheFile) {
    write_pcm_wav("long.wav", 3 * 8000, 1, 8000);
    Document& doc = document();
    doc.set_playlist(L"", items({wpath("long.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    // Paused, so that playback cannot move the position between a seek and the check that follows
    // it.
    doc.pause();
    doc.player().sync();
    ASSERT_TRUE(doc.seek_by(-30.0));
    EXPECT_EQ(doc.get_position(), 0);
    ASSERT_TRUE(doc.seek_by(100.0));
    EXPECT_EQ(doc.get_position(), doc.get_length());
    EXPECT_DOUBLE_EQ(doc.get_position_seconds(), 3.0);
    ASSERT_TRUE(doc.seek_to_fraction(0.5));
    // Positions count bytes: 24000 mono frames of 2 bytes make a length of 48000, and half of that
    // is 24000, which is also the frame count only by coincidence.
    EXPECT_EQ(doc.get_position(), 3 * 8000);
    doc.stop();
}

// A seek back while the end of the item is still being heard plays on from there.
TEST_F(PlaybackRoadTest, ASeekWhileTheTailPlaysGoesOnFromTheNewPlace) {
    const Bytes data = write_pcm_wav("tail.wav", 8000, 1, 8000);
    Document& doc = document();
    doc.set_playlist(L"", items({wpath("tail.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    // Waits until the reader has delivered the whole file and the null processor has run dry, so
    // the seek falls into the tail. The limit of 100 steps keeps the loop from running forever if
    // that state is never reached.
    for (int i = 0;
         i < 100 && !(doc.play_chain()->get_reader()->is_finished() && doc.null_processor().ran_dry()); ++i) {
        run(kStepMs);
    }
    ASSERT_TRUE(doc.is_playing());  // the stop waits until the tail has been heard
    ASSERT_TRUE(doc.seek_to_fraction(0.5));
    ASSERT_TRUE(run_until_stopped(10000));
    // The item is 16000 bytes long and the seek goes to byte 8000. The tail is not cut off by the
    // seek, so the record holds the whole item and then its second half, 24000 bytes.
    Bytes expected = data;
    expected.insert(expected.end(), data.begin() + 8000, data.end());
    EXPECT_EQ(m_backend->played(), expected);
}

TEST_F(PlaybackRoadTest, PauseAndResumeLoseNothing) {
    const Bytes data = write_pcm_wav("p.wav", 3 * 11025, 2, 11025);
    Document& doc = document();
    doc.set_playlist(L"", items({wpath("p.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    // The item lasts 3 s, so the pause at 0.6 s falls where much of it is still to come.
    run(600);
    ASSERT_TRUE(doc.pause());
    EXPECT_TRUE(doc.is_paused());
    doc.player().sync();
    // Taken after the sync and compared after 2 s more of running: not one byte may be added
    // during the pause.
    const size_t before = m_backend->played_size();
    run(2000);
    EXPECT_EQ(m_backend->played_size(), before);
    EXPECT_TRUE(doc.is_playing());  // a paused item does not end
    ASSERT_TRUE(doc.resume());
    EXPECT_FALSE(doc.is_paused());
    ASSERT_TRUE(run_until_stopped(20000));
    EXPECT_EQ(m_backend->played(), data);
}

TEST_F(PlaybackRoadTest, StopDropsTheRestAndTheNextItemStartsClean) {
    write_pcm_wav("x.wav", 40000, 1, 8000, 1);
    const Bytes y = write_pcm_wav("y.wav", 4000, 1, 8000, 2);
    Document& doc = document();
    UserSettings s = doc.settings();
    s.equalizer[0] = EqualizerBand(1000.0, 6.0, 1.0, true);
    doc.set_settings(s);
    doc.apply_equalizers();
    doc.set_playlist(L"", items({wpath("x.wav"), wpath("y.wav")}), 0, false);
    ASSERT_TRUE(doc.play_item(0));
    run(1000);
    ASSERT_TRUE(doc.stop());
    // Runs on after the stop before the record is emptied, so whatever still arrives from x.wav in
    // this time is not counted against y.wav.
    run(400);
    m_backend->clear_played();
    // With the band off, y.wav must pass unchanged and can be compared byte for byte. The changed
    // settings have to be set before apply_equalizers, since s is only a local copy.
    s.equalizer[0].active = false;
    doc.set_settings(s);
    doc.apply_equalizers();
    ASSERT_TRUE(doc.play_item(1));
    ASSERT_TRUE(run_until_stopped(10000));
    EXPECT_EQ(m_backend->played(), y);  // nothing the equalizer held of x comes first
}

TEST_F(PlaybackRoadTest, ARoutedItemInRepeatModeStopsAfterItsRanges) {
    const Bytes data = write_pcm_wav("r.wav", 8000, 1, 8000);
    BookmarkList marks;
    // Marks are byte positions, and only B is flagged. Its range runs to the next mark, so 4000 up
    // to but not including 10000 is played, 6000 of the 16000 bytes.
    marks.insert(0, L"A", false);
    marks.insert(4000, L"B", true);
    marks.insert(10000, L"C", false);
    // Saved under the name derived from the wave file, and before the item is played with the
    // list's last argument true, so that its ranges are found.
    ASSERT_TRUE(marks.save(bookmark_file_name(wpath("r.wav"))));
    Document& doc = document();
    doc.set_play_mode(PlaylistRepeat);
    // The same file stands in the list twice and the mode repeats, so going on to the next entry
    // or wrapping round would add a second range to the record.
    doc.set_playlist(L"", items({wpath("r.wav"), wpath("r.wav")}), 0, true);
    ASSERT_TRUE(doc.play_item(0));
    ASSERT_TRUE(run_until_stopped(10000));
    EXPECT_EQ(m_backend->played(), Bytes(data.begin() + 4000, data.begin() + 10000));
}

}  // namespace
