#!/usr/bin/env python3
"""Prints the file name of every entry of an M3U play list, one a line, the way a player reads it:
comment and directive lines (starting with "#") and blank lines are skipped, a BOM is dropped."""
import os
import sys

with open(sys.argv[1], "rb") as handle:
    data = handle.read()
if data.startswith(b"\xff\xfe"):
    text = data[2:].decode("utf-16-le")
else:
    text = data.decode("utf-8-sig", errors="surrogateescape")
for line in text.splitlines():
    line = line.strip()
    if line and not line.startswith("#"):
        print(os.path.basename(line.replace("\\", "/")))
