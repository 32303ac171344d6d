// The properties form over generated files: what it shows for WAV, Ogg Vorbis, Musepack and MP3 files
// equals what sfinfo reports for the file (or for its decoding by oggdec and mpcdec), and a file no
// reader opens shows only its name.
#include "explorer/dialogs/properties_form.h"

#include <cmath>
#include <cstdio>
#include <regex>
#include <vector>

#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/formats/mp3/file_writer_mp3.h"
#include "audio/pipeline/connect.h"
#include "document/helpers/texts.h"
#include "tests/explorer/dialogs/explorer_forms_fixture.h"
#include "tests/explorer/dialogs/wav_file.h"

namespace explorer_testing {
namespace {

using testing_support::TestHome;

// What sfinfo says of a WAV file: channels, rate, whole seconds.
struct SfInfo {
    // A field whose text is not found keeps its default; -1 sets a missing duration apart from one
    // of zero seconds.
    int channels = 0, rate = 0, seconds = -1;
};
SfInfo sfinfo(const std::string& path) {
    // The output needs a variable of its own, because the match holds iterators into it while each
    // number is read. Single quotes keep a path with spaces as one shell argument.
    const std::string out = run_tool("sfinfo '" + path + "'");
    SfInfo info;
    std::smatch m;
    // The optional s accepts "1 channel," as well as "2 channels,".
    if (std::regex_search(out, m, std::regex(R"((\d+) channels?,)")))
        info.channels = std::stoi(m[1]);
    if (std::regex_search(out, m, std::regex(R"(Sampling Rate\s+(\d+))")))
        info.rate = std::stoi(m[1]);
    // The capture stops at the first character that is no digit, so a duration printed as 3.50
    // gives 3.
    if (std::regex_search(out, m, std::regex(R"(Duration\s+(\d+))")))
        info.seconds = std::stoi(m[1]);
    return info;
}

class PropertiesFormTest : public ExplorerFormsTest {
  protected:
    // The base set-up comes first; a test that wants a larger screen calls use_screen again before
    // it builds its form.
    void SetUp() override {
        ExplorerFormsTest::SetUp();
        use_screen({240, 320}, "skins/settings/settings.skin");
    }
    std::unique_ptr<PropertiesForm> form_for(const std::string& path) {
        return std::make_unique<PropertiesForm>(nullptr, m_properties.get(), L"Properties",
                                                device::decode_file_name(path));
    }
    static std::wstring w(const std::string& s) { return device::decode_file_name(s); }
    // The form's format line against the decoded file's facts.
    void expect_like(PropertiesForm& form, const SfInfo& info, const std::string& what) {
        EXPECT_EQ(form.shown(L"frmChannels"), std::to_wstring(info.channels)) << what;
        EXPECT_EQ(form.shown(L"frmSampleRate"), std::to_wstring(info.rate)) << what;
        EXPECT_EQ(form.shown(L"frmDuration"), duration_text(info.seconds)) << what;
        // SfInfo carries no sample width, so 16 is fixed here: callers must pass files made from
        // 16-bit sound.
        EXPECT_EQ(form.shown(L"frmBits"), L"16") << what;
    }
};

TEST_F(PropertiesFormTest, PcmWavShowsItsHeader) {
    const std::string path = m_home.file("voice.wav");
    write_wav(path, 22050, 1, 220500);
    // 220500 mono samples of 2 bytes make 441000, plus 44 of header.
    ASSERT_EQ(TestHome::read(path).size(), 441044u);
    auto form = form_for(path);
    EXPECT_EQ(form->shown(L"frmFileName"), L"voice.wav");
    EXPECT_EQ(form->shown(L"frmFormat"), L"PCM");
    EXPECT_EQ(form->shown(L"frmDuration"), L"00:00:10");
    EXPECT_EQ(form->shown(L"frmChannels"), L"1");
    EXPECT_EQ(form->shown(L"frmSampleRate"), L"22050");
    // 22050 samples a second * 16 bits * 1 channel = 352800 bits a second.
    EXPECT_EQ(form->shown(L"frmBitRate"), L"352800");
    EXPECT_EQ(form->shown(L"frmBits"), L"16");
    // 441044 / 1024 is about 430.7; the expected text drops the fraction and does not round to
    // 431.
    EXPECT_EQ(form->shown(L"frmSize"), L"430K");
    // The checks above compare with fixed numbers and need no tool, so the skip stands after them
    // and leaves out just the comparison with sfinfo.
    if (!have_tool("sfinfo"))
        GTEST_SKIP() << "sfinfo is not installed";
    expect_like(*form, sfinfo(path), "wav");
}

TEST_F(PropertiesFormTest, VorbisAndMusepackMatchTheirDecodings) {
    const std::string source = m_home.file("music.wav");
    // 154350 frames last 3.5 seconds, so a duration rounded up to 4 would differ from one cut to
    // 3.
    write_wav(source, 44100, 2, 44100 * 7 / 2);
    if (!have_tool("sfinfo") || !have_tool("oggenc") || !have_tool("oggdec") || !have_tool("mpcenc") ||
        !have_tool("mpcdec")) {
        GTEST_SKIP() << "needs sfinfo, oggenc, oggdec, mpcenc and mpcdec";
    }
    const std::string ogg = m_home.file("music.ogg"), mpc = m_home.file("music.mpc");
    // A failed command ends the test here, since the decoders below read what the encoders wrote.
    ASSERT_EQ(std::system(("oggenc -Q -o '" + ogg + "' '" + source + "'").c_str()), 0);
    ASSERT_EQ(std::system(("mpcenc --silent '" + source + "' '" + mpc + "' >/dev/null 2>&1").c_str()), 0);
    // The decoding goes to music.ogg.wav, so it does not overwrite the source music.wav.
    ASSERT_EQ(std::system(("oggdec -Q -o '" + ogg + ".wav' '" + ogg + "'").c_str()), 0);
    ASSERT_EQ(std::system(("mpcdec '" + mpc + "' '" + mpc + ".wav' >/dev/null 2>&1").c_str()), 0);
    const struct {
        const std::string& path;
        const wchar_t* codec;
    } cases[] = {{ogg, L"Vorbis"}, {mpc, L"MPC"}};
    for (const auto& c : cases) {
        auto form = form_for(c.path);
        EXPECT_EQ(form->shown(L"frmFormat"), c.codec);
        expect_like(*form, sfinfo(c.path + ".wav"), c.path);
        // The size must be that of the compressed file, not of its decoding. The bit rate is
        // checked just for being present, because the decoded WAV cannot tell the compressed rate.
        EXPECT_EQ(form->shown(L"frmSize"), size_text(static_cast<int64_t>(TestHome::read(c.path).size())));
        EXPECT_NE(form->shown(L"frmBitRate"), L"");
    }
}

TEST_F(PropertiesFormTest, Mp3ShowsItsFirstHeader) {
    const std::string path = m_home.file("talk.mp3");
    {
        // The inner scope destroys the encoder and the writer before the form opens the file.
        audio::FileWriterMP3 writer(w(path), false);
        audio::EncoderMP3 encoder(128000);
        audio::connect<audio::MP3Data>(&encoder, &writer);
        const std::vector<int16_t> pcm = tone(44100, 2, 44100 * 3);
        encoder.on_data(
            audio::PCMData(SharedBuffer::create_copy(static_cast<int>(pcm.size() * 2),
                                                     reinterpret_cast<const uint8_t*>(pcm.data())),
                           2, 16, 44100));
        // This runs while the writer is still connected, so that frames put out at the end reach
        // the file; the link is cut before the writer closes.
        encoder.finish();
        audio::connect<audio::MP3Data>(&encoder, nullptr);
        ASSERT_TRUE(writer.close());
    }
    auto form = form_for(path);
    EXPECT_EQ(form->shown(L"frmFormat"), L"mp3");
    EXPECT_EQ(form->shown(L"frmChannels"), L"2");
    EXPECT_EQ(form->shown(L"frmSampleRate"), L"44100");
    EXPECT_EQ(form->shown(L"frmBitRate"), L"128000");
    EXPECT_EQ(form->shown(L"frmBits"), L"16");
    // 132300 samples per channel need at least 115 MP3 frames of 1152, about 3.004 seconds, which
    // is still 3 in whole seconds.
    EXPECT_EQ(form->shown(L"frmDuration"), L"00:00:03");
}

TEST_F(PropertiesFormTest, AFileNoReaderOpensShowsOnlyItsName) {
    const std::string path = m_home.file("notes.txt");
    TestHome::write(path, "not a sound");
    use_screen({480, 640}, "skins/settings/settings.skin");
    auto form = form_for(path);
    EXPECT_EQ(form->shown(L"frmFileName"), L"notes.txt");
    // The file has 11 bytes, yet its size stays blank just as the format does.
    EXPECT_EQ(form->shown(L"frmSize"), L"");
    EXPECT_EQ(form->shown(L"frmFormat"), L"");
}

TEST_F(PropertiesFormTest, OkClosesAndTheGalleryShowsTheForm) {
    const std::string path = m_home.file("Interview 2026-12-26.wav");
    // 83 seconds, which is 00:01:23.
    write_wav(path, 22050, 1, 22050 * 83);
    use_screen({480, 640}, "skins/settings/settings.skin");
    auto form = form_for(path);
    // The steps are handed over before do_modal, which returns once the click on OK has closed the
    // form; script_done then confirms that they ran.
    script({[&] {
        paint_now();
        keep_screen("properties-480x640");
        form->on_click(form->find_control(L"btnOk"), {});
    }});
    form->do_modal();
    EXPECT_TRUE(script_done());
}

}  // namespace
}  // namespace explorer_testing
