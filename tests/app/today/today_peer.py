#!/usr/bin/env python3
"""An independent Today peer for the tests: reads and writes the transfer area's records and speaks to the
program's socket with nothing from the C++ sources, so a mistake made the same way on both C++ sides
shows up here.

  today_peer.py status [--show]            one status exchange; prints the record as JSON
  today_peer.py command ID TEXT            one text command; prints {"answer": n, "reply": bool}
  today_peer.py push-text TEXT             pushes a text record onto the area (no exchange)
  today_peer.py pop-text                   pops a text record; prints it as JSON (null when refused)
  today_peer.py push-status JSON           pushes a status record built from JSON
  today_peer.py pop-status                 pops a status record; prints it as JSON
  today_peer.py count                      prints the area's count
Exit status: 0 done, 2 not answering (or the link cannot be opened), 1 a record could not be read.
"""
import fcntl
import json
import mmap
import os
import socket
import struct
import sys

AREA = "6BB6FB49-A344-4ab3-A510-C8B2FEFB1E20"
WINDOW_CLASS = "84FC44F5-FCD6-4847-8E8E-8B9576D2F96D"
AREA_SIZE = 1028
PAYLOAD = 1024
COMMAND_MESSAGE = 0x401
REQUEST_MAGIC = 0x434C5854
STATUS_SIZE = 556
STATUS_FIELDS = ["length", "position", "format_code", "sample_rate", "bits_per_sample", "bit_rate_kbps",
                 "stereo", "elapsed_ms"]


def runtime_folder():
    named = os.environ.get("TAMBERLIVOXEN_RUNTIME_DIR")
    if named:
        return named
    return os.path.join(os.environ["XDG_RUNTIME_DIR"], "tamberlivoxen")


class Area:
    def __init__(self):
        path = os.path.join(runtime_folder(), AREA)
        fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW, 0o600)
        if os.fstat(fd).st_size < AREA_SIZE:
            os.ftruncate(fd, AREA_SIZE)
        self.map = mmap.mmap(fd, AREA_SIZE)
        os.close(fd)

    def count(self):
        return struct.unpack_from("<I", self.map, 0)[0]

    def clear(self):
        struct.pack_into("<I", self.map, 0, 0)

    def push(self, data):
        n = self.count()
        if n + len(data) > PAYLOAD:
            raise ValueError("area full")
        self.map[4 + n:4 + n + len(data)] = data
        struct.pack_into("<I", self.map, 0, n + len(data))

    def pop(self, size):
        n = self.count()
        if size > n:
            raise ValueError("area short")
        data = bytes(self.map[4 + n - size:4 + n])
        struct.pack_into("<I", self.map, 0, n - size)
        return data


def push_text(area, text):
    data = text.encode("utf-16-le") + b"\0\0"
    area.push(data + struct.pack("<I", len(data)))


def pop_text(area):
    (size,) = struct.unpack("<I", area.pop(4))
    data = area.pop(size)
    return data[:-2].decode("utf-16-le")


def encode_status(status):
    units = status.get("file", "").encode("utf-16-le")[:518]
    data = struct.pack("<i", status["state"]) + units + b"\0" * (520 - len(units))
    return data + struct.pack("<8i", *[status[name] for name in STATUS_FIELDS])


def decode_status(data):
    assert len(data) == STATUS_SIZE
    file_units = data[4:524]
    end = 0
    while end < 520 and file_units[end:end + 2] != b"\0\0":
        end += 2
    status = {"state": struct.unpack_from("<i", data, 0)[0], "file": file_units[:end].decode("utf-16-le")}
    status.update(zip(STATUS_FIELDS, struct.unpack_from("<8i", data, 524)))
    return status


def send(command, timeout=10.0):
    """The handler's answer, or None when no program answers."""
    path = os.path.join(runtime_folder(), WINDOW_CLASS + ".sock")
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.settimeout(timeout)
        try:
            s.connect(path)
            s.sendall(struct.pack("<IIQqQII", REQUEST_MAGIC, COMMAND_MESSAGE, command, 0, 0, 0, 0))
            reply = b""
            while len(reply) < 16:
                more = s.recv(16 - len(reply))
                if not more:
                    return None
                reply += more
        except OSError:
            return None
    status, _, result = struct.unpack("<IIq", reply)
    return result if status == 1 else None


class Exchange:
    """The exchange lock, held from the first push to the last pop."""

    def __enter__(self):
        self.lock = os.open(os.path.join(runtime_folder(), AREA + ".lock"), os.O_RDWR | os.O_CREAT, 0o600)
        fcntl.flock(self.lock, fcntl.LOCK_EX)
        self.area = Area()
        self.area.clear()
        return self.area

    def __exit__(self, *exc):
        fcntl.flock(self.lock, fcntl.LOCK_UN)
        os.close(self.lock)


def main(argv):
    try:
        return run(argv)
    except OSError as error:  # no runtime folder (no program yet), or not ours to open
        print(error, file=sys.stderr)
        return 2


def run(argv):
    what = argv[1]
    if what == "status":
        with Exchange() as area:
            area.push(b"\1" if "--show" in argv else b"\0")
            answer = send(7)
            if not answer:
                return 2
            flag = area.pop(1)
            status = decode_status(area.pop(STATUS_SIZE))
        status["reply"] = flag != b"\0"
        print(json.dumps(status))
        return 0
    if what == "command":
        with Exchange() as area:
            push_text(area, argv[3])
            answer = send(int(argv[2]))
            if not answer:
                print(json.dumps({"answer": answer or 0, "reply": None}))
                return 2
            reply = area.pop(1) != b"\0"
        print(json.dumps({"answer": answer, "reply": reply}))
        return 0
    area = Area()
    try:
        if what == "push-text":
            push_text(area, argv[2])
        elif what == "pop-text":
            print(json.dumps(pop_text(area)))
        elif what == "push-status":
            area.push(encode_status(json.loads(argv[2])))
        elif what == "pop-status":
            print(json.dumps(decode_status(area.pop(STATUS_SIZE))))
        elif what == "count":
            print(area.count())
    except (ValueError, UnicodeDecodeError, struct.error):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
