"""The zoom benchmark's test charts and pictures, made here so that no picture
is kept in the repository.

Both charts are 3840 x 2160 grey and vary only across (every row is the
same), so that a row averaged over many rows measures them:
  bars    two dark vertical bars, symmetric about the centre column;
  stripes bands of 6-pixel stripes, 1-pixel stripes and flat grey, whose
          mean is the grey of the flat band (the ideal picture of stripes
          too fine for the video is that flat grey).
"""

import struct
import subprocess
import zlib

import numpy as np

WIDTH = 3840
HEIGHT = 2160
CENTRE = WIDTH / 2  # the centre column's place (pixel i covers [i, i + 1))

GROUND = 192  # the bars chart's grey
BAR = 48
BARS = ((1500, 1548), (2292, 2340))  # [left, right) columns of each bar; in view at node zoom 2

FLAT = 128
DARK = 64  # the 6-pixel stripes alternate DARK and LIGHT, their mean FLAT
LIGHT = 192
ONE_DARK = 1  # the 1-pixel stripes at full contrast, their mean FLAT too
ONE_LIGHT = 255
SIX_BAND = (0, 1600)  # 6-pixel stripes
ONE_BAND = (1600, 2240)  # 1-pixel stripes
FLAT_BAND = (2240, WIDTH)


def bars_row():
    row = np.full(WIDTH, GROUND, np.uint8)
    for left, right in BARS:
        row[left:right] = BAR
    return row


def stripes_row():
    x = np.arange(WIDTH)
    row = np.full(WIDTH, FLAT, np.uint8)
    six = (x >= SIX_BAND[0]) & (x < SIX_BAND[1])
    row[six] = np.where((x[six] // 6) % 2 == 0, DARK, LIGHT)
    one = (x >= ONE_BAND[0]) & (x < ONE_BAND[1])
    row[one] = np.where(x[one] % 2 == 0, ONE_DARK, ONE_LIGHT)
    return row


def write_grey_png(path, image):
    """A plain 8-bit grey PNG, written with the standard library."""
    height, width = image.shape
    raw = b"".join(b"\x00" + image[y].tobytes() for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(chunk(b"IEND", b""))


def write_chart(path, row):
    write_grey_png(path, np.broadcast_to(row, (HEIGHT, WIDTH)))


def write_photo_like(path, width, height):
    """A photo-like JPEG (smooth shading with grain, as bench/PhotoLike.h)
    of width x height, encoded by the ffmpeg program at high quality."""
    rng = np.random.default_rng(2463534242)
    encoder = subprocess.Popen(
        ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{width}x{height}",
         "-i", "-", "-frames:v", "1", "-q:v", "2", path], stdin=subprocess.PIPE)
    x = np.arange(width)
    for y in range(height):
        grain = rng.integers(-20, 21, width)
        row = np.empty((width, 3), np.int32)
        row[:, 0] = 60 + 140 * x // width + grain
        row[:, 1] = 80 + 120 * y // height + grain
        row[:, 2] = 150 - 100 * (x + y) // (width + height) + grain
        encoder.stdin.write(np.clip(row, 0, 255).astype(np.uint8).tobytes())
    encoder.stdin.close()
    if encoder.wait() != 0:
        raise RuntimeError("ffmpeg could not write " + path)
