#!/usr/bin/env python3
"""Checks that the source folders keep to their floors.

Each folder may include only from its own floor and those below it:

    device < foundation < audio, skinner < document < explorer < app

audio and skinner stand beside each other and neither includes the other. tools/, tests/ and bench/ may
include anything.

Inside a floor, its rooms (sub-folders) keep an order of their own, from the bottom up (ROOMS): a room
includes only from itself and the rooms below it, rooms on one level include nothing of each other, and
files directly in the floor's folder stand above all its rooms. A file belongs to the deepest room its path
lies in (skinner/controls/grid/ is a room above skinner/controls/); a sub-folder that is no room of the
order fails, and so does a room of the order that is missing (the order and the tree, and the README's
drawing of both, stay one). Xlib and ALSA belong to their backends (device/screen/x11/,
device/sound/alsa/), which are build targets of their own. Only device/ speaks to the operating system: a
Linux or POSIX system header included anywhere else fails, and so do the ways around the device layer
that do not need one (reading files with the standard streams, sleeping or reading the time on the
standard clocks).

Usage: check_layers.py [SOURCE_ROOT]. Prints one line per offence and exits 1 when there is any.
"""
import pathlib
import re
import sys

FLOORS = {"device": 0, "foundation": 1, "audio": 2, "skinner": 2, "document": 3, "explorer": 4, "app": 5}
FREE = {"tools", "tests", "bench"}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}

# The rooms of a floor, level by level from the bottom up; the rooms of one level stand beside each other.
ROOMS = {
    "skinner": [["skin"], ["draw"], ["forms"], ["menus"], ["controls"], ["controls/grid"]],
    # The panel, its commands and its menus stand directly in explorer/, on all of these.
    "explorer": [["controls", "lists", "file_operations"], ["beam", "bookmarks", "dialogs"]],
}

# System headers of Linux and POSIX (the C and C++ standard libraries are fine everywhere).
SYSTEM_HEADER = re.compile(
    r"^(sys|linux|asm|netinet|arpa|net|X11|alsa|bits)/"
    r"|^(unistd|fcntl|pthread|dirent|signal|poll|dlfcn|termios|spawn|sched|semaphore|pwd|grp|"
    r"syslog|ifaddrs|netdb|utime|glob|fnmatch|wordexp|libgen|mqueue|aio|ftw|sysexits|elf|link|"
    r"execinfo|malloc|features|endian|byteswap|err|error|paths|utmp|shadow|iconv|langinfo|nl_types|"
    r"strings)\.h$"
)
# Ways to reach the system through the standard library that the device layer wraps.
AROUND_THE_DEVICE = [
    (re.compile(r"#\s*include\s*<fstream>"), "reads or writes files with the standard streams"),
    (re.compile(r"\bstd::(i|o)?fstream\b"), "reads or writes files with the standard streams"),
    (re.compile(r"\bstd::this_thread::sleep_(for|until)\b"), "sleeps on the standard clock"),
    (re.compile(r"\bstd::chrono::(steady_clock|system_clock|high_resolution_clock)\b"),
     "reads the time on the standard clock"),
]

# Headers of a real backend and the one folder that may include them.
BACKEND_HEADERS = [(re.compile(r"^X11/"), "device/screen/x11"), (re.compile(r"^alsa/"), "device/sound/alsa")]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def room_of(floor, inside):
    """The room of a path inside a floor's folder ("" for the floor's own files), None for no room."""
    folder = inside.rsplit("/", 1)[0] if "/" in inside else ""
    if not folder:
        return ""
    rooms = [room for level in ROOMS[floor] for room in level]
    found = [room for room in rooms if folder == room or folder.startswith(room + "/")]
    return max(found, key=len) if found else None


def level_of(floor, room):
    if room == "":
        return len(ROOMS[floor])
    return next(i for i, level in enumerate(ROOMS[floor]) if room in level)


def missing_rooms(root):
    for floor, levels in ROOMS.items():
        for room in (room for level in levels for room in level):
            if not (root / floor / room).is_dir():
                yield f"{floor}/{room}/: a room of {floor}/'s order that is missing"


def room_name(floor, room):
    return f"{floor}/{room}/" if room else f"{floor}/"


def room_offence(floor, room, header):
    """Why an include of `header` from `room` of a floor breaks the order of its rooms, or None."""
    target = room_of(floor, header.split("/", 1)[1] if "/" in header else "")
    if room is None or target is None or room == target:
        return None
    here, there = level_of(floor, room), level_of(floor, target)
    if there > here:
        return f"{room_name(floor, room)} includes from {room_name(floor, target)}, a room above it: {header}"
    if there == here:
        return f"{room_name(floor, room)} includes from {room_name(floor, target)} beside it: {header}"
    return None


def offences(root):
    yield from missing_rooms(root)
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        relative = path.relative_to(root)
        folder = relative.parts[0]
        if folder not in FLOORS or len(relative.parts) < 2:
            continue
        floor = FLOORS[folder]
        room = room_of(folder, "/".join(relative.parts[1:])) if folder in ROOMS else None
        if folder in ROOMS and room is None:
            yield f"{relative}: {relative.parent}/ is no room of {folder}/'s order"
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            where = f"{relative}:{number}"
            match = INCLUDE.match(line)
            if match:
                quote, header = match.groups()
                if quote == '"':
                    target = header.split("/")[0]
                    if target == folder and folder in ROOMS:
                        why = room_offence(folder, room, header)
                        if why:
                            yield f"{where}: {why}"
                    elif target in FLOORS and target != folder:
                        if FLOORS[target] > floor:
                            yield f"{where}: {folder}/ includes from {target}/, a floor above it: {header}"
                        elif FLOORS[target] == floor:
                            yield f"{where}: {folder}/ includes from {target}/ beside it: {header}"
                    elif target in FREE:
                        yield f"{where}: {folder}/ includes from {target}/: {header}"
                elif folder != "device" and SYSTEM_HEADER.search(header):
                    yield f"{where}: a system header outside device/: <{header}>"
                else:
                    for pattern, home in BACKEND_HEADERS:
                        if pattern.search(header) and not relative.as_posix().startswith(home + "/"):
                            yield f"{where}: <{header}> outside its backend {home}/"
            if folder != "device":
                code = line.split("//", 1)[0]
                for pattern, what in AROUND_THE_DEVICE:
                    if pattern.search(code):
                        yield f"{where}: {what} outside device/: {line.strip()}"
                        break


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    found = list(offences(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} layer offence(s)")
        return 1
    print("layers: every folder includes only from its own floor and below, and every room from its own and"
          " below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
