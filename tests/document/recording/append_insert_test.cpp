// Recording behind, over and into an existing file: the append's mark at the old end, the overwrite's
// stale marks gone, the insert's head + recording + tail with its mark list, no temporary files left,
// and a merge that cannot be written (a full volume) keeping the user's file whole.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>

#include "document/bookmarks/bookmark_list.h"
#include "document/chains/create_play_chain.h"
#include "document/helpers/file_names.h"
#include "foundation/file_info.h"
#include "tests/document/recording_fixture.h"

namespace {

using testing_support::Bytes;
using testing_support::RecordingFixture;

constexpr int kRate = 22050;

Bytes slice(const Bytes& bytes, size_t from, size_t to) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class AppendInsertTest : public RecordingFixture {
  protected:
    // A PCM file of `frames` of the test signal, with marks at the given positions (bytes).
    Bytes make_target(const std::string& path, int frames, const std::vector<int32_t>& marks,
                      int variant = 2) {
        const Bytes data = testing_support::to_bytes(testing_support::test_signal(frames, 1, kRate, variant));
        EXPECT_TRUE(testing_support::python_write_wav(path, 1, 2, kRate, data));
        if (!marks.empty()) {
            BookmarkList list;
            for (int32_t m : marks) {
                list.add_mark(m, L"M" + std::to_wstring(m));
            }
            EXPECT_TRUE(list.save(bookmark_file_name(device::decode_file_name(path))));
        }
        return data;
    }
};

TEST_F(AppendInsertTest, AppendWritesBehindTheOldEndAndMarksIt) {
    const std::string path = m_home.documents() + "/memo.wav";
    const Bytes old_data = make_target(path, kRate, {1000});
    const Bytes added = testing_support::to_bytes(testing_support::test_signal(kRate / 2, 1, kRate, 3));
    m_backend->supply_capture(added);
    ASSERT_TRUE(document().record_append(device::decode_file_name(path)));
    // Saved before the recording begins.
    const BookmarkList before(bookmark_file_name(device::decode_file_name(path)));
    ASSERT_EQ(before.mark_count(), 2);
    EXPECT_EQ(before.mark(1).position, static_cast<int32_t>(old_data.size()));
    EXPECT_EQ(before.mark(1).name, L"Bookmark");
    record_for(800);
    document().stop(nullptr);
    EXPECT_EQ(testing_support::find_chunk(testing_support::read_file(path), "data"),
              joined({old_data, added}));
}

TEST_F(AppendInsertTest, OverwriteReplacesTheSoundAndDropsItsMarks) {
    const std::string path = m_home.documents() + "/memo.wav";
    make_target(path, kRate, {1000, 4000});
    const Bytes fresh = testing_support::to_bytes(testing_support::test_signal(kRate / 4, 1, kRate, 4));
    m_backend->supply_capture(fresh);
    ASSERT_TRUE(document().record_overwrite(device::decode_file_name(path)));
    record_for(600);
    document().stop(nullptr);
    EXPECT_EQ(testing_support::find_chunk(testing_support::read_file(path), "data"), fresh);
    EXPECT_FALSE(std::filesystem::exists(path + ".bm"));
}

// Marks A < P < B in the target, a recording of N bytes with a mark at r: the target's marks become
// A, "Bookmark" at P, P + r, "Bookmark" at P + N, B + N, and its sound head + recording + tail.
TEST_F(AppendInsertTest, InsertMergesTheRecordingAndTheMarks) {
    const std::string path = m_home.documents() + "/memo.wav";
    const int32_t a = 2000, p = 20000, b = 30000;
    const Bytes target = make_target(path, kRate, {a, b});
    const Bytes recording = testing_support::to_bytes(testing_support::test_signal(kRate / 2, 1, kRate, 5));
    m_backend->supply_capture(recording);
    ASSERT_TRUE(document().record_insert(device::decode_file_name(path), p));
    EXPECT_EQ(document().get_title(), L"insert1.tmp for memo.wav");
    record_for(400);
    document().add_bookmark();
    ASSERT_EQ(document().bookmarks().mark_count(), 1);
    const int32_t r = document().bookmarks().mark(0).position;
    ASSERT_GT(r, 0);
    record_for(400);
    ASSERT_TRUE(document().stop(nullptr));
    const int32_t n = static_cast<int32_t>(recording.size());

    EXPECT_EQ(testing_support::find_chunk(testing_support::read_file(path), "data"),
              joined({slice(target, 0, p), recording, slice(target, p, target.size())}));
    const BookmarkList marks(bookmark_file_name(device::decode_file_name(path)));
    std::vector<int32_t> positions;
    for (const Bookmark& m : marks.marks) {
        positions.push_back(m.position);
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{a, p, p + r, p + n, b + n}));
    EXPECT_EQ(marks.mark(1).name, L"Bookmark");
    EXPECT_EQ(marks.mark(3).name, L"Bookmark");
    EXPECT_EQ(names_in(m_home.documents()), (std::vector<std::string>{"memo.wav", "memo.wav.bm"}));
    EXPECT_EQ(document().get_record_file(), L"");
}

// A crash can leave a WAV whose header claims more sound than the file holds. An insert merges what is
// there: at a place inside it, or, at a place the header promised but the file lacks, behind its end.
TEST_F(AppendInsertTest, InsertIntoAFileCutShortMergesWhatItHolds) {
    struct Case {
        const char* name;
        int32_t position;
    };
    const size_t held = 30000;  // of the 44100 data bytes the header claims
    for (const Case& c : {Case{"inside what it holds", 10000}, Case{"past what it holds", 40000}}) {
        SCOPED_TRACE(c.name);
        const std::string path = m_home.documents() + "/memo.wav";
        const Bytes target = make_target(path, kRate, {});
        const Bytes whole_file = testing_support::read_file(path);
        const size_t data_offset = whole_file.size() - target.size();
        std::filesystem::resize_file(path, data_offset + held);
        const Bytes recording =
            testing_support::to_bytes(testing_support::test_signal(kRate / 4, 1, kRate, 5));
        m_backend->supply_capture(recording);
        ASSERT_TRUE(document().record_insert(device::decode_file_name(path), c.position));
        record_for(400);
        ASSERT_TRUE(document().stop(nullptr));

        const size_t start = std::min(static_cast<size_t>(c.position), held);
        EXPECT_EQ(testing_support::find_chunk(testing_support::read_file(path), "data"),
                  joined({slice(target, 0, start), recording, slice(target, start, held)}));
        const BookmarkList marks(bookmark_file_name(device::decode_file_name(path)));
        ASSERT_EQ(marks.mark_count(), 2);
        EXPECT_EQ(marks.mark(0).position, static_cast<int32_t>(start));
        EXPECT_EQ(marks.mark(1).position, static_cast<int32_t>(start + recording.size()));
        EXPECT_EQ(names_in(m_home.documents()), (std::vector<std::string>{"memo.wav", "memo.wav.bm"}));
        FileInfo(device::decode_file_name(path)).remove();
        FileInfo(bookmark_file_name(device::decode_file_name(path))).remove();
    }
}

// The played file and its reader's position are taken before the insert's stop ends playback.
TEST_F(AppendInsertTest, InsertAtThePlayPositionTakesThePlayedFile) {
    EXPECT_FALSE(document().record_insert_at_play_position());
    const std::string path = m_home.documents() + "/memo.wav";
    const Bytes target = make_target(path, 2 * kRate, {});
    document().set_playlist(m_home.wdocuments(), items({device::decode_file_name(path)}), 0, false);
    ASSERT_TRUE(document().play_item(0));
    run(400);
    const int32_t position = document().play_chain()->get_reader()->get_position();
    ASSERT_GT(position, 0);
    const Bytes recording = testing_support::to_bytes(testing_support::test_signal(kRate / 4, 1, kRate, 9));
    m_backend->supply_capture(recording);
    ASSERT_TRUE(document().record_insert_at_play_position());
    EXPECT_FALSE(document().is_playing());
    EXPECT_EQ(document().get_title(), L"insert1.tmp for memo.wav");
    record_for(500);
    document().stop(nullptr);
    EXPECT_EQ(testing_support::find_chunk(testing_support::read_file(path), "data"),
              joined({slice(target, 0, size_t(position)), recording,
                      slice(target, size_t(position), target.size())}));
}

// The merged file does not fit on the volume: the target, its marks and the recording stay.
TEST_F(AppendInsertTest, AFailedMergeKeepsTheUsersFileWhole) {
    const std::string volume = m_home.file("small");
    std::filesystem::create_directories(volume);
    if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=128k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    }
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{volume};
    const std::string path = volume + "/memo.wav";
    const Bytes target = make_target(path, 20000, {2000});
    const Bytes marks_before = testing_support::read_file(path + ".bm");
    const Bytes file_before = testing_support::read_file(path);
    m_backend->supply_capture(testing_support::to_bytes(testing_support::test_signal(kRate, 1, kRate, 6)));
    ASSERT_TRUE(document().record_insert(device::decode_file_name(path), 10000));
    record_for(1300);
    document().stop(nullptr);
    EXPECT_EQ(testing_support::read_file(path), file_before);
    EXPECT_EQ(testing_support::read_file(path + ".bm"), marks_before);
    EXPECT_EQ(names_in(volume), (std::vector<std::string>{"insert1.tmp", "memo.wav", "memo.wav.bm"}));
}

}  // namespace

namespace {

// The coded formats merge in their own units: GSM and MS ADPCM blocks, MP3 frames (byte offsets).
TEST_F(AppendInsertTest, InsertIntoCodedFilesCopiesWholeUnits) {
    struct Case {
        const wchar_t* codec;
        int rate;
        int bit_rate;
    };
    for (const Case& c :
         {Case{L"GSM", 8000, 13000}, Case{L"ADPCM", 22050, 88000}, Case{L"mp3", 22050, 32000}}) {
        SCOPED_TRACE(device::encode_file_name(c.codec));
        use_format(c.codec, c.rate, c.bit_rate);
        m_backend->supply_capture(
            testing_support::to_bytes(testing_support::test_signal(c.rate, 1, c.rate, 7)));
        ASSERT_TRUE(document().record(m_home.wdocuments()));
        const std::wstring target = document().get_record_file();
        record_for(1300);
        document().stop(nullptr);
        auto before = create_play_chain(target, nullptr);
        ASSERT_TRUE(before);
        const int length = before->get_reader()->get_length();
        before->get_reader()->seek_seconds(0.5);
        const int position = before->get_reader()->get_position();
        before.reset();

        m_backend->supply_capture(
            testing_support::to_bytes(testing_support::test_signal(c.rate / 2, 1, c.rate, 8)));
        ASSERT_TRUE(document().record_insert(target, position));
        record_for(800);
        document().stop(nullptr);
        auto after = create_play_chain(target, nullptr);
        ASSERT_TRUE(after);
        EXPECT_GT(after->get_reader()->get_length(), length);
        EXPECT_NEAR(after->get_reader()->get_length_seconds(), 1.5, 0.2);
        const BookmarkList marks(bookmark_file_name(target));
        ASSERT_EQ(marks.mark_count(), 2);
        // MP3 inserts at the first frame boundary from the position on.
        EXPECT_GE(marks.mark(0).position, position);
        EXPECT_LT(marks.mark(0).position, position + 200);
        const std::vector<std::string> names = names_in(m_home.documents());
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [](const std::string& n) { return n.rfind("insert", 0) == 0; }),
                  0);
        after.reset();
        FileInfo(target).remove();
        FileInfo(bookmark_file_name(target)).remove();
    }
}

}  // namespace
