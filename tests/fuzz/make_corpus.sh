#!/usr/bin/env bash
# Makes the fuzz targets' starting corpus in tests/fuzz/corpus/<target>/: a few small files per target,
# made by the outside encoders (oggenc, mpcenc, sfconvert, id3tool), by our MP3 encoder and by short
# texts in each format. Run it after a build (it needs build/tools/mp3-encode), then commit the result.
#
#   tests/fuzz/make_corpus.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
out=tests/fuzz/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rm -rf "$out"
mkdir -p "$out"/{play_chain_probe_fuzz,mp3_frame_fuzz,id3v1_fuzz,wav_header_fuzz,playlist_fuzz}
mkdir -p "$out"/{settings_fuzz,bookmark_fuzz,registry_file_fuzz,language_file_fuzz,skin_source_fuzz}
mkdir -p "$out"/handover_request_fuzz

# Short PCM WAV files: a tone with a step, so that every coder has something to code.
python3 - "$work" <<'PY'
import math, struct, sys, wave
work = sys.argv[1]
def tone(name, rate, channels, bits, frames):
    with wave.open(f"{work}/{name}", "wb") as w:
        w.setnchannels(channels); w.setsampwidth(bits // 8); w.setframerate(rate)
        data = bytearray()
        for i in range(frames):
            v = math.sin(2 * math.pi * 440 * i / rate) * (0.5 if i < frames // 2 else 0.9)
            for c in range(channels):
                if bits == 8:
                    data += struct.pack("<B", int(128 + 127 * v))
                else:
                    data += struct.pack("<h", int(32767 * v * (1 - 0.5 * c)))
        w.writeframes(bytes(data))
tone("m8k.wav", 8000, 1, 16, 400)
tone("s11k.wav", 11025, 2, 16, 600)
tone("m22k8.wav", 22050, 1, 8, 300)
tone("m44k.wav", 44100, 1, 16, 2400)
tone("s48k.wav", 48000, 2, 16, 1200)
PY

cp "$work/m8k.wav" "$work/m22k8.wav" "$out/wav_header_fuzz/"
sfconvert "$work/m8k.wav" "$out/wav_header_fuzz/adpcm.wav" format wave compression msadpcm >/dev/null
cp "$work/m8k.wav" "$out/play_chain_probe_fuzz/pcm.wav"
cp "$out/wav_header_fuzz/adpcm.wav" "$out/play_chain_probe_fuzz/adpcm.wav"

# Ogg Vorbis: a whole short file and one cut after its headers.
oggenc -Q -q 0 -o "$work/tone.ogg" "$work/m8k.wav"
cp "$work/tone.ogg" "$out/play_chain_probe_fuzz/vorbis.ogg"
python3 - "$work/tone.ogg" "$out/play_chain_probe_fuzz/vorbis-cut.ogg" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
pages = [i for i in range(len(data)) if data.startswith(b"OggS", i)]
# The headers fill the first two pages; keep 40 bytes of the first audio page.
open(sys.argv[2], "wb").write(data[: pages[2] + 40])
PY

# Musepack (the encoder wants 32 kHz or more).
mpcenc --silent --quality 2 "$work/m44k.wav" "$work/tone.mpc" 2>/dev/null || true
[ -s "$work/tone.mpc" ] && cp "$work/tone.mpc" "$out/play_chain_probe_fuzz/musepack.mpc"

# MP3 from our encoder: MPEG-1, MPEG-2 and MPEG-2.5, mono and stereo.
encode() { "$build/tools/mp3-encode" -b "$1" "$work/$2" "$3" >/dev/null; }
encode 32 m44k.wav "$out/mp3_frame_fuzz/mpeg1.mp3"
encode 32 s11k.wav "$out/mp3_frame_fuzz/mpeg25-stereo.mp3"
encode 24 s48k.wav "$out/mp3_frame_fuzz/mpeg1-stereo.mp3"
encode 8 m8k.wav "$out/mp3_frame_fuzz/mpeg25.mp3"
cp "$out/mp3_frame_fuzz/mpeg25.mp3" "$out/play_chain_probe_fuzz/mp3.mp3"
cp "$out/mp3_frame_fuzz/mpeg25.mp3" "$work/tagged.mp3"
id3tool -t "A title" -r "An artist" -a "An album" -y 2008 -n "A note" -c 3 -G Blues "$work/tagged.mp3"
tail -c 300 "$work/tagged.mp3" > "$out/id3v1_fuzz/tagged-tail.mp3"
cp "$work/tagged.mp3" "$out/play_chain_probe_fuzz/tagged.mp3"

# Play lists in the four formats.
pl=$out/playlist_fuzz
printf '#EXTM3U\n#EXTINF:12,Memo\nmemo.wav\n#EXTINF:-1,\n/music/a b.mp3\n' > "$pl/list.m3u"
printf '#EXTM3U\r\n#EXTINF:3,x\r\nC:\\Music\\x.mp3\r\n' | iconv -f UTF-8 -t UTF-16LE |
    { printf '\xff\xfe'; cat; } > "$pl/utf16.m3u"
cat > "$pl/list.asx" <<'X'
<ASX version="3.0"><ENTRY><REF HREF="memo.wav"/><TITLE>Memo</TITLE><PARAM name="artist" value="Me"/></ENTRY>
<Repeat><entry><ref href="http://host/x.mp3"/></entry></Repeat><ENTRYREF HREF="other.asx"/></ASX>
X
cat > "$pl/list.mtr" <<'X'
<Log version="multitracker"><HeaderID>7</HeaderID><Name>Show</Name><StartTime>2008 03 07 09 05 00</StartTime>
<LogEvent><MediaLocation>a.mp3</MediaLocation><MediaLength>61000</MediaLength><ClipBeg>500</ClipBeg>
<FadeIn>200</FadeIn><FadeOut>300</FadeOut><ClipEnd>60000</ClipEnd><StartNext>1000</StartNext>
<StartTime>0</StartTime><MediaTitle>A</MediaTitle><MediaArtist>B</MediaArtist><Track>2</Track></LogEvent>
<LogEvent><MediaLocation>b.wav</MediaLocation><MediaLength>1000</MediaLength></LogEvent></Log>
X
cat > "$pl/list.log" <<'X'
<Log><LogEvent><FileName>a.mp3</FileName><AudioLength>61000</AudioLength><StartFadeUp>100</StartFadeUp>
<StartFadeUpLength>200</StartFadeUpLength><EndFadeDownLength>-1</EndFadeDownLength><EndFadeDown>500</EndFadeDown>
<CrossFade>300</CrossFade><StartTime>10000000</StartTime><EntryType>Song</EntryType>
<AudioInfo><Title>A</Title><Artist>B</Artist><Number>3</Number><Comment>C</Comment></AudioInfo>
<Track>1</Track></LogEvent><LogEvent><FileName>b.wav</FileName></LogEvent></Log>
X

# The settings file with a schedule, and a bookmark file.
cat > "$out/settings_fuzz/settings.xml" <<'X'
<?xml version="1.0"?>
<Settings><Record Codec="GSM" Channels="2" Bits="8" Samples="8000" Bitrate="16000" Folder="%docs%/rec"
 Prefix="memo" TurnOff="60" Vas="0.25"/><Play Volume="0.5" Mode="RepeatAll" Speed="1.5" PitchLock="true"/>
<Language Language="English"/><Buttons Button0="Record" UnmapWhenInactive="false" JoyLeftAction="Rewind"/>
<FileExplorer ShowFolders="false" Sort="Date"/><Skin Skin="Default"/>
<Equalizer1 Frequency="100.5" Amplitude="-3" Width="1e1" Active="true"/>
<Schedule><Task Begin="2008 03 07 09 05 00" End="2008 03 07 10 00 00"/><!-- a note -->
<Task Begin="2008 03 07 09 30 00" End="2008 03 07 09 40 00"/></Schedule></Settings>
X
cat > "$out/bookmark_fuzz/memo.wav.bm" <<'X'
<?xml version="1.0"?>
<Bookmarks><Bookmark Name="two" Position="2000" Play="true"/><Bookmark Name="one" Position="100" Play="true"/>
<!-- a note --><Bookmark Name="three" Position="2000" Play="false"/><Other/></Bookmarks>
X

# The registry's text form.
cat > "$out/registry_file_fuzz/registry.reg" <<'X'
Windows Registry Editor Version 5.00

; a comment
[HKEY_CURRENT_USER\Software\WEXA]
"Log"=dword:00000001
"Skin"="%app_path%/skins/Default/Default.skin"
@="the \"key's\" default\\value\nnext"

[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shell\Keys\40C1]
"Name"="Record"
X

# Language files: UTF-8 and UTF-16LE.
lng=$out/language_file_fuzz
printf '// Language: English\nRecord Record\nPlay=  Play it\nEmpty\n\n  Next line\r\nQuit Quit \xc3\xa9\n' > "$lng/english.lng"
printf 'Title Aufnahme\r\n// x\r\nKey= value\r\n' | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$lng/utf16.lng"

# A skin source, and one the fuzzer found: an overlong UTF-8 zero inside a picture name.
cp data/skins/Test/Test.skinsrc "$out/skin_source_fuzz/"
printf 'skin S\npictures one a\xF0\x80\x80\x80b two\nform F\n picture P two 0 0 1 1\nend\n' \
  > "$out/skin_source_fuzz/overlong-zero.skinsrc"

# Hand-over requests: a command line as WM_COPYDATA, and an application message.
python3 - "$out/handover_request_fuzz" <<'PY'
import struct, sys
folder = sys.argv[1]
def request(message, wparam, lparam, data, payload):
    return struct.pack("<IIQqQII", 0x434C5854, message, wparam, lparam, data, len(payload), 0) + payload
open(f"{folder}/copydata", "wb").write(request(0x4A, 0, 0, 0, "/music/a b.mp3 -play".encode("utf-16-le")))
open(f"{folder}/user", "wb").write(request(0x401, 7, -1, 0, b""))
PY

find "$out" -type f | sort | xargs ls -l | awk '{print $5, $9}'
