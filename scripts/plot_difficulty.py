#!/usr/bin/env python3
"""Draws the win rate of each level from bot reports (match3 --bot --all --bot-report FILE) as a PNG bar
chart, one bar per report side by side, with nothing beyond Python's standard library.

    python3 scripts/plot_difficulty.py OUT.png REPORT.json [REPORT.json ...]
"""
import json
import struct
import sys
import zlib

# Three by five pixel digits and a per cent sign, enough for the axis and the level numbers.
GLYPHS = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    "%": ["101", "001", "010", "100", "101"],
}
# The colours of the reports in the order given: blue, orange, grey, green.
COLOURS = [(52, 101, 164), (230, 126, 34), (150, 150, 150), (46, 139, 87)]
INK = (40, 40, 40)
GRID = (225, 225, 225)
SCALE = 2  # pixels of a glyph's pixel


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(b"\xff" * (width * height * 3))

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(y0, 0), min(y1, self.height)):
            row = y * self.width * 3
            for x in range(max(x0, 0), min(x1, self.width)):
                self.pixels[row + x * 3:row + x * 3 + 3] = bytes(colour)

    def text(self, x, y, text, colour=INK):
        for ch in text:
            for r, line in enumerate(GLYPHS[ch]):
                for c, bit in enumerate(line):
                    if bit == "1":
                        self.rect(x + c * SCALE, y + r * SCALE, x + (c + 1) * SCALE, y + (r + 1) * SCALE, colour)
            x += 4 * SCALE

    def png(self):
        rows = b"".join(b"\x00" + bytes(self.pixels[y * self.width * 3:(y + 1) * self.width * 3])
                        for y in range(self.height))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    reports = []
    for path in argv[2:]:
        with open(path) as f:
            reports.append({level["level"]: level["winRate"] for level in json.load(f)["levels"]})
    levels = sorted(set().union(*reports))
    bar, gap, left, top, plot_height = 6, 8, 40, 12, 160
    group = bar * len(reports) + gap
    canvas = Canvas(left + group * len(levels) + gap, top + plot_height + 30)
    base = top + plot_height
    for percent in (0, 25, 50, 75, 100):
        y = base - plot_height * percent // 100
        canvas.rect(left, y, canvas.width - 4, y + 1, GRID if percent else INK)
        label = f"{percent}%"
        canvas.text(left - 6 - len(label) * 4 * SCALE, y - 5, label)
    for i, level in enumerate(levels):
        x = left + gap + i * group
        for r, report in enumerate(reports):
            height = round(plot_height * report.get(level, 0))
            canvas.rect(x + r * bar, base - height, x + (r + 1) * bar - 1, base, COLOURS[r % len(COLOURS)])
        label = str(level)
        canvas.text(x + (bar * len(reports) - len(label) * 4 * SCALE) // 2, base + 8, label)
    with open(argv[1], "wb") as f:
        f.write(canvas.png())


if __name__ == "__main__":
    main(sys.argv)
