#!/bin/sh
# The beam form as its headless runs show it (480x640, the default dialog skin, English, scripted OBEX
# peers): no device found, the device list, and the error form of a refused beam, into
# docs/screenshots/explorer-Beam-*.png.
# Usage: scripts/beam-screenshots.sh [BUILD_DIR]   (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target explorer_beam_tests skins program_data -j6
mkdir -p "$root/docs/screenshots"
TLX_SCREENSHOT_DIR="$root/docs/screenshots" "$build/tests/explorer_beam_tests" --gtest_filter='BeamFormTest.*' >/dev/null
echo "beam screenshots in $root/docs/screenshots"
