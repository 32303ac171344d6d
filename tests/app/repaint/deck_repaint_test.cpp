// What the deck's application controls repaint on the main form of the default skin, counted as the
// boxes the window system hands the compositor: a lamp's tick repaints the lamp only when its picture
// changes (and a paint over part of it never leaves it showing two pictures), and a position notice while
// playing repaints the position bar and, once a second, the clock's digits, and nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/controls/control_clock.h"
#include "app/controls/control_flash.h"
#include "app/controls/control_progress_bookmarks.h"
#include "app/controls/control_speed.h"
#include "device/base/clock.h"
#include "device/base/text_encoding.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/paint.h"
#include "device/window/window.h"
#include "device/window/window_surface.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"
#include "tests/foundation/test_home.h"

namespace app_testing {
namespace {

class Deck : public skinner::Form {
  public:
    explicit Deck(skinner::Properties* properties)
        : skinner::Form(nullptr, properties, L"Main"),
          clock(this, L"Clock"),
          rec(this, L"checkRec"),
          play(this, L"checkPlay"),
          speed(this, L"frmSpeed"),
          position(this, L"pbPosition") {}
    ControlClock clock;
    ControlFlash rec;
    ControlFlash play;
    ControlSpeed speed;
    ControlProgressBookmarks position;
};

class DeckRepaintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device::Clock::use_manual(1000);
        auto backend = std::make_unique<device::MemoryScreenBackend>(device::Size{240, 320});
        m_screen = std::make_unique<device::Screen>(std::move(backend));
        m_shell = std::make_unique<device::Shell>(*m_screen);
        // Every box painted goes to the compositor as before, and into the list.
        device::set_damage_listener([this](const device::Rect& r) {
            m_boxes.push_back(r);
            m_screen->damage(r);
        });
        m_properties = std::make_unique<skinner::Properties>(
            device::decode_file_name(std::string(TLX_BINARY_DIR) + "/skins/Default/Default.skin"),
            skinner::ScreenSize{240, 320});
        ASSERT_TRUE(m_properties->skin().is_valid());
    }
    void TearDown() override {
        m_properties.reset();
        device::set_damage_listener({});
        m_shell.reset();
        m_screen.reset();
        device::Message msg;
        while (device::peek_message(msg, device::kNoWindow, 0, 0, device::PeekMode::Remove)) {
        }
        device::Clock::use_real();
    }
    // Handles what is queued (the paints among it) and answers the boxes painted meanwhile.
    std::vector<device::Rect> pump() {
        m_boxes.clear();
        device::Message msg;
        while (device::peek_message(msg, device::kNoWindow, 0, 0, device::PeekMode::Remove)) {
            device::translate_message(msg);
            device::dispatch_message(msg);
        }
        return m_boxes;
    }
    // A control's box in screen coordinates.
    static device::Rect screen_box(const skinner::Control& c) {
        const device::Point origin = device::client_to_screen(c.get_form()->get_window(), c.get_position());
        return {origin.x, origin.y, origin.x + c.get_size().x, origin.y + c.get_size().y};
    }

    testing_support::TestHome m_home;
    skinner::AutoControlsInstalled m_auto;
    std::unique_ptr<device::Screen> m_screen;
    std::unique_ptr<device::Shell> m_shell;
    std::unique_ptr<skinner::Properties> m_properties;
    std::vector<device::Rect> m_boxes;
};

TEST_F(DeckRepaintTest, LampTicksRepaintOnlyALampWhosePictureChanges) {
    Deck deck(m_properties.get());
    deck.show(true);
    pump();
    deck.play.set_flashing(true);
    int lamp_repaints = 0;
    for (int tick = 1; tick <= 8; ++tick) {  // four seconds of ticks
        device::Clock::advance(500);
        deck.rec.on_timer(deck.rec.get_timer_id());  // steady: "Off" stays
        deck.play.on_timer(deck.play.get_timer_id());
        for (const device::Rect& box : pump()) {
            EXPECT_EQ(box, screen_box(deck.play)) << "tick " << tick;
            ++lamp_repaints;
        }
    }
    EXPECT_EQ(lamp_repaints, 8);
    deck.play.set_flashing(false);
    device::Clock::advance(500);  // an "Off" half anyway
    deck.play.on_timer(deck.play.get_timer_id());
    deck.rec.on_timer(deck.rec.get_timer_id());
    EXPECT_TRUE(pump().empty());
}

// A box repainted over part of a lamp (a neighbour's repaint, a closing form) while the lamp's picture has
// changed since it was last painted whole: after the lamp's next tick it shows one picture over its whole
// box, as a full repaint of the form draws it.
TEST_F(DeckRepaintTest, APaintOverPartOfALampNeverLeavesItHalfLit) {
    const struct {
        const char* what;
        bool lit;  // what the lamp shows, painted whole, before the change
        std::function<void(ControlFlash&)> change;
    } cases[] = {
        {"the blink turns it on", false, [](ControlFlash&) { device::Clock::advance(500); }},
        {"a stop turns it off", true, [](ControlFlash& lamp) { lamp.set_flashing(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Deck deck(m_properties.get());
        deck.show(true);
        deck.rec.set_flashing(true);
        device::Clock::advance(c.lit ? 1500 : 1000);  // an odd ("On") or even ("Off") half of the blink
        deck.repaint_all();
        pump();
        ASSERT_EQ(deck.rec.shows_on(), c.lit);
        c.change(deck.rec);
        const skinner::Point at = deck.rec.get_position();
        const skinner::Point size = deck.rec.get_size();
        deck.invalidate_rect(at, {size.x / 2, size.y});
        pump();
        deck.rec.on_timer(deck.rec.get_timer_id());
        pump();
        const device::WindowSurface shown = *device::get_window_surface(deck.get_window());
        deck.repaint_all();
        pump();
        const device::WindowSurface whole = *device::get_window_surface(deck.get_window());
        int stale = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                stale += shown.pixel(x, y) != whole.pixel(x, y);
            }
        }
        EXPECT_EQ(stale, 0);
    }
}

TEST_F(DeckRepaintTest, PositionNoticesRepaintTheBarAndOnceASecondTheDigits) {
    Deck deck(m_properties.get());
    deck.show(true);
    pump();
    BookmarkList marks;
    marks.marks = {Bookmark(L"a", 40000, -1)};
    deck.position.set_bookmarks(&marks, 441000);
    deck.speed.set_speed(1.0);
    deck.clock.show_time(1.0, 9.0);
    pump();
    int bar = 0;
    int digits = 0;
    const skinner::Control* digits_control = deck.clock.inner().find_control(L"lcdClock");
    ASSERT_NE(digits_control, nullptr);
    const device::Rect lcd = screen_box(*digits_control);
    for (int notice = 1; notice <= 15; ++notice) {  // three seconds at five notices a second
        const double elapsed = 1.0 + notice * 0.2;
        // What the main form does with each position notice while playing, one control at a time (the
        // window keeps one bounding box of what is invalid, so the boxes are told apart this way).
        const auto count = [&](const char* step) {
            for (const device::Rect& box : pump()) {
                if (box == screen_box(deck.position)) {
                    ++bar;
                } else if (box == lcd) {
                    ++digits;
                } else {
                    ADD_FAILURE() << step << " of notice " << notice << " repainted " << box.left << ","
                                  << box.top << " " << box.right << "," << box.bottom;
                }
            }
        };
        deck.position.set_position(elapsed / 10.0);
        count("the position");
        deck.clock.show_time(elapsed, 10.0 - elapsed);
        count("the time");
        deck.speed.set_speed(1.0);
        deck.play.set_flashing(true);
        count("speed and lamp");
    }
    EXPECT_EQ(bar, 15);
    EXPECT_EQ(digits, 3);
}

}  // namespace
}  // namespace app_testing
