#!/bin/sh
# The explorer panel in the default skin's main form over a folder of recordings, and its file list's
# context menu, as their headless test leaves them, into docs/screenshots/: explorer_panel.png and
# explorer_context_menu.png.
# Usage: scripts/explorer-screenshots.sh [BUILD_DIR]   (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target explorer_panel_tests skins -j6
mkdir -p "$root/docs/screenshots"
TLX_SCREENSHOT_DIR="$root/docs/screenshots" "$build/tests/explorer_panel_tests" \
    --gtest_filter='PanelScreenshots.*'
