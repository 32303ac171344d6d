#!/bin/sh
# The skinned controls' demo form as the headless run leaves it, into docs/screenshots/controls_demo.png.
# Usage: scripts/controls-screenshots.sh [BUILD_DIR]   (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target skinner_controls_tests -j6
mkdir -p "$root/docs/screenshots"
TLX_SCREENSHOT_DIR="$root/docs/screenshots" "$build/tests/skinner_controls_tests" --gtest_filter='ControlsDemo.*'
