#!/usr/bin/python3
"""Independent reader of compiled skin files.

Prints a skin file in the text form of `skin-compiler dump` from its own reading of the format, and
checks what the compiler promises: node tables sorted by UTF-16 code units, trees ordered as binary search
trees, and every 16-bit addressed text inside the first 65536 bytes. Exit code 1 on a broken promise.

usage: check_skin.py SKINFILE
"""
import struct
import sys

NODE_SIZES = [8, 6, 4, 20, 6, 8]
TYPES = ["int", "point", "string", "picture", "color", "font"]
MAGIC = bytes([0x21, 0x04, 0x3A, 0x04, 0x38, 0x04, 0x3D, 0x04])

problems = []


def skin_data(file):
    at = 0
    while at + 30 <= len(file) and struct.unpack_from("<I", file, at)[0] == 0x04034B50:
        flags, method = struct.unpack_from("<HH", file, at + 6)
        packed, size, name_length, extra_length = struct.unpack_from("<IIHH", file, at + 18)
        data = at + 30 + name_length + extra_length
        if method != 0 or packed != size or flags & 8 or data + size > len(file):
            break
        name = file[at + 30:at + 30 + name_length].decode("latin-1").replace("\\", "/").rsplit("/", 1)[-1]
        if "." in name and name.rsplit(".", 1)[1].lower() == "skin":
            return file[data:data + size]
        at = data + size
    return file


class Skin:
    def __init__(self, data):
        self.data = data
        self.lines = []

    def u16(self, at):
        return struct.unpack_from("<H", self.data, at)[0]

    def u32(self, at):
        return struct.unpack_from("<I", self.data, at)[0]

    def units(self, at, limit=None):
        out = []
        while at + 2 <= len(self.data) and (limit is None or len(out) < limit):
            unit = self.u16(at)
            if unit == 0:
                break
            out.append(unit)
            at += 2
        return out

    def short_units(self, at):
        found = self.units(at)
        if at + 2 * len(found) + 2 > 65536:
            problems.append("text at %d ends beyond the first 65536 bytes" % at)
        return found

    @staticmethod
    def quote(units):
        text = ""
        for unit in units:
            if 0x20 <= unit < 0x7F and unit not in (0x22, 0x5C):
                text += chr(unit)
            else:
                text += "\\u%04X" % unit
        return '"' + text + '"'

    def say(self, text, depth=0):
        self.lines.append("  " * depth + text)

    def run(self):
        data = self.data
        if len(data) < 540:
            return ["error: shorter than the 540-byte header"]
        if data[:8] != MAGIC:
            problems.append("wrong magic")
        self.say("skin " + self.quote(self.units(8, 32)))
        self.say("devices " + self.quote(self.units(476, 32)))
        for i in range(32):
            w, h = struct.unpack_from("<II", data, 92 + 12 * i)
            if w or h:
                self.say("resolution %d %d %d" % (i, w, h))
        pictures, fonts, texts = struct.unpack_from("<III", data, 80)
        self.say("pictures %d" % pictures)
        self.say("fonts %d" % fonts)
        at = texts
        for i in range(pictures + fonts):
            text = self.units(at)
            kind = "picture-list" if i < pictures else "font-list"
            self.say("%s %d %s" % (kind, i if i < pictures else i - pictures, self.quote(text)))
            at += 2 * len(text) + 2
        self.tree(self.u32(72), "form", 0)
        self.tree(self.u32(76), "kind", 0)
        return self.lines

    def value(self, t, node):
        if t == 0:
            return str(struct.unpack_from("<i", self.data, node + 4)[0])
        if t == 1:
            return "%d %d" % struct.unpack_from("<hh", self.data, node + 2)
        if t == 2:
            return self.quote(self.short_units(self.u16(node + 2)))
        if t == 3:
            coords = struct.unpack_from("<8H", self.data, node + 2)
            flag = "stretch" if self.data[node + 19] else "tile"
            return "index=%d %s %s" % (self.data[node + 18], " ".join(map(str, coords)), flag)
        if t == 4:
            return "%d %d %d %d" % tuple(self.data[node + 2:node + 6])
        return "index=%d" % self.u32(node + 4)

    def tables(self, entry, depth):
        for t in range(6):
            begin, end = struct.unpack_from("<II", self.data, entry + 12 + 8 * t)
            previous = None
            for node in range(begin, end, NODE_SIZES[t]):
                name = self.short_units(self.u16(node))
                if previous is not None and not previous < name:
                    problems.append("%s table at %d is not sorted" % (TYPES[t], begin))
                previous = name
                self.say("%s %s %s" % (TYPES[t], self.quote(name), self.value(t, node)), depth)

    def tree(self, at, kind, depth, low=None, high=None):
        if at == 0:
            return
        name = self.units(self.u32(at + 8))
        if (low is not None and not low < name) or (high is not None and not name < high):
            problems.append("%s entry at %d is out of search-tree order" % (kind, at))
        self.say("%s @%d %s" % (kind, at, self.quote(name)), depth)
        self.tables(at, depth + 1)
        if kind == "form":
            for i in range(self.u32(at + 64)):
                t = at + 68 + 4 * i
                self.say("template %s %s" % (self.quote(self.short_units(self.u16(t))),
                                             self.quote(self.short_units(self.u16(t + 2)))), depth + 1)
            self.tree(self.u32(at + 60), "control", depth + 1)
        self.tree(self.u32(at), kind, depth, low, name)
        self.tree(self.u32(at + 4), kind, depth, name, high)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        file = f.read()
    for line in Skin(skin_data(file)).run():
        print(line)
    for problem in problems:
        print("problem: " + problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
