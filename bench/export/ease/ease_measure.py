"""Measures how an eased video starts and ends: renders one pan with
lumivex-render, without easing and with --ease ends, and prints the per-frame
displacement of the picture over the first and the last frames, measured on
the frames themselves, beside the displacement the smooth step 3u^2 - 2u^3
gives (the end ramp is the start's mirror: the motion comes to rest over the
whole ramp, and the video ends where it does).

Usage: ease_measure.py --render BUILD/lumivex-render [--work DIR]
"""

import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zoom"))
import charts  # noqa: E402  (the photo-like picture)

FRAME = (576, 324)
VIDEO = (1152, 648)  # drawn from the picture file, placed exactly
RATE = 30
PICTURE = (1200, 600)
# Speed 10: a step of 15 twips (1 frame pixel) every 20 ms; 300 frame pixels.
NODES = "0,0,10\n-4500,0,10\n"
CRUISE = 1000 / 20 / RATE * VIDEO[0] / FRAME[0]  # video pixels per frame
RAMP_MS = 1000  # min(1 s, half the 6 s move)
MOVE_MS = 300 * 20  # 300 whole steps; playback's arrival tick goes nothing
VIDEO_MS = MOVE_MS + RAMP_MS  # each ramp covers half its time of playback


def render(tool, picture, nodes, out, extra):
    os.makedirs(out, exist_ok=True)
    done = subprocess.run([tool, picture, nodes, out + "/", "--frame", f"{FRAME[0]}x{FRAME[1]}", "--size",
                           f"{VIDEO[0]}x{VIDEO[1]}", "--fps", str(RATE), "--quiet", *extra],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"lumivex-render exit {done.returncode}: {done.stderr.strip()[:300]}")


def frame_count(folder):
    return len([name for name in os.listdir(folder) if name.startswith("frame-") and name.endswith(".png")])


def profiles(folder, count, first=1):
    """Each frame's green channel averaged over its middle rows, from frame `first`."""
    reader = subprocess.Popen(["ffmpeg", "-v", "error", "-framerate", str(RATE), "-start_number", str(first), "-i",
                               folder + "/frame-%05d.png", "-frames:v", str(count), "-f", "rawvideo", "-pix_fmt",
                               "rgb24", "-"], stdout=subprocess.PIPE)
    size = VIDEO[0] * VIDEO[1] * 3
    rows = []
    for _ in range(count):
        data = reader.stdout.read(size)
        if len(data) < size:
            break
        green = np.frombuffer(data, np.uint8).reshape(VIDEO[1], VIDEO[0], 3)[:, :, 1].astype(np.float64)
        rows.append(green[VIDEO[1] // 4: 3 * VIDEO[1] // 4].mean(axis=0))
    reader.stdout.close()
    reader.wait()
    return np.array(rows)


def shift(a, b, most=8):
    """How far b lies left of a, in pixels: the whole shift of least squared
    difference, then the rest from the slope of the cross spectrum's phase
    over the low frequencies (free of the bias a parabola fit has towards
    whole pixels)."""
    inner = slice(most + 1, len(a) - most - 1)
    cost = [np.mean((a[inner] - np.roll(b, s)[inner]) ** 2) for s in range(0, most + 1)]
    whole = int(np.argmin(cost))
    a_in = a[inner]
    b_in = np.roll(b, whole)[inner]
    window = np.hanning(len(a_in))
    fa = np.fft.rfft((a_in - a_in.mean()) * window)
    fb = np.fft.rfft((b_in - b_in.mean()) * window)
    cross = fb * np.conj(fa)
    k = np.arange(1, len(a_in) // 8)
    phase = np.angle(cross[k])
    weight = np.abs(cross[k])
    # phase = 2 pi k rest / N, fitted through the origin.
    slope = np.sum(weight * k * phase) / np.sum(weight * k * k)
    return whole + slope * len(a_in) / (2 * np.pi)


def gone(ms):
    """Playback ms covered at video ms: the smooth step up, cruise, the smooth step down."""
    def ramp(t):
        u = min(max(t / RAMP_MS, 0.0), 1.0)
        return RAMP_MS * (u ** 3 - u ** 4 / 2)
    ms = min(ms, VIDEO_MS)
    if ms <= RAMP_MS:
        return ramp(ms)
    if ms >= VIDEO_MS - RAMP_MS:
        return MOVE_MS - ramp(VIDEO_MS - ms)
    return RAMP_MS / 2 + (ms - RAMP_MS)


def expected(frame):
    """Video pixels moved from frame - 1 to frame (from 0) under the smooth step."""
    per_ms = CRUISE * RATE / 1000
    return (gone(frame * 1000 / RATE) - gone((frame - 1) * 1000 / RATE)) * per_ms


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--render", required=True)
    parser.add_argument("--work")
    parser.add_argument("--frames", type=int, default=40)
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="ease-measure-")
    os.makedirs(work, exist_ok=True)
    picture = os.path.join(work, "picture.jpg")
    charts.write_photo_like(picture, *PICTURE)
    nodes = os.path.join(work, "nodes.txt")
    with open(nodes, "w") as f:
        f.write(NODES)
    count = args.frames + 1
    moved = {}
    tail = {}
    frames = {}
    for name, extra in (("off", []), ("ends", ["--ease", "ends"])):
        out = os.path.join(work, name)
        render(args.render, picture, nodes, out, extra)
        p = profiles(out, count)
        moved[name] = [shift(p[i - 1], p[i]) for i in range(1, len(p))]
        frames[name] = frame_count(out)
        q = profiles(out, count, frames[name] - count + 1)
        tail[name] = [shift(q[i - 1], q[i]) for i in range(1, len(q))]
    last = frames["ends"] - 1  # frame numbers from 0
    print(f"per-frame displacement, video pixels ({VIDEO[0]}x{VIDEO[1]} at {RATE} fps; cruise {CRUISE:.3f})")
    print(f"eased video: {frames['ends']} frames, {VIDEO_MS} ms expected ({VIDEO_MS * RATE // 1000 + 1} frames)")
    print(f"{'start':>5} {'off':>8} {'ends':>8} {'smooth step':>12}   {'end':>5} {'ends':>8} {'smooth step':>12}")
    for i in range(args.frames):
        k = last - args.frames + 1 + i
        print(f"{i + 1:>5} {moved['off'][i]:8.3f} {moved['ends'][i]:8.3f} {expected(i + 1):12.3f}   "
              f"{k:>5} {tail['ends'][i]:8.3f} {expected(k):12.3f}")
    for name in ("off", "ends"):
        steps = np.diff([0.0] + moved[name])
        print(f"{name}: largest change of displacement from one frame to the next {np.max(np.abs(steps)):.3f} px"
              f" (frame {int(np.argmax(np.abs(steps))) + 1}); rising every frame of the ramp:"
              f" {bool(np.all(np.diff(moved[name][:RAMP_MS * RATE // 1000]) > 0))}")
    errors = [abs(moved["ends"][i] - expected(i + 1)) for i in range(args.frames)]
    print(f"start ramp against the smooth step: largest difference {max(errors):.3f} px")
    end_errors = [abs(tail["ends"][i] - expected(last - args.frames + 1 + i)) for i in range(args.frames)]
    still = 0
    for value in reversed(tail["ends"]):
        if abs(value) > 0.005:
            break
        still += 1
    ramp = tail["ends"][-(RAMP_MS * RATE // 1000):]
    print(f"end ramp against the smooth step: largest difference {max(end_errors):.3f} px; falling every frame:"
          f" {bool(np.all(np.diff(ramp) < 0))}; still frames at the end: {still}")

if __name__ == "__main__":
    main()
