"""Where the charts should land in the video, and the figures measured on it.

Geometry. The chart is loaded whole (--fit) into a 1238 x 696 holder and
shown in a 576 x 324 frame, drawn at 1280 x 720; at view zoom 1 the holder is
centred, so m (chart pixels per video pixel) is M1 = 1.396, and at view zoom
z the chart column x lands at video place 640 + z (x - 1920) / M1. Places are
continuous: pixel i covers [i, i + 1) in the chart and in the video.

Every figure is taken on a profile: the frame's rows averaged over the middle
half of the frame (only rows that show the chart's own middle half, for a
picture zoomed out smaller than the frame).
"""

import math
import subprocess

import numpy as np

import charts

VIDEO_W = 1280
VIDEO_H = 720
FRAME_W = 576
FRAME_H = 324
HOLDER_W = 1238  # the 3840 x 2160 chart fitted into 1238 x 1194
HOLDER_H = 696
M1 = charts.WIDTH / HOLDER_W * FRAME_W / VIDEO_W  # chart pixels per video pixel at zoom 1
M1_Y = charts.HEIGHT / HOLDER_H * FRAME_H / VIDEO_H


def video_x(chart_x, zoom):
    return VIDEO_W / 2 + zoom * (chart_x - charts.CENTRE) / M1


def chart_x(video_place, zoom):
    return charts.CENTRE + (video_place - VIDEO_W / 2) * M1 / zoom


def profile_rows(zoom):
    """The rows averaged: the frame's middle half, cut to the rows showing
    the middle half of the chart."""
    half_chart = zoom * charts.HEIGHT / M1_Y / 4
    top = max(VIDEO_H / 4, VIDEO_H / 2 - half_chart)
    bottom = min(3 * VIDEO_H / 4, VIDEO_H / 2 + half_chart)
    return int(math.ceil(top)), int(math.floor(bottom))


def read_profiles(source, zooms, rate=30):
    """The profile of each frame of a PNG sequence (a folder of
    frame-%05d.png) or a video, as float64 [frames, VIDEO_W]; frame i is
    averaged over the rows for zooms[i]."""
    if source.endswith("/"):
        args = ["-framerate", str(rate), "-start_number", "1", "-i", source + "frame-%05d.png"]
    else:
        args = ["-i", source]
    reader = subprocess.Popen(["ffmpeg", "-v", "error"] + args + ["-frames:v", str(len(zooms)), "-f", "rawvideo",
                               "-pix_fmt", "rgb24", "-"], stdout=subprocess.PIPE)
    size = VIDEO_W * VIDEO_H * 3
    profiles = []
    for zoom in zooms:
        data = reader.stdout.read(size)
        if len(data) < size:
            break
        green = np.frombuffer(data, np.uint8).reshape(VIDEO_H, VIDEO_W, 3)[:, :, 1]
        top, bottom = profile_rows(zoom)
        profiles.append(green[top:bottom].mean(axis=0))
    reader.stdout.close()
    reader.wait()
    if len(profiles) != len(zooms):
        raise RuntimeError(f"{source}: {len(profiles)} frames, wanted {len(zooms)}")
    return np.array(profiles)


# --- the edge tracker ---

SEARCH = 8  # video pixels either side of the intended place to find the crossing
HALF_WINDOW = 5  # video pixels either side of the edge for the centroid
ROUNDS = 8


def edge_place(profile, intended, rising):
    """The edge's sub-pixel place: the centroid of the gradient around the
    crossing nearest the intended place. The gradient between pixels j and
    j + 1 sits at place j + 1. The centroid is taken under a smooth (Hann)
    window that is centred again on each new estimate, so that the place
    moves continuously with the edge rather than jumping when the window
    would move by a whole pixel."""
    gradient = np.diff(profile) * (1 if rising else -1)
    places = np.arange(1, len(profile), dtype=float)
    near = np.abs(places - intended) <= SEARCH
    if not near.any():
        return float("nan")
    place = places[near][np.argmax(gradient[near])]
    for _ in range(ROUNDS):
        offset = places - place
        window = np.where(np.abs(offset) < HALF_WINDOW, 0.5 + 0.5 * np.cos(np.pi * offset / HALF_WINDOW), 0)
        weight = window * gradient
        if weight.sum() <= 0:
            return float("nan")
        place = float((weight * places).sum() / weight.sum())
    return place


def bar_edges(profiles, zooms):
    """Places of the bars' four edges, [frames, 4]: left bar's left and right
    edges, right bar's left and right edges."""
    edges = []
    for profile, zoom in zip(profiles, zooms):
        row = []
        for left, right in charts.BARS:
            row.append(edge_place(profile, video_x(left, zoom), rising=False))
            row.append(edge_place(profile, video_x(right, zoom), rising=True))
        edges.append(row)
    return np.array(edges)


def intended_edges(zooms):
    return np.array([[video_x(x, z) for bar in charts.BARS for x in bar] for z in zooms])


# --- the figures ---

WINDOW = 15  # frames per mean zoom rate


def evenness(edges):
    """ln z from the spacing of the bars' centres; the mean rate of ln z over
    each run of 15 frames; the largest rate over the smallest."""
    centres = np.stack([(edges[:, 0] + edges[:, 1]) / 2, (edges[:, 2] + edges[:, 3]) / 2], axis=1)
    ln_zoom = np.log(centres[:, 1] - centres[:, 0])
    starts = list(range(0, len(ln_zoom) - 1, WINDOW))
    rates = [abs(ln_zoom[min(s + WINDOW, len(ln_zoom) - 1)] - ln_zoom[s]) / (min(s + WINDOW, len(ln_zoom) - 1) - s)
             for s in starts]
    return max(rates) / min(rates), ln_zoom


def jitter(edges, intended):
    """The zooming edges (the bars' outer edges): mean |second difference|
    of measured - intended place, px/frame^2; and the steps against the
    intended motion."""
    outer = [0, 3]
    error = edges[:, outer] - intended[:, outer]
    second = np.abs(np.diff(error, n=2, axis=0))
    motion = np.diff(edges[:, outer], axis=0)
    wanted = np.sign(np.diff(intended[:, outer], axis=0))
    backward = int(((motion * wanted) < 0).sum())
    return float(second.mean()), backward


def drift(edges, intended):
    """RMS error, in video pixels, of the place where the chart's centre
    column (the fixed point, under the frame's centre) is drawn, found from
    the two bars' centres (symmetric about it)."""
    measured = edges.mean(axis=1)
    wanted = intended.mean(axis=1)
    return float(np.sqrt(np.mean((measured - wanted) ** 2)))


STRIPE_MARGIN = 6  # video pixels kept off a band's ends (filter ringing)


def band_span(band, zoom):
    left = video_x(band[0], zoom) + STRIPE_MARGIN
    right = video_x(band[1], zoom) - STRIPE_MARGIN
    return max(0, int(math.ceil(left))), min(VIDEO_W, int(math.floor(right)))


def shimmer(profiles, zooms, frames):
    """Over the given frames: sigma of the 1-pixel stripes' band (ideal:
    flat), mean and max; and the mean change of the band's level from frame
    to frame."""
    sigmas = []
    levels = []
    for i in frames:
        left, right = band_span(charts.ONE_BAND, zooms[i])
        band = profiles[i][left:right]
        sigmas.append(band.std())
        levels.append(band.mean())
    change = np.abs(np.diff(levels))
    return float(np.mean(sigmas)), float(np.max(sigmas)), float(change.mean())


def detail(profile, zoom):
    """Contrast kept of the 6-pixel stripes: the amplitude of their
    fundamental in the video over the amplitude an ideal low-pass keeps
    (4/pi of the square wave's). The frequency is searched a little around
    the intended one, so that a path slightly off still measures its
    contrast."""
    left, right = band_span(charts.SIX_BAND, zoom)
    u = np.arange(left, right) + 0.5
    values = profile[left:right]
    nominal = M1 / zoom / 12  # cycles per video pixel
    best = 0.0
    for frequency in nominal * np.linspace(0.97, 1.03, 121):
        basis = np.stack([np.cos(2 * np.pi * frequency * u), np.sin(2 * np.pi * frequency * u), np.ones_like(u)], 1)
        coef, *_ = np.linalg.lstsq(basis, values, rcond=None)
        best = max(best, math.hypot(coef[0], coef[1]))
    ideal = 4 / math.pi * (charts.LIGHT - charts.DARK) / 2
    return best / ideal


def straight_line_residual(ln_zoom):
    """ln z against the frame number: slope of the least-squares line and
    the RMS and largest residual from it."""
    frames = np.arange(len(ln_zoom))
    slope, intercept = np.polyfit(frames, ln_zoom, 1)
    residual = ln_zoom - (slope * frames + intercept)
    return slope, float(np.sqrt(np.mean(residual ** 2))), float(np.abs(residual).max())
