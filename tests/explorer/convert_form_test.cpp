// The WAV-to-MP3 conversion: a 64 kbit/s MP3 as long as its source (mp3info counts the frames), the
// bookmarks carried over by time, cancel and a full disk (a small tmpfs) leaving no target, no ".bm"
// and no temporary file, the free-space rule, and the progress bar moving while the worker runs.
#include "explorer/dialogs/convert_form.h"

#include <sys/mount.h>

#include <filesystem>

#include "document/bookmarks/bookmark_list.h"
#include "tests/explorer/explorer_forms_fixture.h"
#include "tests/explorer/wav_file.h"

namespace explorer_testing {
namespace {

using testing_support::TestHome;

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
    // Every sample of the source is in the stream; beyond it only the encoder's start delay (under two
    // frames) and the last frame's fill.
    const double frame = double(per_frame) / rate;
    EXPECT_GE(seconds, 12.0) << frames << " frames at " << rate;
    EXPECT_LT(seconds, 12.0 + 3 * frame) << frames << " frames at " << rate;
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
