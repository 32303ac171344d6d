// The play-chain factory recognises files by content whatever their names, and a play chain hands its
// raw reader only to a record chain of its own kind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "audio/chains/codec_names.h"
#include "audio/chains/play_chains.h"
#include "audio/formats/mp3/id3v1_tag.h"
#include "foundation/text_conversion.h"
#include "tests/audio/chains/chains_test_support.h"
#include "tests/support/codec_fixtures.h"
#include "tests/support/mp3_streams.h"
#include "tests/support/outside_tool.h"
#include "tests/support/wav_files.h"

namespace {

using namespace testing_support;
using namespace chains_testing;

// Each file gets an extension that belongs to another format, so a probe that trusted the name
// would pick the wrong chain. The cases are collected first and then checked in one loop, both the
// accepted and the refused.
TEST_F(ChainFactoryTest, FilesAreRecognisedByContentWhateverTheirNames) {
    const std::vector<int16_t> stereo = test_signal(22050, 2, 44100);
    const std::vector<int16_t> mono8k = test_signal(8000, 1, 8000);
    struct Case {
        std::string name;
        std::wstring codec;  // empty: refused
    };
    std::vector<Case> cases;
    // Written first because oggenc below also takes this file as its input, in spite of the .mp3
    // name.
    write_test_wav(m_dir.file("pcm.mp3"), 22050, 2, 44100);
    cases.push_back({"pcm.mp3", audio::kCodecPCM});
    ASSERT_TRUE(record(m_dir.file("adpcm.ogg"), audio::kCodecADPCM, stereo, 2, 44100));
    cases.push_back({"adpcm.ogg", audio::kCodecADPCM});
    ASSERT_TRUE(record(m_dir.file("gsm.mpc"), audio::kCodecGSM, mono8k, 1, 8000));
    cases.push_back({"gsm.mpc", audio::kCodecGSM});
    write_file(m_dir.file("mp3.wav"), encode_mp3(stereo, 2, 44100, 128));
    cases.push_back({"mp3.wav", audio::kCodecMP3});
    // The Ogg Vorbis and Musepack cases are added only where their encoders are installed;
    // elsewhere the test runs without them.
    if (!find_tool("oggenc").empty()) {
        ASSERT_TRUE(run_oggenc(m_dir.file("pcm.mp3"), m_dir.file("vorbis.wav")));
        cases.push_back({"vorbis.wav", audio::kCodecVorbis});
    }
    if (!find_tool("mpcenc").empty()) {
        write_test_wav(m_dir.file("for_mpc.wav"), 22050, 2, 44100);
        // mpcenc insists on its own extension; the file is renamed after.
        ASSERT_TRUE(run_mpcenc(m_dir.file("for_mpc.wav"), m_dir.file("for_mpc.mpc")));
        std::filesystem::rename(m_dir.file("for_mpc.mpc"), m_dir.file("musepack.mp3"));
        cases.push_back({"musepack.mp3", audio::kCodecMPC});
    }
    // MS ADPCM's tag with three channels: no WAV reader takes it, nor any other.
    write_file(m_dir.file("three.wav"),
               riff_file({{"fmt ", pcm_fmt(2, 3, 8000, 4, 256)}, {"data", Bytes(2560, 0)}}));
    // The 2560 data bytes are ten whole blocks of 256, so the refusal does not come from a block
    // cut short.
    cases.push_back({"three.wav", L""});
    // A fixed seed gives the same bytes on each run. In 200000 random bytes the eleven set bits
    // that begin an MP3 frame turn up about 98 times by chance (one position in 2048), so a lone
    // sync pattern must not be enough to call a file MP3.
    std::mt19937 random(5);
    Bytes noise(200000);
    for (auto& b : noise) {
        b = static_cast<uint8_t>(random());
    }
    write_file(m_dir.file("noise.mp3"), noise);
    cases.push_back({"noise.mp3", L""});
    // This file is never created: a path that cannot be opened has to give an empty chain, as an
    // unknown format does.
    cases.push_back({"missing.wav", L""});
    write_file(m_dir.file("empty.mp3"), {});
    cases.push_back({"empty.mp3", L""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chain = audio::probe_play_chain(wide(m_dir.file(c.name)));
        if (c.codec.empty()) {
            EXPECT_FALSE(chain);
            continue;
        }
        ASSERT_TRUE(chain);
        EXPECT_EQ(chain->get_codec_name(), c.codec);
        EXPECT_TRUE(chain->has_pcm_output());
        // None of these files was given a title, so the name with its extension stands in for one.
        EXPECT_EQ(chain->get_title(), wide(c.name));
        std::vector<int16_t> played;
        play_all(*chain, played);
        // The shortest input is the mono GSM recording of 8000 samples, which sets the floor for
        // all cases.
        EXPECT_GE(played.size(), 8000u);
    }
}

// A RIFF file whose format chunk lies beyond the head the probe reads: the readers decide as before.
TEST_F(ChainFactoryTest, AHeaderPastTheProbedHeadStillDecides) {
    ASSERT_TRUE(record(m_dir.file("adpcm.wav"), audio::kCodecADPCM, test_signal(8000, 1, 8000), 1, 8000));
    const Bytes plain = read_file(m_dir.file("adpcm.wav"));
    // The first 12 bytes are the RIFF mark, the size and the WAVE mark; chunks start right after
    // them. A LIST chunk goes in there, which pushes the format chunk to offset 12 + 8 + 200000 =
    // 200020.
    Bytes late(plain.begin(), plain.begin() + 12);
    // An even size, because RIFF pads odd chunks with one byte. Stored low byte first, 200000
    // (0x30D40) becomes 40 0D 03 00.
    const uint32_t list_size = 200000;
    const uint8_t list_header[8] = {'L',
                                    'I',
                                    'S',
                                    'T',
                                    uint8_t(list_size),
                                    uint8_t(list_size >> 8),
                                    uint8_t(list_size >> 16),
                                    uint8_t(list_size >> 24)};
    late.insert(late.end(), list_header, list_header + 8);
    late.resize(late.size() + list_size, 0);
    late.insert(late.end(), plain.begin() + 12, plain.end());
    write_file(m_dir.file("late.wav"), late);
    auto chain = audio::probe_play_chain(wide(m_dir.file("late.wav")));
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->get_codec_name(), audio::kCodecADPCM);
    std::vector<int16_t> played;
    play_all(*chain, played);
    // The bound lies below the 8000 samples recorded: it shows that the sound was found behind the
    // long chunk, not its exact length.
    EXPECT_GE(played.size(), 7000u);
}

// The probe opens a file once, whatever its format: it reads the head, and the reader that may read the
// file takes the open file (the MP3 chain reads its ID3v1 title from it too). Counted with strace.
TEST_F(ChainFactoryTest, TheProbeOpensAFileOnce) {
    TLX_REQUIRE_TOOL("strace");
    const std::vector<int16_t> stereo = test_signal(22050, 2, 44100);
    std::vector<std::string> files;
    write_test_wav(m_dir.file("pcm.wav"), 22050, 2, 44100);
    files.push_back("pcm.wav");
    ASSERT_TRUE(record(m_dir.file("adpcm.wav"), audio::kCodecADPCM, stereo, 2, 44100));
    files.push_back("adpcm.wav");
    ASSERT_TRUE(record(m_dir.file("gsm.wav"), audio::kCodecGSM, test_signal(8000, 1, 8000), 1, 8000));
    files.push_back("gsm.wav");
    ASSERT_TRUE(record(m_dir.file("song.mp3"), audio::kCodecMP3, stereo, 2, 44100));
    files.push_back("song.mp3");
    // The size in an ID3v2 header leaves out the header's own 10 bytes, so the tag takes 30 bytes
    // in all and the first MP3 frame starts at offset 30.
    Bytes tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};  // an ID3v2 tag of 20 bytes first
    tagged.resize(30, 0);
    const Bytes song = read_file(m_dir.file("song.mp3"));
    tagged.insert(tagged.end(), song.begin(), song.end());
    write_file(m_dir.file("tagged.mp3"), tagged);
    files.push_back("tagged.mp3");
    if (!find_tool("oggenc").empty()) {
        ASSERT_TRUE(run_oggenc(m_dir.file("pcm.wav"), m_dir.file("vorbis.ogg")));
        files.push_back("vorbis.ogg");
    }
    // A file that no reader takes must also be opened just once, even though every format has been
    // ruled out. The probe tool reports it with exit code 1.
    write_file(m_dir.file("noise.bin"), Bytes(5000, 0x55));
    files.push_back("noise.bin");
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string path = m_dir.file(name);
        // The leak checker of a sanitizer build cannot run under a tracer.
        const ToolResult traced =
            run_tool({"strace", "-f", "-qq", "-E", "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=open,openat",
                      "-o", path + ".trace", TLX_BINARY_DIR "/tools/audio-probe", path});
        ASSERT_EQ(traced.exit_code, name == "noise.bin" ? 1 : 0) << traced.output;
        const Bytes trace = read_file(path + ".trace");
        const std::string text(trace.begin(), trace.end());
        int opens = 0;
        // The quotes are part of the search, so longer names such as the trace file's do not
        // count. A failed open counts too, since strace logs the call either way.
        for (size_t at = text.find("\"" + path + "\""); at != std::string::npos;
             at = text.find("\"" + path + "\"", at + 1)) {
            ++opens;
        }
        EXPECT_EQ(opens, 1) << text;
    }
}

TEST_F(ChainFactoryTest, AnMP3FileTakesItsTitleFromItsTag) {
    const std::string path = m_dir.file("song.mp3");
    write_file(path, repeat(silent_frame_44k(), 10));
    EXPECT_EQ(audio::probe_play_chain(wide(path))->get_title(), L"song.mp3");
    audio::Id3v1Tag tag;
    tag.artist = L"Someone";
    // Only the artist is set, so the file now has a tag but no title, and the file name must still
    // be used.
    ASSERT_TRUE(tag.write(wide(path)));
    EXPECT_EQ(audio::probe_play_chain(wide(path))->get_title(), L"song.mp3");  // empty title
    tag.title = L"The Title";
    ASSERT_TRUE(tag.write(wide(path)));
    auto chain = audio::probe_play_chain(wide(path));
    EXPECT_EQ(chain->get_title(), L"The Title");
    // The tag is not taken for audio: ten frames of 1152 play.
    std::vector<int16_t> played;
    play_all(*chain, played);
    // Ten frames of 1152 samples in two channels give 23040 values; an exact count would show up
    // even one extra frame made from the tag's bytes.
    EXPECT_EQ(played.size(), 10u * 1152 * 2);
}

TEST_F(ChainFactoryTest, AcceptCopiesRawFramesOnlyIntoAChainOfTheSameKind) {
    const std::vector<int16_t> stereo = test_signal(44100, 2, 44100);
    const std::string source = m_dir.file("source.mp3");
    write_file(source, encode_mp3(stereo, 2, 44100, 128));
    auto play = audio::probe_play_chain(wide(source));
    ASSERT_TRUE(play);
    auto wav =
        audio::create_record_chain(wide(m_dir.file("copy.wav")), audio::kCodecPCM, 2, 16, 44100, 0, false);
    // A refusal must leave the play chain usable, because the same chain is accepted by the MP3
    // record chain below.
    EXPECT_FALSE(play->accept(*wav));
    const std::string copy = m_dir.file("copy.mp3");
    {
        // The inner block ends the record chain's life before the copy is read and before the play
        // chain is used again.
        auto mp3 = audio::create_record_chain(wide(copy), audio::kCodecMP3, 2, 16, 44100, 128000, false);
        ASSERT_TRUE(play->accept(*mp3));
        // The source holds one second of sound, so asking for ten reaches the end in a single
        // call, and false reports that end.
        EXPECT_TRUE(play->get_reader()->push_seconds(10.0) == false);  // runs to the end of the file
        EXPECT_TRUE(mp3->finish());
    }
    // Equal bytes prove that the frames were passed on as they are; decoding and encoding again
    // would change them.
    EXPECT_EQ(read_file(copy), read_file(source));
    // The play chain plays again once the record chain has let its reader go.
    play->get_reader()->set_position(0);
    std::vector<int16_t> played;
    play_all(*play, played);
    // MP3 holds whole frames only: 44100 samples per channel need at least 39 frames of 1152,
    // which is 44928, so more may play than was encoded.
    EXPECT_GE(played.size(), stereo.size());
}

// The chain is built directly, not through the probe, and song.wma is never created. It must still
// give its codec name, and its reader and provider must answer calls without an open file.
TEST_F(ChainFactoryTest, AWMAChainPlaysByItselfAndCopiesNothing) {
    audio::PlayChainWMA chain(wide(m_dir.file("song.wma")));
    EXPECT_EQ(chain.get_codec_name(), L"WMA");
    EXPECT_FALSE(chain.has_pcm_output());
    EXPECT_FALSE(chain.get_reader()->is_open());
    // With nothing open, a pull gives an empty block, which is also how a source with no more data
    // answers.
    EXPECT_TRUE(chain.get_provider()->get_data(100).empty());
    auto wav =
        audio::create_record_chain(wide(m_dir.file("copy.wav")), audio::kCodecPCM, 2, 16, 44100, 0, false);
    EXPECT_FALSE(chain.accept(*wav));
}

}  // namespace
