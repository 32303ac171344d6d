// The explorer panel in the main form at 240 x 320 over a folder of recordings, and its file list's
// context menu, saved as screenshots when TLX_SCREENSHOT_DIR is set (scripts/explorer-screenshots.sh).
// Without it the test still shows both and checks that the menu came up and went away.
#include "device/window/virtual_keys.h"
#include "device/window/window.h"
#include "skinner/forms/message_loop.h"
#include "tests/explorer/panel_fixture.h"

namespace explorer_testing {
namespace {

class PanelScreenshots : public PanelFixture {};

TEST_F(PanelScreenshots, PanelAndContextMenu) {
    folder("Recordings/Interviews");
    write("Recordings/Memo 05 mar 07 14-03-09.wav", 48000);
    write("Recordings/Lecture.mp3", 3 * 1048576 + 200000);
    write("Recordings/Rain.ogg", 900);
    write("Recordings/Evening.wma", 250000);
    write("Recordings/Favourites.m3u", 0, "#EXTM3U\n");
    PanelFileExplorer& panel = open(folder("Recordings"));
    panel.set_sort(SortName);
    m_form->show(true);
    device::set_foreground_window(m_form->get_window());
    skinner::pump_messages();
    panel.set_visible(true);
    panel.file_list().select_path(join_path(folder("Recordings"), L"Lecture.mp3"));
    panel.file_list().set_current_row(2);  // Evening.wma, as if it played
    panel.file_list().set_first_visible_row(0);
    panel.update_menu_bar(nullptr);
    skinner::pump_messages();
    shoot("explorer_panel");

    // The real popup: a timer step shoots it while it is open and closes it.
    bool shown = false;
    device::register_class({"ExplorerShots", device::default_window_proc, 0});
    device::CreateParams params;
    params.class_name = "ExplorerShots";
    params.message_only = true;
    const device::WindowId timer_window = device::create_window(params);
    device::set_window_proc(
        timer_window,
        [&](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) -> device::LResult {
            if (m == device::WM_TIMER) {
                device::kill_timer(w, 1);
                shown = true;
                shoot("explorer_context_menu");
                device::MemoryScreenBackend::key(device::VK_ESCAPE);
                return 0;
            }
            return device::default_window_proc(w, m, wp, lp);
        });
    device::set_timer(timer_window, 1, 50);
    panel.hooks().popup = nullptr;
    skinner::GridCellEvent cell;
    cell.row = 3;
    const skinner::Point list_at = panel.file_list().get_position();
    cell.point = {panel.get_position().x + list_at.x + 60, panel.get_position().y + list_at.y + 40};
    panel.on_item_context_menu(&panel.file_list(), cell);
    EXPECT_TRUE(shown) << "the menu ran its own loop until Escape";
    device::destroy_window(timer_window);
}

}  // namespace
}  // namespace explorer_testing
