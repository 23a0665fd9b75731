#!/usr/bin/env python3
"""Turns a copy of a Windows program into the same program of an older release, for the upgrade
test: every copy of the version text that the file holds (UTF-16 in the version resource, ASCII
where the compiler kept one) becomes the older version, of the same length, and the version
resource's numeric file and product version become the older release's.

Usage: make_older_release.py <program.exe> <version> <older version> <older file version a.b.c.d>
"""
import struct
import sys


def main():
    path, version, older, older_numbers = sys.argv[1:5]
    if len(older) != len(version):
        sys.exit(f"make_older_release: {older} and {version} differ in length")
    data = open(path, "rb").read()
    replaced = 0
    for encoding in ("ascii", "utf-16-le"):
        new, old = older.encode(encoding), version.encode(encoding)
        replaced += data.count(old)
        data = data.replace(old, new)
    if replaced == 0:
        sys.exit(f"make_older_release: {path} holds no {version}")

    # VS_FIXEDFILEINFO: signature, structure version, then file and product version, each as
    # two 32-bit numbers (high and low 16-bit fields).
    signature = struct.pack("<I", 0xFEEF04BD)
    at = data.find(signature)
    if at < 0 or data.find(signature, at + 1) >= 0:
        sys.exit(f"make_older_release: {path} has no single version resource")
    a, b, c, d = (int(n) for n in older_numbers.split("."))
    numbers = struct.pack("<II", a << 16 | b, c << 16 | d)
    data = data[: at + 8] + numbers + numbers + data[at + 24 :]
    open(path, "wb").write(data)


if __name__ == "__main__":
    main()
