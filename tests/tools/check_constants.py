#!/usr/bin/env python3
"""Checks that the program's fixed names are written down once.

Every text constant of document/app_constants.h (default skins, skin names, dialog skins, registry
places) is defined there and nowhere else: a string literal with the same text (letter case aside, as
the registry compares keys) in the code of the program or its tools is a second definition that can
drift from the first. Comments may name the values; tests may spell them out.

Usage: check_constants.py [SOURCE_ROOT]. Prints one line per second definition and exits 1 when there
is any.
"""
import pathlib
import re
import sys

HOME = pathlib.Path("document/app_constants.h")
CODE_FOLDERS = ["device", "foundation", "audio", "skinner", "document", "explorer", "app", "tools"]
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}
CONSTANT = re.compile(r'inline\s+constexpr\s+std::wstring_view\s+(\w+)\s*=\s*L"((?:[^"\\]|\\.)*)"\s*;', re.S)
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def code_of(line):
    """The line without its // comment (a // inside a string literal is kept)."""
    quoted = False
    i = 0
    while i < len(line):
        c = line[i]
        if quoted and c == "\\":
            i += 2
            continue
        if c == '"':
            quoted = not quoted
        elif not quoted and line.startswith("//", i):
            return line[:i]
        i += 1
    return line


def constants(root):
    return {name: value for name, value in CONSTANT.findall((root / HOME).read_text(encoding="utf-8"))}


def offences(root):
    values = {value.lower(): name for name, value in constants(root).items()}
    for folder in CODE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file() or path.relative_to(root) == HOME:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                for literal in LITERAL.findall(code_of(line)):
                    name = values.get(literal.lower())
                    if name is not None:
                        yield f"{path.relative_to(root)}:{number}: \"{literal}\" again; use app_constants::{name}"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    if not constants(root):
        print(f"no constants found in {HOME}")
        return 1
    found = list(offences(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} second definition(s)")
        return 1
    print("constants: each is defined once, in document/app_constants.h")
    return 0


if __name__ == "__main__":
    sys.exit(main())
