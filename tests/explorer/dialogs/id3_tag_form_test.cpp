// The ID3 tag form on the default dialog skin: the genre list's order, the track rule, what the form
// shows for a tag and gives back, and a tag written from the form read back by id3tool and mp3info with
// the audio before the tag unchanged.
#include "explorer/dialogs/id3_tag_form.h"

#include <cmath>
#include <vector>

#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/formats/mp3/file_writer_mp3.h"
#include "audio/pipeline/connect.h"
#include "tests/explorer/dialogs/explorer_forms_fixture.h"
#include "tests/explorer/dialogs/wav_file.h"

namespace explorer_testing {
namespace {

using testing_support::TestHome;

// The form is built inside each test and not in SetUp, because `use_screen` replaces
// `m_properties`, `m_shell` and `m_screen`: a form made before a further `use_screen` call would
// hold a dangling properties pointer.
class Id3TagFormTest : public ExplorerFormsTest {
  protected:
    void SetUp() override {
        ExplorerFormsTest::SetUp();
        use_screen({240, 320}, "skins/settings/settings.skin");
    }
    // Reads the text in the visible frame, not the selected id, so the tests see how an id maps to
    // what the user is shown.
    std::wstring shown_genre(Id3TagForm& form) { return form.genre().get_frame().get_text(); }

    // One second of a 440 Hz tone at 44.1 kHz stereo, 128 kbit/s, by our encoder.
    std::string make_mp3(const std::string& name) {
        const std::string path = m_home.file(name);
        audio::FileWriterMP3 writer(device::decode_file_name(path), false);
        audio::EncoderMP3 encoder(128000);
        audio::connect<audio::MP3Data>(&encoder, &writer);
        // Interleaved stereo: 88200 values are 44100 pairs, one second.
        std::vector<int16_t> pcm(44100 * 2);
        for (size_t i = 0; i < pcm.size(); ++i) {
            // The integer division `i / 2` gives both channels of a pair the same value: i = 200
            // and i = 201 both take the sine at pair 100.
            pcm[i] = static_cast<int16_t>(8000 * std::sin(double(i / 2) * 2 * M_PI * 440 / 44100));
        }
        // The buffer length is in bytes: 88200 samples x 2 = 176400.
        encoder.on_data(audio::PCMData(SharedBuffer::create_copy(static_cast<int>(pcm.size() * 2),
                                                                 reinterpret_cast<uint8_t*>(pcm.data())),
                                       2, 16, 44100));
        // The order matters: finish while the writer is still connected, so that the last encoded
        // data reaches it, then disconnect, then close the file.
        encoder.finish();
        audio::connect<audio::MP3Data>(&encoder, nullptr);
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this
        // helper returns a string.
        EXPECT_TRUE(writer.close());
        return path;
    }
};

TEST(GenreList, SortedByNameWithNoneFirst) {
    const std::vector<Genre>& genres = sorted_genres();
    ASSERT_EQ(genres.size(), 149u);
    const wchar_t* first[] = {L"<none>",    L"A Cappella", L"Acid",      L"Acid Jazz",
                              L"Acid Punk", L"Acoustic",   L"Alt. Rock", L"Alternative"};
    for (size_t i = 0; i < std::size(first); ++i) {
        EXPECT_EQ(genres[i].name, first[i]) << i;
    }
    EXPECT_EQ(genres[0].id, 255);
    EXPECT_EQ(genres[147].name, L"Trip-Hop");
    EXPECT_EQ(genres[148].name, L"Vocal");
    // A name that is not found gives 149, so a missing "JPop" or "Jazz" fails one of the
    // comparisons below.
    const auto at = [&](const wchar_t* name) {
        for (size_t i = 0; i < genres.size(); ++i) {
            if (genres[i].name == name)
                return i;
        }
        return genres.size();
    };
    // The order is case-sensitive: 'P' sorts before 'a', so "JPop" precedes "Jazz"; ignoring case
    // would swap them.
    EXPECT_LT(at(L"JPop"), at(L"Jazz"));
    EXPECT_LT(at(L"Jazz"), at(L"Jazz+Funk"));
    // The range check comes before the indexing and has to stop the test. With 149 entries, 149
    // allowed ids and no repeats, each id is there exactly once.
    std::vector<bool> seen(256);
    for (const Genre& g : genres) {
        ASSERT_TRUE(g.id == 255 || (g.id >= 0 && g.id <= 147)) << g.id;
        EXPECT_FALSE(seen[g.id]) << g.id;
        seen[g.id] = true;
    }
}

TEST(TrackText, TheTrackRule) {
    // The second argument, 9, is the track to keep. Blank text or a lone sign keeps it; other text
    // gives its leading number held to 0..255, or 0 when it starts with no number.
    const struct {
        const wchar_t* text;
        int track;
    } cases[] = {
        {L"", 9},
        {L"   ", 9},
        {L"+", 9},
        {L"-", 9},
        {L"x", 0},
        {L"a7", 0},
        {L" +7", 7},
        {L"12a", 12},
        {L"007", 7},
        {L"255", 255},
        {L"300", 255},
        {L"-1", 0},
        {L"99999999999999", 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(track_from_text(c.text, 9), c.track) << device::encode_file_name(c.text);
    }
}

TEST_F(Id3TagFormTest, ShowsTheTagsGenreAndGivesTheControlsBack) {
    Id3TagForm form(nullptr, m_properties.get());
    const struct {
        bool present;
        int genre;
        const wchar_t* shown;
        int back;
    } cases[] = {{true, 255, L"<none>", 255},
                 {true, 17, L"Rock", 17},
                 {true, 148, L"<none>", 255},
                 {true, 0, L"Blues", 0},
                 {false, 0, L"<none>", 255}};
    for (const auto& c : cases) {
        audio::Id3v1Tag tag;
        tag.present = c.present;
        tag.genre = c.genre;
        tag.track = 0;
        form.fill(tag);
        EXPECT_EQ(shown_genre(form), c.shown) << c.genre;
        EXPECT_EQ(form.edit_control(L"txtTrack").get_text(), L"0");
        form.read_back(tag);
        EXPECT_EQ(tag.genre, c.back) << c.genre;
    }
}

TEST_F(Id3TagFormTest, ClosingWithoutOkAnswersFalseButTheRecordHoldsTheEdits) {
    Id3TagForm form(nullptr, m_properties.get());
    audio::Id3v1Tag tag;
    tag.present = true;
    tag.title = L"Old";
    tag.track = 4;
    // Queued before `edit`, because the step runs inside the modal loop that `edit` starts.
    script({[&] {
        form.edit_control(L"txtTitle").set_text(L"New");
        form.edit_control(L"txtTrack").set_text(L"");
        form.close();
    }});
    EXPECT_FALSE(form.edit(tag));
    // A false answer does not mean an untouched record: a caller that wants to discard the edits
    // needs its own copy.
    EXPECT_EQ(tag.title, L"New");
    EXPECT_EQ(tag.track, 4) << "an empty track text keeps the track";
}

TEST_F(Id3TagFormTest, ATagWrittenFromTheFormReadsBackWithOutsideTools) {
    const std::string path = make_mp3("song.mp3");
    // Taken before tagging, as the reference for the comparison after the write.
    const std::string audio_bytes = TestHome::read(path);
    ASSERT_GT(audio_bytes.size(), 1000u);
    use_screen({480, 640}, "skins/settings/settings.skin");
    Id3TagForm form(nullptr, m_properties.get());
    audio::Id3v1Tag tag(device::decode_file_name(path));
    // No tag to begin with, so the write has to append one and not replace one.
    EXPECT_FALSE(tag.present);
    script({[&] {
        form.edit_control(L"txtTitle").set_text(L"Morning session at the harbour, take two");
        form.edit_control(L"txtArtist").set_text(L"The Dockside Quartet");
        form.edit_control(L"txtAlbum").set_text(L"Live at the Pier");
        form.edit_control(L"txtYear").set_text(L"2026");
        form.edit_control(L"txtTrack").set_text(L" +7");
        form.edit_control(L"txtComment").set_text(L"Recorded on the pier");
        form.genre().select_genre(17);
        // Painted first, so that the saved picture shows the texts just set.
        paint_now();
        keep_screen("id3tags-480x640");
        // Calls the OK handler directly; this is what makes `edit` answer true.
        form.on_click(form.find_control(L"btnOk"), {});
    }});
    ASSERT_TRUE(form.edit(tag));
    ASSERT_TRUE(tag.write(device::decode_file_name(path)));
    const std::string written = TestHome::read(path);
    // An ID3v1 tag is a fixed block of 128 bytes at the end of the file.
    ASSERT_EQ(written.size(), audio_bytes.size() + 128);
    EXPECT_EQ(written.substr(0, audio_bytes.size()), audio_bytes) << "the audio before the tag is unchanged";
    if (have_tool("id3tool")) {
        const std::string out = run_tool("id3tool '" + path + "'");
        // The title up to "harbour" is exactly 30 characters, the size of the field, so the comma
        // as the 31st must be gone.
        EXPECT_NE(out.find("Morning session at the harbour"), std::string::npos) << out;
        EXPECT_EQ(out.find("Morning session at the harbour,"), std::string::npos) << "cut to 30 bytes";
        EXPECT_NE(out.find("The Dockside Quartet"), std::string::npos) << out;
        EXPECT_NE(out.find("Live at the Pier"), std::string::npos) << out;
        EXPECT_NE(out.find("2026"), std::string::npos) << out;
        EXPECT_NE(out.find("Rock"), std::string::npos) << out;
    }
    if (have_tool("mp3info")) {
        const std::string out = run_tool("mp3info -p '%t|%a|%l|%y|%n|%g|%c' '" + path + "'");
        // The whole line is compared, so the track typed as " +7" must come out as a plain 7 and
        // genre 17 as "Rock".
        EXPECT_EQ(out,
                  "Morning session at the harbour|The Dockside Quartet|Live at the Pier|2026|7|Rock|Recorded "
                  "on the pier");
    }
}

}  // namespace
}  // namespace explorer_testing
