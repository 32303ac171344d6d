// The WAV-to-MP3 conversion: a 64 kbit/s MP3 as long as its source within one frame by a libmpg123 scan
// (at every rate, resampled or not) with the source's timing to its end, mp3info's frame count, the
// bookmarks carried over by time, cancel and a full disk (a small tmpfs) leaving no target, no ".bm"
// and no temporary file, the free-space rule, and the progress bar moving, and repainted at least every
// 0.2 s of clock time, while the worker runs.
#include "explorer/dialogs/convert_form.h"

#include <sys/mount.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#ifdef TLX_HAVE_MPG123
#include <mpg123.h>
#endif

#include "device/base/clock.h"
#include "device/window/paint.h"
#include "document/bookmarks/bookmark_list.h"
#include "tests/explorer/dialogs/explorer_forms_fixture.h"
#include "tests/explorer/dialogs/wav_file.h"

namespace explorer_testing {
namespace {

using testing_support::TestHome;

// What libmpg123 makes of an MP3 file after reading it through (mpg123_scan): its length in samples per
// channel, its rate, samples per frame and frame count.
struct Mpg123Length {
    bool measured = false;
    long long samples = 0;
    long rate = 0;
    int frame_samples = 0;
    long long frames = 0;
    int kbps = 0;
};

#ifdef TLX_HAVE_MPG123
// A decoder handle that keeps its warnings to itself (null when none can be had).
mpg123_handle* new_quiet_mpg123() {
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle != nullptr) {
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    }
    return handle;
}
#endif

Mpg123Length mpg123_measure(const std::string& path) {
    Mpg123Length out;
#ifdef TLX_HAVE_MPG123
    mpg123_handle* handle = new_quiet_mpg123();
    if (handle == nullptr) {
        return out;
    }
    if (mpg123_open(handle, path.c_str()) == MPG123_OK && mpg123_scan(handle) == MPG123_OK) {
        int channels = 0, encoding = 0;
        mpg123_frameinfo info{};
        if (mpg123_getformat(handle, &out.rate, &channels, &encoding) == MPG123_OK &&
            mpg123_info(handle, &info) == MPG123_OK) {
            out.samples = mpg123_length(handle);
            out.frames = mpg123_framelength(handle);
            out.frame_samples = mpg123_spf(handle);
            out.kbps = info.bitrate;
            out.measured = out.samples > 0;
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
#else
    (void)path;
#endif
    return out;
}

// The file decoded by libmpg123 as players do (gapless: the lead-in and the end padding dropped), as
// interleaved samples; empty without the library.
std::vector<int16_t> mpg123_decode(const std::string& path, int& channels) {
    std::vector<int16_t> pcm;
    channels = 0;
#ifdef TLX_HAVE_MPG123
    mpg123_handle* handle = new_quiet_mpg123();
    if (handle == nullptr) {
        return pcm;
    }
    long rate = 0;
    int encoding = 0;
    if (mpg123_open(handle, path.c_str()) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK) {
        mpg123_format_none(handle);
        mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16);
        std::vector<unsigned char> buffer(1 << 16);
        for (;;) {
            size_t got = 0;
            const int rc = mpg123_read(handle, buffer.data(), buffer.size(), &got);
            const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
            pcm.insert(pcm.end(), samples, samples + got / 2);
            if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
                break;
            }
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
#else
    (void)path;
#endif
    return pcm;
}

class ConvertFormTest : public ExplorerFormsTest {
  protected:
    void SetUp() override {
        ExplorerFormsTest::SetUp();
        use_screen({240, 320}, "skins/settings/settings.skin");
        std::filesystem::create_directories(m_home.file("media"));
    }
    std::string media(const std::string& name) const { return m_home.file("media/" + name); }
    static std::wstring w(const std::string& s) { return device::decode_file_name(s); }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
    // Files of the folder besides the source (the target, its ".bm", any temporary file).
    static std::vector<std::string> others(const std::string& folder, const std::string& source) {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name != source && name != source + ".bm")
                out.push_back(name);
        }
        return out;
    }
};

TEST_F(ConvertFormTest, ConvertsToA64kMp3OfTheSameLengthAndCarriesTheBookmarks) {
    const std::string source = media("talk.wav"), target = media("talk.mp3");
    write_wav(source, 44100, 2, 44100 * 12);
    BookmarkList marks;
    marks.insert(0, L"Start", false);
    marks.insert(44100 * 4 * 4, L"A", false);   // 4 s (bytes of the data chunk)
    marks.insert(44100 * 4 * 10, L"B", false);  // 10 s
    marks.insert(44100 * 4 * 11, L"C", false);
    marks.add_to_play_list(2);  // B, then A
    marks.add_to_play_list(1);
    ASSERT_TRUE(marks.save(w(source + ".bm")));
    EXPECT_TRUE(convert_wav_to_mp3(nullptr, m_properties.get(), w(source), w(target)));
    ASSERT_TRUE(exists(target));
    EXPECT_EQ(others(media(""), "talk.wav").size(), 2u) << "the target and its .bm, no temporary file";

    const BookmarkList carried(w(target + ".bm"));
    ASSERT_EQ(carried.mark_count(), 4);
    EXPECT_EQ(carried.mark(0).position, 0);
    EXPECT_EQ(carried.mark(1).position, 4 * 8000);
    EXPECT_EQ(carried.mark(2).position, 80000) << "10 s at 64 kbit/s";
    EXPECT_EQ(carried.mark(2).name, L"B");
    // C lies in B's range, so it joins the play list right after B, as any new mark there does.
    ASSERT_EQ(carried.play_count(), 3);
    EXPECT_EQ(carried.play_mark(0).name, L"B");
    EXPECT_EQ(carried.play_mark(1).name, L"C");
    EXPECT_EQ(carried.play_mark(2).name, L"A");
    if (have_tool("xmllint")) {
        EXPECT_EQ(std::system(("xmllint --noout '" + target + ".bm'").c_str()), 0);
    }
    if (!have_tool("mp3info"))
        GTEST_SKIP() << "mp3info is not installed";
    const std::string out = run_tool("mp3info -r a -p '%u %Q %r' '" + target + "'");
    int frames = 0, rate = 0, kbps = 0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %d", &frames, &rate, &kbps), 3) << out;
    EXPECT_EQ(kbps, 64);
    const int per_frame = rate >= 32000 ? 1152 : 576;
    const double seconds = double(frames) * per_frame / rate;
    // mp3info counts the frames as they stand: every sample of the source is in them; beyond it only
    // the Info frame, the encoder's lead-in and lead-out (1728 samples, three frames here) and the last
    // frame's fill. The length that gapless decoders give is checked with libmpg123 below.
    const double frame = double(per_frame) / rate;
    EXPECT_GE(seconds, 12.0) << frames << " frames at " << rate;
    EXPECT_LT(seconds, 12.0 + (1 + 3 + 1) * frame) << frames << " frames at " << rate;
}

// Rates and channel counts with the MPEG rate the 64 kbit/s stream takes (44.1 kHz stereo needs a lower
// one), and odd lengths, so that the last frame is only partly filled.
TEST_F(ConvertFormTest, TheMp3IsAsLongAsItsSourceWithinOneFrameByLibmpg123) {
#ifndef TLX_HAVE_MPG123
    GTEST_SKIP() << "libmpg123 is not part of this build";
#endif
    struct Case {
        int rate;
        int channels;
        int frames;
        long mp3_rate;
    };
    const Case cases[] = {
        {44100, 2, 44100 * 12, 22050},      {44100, 2, 44100 * 3 + 777, 22050},
        {44100, 1, 44100 * 2 + 1, 44100},   {48000, 2, 48000 * 2 + 5, 22050},
        {22050, 1, 22050 * 3 + 300, 22050}, {8000, 1, 8000 * 4 + 99, 8000},
        {11025, 2, 11025 * 5 / 2, 11025},
    };
    for (const Case& c : cases) {
        const std::string source = media("tone.wav"), target = media("tone.mp3");
        write_wav(source, c.rate, c.channels, c.frames);
        ASSERT_TRUE(convert_wav_to_mp3(nullptr, m_properties.get(), w(source), w(target)));
        const Mpg123Length mp3 = mpg123_measure(target);
        ASSERT_TRUE(mp3.measured) << c.rate;
        EXPECT_EQ(mp3.rate, c.mp3_rate);
        EXPECT_EQ(mp3.kbps, 64);
        const double source_seconds = double(c.frames) / c.rate;
        const double mp3_seconds = double(mp3.samples) / mp3.rate;
        const double frame_seconds = double(mp3.frame_samples) / mp3.rate;
        EXPECT_LE(std::abs(mp3_seconds - source_seconds), frame_seconds)
            << c.rate << " Hz, " << c.channels << " channels: " << mp3.samples << " samples (" << mp3.frames
            << " frames of " << mp3.frame_samples << ") at " << mp3.rate << " for " << c.frames << " at "
            << c.rate;
        std::filesystem::remove(target);
    }
}

// Two clicks in silence, one early and one 50 ms before the end: decoded gaplessly, each comes out
// where it was in the source (at the stream's rate), and nothing of the source is cut off.
TEST_F(ConvertFormTest, GaplessDecodingKeepsTheSourcesTimingToItsEnd) {
#ifndef TLX_HAVE_MPG123
    GTEST_SKIP() << "libmpg123 is not part of this build";
#endif
    struct Case {
        int rate;
        int channels;
    };
    for (const Case c : {Case{22050, 1}, Case{44100, 2}, Case{8000, 1}}) {
        const int frames = c.rate * 2 + 123;
        const int clicks[2] = {frames / 4, frames - c.rate / 20};
        std::vector<int16_t> pcm(static_cast<size_t>(frames) * c.channels, 0);
        for (int at : clicks) {
            for (int ch = 0; ch < c.channels; ++ch)
                pcm[static_cast<size_t>(at) * c.channels + ch] = 20000;
        }
        const std::string source = media("clicks.wav"), target = media("clicks.mp3");
        write_wav_samples(source, c.rate, c.channels, pcm);
        ASSERT_TRUE(convert_wav_to_mp3(nullptr, m_properties.get(), w(source), w(target)));
        const Mpg123Length mp3 = mpg123_measure(target);
        int channels = 0;
        const std::vector<int16_t> decoded = mpg123_decode(target, channels);
        ASSERT_TRUE(mp3.measured);
        ASSERT_GT(channels, 0);
        const double scale = double(mp3.rate) / c.rate;
        const auto length = static_cast<long long>(decoded.size() / static_cast<size_t>(channels));
        EXPECT_NEAR(double(length), frames * scale, 1.0) << c.rate;
        EXPECT_EQ(length, mp3.samples) << c.rate;
        // The loudest sample of each half of the decoded first channel.
        for (int half = 0; half < 2; ++half) {
            const long long from = half * length / 2, to = (half + 1) * length / 2;
            long long peak = from;
            for (long long i = from; i < to; ++i) {
                if (std::abs(decoded[static_cast<size_t>(i * channels)]) >
                    std::abs(decoded[static_cast<size_t>(peak * channels)]))
                    peak = i;
            }
            EXPECT_NEAR(double(peak), clicks[half] * scale, 2.0) << c.rate << " Hz, click " << half;
        }
        std::filesystem::remove(target);
    }
}

TEST_F(ConvertFormTest, ASourceWithoutBookmarksGivesATargetWithout) {
    const std::string source = media("plain.wav"), target = media("plain.mp3");
    write_wav(source, 22050, 1, 22050);
    TestHome::write(target + ".bm",
                    "<Bookmarks><Bookmark Name=\"old\" Position=\"5\" Play=\"false\"/></Bookmarks>");
    TestHome::write(target, "an old target");
    EXPECT_TRUE(convert_wav_to_mp3(nullptr, m_properties.get(), w(source), w(target)));
    EXPECT_GT(TestHome::read(target).size(), 1000u);
    EXPECT_FALSE(exists(target + ".bm")) << "the old target's bookmarks do not pass to the new file";
}

TEST_F(ConvertFormTest, ClosingAtOnceLeavesNothing) {
    const std::string source = media("long.wav"), target = media("long.mp3");
    write_wav(source, 44100, 2, 44100 * 120);
    BookmarkList marks;
    marks.insert(44100 * 4, L"m", true);
    ASSERT_TRUE(marks.save(w(source + ".bm")));
    ConvertForm form(nullptr, m_properties.get(), w(source), w(target));
    ASSERT_TRUE(form.has_enough_space());
    script({[&] { form.close(); }});
    EXPECT_EQ(form.run_modal(), ConvertForm::Outcome::Cancelled);
    EXPECT_FALSE(exists(target));
    EXPECT_FALSE(exists(target + ".bm"));
    EXPECT_TRUE(others(media(""), "long.wav").empty());
}

TEST_F(ConvertFormTest, ProgressMovesWhileTheWorkerRuns) {
    const std::string source = media("long.wav"), target = media("long.mp3");
    write_wav(source, 44100, 2, 44100 * 600);
    use_screen({480, 640}, "skins/settings/settings.skin");
    ConvertForm form(nullptr, m_properties.get(), w(source), w(target));
    std::vector<double> seen;
    std::function<void()> watch = [&] {
        seen.push_back(form.progress().get_position_value());
        if (seen.size() < 40 && form.outcome() == ConvertForm::Outcome::Running) {
            script({watch});
        } else {
            paint_now();
            keep_screen("convert-480x640");
            form.close();
        }
    };
    script({watch});
    form.run_modal();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_GT(seen.back(), seen.front()) << "the bar advanced during the conversion";
}

// The real worker, paced by the manual clock: its step k runs once the clock stands k x 50 ms after the
// start, so the conversion lasts seconds of clock time however fast the machine is.
class PacedConvertForm : public ConvertForm {
  public:
    using ConvertForm::ConvertForm;
    static constexpr uint64_t kStepMs = 50;

    uint64_t started_at = 0;
    std::atomic<int> steps_done{0};

  protected:
    void push_step() override {
        const uint64_t due = started_at + (uint64_t(steps_done.load()) + 1) * kStepMs;
        while (device::Clock::now_ms() < due && !is_stop_requested()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!is_stop_requested()) {
            ConvertForm::push_step();
            ++steps_done;
        }
    }
};

// Over a conversion of more than ten seconds of clock time, the progress bar is repainted at least every
// 0.2 s: the clock moves in 10 ms steps, each once the worker has made every step due by then, and the
// painted boxes that touch the bar are noted with the clock time.
TEST_F(ConvertFormTest, TheProgressBarRepaintsAtLeastEveryFifthOfASecondWhileTheWorkerRuns) {
    const std::string source = media("long.wav"), target = media("long.mp3");
    write_wav(source, 44100, 2, 44100 * 6);  // 212 steps of 5000 bytes
    device::Clock::use_manual(1000);
    PacedConvertForm form(nullptr, m_properties.get(), w(source), w(target));
    const skinner::Control& bar = form.progress();
    const device::Point origin = device::client_to_screen(form.get_window(), bar.get_position());
    const device::Rect box{origin.x, origin.y, origin.x + bar.get_size().x, origin.y + bar.get_size().y};
    std::vector<uint64_t> painted;
    device::set_damage_listener([&](const device::Rect& r) {
        if (r.left < box.right && box.left < r.right && r.top < box.bottom && box.top < r.bottom)
            painted.push_back(device::Clock::now_ms());
        m_screen->damage(r);
    });
    uint64_t finished_at = 0;
    bool worker_kept_up = true;
    std::function<void()> tick = [&] {
        const uint64_t now = device::Clock::now_ms();
        const int due = static_cast<int>((now - form.started_at) / PacedConvertForm::kStepMs);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (form.steps_done.load() < due && form.outcome() == ConvertForm::Outcome::Running) {
            if (std::chrono::steady_clock::now() > give_up) {
                worker_kept_up = false;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (finished_at == 0 && form.outcome() != ConvertForm::Outcome::Running)
            finished_at = now;
        script({tick});  // due 10 ms on: at the end of the advance
        device::Clock::advance(10);
    };
    form.started_at = device::Clock::now_ms();
    script({tick});
    device::Clock::advance(10);  // the script's first step is due (timers run 10 ms at the least)
    EXPECT_EQ(form.run_modal(), ConvertForm::Outcome::Done);
    device::set_damage_listener({});
    device::Clock::use_real();
    ASSERT_TRUE(worker_kept_up);
    ASSERT_GT(finished_at, form.started_at + 10000) << "a conversion of more than ten seconds";
    std::vector<uint64_t> during;
    for (uint64_t t : painted) {
        if (t >= form.started_at && t <= finished_at)
            during.push_back(t);
    }
    ASSERT_FALSE(during.empty());
    EXPECT_LE(during.front() - form.started_at, 200u);
    EXPECT_LE(finished_at - during.back(), 200u);
    for (size_t i = 1; i < during.size(); ++i) {
        EXPECT_LE(during[i] - during[i - 1], 200u)
            << "no repaint of the bar from " << during[i - 1] - form.started_at << " ms to "
            << during[i] - form.started_at << " ms";
    }
}

TEST_F(ConvertFormTest, AFullDiskDeletesThePartialTargetAndShowsTheError) {
    if (getuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::string disk = m_home.file("card");
    std::filesystem::create_directories(disk);
    if (mount("tlx-test", disk.c_str(), "tmpfs", 0, "size=600k") != 0)
        GTEST_SKIP() << "no tmpfs mount here";
    const std::string source = media("long.wav"), target = disk + "/long.mp3";
    write_wav(source, 22050, 1, 22050 * 70);  // needs 560000 bytes
    bool error_shown = false;
    std::function<void()> close_error = [&] {
        for (skinner::Form* f : skinner::Form::get_form_list()) {
            if (f->find_control(L"frmMessage") != nullptr && f->is_visible()) {
                error_shown = true;
                f->close();
                return;
            }
        }
        script({close_error});
    };
    // The card fills up once the conversion is under way.
    script({[&] { TestHome::write(disk + "/filler", std::string(400 * 1024, 'x')); }, close_error});
    EXPECT_FALSE(convert_wav_to_mp3(nullptr, m_properties.get(), w(source), w(target)));
    EXPECT_TRUE(error_shown);
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(others(disk, "filler").size(), 0u) << "no temporary file left";
    std::filesystem::remove(disk + "/filler");
    // With no room from the start the command refuses and says why.
    {
        TestHome::write(disk + "/filler", std::string(500 * 1024, 'x'));
        ConvertForm form(nullptr, m_properties.get(), w(source), w(target));
        EXPECT_FALSE(form.has_enough_space());
    }
    EXPECT_FALSE(exists(target));
    umount(disk.c_str());
}

}  // namespace
}  // namespace explorer_testing
