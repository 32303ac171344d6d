#!/bin/sh
# Makes the gallery docs/screenshots/ from the build tree (build/ unless BUILD is set).
#
# Every form whose code exists is shot from a headless run of that code (TAMBERLIVOXEN_DISPLAY_BACKEND=
# memory, the default skins, English): each form's test saves its pictures when TLX_SCREENSHOT_DIR is
# set. Forms with no code yet are drawn from the skin source and the rendered artwork by
# scripts/skin-preview.py, so the design can be judged; those pictures are named "preview-*" and go as
# soon as the form's code shoots it (add the form's line below and its name to `with_code`).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}

# The folders the pictures show are users' homes with fixed names (/home/me/Documents, ...; see
# tests/support/temp_dir.cpp), so the pictures look real and stay the same from run to run. Where a
# private mount namespace can be had (root, as in CI), /home is an empty memory file system seen by this
# run alone (ramfs: it keeps no birth times, so the lists show the modification times a run sets);
# elsewhere the homes go to one fixed temporary folder, and gallery runs take turns on it.
if [ -z "${TLX_GALLERY_HOMES:-}" ]; then
  if [ -z "${TLX_GALLERY_SHARED:-}" ] && unshare -m --propagation private true 2>/dev/null; then
    # The mount happens only inside the new namespace; where it fails, the shared folder is used.
    exec unshare -m --propagation private sh -c 'if mount -t ramfs -o mode=0755 gallery /home 2>/dev/null
      then export TLX_GALLERY_HOMES=/home; else export TLX_GALLERY_SHARED=1; fi; exec sh "$0" "$@"' "$0" "$@"
  fi
  homes=${TMPDIR:-/tmp}/tamberlivoxen-gallery-homes
  exec 9>"$homes.lock"
  flock 9
  rm -rf "$homes" && mkdir -p "$homes"
  export TLX_GALLERY_HOMES="$homes"
fi
out=$here/docs/screenshots
mkdir -p "$out"
cmake --build "$build" --target skins program_data tamberlivoxen >/dev/null

# The running program, headless: a program folder of its own (so no settings file lands in the build
# tree) with a few recordings in its documents folder, one of them selected (named on the command line
# as a file to open is), saved half a second after start. A LANGUAGE other than English starts it with
# that language chosen in its settings file; "unreadable" starts it over a settings file cut short.
program() { # NAME SCREEN [LANGUAGE|unreadable]
  home=$TLX_GALLERY_HOMES/me; rm -rf "$home"
  app=$home/.local/lib/tamberlivoxen
  mkdir -p "$app" "$home/Documents"
  for f in skins system resources fun help English.lng German.lng; do ln -s "$build/$f" "$app/$f"; done
  if [ "${3:-}" = unreadable ]; then
    printf '<?xml version="1.0"?>\n<Settings><Record Prefix="Memo"' >"$app/Tamberlivoxen.xml"
  elif [ -n "${3:-}" ]; then
    printf '<?xml version="1.0"?>\n<Settings><Language Language="%s"/></Settings>\n' "$3" >"$app/Tamberlivoxen.xml"
  fi
  python3 - "$home/Documents" <<'PY'
import math, os, struct, sys, wave
# Recordings of a few minutes each (a tone, then silence), modified on the days before 26 Dec 2026.
for i, (name, seconds) in enumerate([("Interview 26 dec 26 10-15-02.wav", 754), ("Lecture notes.wav", 2710),
                                     ("Voice memo 3.wav", 38), ("Band rehearsal.wav", 1320),
                                     ("Birdsong at dawn.wav", 415)]):
    w = wave.open(os.path.join(sys.argv[1], name), "wb")
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", int(6000 * math.sin(j / (3 + i)))) for j in range(800)))
    w.writeframes(bytes(2 * (8000 * seconds - 800)))
    w.close()
    t = 1798280102 - i * 86400
    os.utime(os.path.join(sys.argv[1], name), (t, t))
PY
  env -i PATH=/usr/bin:/bin HOME="$home" TAMBERLIVOXEN_HOME="$app" TAMBERLIVOXEN_DOCUMENTS="$home/Documents" \
    TAMBERLIVOXEN_REGISTRY="$home/registry.txt" XDG_RUNTIME_DIR="$home" TAMBERLIVOXEN_SOUND=memory \
    TAMBERLIVOXEN_DISPLAY_BACKEND=memory TAMBERLIVOXEN_SCREEN="$2" TAMBERLIVOXEN_SCREENSHOT="$out/$1.png" \
    "$build/tamberlivoxen" "$home/Documents/Interview 26 dec 26 10-15-02.wav" >/dev/null 2>&1
  rm -rf "$home"
}
program main-480x640 480x640
program main-240x320 240x320
program main-640x480 640x480
program main-de-480x640 480x640 German
program main-settings-unreadable-480x640 480x640 unreadable

# --- Forms shot from headless runs of their code ---
# The wait form of a stopped recording (three quarters written).
cmake --build "$build" --target document_recording_tests >/dev/null
TLX_SCREENSHOT_DIR="$out" "$build/tests/document_recording_tests" --gtest_filter='WaitFormTest.TheBar*' >/dev/null
# The main window's panels and deck controls, painted by their own code.
cmake --build "$build" --target app_panels_tests >/dev/null
TLX_SCREENSHOT_DIR="$out" "$build/tests/app_panels_tests" --gtest_filter='PanelGalleryTest.*' >/dev/null
# The settings dialog on each of its pages, painted by its own code.
cmake --build "$build" --target app_settings_tests >/dev/null
TLX_SCREENSHOT_DIR="$out" "$build/tests/app_settings_tests" --gtest_filter='*SettingsGalleryTest.*' >/dev/null
# The About box and the bookmarks form as the main form opens them (File > About; the explorer's command).
cmake --build "$build" --target app_main_form_tests >/dev/null
TLX_SCREENSHOT_DIR="$out" "$build/tests/app_main_form_tests" \
  --gtest_filter='MainFormDialogsTest.AboutOpens*:MainFormDialogsTest.Gallery*' >/dev/null
# The soft-key faces (a Pocket PC with soft keys, a Smartphone) at 480 x 640 and 240 x 320: the main form,
# its right soft key's menu open, and the settings dialog opened from it (on a Smartphone also its right
# key's menu with the pages), painted by their code.
TLX_SCREENSHOT_DIR="$out" "$build/tests/app_main_form_tests" --gtest_filter='Faces/SoftKeyFacesTest.*' >/dev/null
# A file being renamed on a Smartphone: its name in the native edit window over its row, at 480 x 640
# and 240 x 320.
TLX_SCREENSHOT_DIR="$out" "$build/tests/app_main_form_tests" --gtest_filter='Screens/SmartphoneRenameTest.*' >/dev/null
# The settings dialog in German on each of its pages, opened over the main form at 480 x 640.
TLX_SCREENSHOT_DIR="$out" "$build/tests/app_main_form_tests" --gtest_filter='GermanSettingsGalleryTest.*' >/dev/null
# The window's icon as the desktop gets it from the running program (read back from its X11 window).
cmake --build "$build" --target app_program_tests >/dev/null
TLX_SCREENSHOT_DIR="$out" "$build/tests/app_program_tests" \
  --gtest_filter='ProgramX11Test.TheWindowTellsTheDesktop*' >/dev/null
# The explorer's questions, messages and progress form; the folder combo with its drop-down tree.
"$here/scripts/explorer-screenshots.sh" "$build" >/dev/null
"$here/scripts/beam-screenshots.sh" "$build" >/dev/null
"$here/scripts/grid-controls-screenshots.sh" "$build" >/dev/null

# Previews of forms that have code now would only mislead.
with_code="error saveactivebuffer confirmyesno confirm5way fileprogress beam bookmarks id3tags selectfolder
           selectfiles properties convert about tplpagerecording tplpageplayback tplpagebuttons tplpageschedule
           tplpageassociate tplpagelanguage tplpageskin"
for form in $with_code; do
  rm -f "$out/preview-$form-480x640.png"
done
rm -f "$out"/preview-main-*.png

# --- Previews of the forms that have no code yet ---
preview() { # SKIN_FOLDER SKINSRC FORM SCALE NAME [PANEL]
  python3 "$here/scripts/skin-preview.py" "$here/data/skins/$1/$2" "$build/skin-art/$1" \
    "$here/data/English.lng" "$3" "$4" "$out/$5.png" ${6:-}
}
no_code=""  # every form of the dialog skin has its code now
for form in $no_code; do
  preview settings settings.skinsrc $form 2 "preview-$(echo $form | tr 'A-Z' 'a-z')-480x640"
done
echo "screenshots in $out"
