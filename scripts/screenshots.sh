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
cmake --build "$build" --target skins program_data tamberlivoxen >/dev/null

# The running program, headless: a program folder of its own (so no settings file lands in the build
# tree) with a few recordings in its documents folder, saved half a second after start.
program() { # NAME SCREEN
  home=${TMPDIR:-/tmp}/tamberlivoxen-gallery; rm -rf "$home"
  mkdir -p "$home/app" "$home/Documents"
  for f in skins system resources help English.lng German.lng; do ln -s "$build/$f" "$home/app/$f"; done
  python3 - "$home/Documents" <<'PY'
import math, os, struct, sys, wave
for i, name in enumerate(["Interview 26 dec 26 10-15-02.wav", "Lecture notes.wav", "Voice memo 3.wav",
                          "Band rehearsal.wav", "Birdsong at dawn.wav"]):
    w = wave.open(os.path.join(sys.argv[1], name), "wb")
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", int(6000 * math.sin(j / (3 + i)))) for j in range(800)))
    w.close()
    t = 1766700000 + i * 3600
    os.utime(os.path.join(sys.argv[1], name), (t, t))
PY
  env -i PATH=/usr/bin:/bin HOME="$home" TAMBERLIVOXEN_HOME="$home/app" TAMBERLIVOXEN_DOCUMENTS="$home/Documents" \
    TAMBERLIVOXEN_REGISTRY="$home/registry.txt" XDG_RUNTIME_DIR="$home" TAMBERLIVOXEN_SOUND=memory \
    TAMBERLIVOXEN_DISPLAY_BACKEND=memory TAMBERLIVOXEN_SCREEN="$2" TAMBERLIVOXEN_SCREENSHOT="$out/$1.png" \
    "$build/tamberlivoxen" >/dev/null 2>&1
  rm -rf "$home"
}
program main-480x640 480x640
program main-240x320 240x320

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
            Properties Convert TplPageRecording TplPagePlayback TplPageButtons TplPageSchedule \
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
# Forms shot from headless runs.
"$here/scripts/explorer-screenshots.sh" "$build"
"$here/scripts/beam-screenshots.sh" "$build"
echo "screenshots in $out"
