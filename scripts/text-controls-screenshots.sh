#!/bin/sh
# The edit, tab, combo-box and date controls as their headless tests leave them, into docs/screenshots/:
# text_controls.png and combo_box_open.png (a legible demo skin), calendar_controls.png and
# date_picker_drop_down.png (the month calendar, the pickers and the date picker's drop-down).
# Usage: scripts/text-controls-screenshots.sh [BUILD_DIR]   (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target skinner_controls_tests -j6
mkdir -p "$root/docs/screenshots"
TLX_SCREENSHOT_DIR="$root/docs/screenshots" "$build/tests/skinner_controls_tests" \
    --gtest_filter='TextControlsDemo.*:CalendarTest.PaintsTheCalendarInTheSkinsColours:CalendarTest.DatePickerDropsDown*'
