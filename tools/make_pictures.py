#!/usr/bin/env python3
"""Draws the program's pictures: the title shown by the empty frame, the
centre marker and the icon. Run once after changing a design; the PNG files
it writes are kept in the repository. Needs nothing beyond Python itself."""

import struct
import zlib
from pathlib import Path

ASSETS = Path(__file__).resolve().parent.parent / "assets"


def write_png(path, width, height, rows, alpha):
    """rows: list of bytes, each a row of RGB or RGBA pixels."""
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                     + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Canvas:
    """RGBA floats, with shapes drawn by coverage sampled on a grid."""

    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = [[list(colour) for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, colour, coverage):
        if coverage <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        r, g, b, a = colour
        a *= coverage
        p = self.pixels[y][x]
        out_a = a + p[3] * (1 - a)
        if out_a == 0:
            return
        for i, c in enumerate((r, g, b)):
            p[i] = (c * a + p[i] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def shape(self, inside, box, colour, samples=4):
        """Fills the points where inside(x, y) holds, within box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = (int(v) for v in box)
        for y in range(max(0, y0), min(self.height, y1 + 1)):
            for x in range(max(0, x0), min(self.width, x1 + 1)):
                hits = sum(inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples)
                           for i in range(samples) for j in range(samples))
                self.blend(x, y, colour, hits / samples ** 2)

    def rounded_rect(self, left, top, right, bottom, radius, colour):
        def inside(x, y):
            cx = min(max(x, left + radius), right - radius)
            cy = min(max(y, top + radius), bottom - radius)
            return left <= x <= right and top <= y <= bottom and (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
        self.shape(inside, (left - 1, top - 1, right + 1, bottom + 1), colour)

    def rows(self, alpha):
        out = []
        for row in self.pixels:
            data = bytearray()
            for r, g, b, a in row:
                data += bytes((round(r), round(g), round(b)))
                if alpha:
                    data.append(round(a * 255))
            out.append(bytes(data))
        return out


# "Lumivex" in a 5 x 7 grid per letter.
GLYPHS = {
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
    "u": [".....", ".....", "X...X", "X...X", "X...X", "X..XX", ".XX.X"],
    "m": [".....", ".....", "XX.X.", "X.X.X", "X.X.X", "X.X.X", "X.X.X"],
    "i": ["..X..", ".....", ".XX..", "..X..", "..X..", "..X..", ".XXX."],
    "v": [".....", ".....", "X...X", "X...X", "X...X", ".X.X.", "..X.."],
    "e": [".....", ".....", ".XXX.", "X...X", "XXXXX", "X....", ".XXX."],
    "x": [".....", ".....", "X...X", ".X.X.", "..X..", ".X.X.", "X...X"],
}


def draw_word(canvas, word, left, top, cell, colour):
    for index, letter in enumerate(word):
        for row, line in enumerate(GLYPHS[letter]):
            for col, mark in enumerate(line):
                if mark == "X":
                    x = left + (index * 6 + col) * cell
                    y = top + row * cell
                    canvas.rounded_rect(x, y, x + cell, y + cell, 0, colour)


def title():
    width, height, cell = 576, 432, 12
    canvas = Canvas(width, height)
    for y in range(height):
        t = y / (height - 1)
        for x in range(width):
            canvas.pixels[y][x] = [0, 24 + 40 * t, 110 + 90 * t, 1.0]
    word_width = (len("Lumivex") * 6 - 1) * cell
    left = (width - word_width) // 2
    top = 150
    draw_word(canvas, "Lumivex", left + 5, top + 5, cell, (0, 0, 40, 0.6))
    draw_word(canvas, "Lumivex", left, top, cell, (255, 255, 255, 1.0))
    canvas.rounded_rect(left, top + 7 * cell + 24, left + word_width, top + 7 * cell + 28, 2, (120, 190, 255, 1.0))
    return canvas


def marker():
    canvas = Canvas(10, 10, (255, 0, 0, 1.0))
    return canvas


def icon():
    size = 256
    canvas = Canvas(size, size)
    canvas.rounded_rect(8, 8, 248, 248, 44, (0, 40, 170, 1.0))
    # A frame with a picture in it and the red centre marker.
    canvas.rounded_rect(40, 64, 216, 192, 10, (255, 255, 255, 1.0))
    canvas.rounded_rect(52, 76, 204, 180, 4, (90, 170, 255, 1.0))

    def hill(x, y):
        return y >= 180 - 0.9 * (60 - abs(x - 110)) and 52 <= x <= 204 and y <= 180

    canvas.shape(hill, (52, 120, 204, 180), (20, 110, 60, 1.0))
    canvas.rounded_rect(116, 116, 140, 140, 3, (255, 0, 0, 1.0))
    return canvas


def main():
    for name, make, alpha in (("title.png", title, False), ("marker.png", marker, False), ("icon.png", icon, True)):
        canvas = make()
        write_png(ASSETS / name, canvas.width, canvas.height, canvas.rows(alpha), alpha)


if __name__ == "__main__":
    main()
