"""Zoom against zoompan: renders the charts' zooms with Lumivex, with FFmpeg's
zoompan (plain and after scaling the picture 4x) and with the ideal renderer
of renders.py, measures each the same way, and prints one table.

Usage: zoom_bench.py [--render LUMIVEX-RENDER] [--work DIR] [--no-cost]
                     [--only-cost] [--repeats N] [--only-must-show]
Without --render (or when lumivex-render cannot zoom) the Lumivex column says
so and the other columns are still measured.
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

import charts
import measure
import renders

FRAMES = renders.FRAMES
SHIMMER_LEAST_M = 1.2  # on the zoom-in, stripes count only where the ideal picture is flat


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def log(text):
    print(text, file=sys.stderr, flush=True)


class Column:
    """One renderer's figures, as text for the table."""

    def __init__(self, name):
        self.name = name
        self.cells = {}
        self.values = {}

    def put(self, row, text, **values):
        self.cells[row] = text
        self.values[row] = values


def bars_figures(column, frames_dir, zooms, work, tag):
    profiles = measure.read_profiles(frames_dir, zooms)
    edges = measure.bar_edges(profiles, zooms)
    intended = measure.intended_edges(zooms)
    even, ln_zoom = measure.evenness(edges)
    jit, backward = measure.jitter(edges, intended)
    rms = measure.drift(edges, intended)
    video = os.path.join(work, tag + ".mp4")
    renders.encode_x264(frames_dir, video)
    x_edges = measure.bar_edges(measure.read_profiles(video, zooms), zooms)
    x_jit, x_backward = measure.jitter(x_edges, intended)
    column.put("evenness", f"{even:.3f}", value=even)
    column.put("jitter", f"{jit:.3f}, {backward} back", value=jit, backward=backward)
    column.put("jitter264", f"{x_jit:.3f}, {x_backward} back", value=x_jit, backward=x_backward)
    column.put("drift", f"{rms:.3f}", value=rms)
    return ln_zoom


def stripes_figures(column, frames_dir, zooms, row, frames):
    profiles = measure.read_profiles(frames_dir, zooms)
    mean, most, change = measure.shimmer(profiles, zooms, frames)
    column.put(row, f"{mean:.2f} / {most:.2f}; {change:.3f}", mean=mean, max=most, change=change)
    return profiles


def detail_figure(column, profiles, zooms):
    target_zoom = measure.M1 / 3
    frame = int(np.argmin([abs(math.log(z / target_zoom)) for z in zooms]))
    kept = measure.detail(profiles[frame], zooms[frame])
    column.put("detail", f"{kept:.3f} (m {measure.M1 / zooms[frame]:.2f})", value=kept)


def zoom_in_frames(zooms):
    return [i for i, z in enumerate(zooms) if measure.M1 / z >= SHIMMER_LEAST_M]


def timed(command, out_file):
    """Wall time, processor time (user + system, s) and peak RSS (MiB) of a
    command, by /usr/bin/time -v."""
    report = out_file + ".time"
    started = time.monotonic()
    done = subprocess.run(["/usr/bin/time", "-v", "-o", report, *command], capture_output=True, text=True)
    wall = time.monotonic() - started
    if done.returncode != 0:
        raise RuntimeError(f"{command[0]} exit {done.returncode}: {done.stderr.strip()[:300]}")
    with open(report) as f:
        text = f.read()
    rss_kib = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    cpu = sum(float(re.search(name + r" time \(seconds\): ([0-9.]+)", text).group(1)) for name in ("User", "System"))
    return wall, cpu, rss_kib / 1024


def count_frames(video):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames", "-of", "csv=p=0", video], capture_output=True, text=True)
    return int(out.stdout.strip())


def cost_figures(columns, render, work, repeats):
    """8x zoom into a 50-megapixel photo-like picture at 1920 x 1080, from
    the picture shown whole; time per frame and peak memory of each, and
    x264 alone on Lumivex's own frames. The runs take turns, repeats times;
    the least wall and processor time of each counts (the machine is
    shared: the least is the one least disturbed)."""
    lumivex, plain, four = columns
    photo = os.path.join(work, "photo.jpg")
    if not os.path.exists(photo):
        log("cost: writing a 9600 x 5400 photo-like JPEG")
        charts.write_photo_like(photo, 9600, 5400)
    whole = measure.FRAME_W / measure.HOLDER_W  # the node zoom that shows the picture whole
    runs = {}

    def run(name, command, out):
        wall, cpu, rss = timed(command, out)
        best = runs.setdefault(name, [wall, cpu, rss])
        runs[name] = [min(best[0], wall), min(best[1], cpu), max(best[2], rss)]

    video = os.path.join(work, "cost-lumivex.mp4")
    raw = os.path.join(work, "cost-lumivex.yuv")
    if render is not None:
        with open(os.path.join(work, "cost.txt"), "w") as f:
            f.write(renders.lumivex_list(8, renders.lumivex_speed(8), start_zoom=whole))
    for turn in range(repeats):
        for factor in (1, 4):
            log(f"cost {turn + 1}/{repeats}: zoompan {factor}x (load {load()})")
            out = os.path.join(work, f"cost-zoompan{factor}.mp4")
            vf = renders.zoompan_filter(f"pow(8,on/{FRAMES - 1})", factor=factor, size="1920x1080")
            run(factor, ["ffmpeg", "-v", "error", "-y", "-i", photo, "-vf", vf, "-frames:v", str(FRAMES),
                         *renders.X264, out], out)
        if render is None:
            continue
        log(f"cost {turn + 1}/{repeats}: Lumivex MP4 (load {load()})")
        run("lumivex", [render, photo, os.path.join(work, "cost.txt"), video, "--frame", "576x324", "--size",
                        "1920x1080", "--fit", "--quiet"], video)
        if not os.path.exists(raw):
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", video, "-f", "rawvideo", "-pix_fmt", "yuv420p", raw],
                           check=True)
        log(f"cost {turn + 1}/{repeats}: x264 alone on Lumivex's frames (load {load()})")
        alone_out = os.path.join(work, "cost-x264.mp4")
        run("x264", ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "1920x1080", "-r",
                     str(renders.FPS), "-i", raw, *renders.X264, alone_out], alone_out)
    for column, factor in ((plain, 1), (four, 4)):
        wall, cpu, rss = runs[factor]
        column.put("cost", f"{wall / FRAMES * 1000:.0f} ms/frame (processor {cpu / FRAMES * 1000:.0f}), {rss:.0f} MiB",
                   per_frame=wall / FRAMES, rss=rss)
    if render is None:
        return
    frames = count_frames(video)
    if os.path.exists(raw):
        os.remove(raw)
    wall, cpu, rss = runs["lumivex"]
    alone_wall, alone_cpu, alone_rss = runs["x264"]
    four_wall, four_cpu, _ = runs[4]
    per_frame = wall / frames
    picture_mib = rss - alone_rss
    lumivex.put("cost", f"{per_frame * 1000:.0f} ms/frame (processor {cpu / frames * 1000:.0f}): "
                f"{per_frame / (four_wall / FRAMES):.2f} x 4x recipe (processor "
                f"{cpu / frames / (four_cpu / FRAMES):.2f} x); {rss:.0f} MiB (x264 alone {alone_rss:.0f}: "
                f"picture {picture_mib:.0f})", ratio=per_frame / (four_wall / FRAMES), picture=picture_mib)
    over = wall / alone_wall - 1
    lumivex.put("encoder", f"{over * 100:+.1f} % ({wall:.1f} s vs {alone_wall:.1f} s, {frames} frames; processor "
                f"{cpu:.1f} s vs {alone_cpu:.1f} s)", value=over)


def met(ok):
    return "met" if ok else "MISSED"


def verdicts(lumivex):
    v = lumivex.values
    out = {}
    if "evenness" in v:
        out["evenness"] = met(v["evenness"]["value"] <= 1.02)
        out["jitter"] = met(v["jitter"]["value"] <= 0.05 and v["jitter"]["backward"] == 0)
        out["jitter264"] = met(v["jitter264"]["value"] <= 0.08 and v["jitter264"]["backward"] == 0)
        out["drift"] = met(v["drift"]["value"] <= 0.03)
    for row in ("shimmer_in", "shimmer_out"):
        if row in v:
            out[row] = met(v[row]["mean"] <= 0.4 and v[row]["max"] <= 2.5 and v[row]["change"] <= 0.02)
    if "detail" in v:
        out["detail"] = met(v["detail"]["value"] >= 0.88)
    if "cost" in v:
        out["cost"] = met(v["cost"]["ratio"] <= 0.5 and v["cost"]["picture"] <= 128)
    if "encoder" in v:
        out["encoder"] = met(v["encoder"]["value"] <= 0.10)
    return out


ROWS = [
    ("evenness", "zoom-rate evenness, 1 -> 2 from the chart shown whole (m 3 -> 1.5)", "ln z from the bars' spacing, 15-frame mean rate, max/min", "<= 1.02"),
    ("jitter", "zooming-edge jitter, raw PNG", "mean |2nd difference| of measured - intended outer edge, px/frame^2; "
     "backward steps", "<= 0.05; 0 back"),
    ("jitter264", "zooming-edge jitter, x264 CRF 18", "the same after libx264 CRF 18, medium, 4:2:0",
     "<= 0.08; 0 back"),
    ("drift", "fixed-point drift", "RMS error of the chart's centre column (from the two bars), video px",
     "<= 0.03"),
    ("shimmer_in", "shimmer, zoom-in 1 -> 2 (m 3 -> 1.5)", "sigma over the 1-px stripes (ideal flat), mean / max "
     "over the frames; mean change of their level per frame", "<= 0.4 / <= 2.5; <= 0.02"),
    ("shimmer_out", "shimmer, zoom-out 1 -> 1/8 from node zoom 1 (m 1.40 -> 11.2)", "the same over all 150 frames",
     "<= 0.4 / <= 2.5; <= 0.02"),
    ("detail", "detail kept", "6-px stripes' fundamental over an ideal low-pass's, the zoom-in's first frame (m = 3)",
     ">= 0.88"),
    ("cost", "cost", "8x zoom into a 9600 x 5400 photo-like JPEG at 1920 x 1080, wall time per frame and peak RSS "
     "(/usr/bin/time -v)", "<= 0.5 x 4x recipe; <= 128 MiB picture"),
    ("encoder", "encoder-bound", "Lumivex's MP4 export beyond x264 alone (ffmpeg, raw frames) on the same frames, "
     "1080p", "<= +10 %"),
]


def print_table(columns, verdict, load_start, load_end):
    names = [c.name for c in columns]
    print()
    print(f"Zoom against zoompan: {os.cpu_count()} cores, load average {load_start} at start, {load_end} at end")
    print()
    print("| Figure | How | Target | " + " | ".join(names) + " | Lumivex |")
    print("|---|---|---|" + "---|" * len(names) + "---|")
    for key, figure, how, target in ROWS:
        cells = [c.cells.get(key, "n/a") for c in columns]
        print(f"| {figure} | {how} | {target} | " + " | ".join(cells) + f" | {verdict.get(key, 'not measured')} |")


def must_show(render, work):
    """The two-line list whose second node has zoom 2, rendered by
    lumivex-render: ln z per frame (from the bars' spacing) against a
    straight line."""
    speed = renders.lumivex_speed(2)
    out = os.path.join(work, "must-show/")
    renders.render_lumivex(render, os.path.join(work, "bars.png"), renders.lumivex_list(2, speed), out)
    zooms = renders.lumivex_zooms(2, speed)
    profiles = measure.read_profiles(out, zooms)
    edges = measure.bar_edges(profiles, zooms)
    _, ln_zoom = measure.evenness(edges)
    moving = [i for i, z in enumerate(zooms) if z < 2]
    slope, rms, most = measure.straight_line_residual(ln_zoom[moving])
    wanted = math.log(zooms[1])
    print(f"must-show: {len(moving)} frames of the zoom 1 -> 2 (speed {speed}): ln z per frame {slope:.6f} "
          f"(the stepper's {wanted:.6f}), residual from a straight line RMS {rms:.2e}, max {most:.2e}; "
          f"ln z at the last frame {ln_zoom[moving[-1]] - ln_zoom[0]:.4f} (intended "
          f"{math.log(zooms[moving[-1]]):.4f})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--render")
    parser.add_argument("--work")
    parser.add_argument("--no-cost", action="store_true")
    parser.add_argument("--only-cost", action="store_true")
    parser.add_argument("--repeats", type=int, default=3, help="turns of the cost runs (default 3)")
    parser.add_argument("--only-must-show", action="store_true")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="zoom-bench-")
    os.makedirs(work, exist_ok=True)
    render = os.path.realpath(args.render) if args.render else None
    load_start = load()
    for name, row in (("bars", charts.bars_row()), ("stripes", charts.stripes_row())):
        path = os.path.join(work, name + ".png")
        if not os.path.exists(path):
            charts.write_chart(path, row)
    bars = os.path.join(work, "bars.png")
    stripes = os.path.join(work, "stripes.png")
    if args.only_must_show:
        must_show(render, work)
        return 0
    if args.only_cost:
        columns = [Column("Lumivex"), Column("zoompan plain"), Column("zoompan 4x")]
        cost_figures(columns, render, work, args.repeats)
        print_table(columns, verdicts(columns[0]), load_start, load())
        return 0

    # The zoom-in starts from the chart shown whole (m = 3, zoompan's zoom 1);
    # the zoom-out from the node zoom 1 (m = 1.40 -> 11.2).
    geo_in = renders.geometric(2, renders.WHOLE)
    geo_out = renders.geometric(1 / 8)
    base = renders.ZOOMPAN_BASE
    ideal = Column("ideal (numpy, Lanczos-8)")
    lumivex = Column("Lumivex")
    plain = Column("zoompan plain")
    four = Column("zoompan 4x")

    log(f"ideal renders (load {load()})")
    renders.render_ideal(charts.bars_row(), geo_in, os.path.join(work, "ideal-bars-in/"), charts.GROUND)
    renders.render_ideal(charts.stripes_row(), geo_in, os.path.join(work, "ideal-stripes-in/"), charts.FLAT)
    renders.render_ideal(charts.stripes_row(), geo_out, os.path.join(work, "ideal-stripes-out/"), charts.FLAT)
    bars_figures(ideal, os.path.join(work, "ideal-bars-in/"), geo_in, work, "ideal-bars-in")
    p = stripes_figures(ideal, os.path.join(work, "ideal-stripes-in/"), geo_in, "shimmer_in", zoom_in_frames(geo_in))
    detail_figure(ideal, p, geo_in)
    stripes_figures(ideal, os.path.join(work, "ideal-stripes-out/"), geo_out, "shimmer_out", range(FRAMES))

    log(f"zoompan renders (load {load()})")
    for column, factor in ((plain, 1), (four, 4)):
        tag = f"zoompan{factor}"
        vf = renders.zoompan_filter(f"pow(2,on/{FRAMES - 1})", factor=factor)
        renders.render_zoompan(bars, os.path.join(work, tag + "-bars-in/"), vf)
        bars_figures(column, os.path.join(work, tag + "-bars-in/"), geo_in, work, tag + "-bars-in")
        renders.render_zoompan(stripes, os.path.join(work, tag + "-stripes-in/"), vf)
        p = stripes_figures(column, os.path.join(work, tag + "-stripes-in/"), geo_in, "shimmer_in",
                            zoom_in_frames(geo_in))
        detail_figure(column, p, geo_in)
    lin_in = renders.linear(2, renders.WHOLE)
    vf = renders.zoompan_filter(f"1+on/{FRAMES - 1}")
    renders.render_zoompan(bars, os.path.join(work, "zoompan1-bars-linear/"), vf)
    linear = Column("linear")
    bars_figures(linear, os.path.join(work, "zoompan1-bars-linear/"), lin_in, work, "zoompan1-bars-linear")
    plain.cells["evenness"] += f" (linear z: {linear.values['evenness']['value']:.2f})"
    # zoompan cannot zoom below 1: the plain recipe pads the chart to 4x its size first.
    vf = renders.zoompan_filter(f"{4 * base:.9f}*pow(2,-3*on/{FRAMES - 1})", pad=4)
    renders.render_zoompan(stripes, os.path.join(work, "zoompan1-stripes-out/"), vf)
    stripes_figures(plain, os.path.join(work, "zoompan1-stripes-out/"), geo_out, "shimmer_out", range(FRAMES))
    four.put("shimmer_out", "n/a (a 4x chart padded 4x is beyond zoompan's size)")

    if render:
        try:
            log(f"Lumivex renders (load {load()})")
            speed_in = renders.lumivex_speed(2)
            speed_out = renders.lumivex_speed(1 / 8)
            lv_in = renders.lumivex_zooms(2, speed_in, renders.WHOLE)
            lv_out = renders.lumivex_zooms(1 / 8, speed_out)
            for name, picture, ratio, speed, start in (
                    ("bars-in", bars, 2, speed_in, renders.WHOLE), ("stripes-in", stripes, 2, speed_in, renders.WHOLE),
                    ("stripes-out", stripes, 1 / 8, speed_out, 1.0)):
                renders.render_lumivex(render, picture, renders.lumivex_list(ratio, speed, start),
                                       os.path.join(work, "lumivex-" + name + "/"))
            bars_figures(lumivex, os.path.join(work, "lumivex-bars-in/"), lv_in, work, "lumivex-bars-in")
            p = stripes_figures(lumivex, os.path.join(work, "lumivex-stripes-in/"), lv_in, "shimmer_in",
                                zoom_in_frames(lv_in))
            detail_figure(lumivex, p, lv_in)
            stripes_figures(lumivex, os.path.join(work, "lumivex-stripes-out/"), lv_out, "shimmer_out", range(FRAMES))
            must_show(render, work)
        except (RuntimeError, subprocess.CalledProcessError) as failure:
            lumivex.put("evenness", f"not run: {failure}")
            render_ok = False
        else:
            render_ok = True
    else:
        render_ok = False
        lumivex.put("evenness", "not run (no lumivex-render)")

    if not args.no_cost:
        cost_figures((lumivex, plain, four), render if render_ok else None, work, args.repeats)

    print_table([lumivex, plain, four, ideal], verdicts(lumivex) if render_ok else {}, load_start, load())
    if not args.work:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
