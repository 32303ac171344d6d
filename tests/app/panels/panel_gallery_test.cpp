// The gallery pictures of the panels and of the deck's application controls, painted headless from the
// default skin at 240 x 320 and 480 x 640. With TLX_SCREENSHOT_DIR set they are saved there as PNG
// (scripts/screenshots.sh); every run checks that each picture shows its controls.
#include <cstdlib>
#include <functional>
#include <set>

#include "app/controls/control_clock.h"
#include "app/controls/control_flash.h"
#include "app/controls/control_progress_bookmarks.h"
#include "app/controls/control_speed.h"
#include "app/panels/panel_equalizer.h"
#include "app/panels/panel_levels.h"
#include "app/panels/panel_more_controls.h"
#include "device/gdi/picture_codec.h"
#include "skinner/draw/canvas.h"
#include "tests/app/panels/panels_fixture.h"
#include "tests/device/gdi/gdi_surface.h"

namespace app_testing {
namespace {

// Paints the panels and the deck's controls into memory, once for each skin size, and checks that
// the pictures are not blank. For each size the test loads the skin, fills the document with
// values that give the controls something to show, and builds each group of controls in its own
// block so that it is gone before the next is made. shoot draws a group over the form's background
// and cuts it out; keep counts the colours and saves the picture if a directory is named.
struct Screen {
    skinner::ScreenSize size;
    const char* name;
};
// The name ends the file name, as in "panel-levels-240x320.png".
const Screen kScreens[] = {{{240, 320}, "240x320"}, {{480, 640}, "480x640"}};

class PanelGalleryTest : public PanelsTest {
  protected:
    // The main form's background under the controls, cut to the box of `controls`' union.
    device::PixelBuffer shoot(const std::vector<skinner::Control*>& controls) {
        // The corners start outside in, so the first control replaces both, and the list needs at
        // least one control. Controls of 30 x 40 at (10, 20) and of 20 x 20 at (50, 10) give
        // corners (10, 10) and (70, 60), a picture of 60 x 50.
        skinner::Point lo{1 << 20, 1 << 20};
        skinner::Point hi{0, 0};
        for (const skinner::Control* c : controls) {
            lo = {std::min(lo.x, c->get_position().x), std::min(lo.y, c->get_position().y)};
            hi = {std::max(hi.x, c->get_position().x + c->get_size().x),
                  std::max(hi.y, c->get_position().y + c->get_size().y)};
        }
        const skinner::Picture background =
            m_main->get_form_picture_property(L"Background", skinner::Picture{});
        const skinner::Point form =
            m_main->get_form_picture_property(L"Background", skinner::Picture{}).get_size();
        // Large enough for the background and for a control reaching beyond it. Where the
        // background does not cover the surface, it stays black.
        testing_support::GdiSurface gdi(std::max(hi.x, form.x), std::max(hi.y, form.y), device::rgb(0, 0, 0));
        skinner::Canvas canvas(gdi.dc(), {0, 0}, {gdi.pixels().width(), gdi.pixels().height()});
        background.draw(canvas, {0, 0}, form);
        // Painted in the order of the list, so a later control lies over an earlier one where they
        // overlap.
        for (skinner::Control* c : controls) {
            c->paint(canvas, c->get_position(), c->get_size());
        }
        device::PixelBuffer out(hi.x - lo.x, hi.y - lo.y);
        // Reads from the shared surface shifted by the box's corner. The mask drops the byte above
        // the 24 colour bits, so that pixels of equal colour compare equal when keep counts them.
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                out.set(x, y, gdi.pixels().at(lo.x + x, lo.y + y) & 0xFFFFFF);
        return out;
    }
    void keep(const device::PixelBuffer& picture, const std::string& name) {
        // Controls were drawn, not only a flat background.
        std::set<device::Pixel> colours;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                colours.insert(picture.at(x, y));
        // A flat background has a single colour and at least nine are asked for. This is checked
        // whether or not the picture is saved.
        EXPECT_GT(colours.size(), 8u) << name;
        if (const char* dir = std::getenv("TLX_SCREENSHOT_DIR")) {
            EXPECT_TRUE(device::save_png(picture, std::string(dir) + "/" + name + ".png")) << name;
        }
    }
};

TEST_F(PanelGalleryTest, PanelsAndDeckControls) {
    for (const Screen& screen : kScreens) {
        load_skin(screen.size);
        Document& doc = document();
        doc.set_vas_on(true);
        doc.set_vas_threshold(0.35);
        doc.set_input(0.6);
        doc.set_volume(0.7);
        UserSettings s = doc.settings();
        // All three bands are active, because the curve leaves out bands that are off; raised and
        // lowered gains show both directions.
        s.equalizer = {EqualizerBand(100, 8, 1.0, true), EqualizerBand(800, -6, 0.5, true),
                       EqualizerBand(5000, 10, 2.0, true)};
        s.noise = 1;
        s.limiter = 2;
        doc.set_settings(s);
        doc.set_speed(1.25, false);
        {
            PanelLevels levels(m_main.get(), L"PanelLevels");
            // Sent before the meters are set by hand: nothing is recording, so a notice arriving
            // afterwards could put them back to 0.
            doc.notify(ChangeNotice(false, true, true, true));
            // Idle meters read 0; show them as a recording would.
            levels.input_meter_left().set_position(0.62);
            levels.input_meter_right().set_position(0.55);
            levels.output_meter_left().set_position(0.48);
            levels.output_meter_right().set_position(0.5);
            levels.vas_meter_left().set_position(0.62);
            levels.vas_meter_right().set_position(0.55);
            keep(shoot({&levels}), std::string("panel-levels-") + screen.name);
        }
        {
            PanelEqualizer equalizer(m_main.get(), L"PanelEqualizer");
            keep(shoot({&equalizer}), std::string("panel-equalizer-") + screen.name);
        }
        {
            PanelMoreControls more(m_main.get(), L"PanelMoreControls");
            // The level lists have no selection until a state notice arrives, so without this they
            // would be pictured empty.
            doc.notify(kStateChanged);
            keep(shoot({&more}), std::string("panel-more-controls-") + screen.name);
        }
        {
            ControlClock clock(m_main.get(), L"Clock");
            ControlFlash rec(m_main.get(), L"checkRec");
            ControlFlash play(m_main.get(), L"checkPlay");
            ControlSpeed speed(m_main.get(), L"frmSpeed");
            ControlProgressBookmarks position(m_main.get(), L"pbPosition");
            clock.show_time(83, 200);
            // Only the play lamp flashes, so the picture has a lamp of each kind. The clock is
            // moved by hand afterwards, which puts each run at the same point of the flashing.
            play.set_flashing(true);
            device::Clock::advance(500);  // the lamp's "On" half
            speed.set_speed(1.25);
            BookmarkList marks;
            marks.marks = {Bookmark(L"Start", 0, -1), Bookmark(L"a", 300, -1), Bookmark(L"b", 640, -1)};
            // Handed over as a pointer, so the list has to stay alive until the picture is taken.
            position.set_bookmarks(&marks, 1000);
            position.set_position(0.45);
            keep(shoot({&clock, &rec, &play, &speed, &position}),
                 std::string("deck-controls-") + screen.name);
        }
    }
}

}  // namespace
}  // namespace app_testing
