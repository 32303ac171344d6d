// The gallery pictures of the settings dialog: the whole screen, 240 x 320 and 480 x 640, with the
// dialog open on each of its pages, painted headless from the default dialog skin in English. With
// TLX_SCREENSHOT_DIR set they are saved there as PNG (scripts/screenshots.sh); every run checks that each
// page shows controls.
#include <cstdlib>
#include <set>

#include "device/gdi/picture_codec.h"
#include "device/gdi/pixel_buffer.h"
#include "device/widgets/date_time_picker.h"
#include "explorer/file_operations/error_form.h"
#include "tests/app/settings/settings_fixture.h"

namespace app_testing {
namespace {

class SettingsGalleryTest : public SettingsTest, public ::testing::WithParamInterface<device::Size> {
  protected:
    device::Size screen_size() const override { return GetParam(); }
    void pump() {
        device::Message msg;
        while (device::peek_message(msg, device::kNoWindow, 0, 0, device::PeekMode::Remove)) {
            device::translate_message(msg);
            device::dispatch_message(msg);
        }
    }
    // Inside another loop (a modal form's) nothing is pumped here: that loop paints.
    void keep(const std::string& name, bool pump_first = true) {
        if (pump_first) {
            pump();
        }
        m_shell->refresh();
        m_screen->compose();
        const device::Size size = screen_size();
        device::PixelBuffer out(size.width, size.height);
        std::set<uint32_t> colours;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const uint32_t p = m_backend->pixel(x, y) & 0xFFFFFF;
                out.set(x, y, p);
                colours.insert(p);
            }
        }
        EXPECT_GT(colours.size(), 8u) << name;
        if (const char* dir = std::getenv("TLX_SCREENSHOT_DIR")) {
            EXPECT_TRUE(device::save_png(out, std::string(dir) + "/" + name + ".png")) << name;
        }
    }
};

TEST_P(SettingsGalleryTest, DialogOnEveryPage) {
    UserSettings s = document().settings();
    s.prefix = L"Memo";
    s.default_folder = true;
    s.record_folder = L"/home/me/Documents/Recordings";  // a stable path for the pictures
    s.buttons = {L"Play", L"Record", L"Stop"};
    const wchar_t* key_names[] = {L"Button 1", L"Button 2", L"Record"};  // as the device names them
    for (int i = 0; i < 3; ++i) {
        os::registry_set_string(std::wstring(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shell\\Keys\\") +
                                    static_cast<wchar_t>(L'A' + i),
                                L"Name", key_names[i]);
    }
    s.schedule = {};
    DateTime b;
    b.set_date(2027, 3, 27);
    b.set_time(14, 5, 0);
    DateTime e = b;
    e.set_time(15, 30, 0);
    s.schedule.push_back(ScheduleEntry(b, e));
    b.set_date(2027, 3, 28);
    e.set_date(2027, 3, 28);
    s.schedule.push_back(ScheduleEntry(b, e));
    s.associate_wav_cmd = L"<none>";
    s.associate_mp3_cmd = L"other.desktop";
    install_folder("system");  // the Today screen's skin and its preview
    m_main->show(true);
    auto form = open(s);
    form->show(true);
    const char* names[] = {"recording",    "playback", "buttons", "schedule",
                           "associations", "language", "skin"};
    for (int page = 0; page < 7; ++page) {
        form->tab().get_header().set_current_column(page);
        if (page == 2) {
            form->buttons().list().set_current_row(1);
        }
        if (page == 3) {
            form->schedule().grid().select_only(0);
        }
        keep(std::string("settings-") + names[page] + "-" + std::to_string(screen_size().width) + "x" +
             std::to_string(screen_size().height));
    }
}

// The dialog's drop-downs as a user opens them: the recording formats' list and the schedule's calendar.
TEST_P(SettingsGalleryTest, DropDowns) {
    UserSettings s = document().settings();
    s.record_folder = L"/home/me/Documents/Recordings";
    DateTime b;
    b.set_date(2027, 3, 27);
    b.set_time(14, 5, 0);
    DateTime e = b;
    e.set_time(15, 30, 0);
    s.schedule = {ScheduleEntry(b, e)};
    m_main->show(true);
    auto form = open(s);
    form->show(true);
    const std::string size = std::to_string(screen_size().width) + "x" + std::to_string(screen_size().height);

    SettingsRecording& recording = form->recording();
    // The list runs a loop of its own: a step shoots it once it has painted and closes it.
    int ticks = 0;
    bool listed = false;
    const device::WindowId script = start_script([&] {
        if (!recording.formats().is_dropped_down() || ++ticks < 5) {
            return false;
        }
        keep("settings-recording-formats-" + size, false);
        listed = true;
        recording.formats().close_dropdown_window();
        return true;
    });
    recording.formats().open_dropdown_window();
    device::destroy_window(script);
    EXPECT_TRUE(listed);

    form->tab().get_header().set_current_column(3);
    SettingsSchedule& schedule = form->schedule();
    schedule.date_begin().set_time(b);
    schedule.time_begin().set_time(b);
    schedule.date_end().set_time(e);
    schedule.time_end().set_time(e);
    pump();
    auto* picker = dynamic_cast<device::DateTimePicker*>(schedule.date_begin().get_widget());
    ASSERT_NE(picker, nullptr);
    picker->open_dropdown();
    ASSERT_NE(picker->dropped_calendar(), nullptr);
    keep("settings-schedule-calendar-" + size);
    picker->close_dropdown(false);
}

// The schedule page's refusal of an entry that overlaps another: the dialog skin's error form over it.
TEST_P(SettingsGalleryTest, ScheduleRefusal) {
    UserSettings s = document().settings();
    DateTime b;
    b.set_date(2027, 3, 27);
    b.set_time(14, 5, 0);
    DateTime e = b;
    e.set_time(15, 30, 0);
    s.schedule = {ScheduleEntry(b, e)};
    m_main->show(true);
    auto form = open(s);
    form->show(true);
    form->tab().get_header().set_current_column(3);
    SettingsSchedule& page = form->schedule();
    DateTime later = b;
    later.set_time(15, 0, 0);
    page.date_begin().set_time(later);
    page.time_begin().set_time(later);
    later.set_time(16, 0, 0);
    page.date_end().set_time(later);
    page.time_end().set_time(later);
    pump();
    const std::string name = "settings-schedule-refused-" + std::to_string(screen_size().width) + "x" +
                             std::to_string(screen_size().height);
    bool shown = false;
    const device::WindowId script = start_script([&] {
        auto* error = dynamic_cast<ErrorForm*>(skinner::Form::get_modal_form());
        if (error == nullptr || !device::is_window_visible(error->get_window())) {
            return false;
        }
        keep(name, false);
        shown = true;
        error->close();
        return true;
    });
    EXPECT_FALSE(page.add());
    device::destroy_window(script);
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsGalleryTest,
                         ::testing::Values(device::Size{240, 320}, device::Size{480, 640}),
                         [](const ::testing::TestParamInfo<device::Size>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace app_testing
