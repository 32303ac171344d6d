#!/bin/sh
# Makes the gallery docs/screenshots/ from the build tree (build/ unless BUILD is set).
#
# Forms whose code exists are shot from headless runs of the program (TAMBERLIVOXEN_DISPLAY_BACKEND=memory)
# as they arrive: each adds its line below. Until then the main skin's forms are previewed from the skin
# source and the rendered artwork (scripts/skin-preview.py), so the design can be judged.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
out=$here/docs/screenshots
mkdir -p "$out"
cmake --build "$build" --target skins program_data >/dev/null

preview() { # SKIN_FOLDER SKINSRC FORM SCALE NAME [PANEL]
  python3 "$here/scripts/skin-preview.py" "$here/data/skins/$1/$2" "$build/skin-art/$1" \
    "$here/data/English.lng" "$3" "$4" "$out/$5.png" ${6:-}
}
preview Default Default.skinsrc Main 2 preview-main-480x640
preview Default Default.skinsrc MainLandscape 2 preview-main-640x480
preview Default Default.skinsrc Main 1 preview-main-240x320
preview Default Default.skinsrc Main 2 preview-main-levels-480x640 PanelLevels
preview Default Default.skinsrc Main 2 preview-main-equalizer-480x640 PanelEqualizer
preview Default Default.skinsrc Main 2 preview-main-more-480x640 PanelMoreControls
preview Default Default.skinsrc Bookmarks 2 preview-bookmarks-480x640
for form in Error SaveActiveBuffer ConfirmYesNo Confirm5Way FileProgress Id3Tags SelectFiles SelectFolder \
            Properties Convert Beam TplPageRecording TplPagePlayback TplPageButtons TplPageSchedule \
            TplPageAssociate TplPageLanguage TplPageSkin; do
  preview settings settings.skinsrc $form 2 "preview-$(echo $form | tr 'A-Z' 'a-z')-480x640"
done
preview settings dialogs.skinsrc About 2 preview-about-480x640
# The wait form of a stopped recording, from its headless test (three quarters written).
cmake --build "$build" --target document_recording_tests >/dev/null
TLX_SCREENSHOT_DIR="$out" "$build/tests/document_recording_tests" --gtest_filter='WaitFormTest.TheBar*' >/dev/null

# The main window's panels and deck controls, painted by their own code (headless).
cmake --build "$build" --target app_panels_tests >/dev/null
TLX_SCREENSHOT_DIR="$out" "$build/tests/app_panels_tests" --gtest_filter='PanelGalleryTest.*' >/dev/null

# The settings dialog on each of its pages, painted by its own code (headless).
cmake --build "$build" --target app_settings_tests >/dev/null
TLX_SCREENSHOT_DIR="$out" "$build/tests/app_settings_tests" --gtest_filter='SettingsGalleryTest.*' >/dev/null
# Forms shot from headless runs.
"$here/scripts/explorer-screenshots.sh" "$build"
echo "screenshots in $out"
