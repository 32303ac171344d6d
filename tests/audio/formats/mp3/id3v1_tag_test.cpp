// ID3v1 tags: read what id3tool writes, write what mp3info reads, and never touch the audio in front of
// the tag.
#include "audio/formats/mp3/id3v1_tag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/text_conversion.h"
#include "tests/support/mp3_streams.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace {

using testing_support::Bytes;

// 128 tag bytes with the fields placed by hand.
Bytes raw_tag(const std::string& title, const Bytes& comment30, uint8_t genre = 0) {
    // Bytes left at zero read as empty fields. Each text is copied at no more than 30 bytes, so a
    // long one cannot spill into the field behind it.
    Bytes tag(128, 0);
    std::memcpy(tag.data(), "TAG", 3);
    std::memcpy(&tag[3], title.data(), std::min<size_t>(title.size(), 30));
    // The field covers bytes 97 to 126, so the last byte of comment30 lands on 126, just before
    // the genre. A test can place a track number there.
    std::memcpy(&tag[97], comment30.data(), std::min<size_t>(comment30.size(), 30));
    tag[127] = genre;
    return tag;
}

class Id3v1TagTest : public testing::Test {
  protected:
    // Returns the wide path that Id3v1Tag takes and keeps the narrow one in m_path for the tools
    // and read_file. Calls with the default name share one path, so m_path stands for the latest
    // file.
    std::wstring make(const Bytes& bytes, const std::string& name = "tagged.mp3") {
        m_path = m_dir.file(name);
        testing_support::write_file(m_path, bytes);
        return liba::to_wstring(m_path.c_str());
    }
    // Audio whose last bytes hold the letters "TAG" (as coded data may), so a search for "TAG" near the
    // end of the file would find them.
    static Bytes audio_with_tag_letters() {
        Bytes audio = testing_support::repeat(testing_support::silent_frame_44k(), 8);
        // Eight frames of 417 bytes make 3336, so the letters start at 3036, while a real tag
        // would have to start at 3208, 128 bytes before the end.
        std::memcpy(&audio[audio.size() - 300], "TAGxyz", 6);
        return audio;
    }
    testing_support::TempDir m_dir;
    std::string m_path;
};

TEST_F(Id3v1TagTest, ReadsWhatId3toolWrites) {
    TLX_REQUIRE_TOOL("id3tool");
    const std::wstring path = make(audio_with_tag_letters());
    // STAGE and VINTAGE put the letters "TAG" inside the fields too, so a reader that searches for
    // them instead of looking 128 bytes before the end could start in the middle of the tag.
    const auto result =
        testing_support::run_tool({"id3tool", "-t", "A STAGE title", "-r", "Some Artist", "-a", "An Album",
                                   "-y", "1999", "-n", "VINTAGE note", "-c", "7", "-g", "17", m_path});
    ASSERT_EQ(result.exit_code, 0);
    const audio::Id3v1Tag tag(path);
    EXPECT_TRUE(tag.present);
    EXPECT_EQ(tag.title, L"A STAGE title");
    EXPECT_EQ(tag.artist, L"Some Artist");
    EXPECT_EQ(tag.album, L"An Album");
    EXPECT_EQ(tag.year, L"1999");
    EXPECT_EQ(tag.comment, L"VINTAGE note");
    EXPECT_EQ(tag.track, 7);
    EXPECT_EQ(tag.genre, 17);
}

TEST_F(Id3v1TagTest, WritesWhatMp3infoReads) {
    TLX_REQUIRE_TOOL("mp3info");
    const std::wstring path = make(audio_with_tag_letters());
    audio::Id3v1Tag tag;
    tag.title = L"Title with TAG in it";
    tag.artist = L"Artist";
    tag.album = L"Album";
    tag.year = L"2026";
    tag.comment = L"Comment";
    tag.track = 12;
    tag.genre = 8;
    ASSERT_TRUE(tag.write(path));
    const auto result = testing_support::run_tool({"mp3info", "-p", "%t|%a|%l|%y|%c|%n", m_path});
    ASSERT_EQ(result.exit_code, 0);
    // The format string does not ask for the genre, so this comparison says nothing about it.
    EXPECT_EQ(result.output, "Title with TAG in it|Artist|Album|2026|Comment|12");
}

TEST_F(Id3v1TagTest, WritingNeverOverwritesTheAudio) {
    const Bytes audio = audio_with_tag_letters();
    const std::wstring path = make(audio);
    EXPECT_FALSE(audio::Id3v1Tag(path).present);  // the letters in the audio are no tag
    audio::Id3v1Tag tag;
    tag.title = L"A STAGE title";
    tag.comment = L"VINTAGE TAG";
    ASSERT_TRUE(tag.write(path));
    Bytes file = testing_support::read_file(m_path);
    // The first write finds no tag and appends one: 3336 bytes grow to 3464. The second must find
    // that tag and leave the size unchanged.
    ASSERT_EQ(file.size(), audio.size() + 128);
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), file.begin()));
    // Written again, over the tag in place, whatever its texts hold.
    tag.title = L"Second";
    // The same object is written with only its title changed, so the comment has to survive the
    // rewrite.
    ASSERT_TRUE(tag.write(path));
    file = testing_support::read_file(m_path);
    ASSERT_EQ(file.size(), audio.size() + 128);
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), file.begin()));
    const audio::Id3v1Tag read(path);
    EXPECT_EQ(read.title, L"Second");
    EXPECT_EQ(read.comment, L"VINTAGE TAG");
    // No track was set, and the comment is too short to reach the last byte of its field, so
    // nothing there may be read as a number.
    EXPECT_EQ(read.track, 0);
}

TEST_F(Id3v1TagTest, WritingToAMissingFileDoesNotCreateIt) {
    const std::string missing = m_dir.file("missing.mp3");
    audio::Id3v1Tag tag;
    tag.title = L"x";
    EXPECT_FALSE(tag.write(liba::to_wstring(missing.c_str())));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(Id3v1TagTest, FieldsAreCutAtPaddingAndAtTheirWidth) {
    Bytes comment_with_track(30, 0);
    std::memcpy(comment_with_track.data(), "note", 4);
    // A zero at index 28 followed by a nonzero byte at 29 marks a track number, so this field
    // reads as "note" and track 7.
    comment_with_track[29] = 7;
    // With no zero at index 28, the last byte is text: thirty characters of comment and track 0.
    const Bytes full_comment(30, 'c');
    // The explicit length keeps the bytes behind the zero. Without it the string would end at "ab"
    // and the case would not show that reading stops there.
    std::string title_with_zero("ab\0cd", 5);
    const struct {
        const char* name;
        Bytes tag;
        std::wstring title;
        std::wstring comment;
        int track;
    } cases[] = {
        {"trailing blanks", raw_tag("four  \0 ", comment_with_track), L"four", L"note", 7},
        {"zero inside", raw_tag(title_with_zero, full_comment), L"ab", std::wstring(30, L'c'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = testing_support::repeat(testing_support::silent_frame_44k(), 2);
        file.insert(file.end(), c.tag.begin(), c.tag.end());
        const audio::Id3v1Tag tag(make(file));
        EXPECT_TRUE(tag.present);
        EXPECT_EQ(tag.title, c.title);
        EXPECT_EQ(tag.comment, c.comment);
        EXPECT_EQ(tag.track, c.track);
    }
    // A 31-character title is written cut to 30.
    const std::wstring path = make(testing_support::silent_frame_44k());
    audio::Id3v1Tag tag;
    tag.title = std::wstring(31, L'T');
    ASSERT_TRUE(tag.write(path));
    EXPECT_EQ(audio::Id3v1Tag(path).title, std::wstring(30, L'T'));
}

TEST_F(Id3v1TagTest, AFileTooShortForATagHasNone) {
    // The letters are in front, but five bytes cannot hold the 128 of a tag.
    EXPECT_FALSE(audio::Id3v1Tag(make({'T', 'A', 'G', 'x', 'y'})).present);
    EXPECT_FALSE(audio::Id3v1Tag(make({})).present);
    EXPECT_FALSE(audio::Id3v1Tag(liba::to_wstring(m_dir.file("none").c_str())).present);
}

}  // namespace
