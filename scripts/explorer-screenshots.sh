#!/bin/sh
# The explorer's question, message and progress forms as their headless runs show them (480x640, the
# default dialog skin, English), into docs/screenshots/explorer-*.png.
# Usage: scripts/explorer-screenshots.sh [BUILD_DIR]   (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target explorer_forms_tests skins program_data -j6
mkdir -p "$root/docs/screenshots"
TLX_SCREENSHOT_DIR="$root/docs/screenshots" "$build/tests/explorer_forms_tests" \
  --gtest_filter='Every/Questions.*:Both/Buttons.*:ExplorerOperations.Cancel*' >/dev/null
echo "explorer screenshots in $root/docs/screenshots"
