// Routed play chains: only the ranges of the bookmark play list, in its order, and then the end.
#include "document/chains/router.h"

#include <gtest/gtest.h>

#include "audio/formats/mp3/mp3_header.h"
#include "document/chains/create_play_chain.h"
#include "tests/document/document_home.h"
#include "tests/support/codec_fixtures.h"
#include "tests/support/mp3_streams.h"
#include "tests/support/outside_tool.h"
#include "tests/support/wav_files.h"

namespace {

using testing_support::Bytes;

class RouterTest : public ::testing::Test {
  protected:
    // A 16-bit PCM WAV; its data bytes.
    Bytes wav(const std::string& name, int frames, int channels, int rate) {
        const Bytes data = testing_support::to_bytes(testing_support::test_signal(frames, channels, rate));
        EXPECT_TRUE(testing_support::python_write_wav(m_home.file(name), channels, 2, rate, data));
        return data;
    }
    static BookmarkList marks(const std::vector<int32_t>& positions, const std::vector<int32_t>& played) {
        BookmarkList list;
        for (int32_t p : positions) {
            list.insert(p, L"m", false);
        }
        for (int32_t p : played) {
            for (int i = 0; i < list.mark_count(); ++i) {
                if (list.mark(i).position == p) {
                    list.add_to_play_list(i);
                }
            }
        }
        return list;
    }
    // Everything the chain's PCM provider gives, pulled `frames` sample frames at a time.
    static Bytes pull_all(audio::PlayChain& chain, int frames, int* pulls = nullptr) {
        Bytes out;
        for (int i = 0; i < 100000; ++i) {
            const audio::PCMData block = chain.get_provider()->get_data(frames);
            if (block.empty()) {
                break;
            }
            EXPECT_EQ(block.buffer.length() % block.block_align(), 0);
            out.insert(out.end(), block.buffer.data(), block.buffer.data() + block.buffer.length());
            if (pulls != nullptr) {
                ++*pulls;
            }
        }
        return out;
    }

    testing_support::DocumentHome m_home;
};

TEST_F(RouterTest, PlaysExactlyTheRangeOfTheListedMarkThenEnds) {
    const Bytes data = wav("mono.wav", 4000, 1, 8000);  // 8000 bytes
    const BookmarkList list = marks({0, 1000, 5000}, {1000});
    auto chain = create_play_chain(m_home.wfile("mono.wav"), &list);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->get_codec_name(), L"PCM");
    EXPECT_FALSE(chain->get_reader()->is_finished());
    EXPECT_EQ(chain->get_reader()->get_position(), 1000);
    EXPECT_EQ(pull_all(*chain, 333), Bytes(data.begin() + 1000, data.begin() + 5000));
    EXPECT_TRUE(chain->get_reader()->is_finished());
    EXPECT_EQ(chain->get_reader()->get_position(), 8000);  // left standing at the end
}

TEST_F(RouterTest, AStereoRangeNeverSplitsASampleFrame) {
    const Bytes data = wav("stereo.wav", 3000, 2, 8000);  // 12000 bytes, 4 per frame
    const BookmarkList list = marks({0, 1000, 5002}, {1000});
    auto chain = create_play_chain(m_home.wfile("stereo.wav"), &list);
    ASSERT_NE(chain, nullptr);
    const Bytes played = pull_all(*chain, 777);
    EXPECT_EQ(played, Bytes(data.begin() + 1000, data.begin() + 5000));
    EXPECT_TRUE(chain->get_reader()->is_finished());
}

TEST_F(RouterTest, AMarkInsideASampleFramePlaysFromThatFrame) {
    // Marks of a hand-edited or foreign bookmark file need not lie on a frame (4 bytes here).
    const Bytes data = wav("inside.wav", 3000, 2, 8000);  // 12000 bytes
    struct Case {
        const char* what;
        std::vector<int32_t> played;
        Bytes expected;
    };
    const Case cases[] = {
        {"one range", {1002}, Bytes(data.begin() + 1000, data.begin() + 5000)},
        // The frame that holds the second mark plays once, in the second range.
        {"two ranges on end", {1002, 5002}, Bytes(data.begin() + 1000, data.end())},
        {"the last range", {5002}, Bytes(data.begin() + 5000, data.end())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BookmarkList list = marks({0, 1002, 5002}, c.played);
        auto chain = create_play_chain(m_home.wfile("inside.wav"), &list);
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(pull_all(*chain, 777), c.expected);
        EXPECT_TRUE(chain->get_reader()->is_finished());
    }
}

TEST_F(RouterTest, FollowsThePlayListOrderAndTheLastMarkPlaysToTheEnd) {
    const Bytes data = wav("order.wav", 4000, 1, 8000);
    BookmarkList list = marks({0, 1000, 5000}, {});
    list.add_to_play_list(2);  // the last mark first: to the end of the file
    list.add_to_play_list(0);
    auto chain = create_play_chain(m_home.wfile("order.wav"), &list);
    ASSERT_NE(chain, nullptr);
    Bytes expected(data.begin() + 5000, data.end());
    expected.insert(expected.end(), data.begin(), data.begin() + 1000);
    EXPECT_EQ(pull_all(*chain, 500), expected);
    // The list the chain was made from may change: the ranges being played do not.
    list.free_marks();
    EXPECT_TRUE(chain->get_reader()->is_finished());
}

TEST_F(RouterTest, AnEmptyPlayListEndsAtOnce) {
    wav("empty.wav", 1000, 1, 8000);
    const BookmarkList list = marks({0, 500}, {});
    auto chain = create_play_chain(m_home.wfile("empty.wav"), &list);
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->get_reader()->is_finished());
    EXPECT_TRUE(chain->get_provider()->get_data(100).empty());
}

TEST_F(RouterTest, SeekingOutOfTheRangeMovesOnToTheNextEntry) {
    const Bytes data = wav("seek.wav", 4000, 1, 8000);
    const BookmarkList list = marks({0, 2000, 4000, 6000}, {0, 4000});
    auto chain = create_play_chain(m_home.wfile("seek.wav"), &list);
    ASSERT_NE(chain, nullptr);
    chain->get_reader()->set_position(3000);  // between the two listed ranges
    EXPECT_EQ(pull_all(*chain, 400), Bytes(data.begin() + 4000, data.begin() + 6000));
}

// A routed MP3 read takes one whole frame from where the reader stands: a range plays the frames that
// begin inside it, and one that begins inside a frame plays the next frame whole (the reader finds
// the next header), however short the range. Silent frames of 417 bytes, 1152 stereo frames each.
TEST_F(RouterTest, Mp3RangesGiveWholeFrames) {
    const int f = 417;
    const Bytes mp3 = testing_support::repeat(testing_support::silent_frame_44k(), 20);
    testing_support::write_file(m_home.file("frames.mp3"), mp3);
    struct Case {
        const char* name;
        int32_t start, end;  // the listed mark and the next one
        size_t frames;
    };
    const Case cases[] = {
        {"frames 10 to 12 exactly", 10 * f, 13 * f, 3},
        {"from inside frame 10 to inside frame 12: frames 11 and 12", 10 * f + 5, 12 * f + 5, 2},
        {"shorter than a frame, at a frame's start", 3 * f, 3 * f + 40, 1},
        {"shorter than a frame, inside one: the next frame", 3 * f + 10, 3 * f + 50, 1},
        {"the last mark: to the end of the file", 17 * f, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> positions = {0, c.start};
        if (c.end >= 0) {
            positions.push_back(c.end);
        }
        const BookmarkList list = marks(positions, {c.start});
        auto chain = create_play_chain(m_home.wfile("frames.mp3"), &list);
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->get_codec_name(), L"mp3");
        EXPECT_EQ(pull_all(*chain, 16384).size(), c.frames * 1152 * 4);
        EXPECT_TRUE(chain->get_reader()->is_finished());
    }
    // Two ranges in one list: a short one and three frames.
    const BookmarkList both = marks({0, 3 * f + 10, 3 * f + 50, 10 * f, 13 * f}, {3 * f + 10, 10 * f});
    auto chain = create_play_chain(m_home.wfile("frames.mp3"), &both);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(pull_all(*chain, 16384).size(), 4u * 1152 * 4);
}

TEST_F(RouterTest, FormatsWithoutARoutedReaderGiveNoChain) {
    const BookmarkList list = marks({0}, {0});
    testing_support::write_file(m_home.file("not-audio.wma"), Bytes(4000, 0x5A));
    EXPECT_EQ(create_play_chain(m_home.wfile("not-audio.wma"), &list), nullptr);
    EXPECT_EQ(create_play_chain(m_home.wfile("missing.wav"), &list), nullptr);
    EXPECT_EQ(create_play_chain(m_home.wfile("missing.wav"), nullptr), nullptr);
    if (!testing_support::find_tool("mpcenc").empty()) {
        testing_support::write_test_wav(m_home.file("tone.wav"), 44100, 2, 44100);
        ASSERT_TRUE(testing_support::run_mpcenc(m_home.file("tone.wav"), m_home.file("tone.mpc")));
        EXPECT_EQ(create_play_chain(m_home.wfile("tone.mpc"), &list), nullptr);
        auto plain = create_play_chain(m_home.wfile("tone.mpc"), nullptr);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->get_codec_name(), L"MPC");
    }
}

TEST_F(RouterTest, VorbisRangesCountSampleFrames) {
    TLX_REQUIRE_TOOL("oggenc");
    testing_support::write_test_wav(m_home.file("v.wav"), 44100, 2, 44100);
    ASSERT_TRUE(testing_support::run_oggenc(m_home.file("v.wav"), m_home.file("v.ogg")));
    const BookmarkList list = marks({0, 10000, 30000}, {10000});
    auto chain = create_play_chain(m_home.wfile("v.ogg"), &list);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->get_codec_name(), L"Vorbis");
    const Bytes pcm = pull_all(*chain, 1000);
    EXPECT_EQ(pcm.size(), 20000u * 4u);
    // The same frames as a plain decode from the mark on.
    auto plain = create_play_chain(m_home.wfile("v.ogg"), nullptr);
    plain->get_reader()->set_position(10000);
    Bytes reference;
    while (reference.size() < pcm.size()) {
        const audio::PCMData block = plain->get_provider()->get_data(1000);
        ASSERT_FALSE(block.empty());
        reference.insert(reference.end(), block.buffer.data(), block.buffer.data() + block.buffer.length());
    }
    reference.resize(pcm.size());
    EXPECT_EQ(pcm, reference);
}

}  // namespace
