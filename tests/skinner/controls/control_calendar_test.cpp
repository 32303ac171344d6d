// The calendar control: the widget an "Appearance" gives, the month calendar's natural size, the value
// (now when untouched, kept by a refresh), Tab leaving it, and dates and times edited through the form
// by keys and pen, the date picker's drop-down included.
#include <cstdlib>

#include "device/gdi/surface_png.h"
#include "device/widgets/date_time_picker.h"
#include "device/widgets/month_calendar.h"
#include "skinner/controls/control_calendar.h"
#include "tests/skinner/controls/control_test_form.h"

namespace skinner::testing {
namespace {

// The tests below repeat these positions, sizes and colours as plain numbers, so a change here
// must be made there as well. calMonth leaves out Appearance and calOdd names an unknown one to
// reach the default widget, and calDate sits low on the form so that its drop-down has to open
// upwards.
inline const char* kCalendarSkin = R"(skin Test
resolution 240 320
form Main
  point Size 240 268
  int StartPosition 4
  control calMonth
    point Position 4 4
    point Size 50 40
    color Background 255 255 240
    color TitleBackground 0 0 128
    color Text 0 0 0
    color TitleText 255 255 0
  end
  control calDate
    point Position 10 200
    point Size 120 24
    string Appearance DatePicker
    int TabOrder 1
    color Background 255 255 255
    color TitleBackground 0 96 0
    color Text 0 0 0
    color TitleText 255 255 255
  end
  control calTime
    point Position 140 200
    point Size 90 24
    string Appearance TimePicker
    int TabOrder 2
  end
  control calOdd
    point Position 10 236
    point Size 90 24
    string Appearance Sundial
    int TabOrder 3
  end
end
)";

// Builds a time from plain ints; leaving out the last three arguments means midnight. Nothing is
// range-checked, so callers must pass a real date.
SYSTEMTIME at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    SYSTEMTIME t;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    t.hour = static_cast<uint16_t>(hour);
    t.minute = static_cast<uint16_t>(minute);
    t.second = static_cast<uint16_t>(second);
    return t;
}

class CalendarTest : public ControlsFixture {
  protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // The skin must be in place before the form is made, because the form takes the raw
        // m_properties pointer.
        use_skin(kCalendarSkin);
        // before and after bracket the making of the controls, so an untouched control's "now" can
        // be checked against both without a fixed clock.
        before = DateTime::now();
        form = std::make_unique<Form>(nullptr, m_properties.get(), L"Main", &owner);
        month = std::make_unique<ControlCalendar>(form.get(), L"calMonth");
        date = std::make_unique<ControlCalendar>(form.get(), L"calDate");
        time = std::make_unique<ControlCalendar>(form.get(), L"calTime");
        odd = std::make_unique<ControlCalendar>(form.get(), L"calOdd");
        after = DateTime::now();
        activate(*form);
    }
    // The controls were given a raw pointer to the form, so they go first, then the form, and the
    // base fixture is torn down last.
    void TearDown() override {
        odd.reset();
        time.reset();
        date.reset();
        month.reset();
        form.reset();
        ControlsFixture::TearDown();
    }
    // Takes a point in the form's client coordinates and pumps the messages, so a test can check
    // the result straight away. It doesn't suit the drop-down, which is a window with its own
    // coordinates.
    void tap_client(Point p) {
        tap(on_screen(*form, p));
        pump_messages();
    }
    static device::Point centre(const device::Rect& r) {
        return {r.left + r.width() / 2, r.top + r.height() / 2};
    }

    DateTime before, after;
    std::unique_ptr<Form> form;
    std::unique_ptr<ControlCalendar> month, date, time, odd;
};

TEST_F(CalendarTest, AppearanceChoosesTheWidget) {
    EXPECT_NE(dynamic_cast<device::MonthCalendar*>(month->get_widget()), nullptr);
    auto* picker = dynamic_cast<device::DateTimePicker*>(date->get_widget());
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->is_time_format());
    EXPECT_TRUE(dynamic_cast<device::DateTimePicker*>(time->get_widget())->is_time_format());
    EXPECT_NE(dynamic_cast<device::MonthCalendar*>(odd->get_widget()), nullptr);  // an unknown name
    EXPECT_EQ(month->get_appearance(), L"Calendar");                              // none in the skin
}

TEST_F(CalendarTest, MonthCalendarHasItsNaturalSizeWithABorder) {
    const device::Size natural = month->get_widget()->min_size();
    // The border takes 2 pixels on each side: the control grows by 4 in both directions, and its
    // widget starts at 6, 6 where the skin puts the control at 4, 4.
    EXPECT_EQ(month->get_size(), (Point{natural.width + 4, natural.height + 4}));  // the skin said 50 x 40
    EXPECT_EQ(month->get_widget()->rect(), device::Rect::from_size(6, 6, natural.width, natural.height));
    EXPECT_EQ(date->get_size(), (Point{120, 24}));  // pickers take the skin's rectangle
    EXPECT_EQ(date->get_widget()->rect(), device::Rect::from_size(10, 200, 120, 24));
}

TEST_F(CalendarTest, ValueStartsAsNowRoundTripsAndSurvivesARefresh) {
    for (ControlCalendar* c : {month.get(), date.get(), time.get()}) {
        const DateTime value = c->get_time();
        // Values count 10,000,000 to the second. If before was taken at 12:00:00.7, a picker
        // holding 12:00:00 is smaller than it, yet equal in whole seconds. The upper bound needs
        // no division, since dropping a fraction only lowers the value.
        EXPECT_GE(value.value() / 10000000,
                  before.value() / 10000000);  // whole seconds: pickers drop the rest
        EXPECT_LE(value.value(), after.value());
        // A leap day with an uneven time shows that each widget keeps all the parts, including
        // those it doesn't display: the time picker keeps the date and the month calendar the
        // time.
        const DateTime chosen(at(2024, 2, 29, 13, 5, 9));
        c->set_time(chosen);
        EXPECT_EQ(c->get_time(), chosen);
        c->refresh_properties();
        EXPECT_EQ(c->get_time(), chosen);
    }
    month->set_time(DateTime(at(2023, 2, 28)));
    EXPECT_EQ(month->get_time().day(), 28);
}

TEST_F(CalendarTest, TabLeavesShiftTabGoesBackCtrlTabStays) {
    date->set_focus();
    EXPECT_TRUE(date->on_key_down(KEY_TAB));
    EXPECT_TRUE(time->has_focus());
    // The first argument holds Ctrl and the second Shift.
    hold_modifiers(false, true);
    EXPECT_TRUE(time->on_key_down(KEY_TAB));
    EXPECT_TRUE(date->has_focus());
    hold_modifiers(true, false);
    // Ctrl+Tab is still reported as handled, although the focus stays where it is.
    EXPECT_TRUE(date->on_key_down(KEY_TAB));
    EXPECT_TRUE(date->has_focus());
    // The modifiers have to be let go here, or the typed Tab that follows would not be a plain
    // one.
    hold_modifiers(false, false);
    // Through the form, as typed.
    device::MemoryScreenBackend::key(device::VK_TAB);
    pump_messages();
    EXPECT_TRUE(time->has_focus());
}

TEST_F(CalendarTest, KeysEditThroughTheForm) {
    date->set_time(DateTime(at(2024, 1, 31, 7, 0, 0)));
    date->set_focus();
    // Right moves on to the month field and Up raises it. February 2024 has no 31st, so the day is
    // cut to 29 while 7:00 stays.
    for (uint32_t vk : {device::VK_RIGHT, device::VK_UP}) {  // the month up: February's last day
        device::MemoryScreenBackend::key(vk);
    }
    pump_messages();
    EXPECT_EQ(date->get_time(), DateTime(at(2024, 2, 29, 7, 0, 0)));
    time->set_time(DateTime(at(2024, 1, 31, 7, 0, 0)));
    time->set_focus();
    // Each digit is sent as both key and character. Two digits fill a field and typing runs on
    // into the next, so "08" sets the hour and "15" the minute with no arrow key between them.
    for (char c : std::string("0815")) {
        device::MemoryScreenBackend::key(static_cast<uint32_t>(c), static_cast<uint32_t>(c));
    }
    pump_messages();
    EXPECT_EQ(time->get_time(), DateTime(at(2024, 1, 31, 8, 15, 0)));
    month->set_time(DateTime(at(2024, 2, 29)));
    month->set_focus();
    // Page Down goes one month forward and keeps the day: February 29 becomes March 29.
    device::MemoryScreenBackend::key(device::VK_NEXT);
    pump_messages();
    EXPECT_EQ(month->get_time(), DateTime(at(2024, 3, 29)));
}

TEST_F(CalendarTest, PenChoosesADayAndFocusFollows) {
    // The focus starts on another control, so the check after the tap shows that the tap itself
    // moved it.
    date->set_focus();
    month->set_time(DateTime(at(2024, 2, 14)));
    auto* calendar = static_cast<device::MonthCalendar*>(month->get_widget());
    // Cells are addressed by week row and then weekday, both from 0. The first row of February
    // 2024 begins in January, and tapping such a day chooses it and turns to its month, so the
    // next arrow then leads from January 29 to February 29.
    tap_client(centre(calendar->day_cell(0, 0)));  // Monday Jan 29
    EXPECT_TRUE(month->has_focus());
    EXPECT_EQ(month->get_time(), DateTime(at(2024, 1, 29)));
    tap_client(centre(calendar->next_arrow()));
    EXPECT_EQ(month->get_time(), DateTime(at(2024, 2, 29)));
}

TEST_F(CalendarTest, DatePickerDropsDownACalendarThatTakesTheTappedDay) {
    date->set_time(DateTime(at(2024, 2, 14, 9, 30, 0)));
    auto* picker = static_cast<device::DateTimePicker*>(date->get_widget());
    tap_client(centre(picker->button_rect()));
    ASSERT_NE(picker->dropped_calendar(), nullptr);
    EXPECT_TRUE(date->has_focus());
    // The window id is kept now because the picker gives up its drop-down on a choice, and the
    // test then asks whether that window is really gone.
    const device::WindowId drop = picker->dropped_window();
    const device::Rect shown = device::get_window_rect(drop);
    // Near the screen's bottom with room above: it opens above the picker.
    EXPECT_EQ(shown.top + picker->dropped_calendar()->min_size().height, on_screen(*form, {10, 200}).y);
    // Saves a picture only when the variable is set, and painting first brings the frame up to
    // date. No check depends on it.
    if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
        paint_now();
        device::save_surface_png(m_screen->frame(), std::string(shots) + "/date_picker_drop_down.png");
    }
    // A day of the drop-down's calendar, in its own window's coordinates.
    const device::Rect cell = picker->dropped_calendar()->day_cell(3, 4);  // Friday of the 4th week: the 23rd
    // The cell is in the drop-down window's coordinates, so it is converted through that window
    // and not through the form.
    tap(device::client_to_screen(drop, centre(cell)));
    pump_messages();
    EXPECT_EQ(picker->dropped_calendar(), nullptr);
    EXPECT_FALSE(device::is_window(drop));
    EXPECT_EQ(date->get_time(), DateTime(at(2024, 2, 23, 9, 30, 0)));  // the time of day stays
    // Opened again and closed by a tap outside, or Escape: no change.
    tap_client(centre(picker->button_rect()));
    ASSERT_NE(picker->dropped_calendar(), nullptr);
    tap(on_screen(*form, {230, 10}));
    pump_messages();
    EXPECT_EQ(picker->dropped_calendar(), nullptr);
    device::MemoryScreenBackend::key(device::VK_SPACE, ' ');
    pump_messages();
    ASSERT_NE(picker->dropped_calendar(), nullptr);
    // Right moves the day inside the drop-down only. Escape then drops that move, so the picker
    // still has the 23rd.
    device::MemoryScreenBackend::key(device::VK_RIGHT);
    device::MemoryScreenBackend::key(device::VK_ESCAPE);
    pump_messages();
    EXPECT_EQ(picker->dropped_calendar(), nullptr);
    EXPECT_EQ(date->get_time(), DateTime(at(2024, 2, 23, 9, 30, 0)));
    device::MemoryScreenBackend::key(device::VK_SPACE, ' ');
    device::MemoryScreenBackend::key(device::VK_RIGHT);
    // Return takes the moved day where Escape gave it up: the 23rd becomes the 24th, and 9:30
    // stays.
    device::MemoryScreenBackend::key(device::VK_RETURN);
    pump_messages();
    EXPECT_EQ(date->get_time(), DateTime(at(2024, 2, 24, 9, 30, 0)));
}

TEST_F(CalendarTest, TimePickerSpinsWithThePen) {
    time->set_time(DateTime(at(2024, 2, 14, 23, 59, 0)));
    auto* picker = static_cast<device::DateTimePicker*>(time->get_widget());
    const device::Rect b = picker->button_rect();
    // The upper part of the button spins up, on the hour to begin with. 23 wraps to 0 without
    // carrying, so the date stays February 14.
    tap_client({b.left + 2, b.top + 2});
    EXPECT_EQ(time->get_time(), DateTime(at(2024, 2, 14, 0, 59, 0)));
    // Fields count from 0, so 2 is the seconds; the tap selects that field for the spin. The lower
    // part of the button then takes 0 down to 59, and the minute is not borrowed from.
    tap_client({picker->field_rect(2).left + 1, b.top + 5});
    tap_client({b.left + 2, b.bottom - 2});
    EXPECT_EQ(time->get_time(), DateTime(at(2024, 2, 14, 0, 59, 59)));
}

TEST_F(CalendarTest, PaintsTheCalendarInTheSkinsColours) {
    paint_now();
    auto* calendar = static_cast<device::MonthCalendar*>(month->get_widget());
    // The arrow's rectangle lies in the title bar. A pixel just inside its corner shows the title
    // background, clear of the arrow itself.
    const device::Rect title = calendar->previous_arrow();
    EXPECT_EQ(shown_colour({title.left + 1, title.top + 1}), device::rgb(0, 0, 128));
    // The calendar still holds today's date here, so the sampled cell must not depend on the day
    // of the run. With the 1st in the first row, a 31st comes no later than row 5, column 1, so
    // the last cell is not the chosen day.
    const device::Rect day = calendar->day_cell(5, 6);
    EXPECT_EQ(shown_colour({day.left + 1, day.top + 1}), device::rgb(255, 255, 240));
    if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
        device::save_surface_png(m_screen->frame(), std::string(shots) + "/calendar_controls.png");
    }
}

}  // namespace
}  // namespace skinner::testing
