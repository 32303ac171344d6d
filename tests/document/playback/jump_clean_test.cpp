// Jumping while the whole playback path works (two equalizer bands, the level filter, a speed stage):
// the bands, the level filter and the stretch filter hold a little sound back and carry their filter
// state from block to block. A jump the user makes (another item, the next one, a seek) must start the
// new sound as a fresh stream, so that after the sound the player had already taken comes exactly what
// the new item (or the new place) gives when played alone; at the natural end of an item in a list the
// held sound is the item's own end and plays in full in front of the next.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/document/document_fixture.h"

namespace {

using testing_support::Bytes;
using testing_support::DocumentFixture;

constexpr int kRate = 22050;

struct SpeedCase {
    const char* name;
    double speed;
    bool pitch_lock;
};

class JumpCleanTest : public DocumentFixture, public ::testing::WithParamInterface<SpeedCase> {
  protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        write_tone("one.wav", 5 * kRate, 440.0, 60.0, 14000.0);
        write_tone("two.wav", 2 * kRate, 1250.0, -90.0, 9000.0);
    }

    // A tone gliding up by `glide` Hz a second whose level swells and falls, so that no two places of
    // an item sound alike and the level filter has work to do.
    void write_tone(const std::string& name, int frames, double hz, double glide, double peak) {
        std::vector<int16_t> s(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double swell = 0.55 + 0.45 * std::sin(2 * M_PI * 1.7 * t);
            const double phase = 2 * M_PI * (hz * t + 0.5 * glide * t * t);
            s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(peak * swell * std::sin(phase)));
        }
        ASSERT_TRUE(testing_support::python_write_wav(path(name), 1, 2, kRate, testing_support::to_bytes(s)));
    }

    // A new document (as after a start of the program) with every stage of the path on.
    Document& fresh_document() {
        m_document.reset();
        Document& doc = document();
        UserSettings s = doc.settings();
        s.equalizer[0] = EqualizerBand(300.0, 9.0, 1.0, true);
        s.equalizer[1] = EqualizerBand(1000.0, 0.0, 1.0, false);
        s.equalizer[2] = EqualizerBand(3000.0, -6.0, 2.0, true);
        s.mode = PlaylistOnce;
        doc.set_settings(s);
        doc.apply_equalizers();
        doc.set_booster(2);
        doc.set_noise(1);
        doc.set_limiter(3);
        doc.set_speed(GetParam().speed, GetParam().pitch_lock);
        doc.set_playlist(L"", items({wpath("one.wav"), wpath("two.wav")}), 0, false);
        return doc;
    }

    // What the device plays of `index` from `start` on a fresh path, to its end.
    Bytes played_alone(int index, int start = 0) {
        Document& doc = fresh_document();
        doc.set_play_mode(SingleOnce);
        m_backend->clear_played();
        EXPECT_TRUE(doc.play_item(index, start));
        EXPECT_TRUE(run_until_stopped(60000));
        return m_backend->played();
    }

    // Plays item 0 for a while, lets `jump` act, and plays on to the end; the device's whole record.
    Bytes played_with_jump(const std::function<void(Document&)>& jump) {
        Document& doc = fresh_document();
        m_backend->clear_played();
        EXPECT_TRUE(doc.play_item(0));
        run(700);
        EXPECT_EQ(doc.play_chain()->get_reader()->get_length(), 5 * kRate * 2);  // still the first item
        jump(doc);
        EXPECT_TRUE(run_until_stopped(60000));
        return m_backend->played();
    }

    // `played` is a stretch of `before` from its start followed by all of `after`, and nothing else.
    static void expect_joined(const Bytes& played, const Bytes& before, const Bytes& after) {
        const std::vector<int16_t> got = testing_support::to_samples(played);
        const std::vector<int16_t> first = testing_support::to_samples(before);
        const std::vector<int16_t> second = testing_support::to_samples(after);
        ASSERT_GT(got.size(), second.size());
        const size_t join = got.size() - second.size();
        ASSERT_LE(join, first.size());
        size_t wrong_before = 0;
        for (size_t i = 0; i < join; ++i) {
            wrong_before += got[i] != first[i] ? 1 : 0;
        }
        size_t wrong_after = 0;
        size_t first_wrong = second.size();
        for (size_t i = 0; i < second.size(); ++i) {
            if (got[join + i] != second[i]) {
                ++wrong_after;
                first_wrong = std::min(first_wrong, i);
            }
        }
        EXPECT_EQ(wrong_before, 0u) << "what was heard before the jump is not the first item";
        EXPECT_EQ(wrong_after, 0u) << "from sample " << first_wrong << " of " << second.size()
                                   << " after the jump the sound is not the new sound alone";
    }
};

TEST_P(JumpCleanTest, AnotherItemPickedWhilePlayingStartsClean) {
    const Bytes one = played_alone(0);
    const Bytes two = played_alone(1);
    expect_joined(played_with_jump([](Document& doc) {
                      doc.set_play_mode(SingleOnce);  // the picked item alone to its end
                      ASSERT_TRUE(doc.play_item(1));
                  }),
                  one, two);
}

TEST_P(JumpCleanTest, TheNextItemWhilePlayingStartsClean) {
    const Bytes one = played_alone(0);
    const Bytes two = played_alone(1);
    expect_joined(played_with_jump([](Document& doc) { ASSERT_TRUE(doc.play_next()); }), one, two);
}

TEST_P(JumpCleanTest, ASeekGoesOnWithTheSoundOfTheNewPlaceOnly) {
    const Bytes one = played_alone(0);
    int target = 0;
    const Bytes jumped = played_with_jump([&target](Document& doc) {
        doc.set_play_mode(SingleOnce);  // the first item alone, from the new place to its end
        target = static_cast<int>(0.6 * doc.play_chain()->get_reader()->get_length());
        ASSERT_TRUE(doc.seek_to_fraction(0.6));
    });
    ASSERT_GT(target, 0);
    expect_joined(jumped, one, played_alone(0, target));
}

// The held sound at the natural end of an item is that item's own end: the list plays both whole, and
// away from the join each sounds as it does alone. (Right at the join the stages behind a speed
// change may shape the two streams a little differently from each alone; that is not checked here.)
TEST_P(JumpCleanTest, TheNaturalEndOfAnItemPlaysItsHeldSoundBeforeTheNext) {
    const std::vector<int16_t> one = testing_support::to_samples(played_alone(0));
    const std::vector<int16_t> two = testing_support::to_samples(played_alone(1));
    Document& doc = fresh_document();
    m_backend->clear_played();
    ASSERT_TRUE(doc.play_item(0));
    ASSERT_TRUE(run_until_stopped(60000));
    const std::vector<int16_t> got = testing_support::to_samples(m_backend->played());
    ASSERT_EQ(got.size(), one.size() + two.size());  // nothing of either lost, nothing played twice
    const size_t margin = kRate / 2;
    ASSERT_GT(one.size(), margin);
    ASSERT_GT(two.size(), margin);
    size_t wrong = 0;
    for (size_t i = 0; i < one.size() - margin; ++i) {
        wrong += got[i] != one[i] ? 1 : 0;
    }
    for (size_t i = margin; i < two.size(); ++i) {
        wrong += got[one.size() + i] != two[i] ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Speeds, JumpCleanTest,
                         ::testing::Values(SpeedCase{"NormalSpeed", 1.0, true},
                                           SpeedCase{"HalfSpeedPitchKept", 0.5, true},
                                           SpeedCase{"FastPitchKept", 1.5, true},
                                           SpeedCase{"FastPitchMoves", 1.5, false}),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) { return info.param.name; });

}  // namespace
