#!/bin/sh
# The explorer's question, message and progress forms as their headless runs show them (480x640, the
# default dialog skin, English), into docs/screenshots/explorer-*.png. (The explorer panel and its context
# menu are shot over the whole main form by scripts/screenshots.sh.)
# Usage: scripts/explorer-screenshots.sh [BUILD_DIR]   (default: build)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target explorer_file_operations_tests skins program_data -j6
mkdir -p "$root/docs/screenshots"
TLX_SCREENSHOT_DIR="$root/docs/screenshots" "$build/tests/explorer_file_operations_tests" \
  --gtest_filter='Every/Questions.*:Both/Buttons.*:Both/MessageLengths.*:ExplorerOperations.Cancel*:InTwoLanguages/FullVolume.*' >/dev/null
# The dialogs of the explorer's commands, the About box and the bookmarks form.
cmake --build "$build" --target explorer_dialogs_tests explorer_bookmarks_tests -j6
TLX_SCREENSHOT_DIR="$root/docs/screenshots" "$build/tests/explorer_dialogs_tests" \
  --gtest_filter='AboutFormTest.OkClosesTheModalBox:Id3TagFormTest.ATagWrittenFromTheFormReadsBackWithOutsideTools:PropertiesFormTest.OkClosesAndTheGalleryShowsTheForm:ConvertFormTest.ProgressMovesWhileTheWorkerRuns:SelectFolderFormTest.OkConfirmsAndCancelDoesNot:SelectFileFormTest.OkGivesTheFilesDraggedOverAsFullPaths:SelectFileFormTest.TheTypeChosenInTheDropDownFiltersTheList' >/dev/null
TLX_SCREENSHOT_DIR="$root/docs/screenshots" "$build/tests/explorer_bookmarks_tests" \
  --gtest_filter='BookmarksFormTest.OkClosesAndTheGalleryShowsTheForm' >/dev/null
echo "explorer screenshots in $root/docs/screenshots"
