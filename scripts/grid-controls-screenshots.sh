#!/bin/sh
# The folder combo box, its dropped-down folder tree and a scrolled string list in the default skin, as
# their headless test leaves them, into docs/screenshots/: explorer_controls.png and folder_tree_open.png.
# Usage: scripts/grid-controls-screenshots.sh [BUILD_DIR]   (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target skinner_controls_grid_tests skins -j6
mkdir -p "$root/docs/screenshots"
TLX_SCREENSHOT_DIR="$root/docs/screenshots" "$build/tests/skinner_controls_grid_tests" \
    --gtest_filter='ExplorerControlsDemo.*'
