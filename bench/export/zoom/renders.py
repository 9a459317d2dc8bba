"""The renderers compared: Lumivex (lumivex-render), FFmpeg's zoompan filter
(plain, and after scaling the picture 4x) and an ideal renderer written here
from the exact path, which shows what the figures are when nothing is wrong.

Each renders a chart at a list of zooms, in the node list's terms (zoom 1:
the chart as the Lumivex frame shows it at zoom 1, centred; WHOLE: the chart
shown whole, zoompan's zoom 1), into a folder of PNG frames.
"""

import math
import os
import subprocess

import numpy as np

import charts
import measure

FPS = 30
FRAMES = 150

# The view at zoom 1 in zoompan's terms: zoompan's zoom is the input's width
# over the width it shows, 3840 / (576 * 3840 / 1238).
ZOOMPAN_BASE = measure.HOLDER_W / measure.FRAME_W


# The node zoom at which the frame shows the fitted chart whole (m = 3).
WHOLE = measure.FRAME_W / measure.HOLDER_W


def geometric(ratio, start=1.0, frames=FRAMES):
    """The intended zooms of a zoom from start to start * ratio over frames
    0..frames-1."""
    return [start * ratio ** (f / (frames - 1)) for f in range(frames)]


def linear(ratio, start=1.0, frames=FRAMES):
    return [start * (1 + (ratio - 1) * f / (frames - 1)) for f in range(frames)]


# --- Lumivex ---

TWIPS_PER_PIXEL = 15
# The node's place that centres the fitted holder in the frame, in twips.
CENTRED_X = (measure.FRAME_W / 2 - measure.HOLDER_W / 2) * TWIPS_PER_PIXEL
CENTRED_Y = (measure.FRAME_H / 2 - measure.HOLDER_H / 2) * TWIPS_PER_PIXEL


def interval_ms(speed):
    """The timer interval of a speed (11 + 90 / speed ms, halves to even)."""
    return round(11 + 90 / speed)


def segment_length(ratio):
    """A zoom segment's length in frame pixels when the place stays put."""
    return abs(math.log(ratio)) * math.hypot(measure.FRAME_W, measure.FRAME_H) / math.sqrt(12)


def lumivex_speed(ratio, frames=FRAMES):
    """The fastest speed whose pan of a zoom by ratio lasts at least frames
    frames (a tick a frame pixel)."""
    for speed in range(200, 0, -1):
        if segment_length(ratio) * interval_ms(speed) * FPS / 1000 >= frames - 1:
            return speed
    raise ValueError("no speed is slow enough")


def lumivex_zooms(ratio, speed, start=1.0, frames=FRAMES):
    """The zooms the stepper gives: ln z linear in time, tick k at
    k * interval with tau = k / D, the export interpolating between ticks."""
    per_frame = 1000 / FPS / (interval_ms(speed) * segment_length(ratio))
    return [start * ratio ** min(f * per_frame, 1.0) for f in range(frames)]


def lumivex_list(ratio, speed, start_zoom=1.0):
    place = f"{CENTRED_X:.0f},{CENTRED_Y:.0f},{speed}"
    first = place if start_zoom == 1 else f"{place},{start_zoom:.9g}"
    return f"{first}\n{place},{start_zoom * ratio:.9g}\n"


def render_lumivex(render, picture, nodes_text, out, size=(1280, 720), extra=()):
    os.makedirs(out, exist_ok=True)
    nodes = os.path.join(out.rstrip("/") + ".txt")
    with open(nodes, "w") as f:
        f.write(nodes_text)
    done = subprocess.run([render, picture, nodes, out, "--frame", f"{measure.FRAME_W}x{measure.FRAME_H}",
                           "--size", f"{size[0]}x{size[1]}", "--fit", "--quiet", *extra],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"lumivex-render exit {done.returncode}: {done.stderr.strip()[:300]}")


# --- zoompan ---

def zoompan_filter(zoom_expression, factor=1, pad=1, size="1280x720", frames=FRAMES):
    """The usual recipe: zoompan in 4:2:0 (as for H.264), centred; factor 4
    scales the picture up first; pad > 1 puts the picture in the middle of a
    grey ground pad times its size, so that zoompan (zoom >= 1) can show it
    smaller than the frame."""
    steps = ["format=yuv420p"]
    if pad > 1:
        steps.append(f"pad=iw*{pad}:ih*{pad}:(ow-iw)/2:(oh-ih)/2:color=0x{charts.FLAT:02x}{charts.FLAT:02x}{charts.FLAT:02x}")
    if factor > 1:
        steps.append(f"scale=iw*{factor}:ih*{factor}")
    steps.append(f"zoompan=z='{zoom_expression}':x='iw/2-iw/zoom/2':y='ih/2-ih/zoom/2':d={frames}:s={size}:fps={FPS}")
    return ",".join(steps)


def render_zoompan(picture, out, vf, frames=FRAMES):
    os.makedirs(out, exist_ok=True)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", picture, "-vf", vf, "-frames:v", str(frames),
                    "-start_number", "1", out + "frame-%05d.png"], check=True)


# --- the ideal renderer ---

# The ideal renderer's kernel: a long windowed sinc (Lanczos-8), whose
# narrow transition band leaves practically nothing above the video's Nyquist.
LOBES = 8


def lanczos(x):
    x = np.asarray(x, float)
    out = np.sinc(x) * np.sinc(x / LOBES)
    out[np.abs(x) >= LOBES] = 0
    return out


def ideal_profile(row, zoom, ground):
    """One video row from the chart's row at a zoom: the kernel scaled to m
    where m > 1 (a low-pass at the video's Nyquist), plain interpolation
    where m <= 1; the ground beyond the chart."""
    m = measure.M1 / zoom
    scale = max(m, 1.0)
    centres = measure.chart_x(np.arange(measure.VIDEO_W) + 0.5, zoom)
    reach = int(math.ceil(LOBES * scale)) + 1
    first = np.floor(centres).astype(int) - reach
    taps = first[:, None] + np.arange(2 * reach + 1)[None, :]
    weights = lanczos((taps + 0.5 - centres[:, None]) / scale)
    padded = np.where((taps >= 0) & (taps < len(row)), row[np.clip(taps, 0, len(row) - 1)], ground)
    return (weights * padded).sum(axis=1) / weights.sum(axis=1)


def render_ideal(row, zooms, out, ground):
    os.makedirs(out, exist_ok=True)
    row = row.astype(float)
    for i, zoom in enumerate(zooms):
        line = np.clip(np.round(ideal_profile(row, zoom, ground)), 0, 255).astype(np.uint8)
        charts.write_grey_png(os.path.join(out, f"frame-{i + 1:05d}.png"),
                              np.broadcast_to(line, (measure.VIDEO_H, measure.VIDEO_W)))


# --- x264 ---

X264 = ["-c:v", "libx264", "-crf", "18", "-preset", "medium", "-pix_fmt", "yuv420p"]


def encode_x264(frames_dir, out):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-framerate", str(FPS), "-start_number", "1", "-i",
                    frames_dir + "frame-%05d.png", "-frames:v", str(FRAMES), *X264, out], check=True)
