#!/usr/bin/env python3
"""Drives the real lumivex program as a user would: on a virtual X display it
types a node list into the text box, presses "开始" and checks what the window
shows (its caption and screenshots of the frame), then presses "退出"; started
with a picture, it exports a video through the export's file dialog. The
window's WM_CLASS matches the desktop entry's StartupWMClass, and the
program's home and XDG folders stay empty: nothing of a run is remembered.
Waits poll the program's state with short sleeps and a bounded overall time.

Usage: drive_lumivex.py PATH-TO-LUMIVEX
"""

import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

# Places inside the window's client area, in pixels.
FRAME = (0, 0, 576, 432)
TEXT1 = (280, 472, 257, 129)
COMMAND1 = (696, 456, 73, 33)
COMMAND2 = (696, 544, 73, 33)
COMMAND6 = (696, 500, 73, 33)  # 导出视频
DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                             "io.github.lumivex.Lumivex.desktop")
# The folders where a program keeps what it remembers between runs.
PRIVATE_FOLDERS = {"HOME": "home", "XDG_CONFIG_HOME": "config", "XDG_DATA_HOME": "data",
                   "XDG_CACHE_HOME": "cache", "XDG_STATE_HOME": "state"}
HOLDER_BLUE = (0, 0, 255)
STEP_TIMEOUT = 30.0


class Failure(Exception):
    pass


def need(tool):
    path = shutil.which(tool)
    if not path:
        raise Failure(f"{tool} is missing: install the test packages (xvfb, xdotool, imagemagick)")
    return path


def wait_for(what, probe, timeout=STEP_TIMEOUT):
    """Polls probe() until it returns something true; returns that."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = probe()
        if last:
            return last
        time.sleep(0.1)
    raise Failure(f"gave up waiting for {what}")


def clean_up(program, xvfb, work):
    """Ends the program if it still runs, then the display, and removes the work folder."""
    if program.poll() is None:
        program.kill()
        program.wait()
    xvfb.terminate()
    xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)


def start_display():
    """Starts Xvfb on a display number it picks itself; returns (process, ':N').

    -noreset: by default the server resets whenever its last client leaves,
    and refuses a client that connects during that reset. Every start of the
    program follows a client that has just left (xdotool probing the display,
    or the program's previous run), so on a busy machine the program could
    meet the reset and end with "could not connect to display". Without the
    reset the display stays open from start to end."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        [need("Xvfb"), "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
         "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + STEP_TIMEOUT
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            xvfb.kill()
            raise Failure("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


class Desktop:
    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)
        self.display = display

    def xdotool(self, *args):
        result = subprocess.run([need("xdotool"), *args], env=self.env, capture_output=True, timeout=STEP_TIMEOUT)
        return result.stdout.decode("utf-8", "replace").strip() if result.returncode == 0 else ""

    def screenshot(self):
        """The whole screen as (width, height, rgb bytes)."""
        data = subprocess.run([need("import"), "-display", self.display, "-window", "root", "-depth", "8", "ppm:-"],
                              env=self.env, capture_output=True, timeout=STEP_TIMEOUT, check=True).stdout
        fields, position = [], 0
        while len(fields) < 4:  # magic, width, height, maximum
            while data[position:position + 1].isspace():
                position += 1
            if data[position:position + 1] == b"#":
                position = data.index(b"\n", position)
                continue
            start = position
            while not data[position:position + 1].isspace():
                position += 1
            fields.append(data[start:position])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Failure("unexpected screenshot format")
        return int(fields[1]), int(fields[2]), data[position + 1:]


class Window:
    def __init__(self, desktop, window_id):
        self.desktop = desktop
        self.id = window_id
        shell = desktop.xdotool("getwindowgeometry", "--shell", window_id)
        geometry = dict(line.split("=", 1) for line in shell.splitlines() if "=" in line)
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        self.width, self.height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])

    def caption(self):
        return self.desktop.xdotool("getwindowname", self.id)

    def click(self, place, dx=None, dy=None):
        left, top, width, height = place
        x = self.x + left + (width // 2 if dx is None else dx)
        y = self.y + top + (height // 2 if dy is None else dy)
        self.desktop.xdotool("mousemove", "--sync", str(x), str(y))
        self.desktop.xdotool("click", "1")

    def frame_pixels(self):
        """The frame's pixels as a list of (r, g, b)."""
        width, _, rgb = self.desktop.screenshot()
        left, top, frame_width, frame_height = FRAME
        pixels = []
        for row in range(self.y + top, self.y + top + frame_height):
            start = (row * width + self.x + left) * 3
            line = rgb[start:start + frame_width * 3]
            pixels.extend(zip(line[0::3], line[1::3], line[2::3]))
        return pixels


def small_bmp(width, height):
    """A 24-bit BMP of one orange colour."""
    row = bytes([50, 100, 200] * width) + bytes((4 - width * 3 % 4) % 4)
    pixels = row * height
    header = b"BM" + (54 + len(pixels)).to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little")
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little") + \
        (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(4) + len(pixels).to_bytes(4, "little") + \
        bytes(16)
    return header + info + pixels


def shows_title(pixels):
    """The title picture: white letters on a blue ground that is not the holder's blue."""
    white = sum(1 for p in pixels if p == (255, 255, 255))
    holder = sum(1 for p in pixels if p == HOLDER_BLUE)
    bluish = sum(1 for r, g, b in pixels if b > r + 80 and b > g + 40)
    return white > 5000 and holder < len(pixels) // 50 and bluish > len(pixels) // 2


def shows_holder(pixels):
    """The empty holder covers most of the frame."""
    return sum(1 for p in pixels if p == HOLDER_BLUE) > len(pixels) * 8 // 10


def with_suppressions(env, variable, own_file, work):
    """Adds a suppressions file for system-library findings to a sanitizer's
    options, merged with any file the options already name."""
    options = [o for o in env.get(variable, "").split(":") if o]
    named = [o.split("=", 1)[1] for o in options if o.startswith("suppressions=")]
    merged = os.path.join(work, os.path.basename(own_file))
    with open(merged, "w", encoding="utf-8") as out:
        for path in named + [own_file]:
            with open(path, encoding="utf-8") as part:
                out.write(part.read() + "\n")
    options = [o for o in options if not o.startswith("suppressions=")] + [f"suppressions={merged}"]
    env[variable] = ":".join(options)


def desktop_entry_value(key):
    with open(DESKTOP_ENTRY, encoding="utf-8") as entry:
        for line in entry:
            if line.startswith(key + "="):
                return line.rstrip("\n").split("=", 1)[1]
    raise Failure(f"the desktop entry has no {key}")


def check_wm_class(desktop, window_id):
    """The desktop matches the window to its entry by WM_CLASS's class."""
    result = subprocess.run([need("xprop"), "-id", window_id, "WM_CLASS"], env=desktop.env, capture_output=True,
                            timeout=STEP_TIMEOUT)
    names = re.findall(r'"([^"]*)"', result.stdout.decode("utf-8", "replace"))
    wanted = desktop_entry_value("StartupWMClass")
    if len(names) != 2 or names[1] != wanted:
        raise Failure(f"WM_CLASS is {names}, the desktop entry's StartupWMClass is {wanted!r}")
    print(f"ok: WM_CLASS {names} matches StartupWMClass={wanted}")


def files_under(folders):
    """Every file and folder inside the given folders."""
    found = []
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            found.extend(os.path.join(root, name) for name in dirs + files)
    return sorted(found)


def export_through_dialog(desktop, window, output):
    """Presses 导出视频, names `output` in the file dialog and waits for the
    video to be written."""
    window.click(COMMAND6)
    dialog = wait_for("the export's file dialog",
                      lambda: desktop.xdotool("search", "--onlyvisible", "--name", "^导出视频$").split("\n")[0])
    desktop.xdotool("windowfocus", "--sync", dialog)
    # The name field has the focus, with the suggested name in it.
    desktop.xdotool("key", "ctrl+a")
    desktop.xdotool("type", "--delay", "20", "--", output)
    desktop.xdotool("key", "Return")
    wait_for("the video written", lambda: os.path.isfile(output) and os.path.getsize(output) > 0, timeout=120)
    print(f"ok: exported {os.path.basename(output)} through the file dialog")


def quit_after_export(desktop, window, program):
    """Presses 退出 until the program ends: while the message that the video
    is exported (or the progress that precedes it) is up, the window takes
    no click, so each round first answers that with Return."""
    deadline = time.monotonic() + STEP_TIMEOUT
    while time.monotonic() < deadline:
        window.click(COMMAND2)
        try:
            return program.wait(timeout=2)
        except subprocess.TimeoutExpired:
            pass
        for box in filter(None, desktop.xdotool("search", "--onlyvisible", "--name", "^导出视频$").split("\n")):
            desktop.xdotool("windowfocus", "--sync", box)
            desktop.xdotool("key", "Return")
    raise Failure("the program did not end after the export and 退出")


def check_no_display(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    cases = (("no display set", env),
             ("a display nobody serves", dict(env, DISPLAY=":97", XAUTHORITY=os.devnull)))
    for name, case_env in cases:
        result = subprocess.run([program], env=case_env, capture_output=True, timeout=STEP_TIMEOUT)
        message = result.stderr.decode("utf-8", "replace")
        if result.returncode != 2 or "no display" not in message or message.count("\n") != 1:
            raise Failure(f"{name}: exit {result.returncode}, said {message!r}")
    print("ok: without a display the program says so in one line and exits with status 2")


def run(program):
    check_no_display(program)
    xvfb, display = start_display()
    desktop = Desktop(display)
    # The fixture first: the display must answer a client before the program
    # is judged on reaching it.
    wait_for("the display to answer", lambda: desktop.xdotool("getdisplaygeometry"))
    work = tempfile.mkdtemp(prefix="lumivex-e2e-")
    env = {k: v for k, v in desktop.env.items() if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
    env["XDG_RUNTIME_DIR"] = work
    # Fresh and empty: whatever appears in them the program has remembered.
    private = []
    for variable, name in PRIVATE_FOLDERS.items():
        env[variable] = os.path.join(work, name)
        os.makedirs(env[variable])
        private.append(env[variable])
    # A program built with the sanitizers meets findings inside system
    # libraries (X keyboard maps, the session bus) that are none of its own.
    here = os.path.dirname(os.path.abspath(__file__))
    with_suppressions(env, "ASAN_OPTIONS", os.path.join(here, "sanitizer-system-libraries.supp"), work)
    with_suppressions(env, "LSAN_OPTIONS", os.path.join(here, "leak-system-libraries.supp"), work)
    lumivex = subprocess.Popen([program], cwd=work, env=env)
    try:
        def main_window():
            if lumivex.poll() is not None:
                raise Failure(f"the program ended with status {lumivex.returncode} before showing its window")
            return desktop.xdotool("search", "--onlyvisible", "--name", "^Lumivex$").split("\n")[0]
        window_id = wait_for("the main window", main_window)
        window = Window(desktop, window_id)
        if (window.width, window.height) != (831, 610):
            raise Failure(f"client area is {window.width} x {window.height}")
        # Centred on the 1024 x 768 screen (no window manager moves it).
        if abs(window.x - (1024 - 831) // 2) > 1 or abs(window.y - (768 - 610) // 2) > 1:
            raise Failure(f"window at {window.x},{window.y}, not centred")
        print(f"ok: window {window.id} at {window.x},{window.y} (centred), 831 x 610, caption Lumivex")
        check_wm_class(desktop, window.id)

        wait_for("the title picture in the frame", lambda: shows_title(window.frame_pixels()))
        print("ok: the frame shows the title picture")

        window.click(TEXT1, 40, 20)
        for line in ("0,0,1", "-3000,-1500,1"):
            desktop.xdotool("type", "--delay", "20", "--", line)
            desktop.xdotool("key", "Return")
        window.click(COMMAND1)

        pattern = re.compile(r"^距离下一节点还有(\d+)像素$")

        def remaining():
            match = pattern.match(window.caption())
            return int(match.group(1)) if match else None

        first = wait_for("the caption counting down", remaining)
        later = wait_for("a smaller remaining distance", lambda: (remaining() or first) < first and remaining())
        print(f"ok: the caption counts down: {first} then {later} pixels")

        wait_for("the empty holder in the frame", lambda: shows_holder(window.frame_pixels()))
        print("ok: the empty blue holder has moved into the frame")

        window.click(COMMAND2)
        code = lumivex.wait(timeout=STEP_TIMEOUT)
        if code != 0:
            raise Failure(f"the program ended with status {code} after 退出")
        print("ok: 退出 ends the program")

        # Started with a picture, relative to its folder: it loads as if
        # picked in the file list.
        os.makedirs(os.path.join(work, "album"))
        picture = os.path.join(work, "album", "图 1.bmp")
        with open(picture, "wb") as out:
            out.write(small_bmp(40, 30))
        errors = open(os.path.join(work, "stderr.txt"), "w+b")
        lumivex = subprocess.Popen([program, os.path.join("album", "图 1.bmp")], cwd=work, env=env, stderr=errors)
        loaded = "已装载文件：" + os.path.realpath(picture)

        def loaded_window():
            if lumivex.poll() is not None:
                raise Failure(f"the program ended with status {lumivex.returncode} before showing its window: "
                              f"{open(errors.name, 'rb').read()!r}")
            return desktop.xdotool("search", "--onlyvisible", "--name", "^(Lumivex|已装载文件：.*)$").split("\n")[0]
        window = Window(desktop, wait_for("the main window with a picture", loaded_window))
        wait_for("the picture loaded", lambda: window.caption() == loaded)
        print(f"ok: started with a picture, the caption says {loaded}")
        window.click(TEXT1, 40, 20)
        for line in ("0,0,10", "-150,0,10"):
            desktop.xdotool("type", "--delay", "20", "--", line)
            desktop.xdotool("key", "Return")
        export_through_dialog(desktop, window, os.path.join(work, "pan.mp4"))
        code = quit_after_export(desktop, window, lumivex)
        if code != 0:
            raise Failure(f"the program started with a picture ended with status {code} after 退出")
        remembered = files_under(private)
        if remembered:
            raise Failure("the program left files in the home and XDG folders: "
                          + ", ".join(os.path.relpath(path, work) for path in remembered))
        print("ok: the home and XDG folders are still empty after loading, exporting and quitting")
    finally:
        clean_up(lumivex, xvfb, work)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        run(os.path.abspath(sys.argv[1]))
    except (Failure, subprocess.SubprocessError, OSError) as problem:
        print(f"FAILED: {problem}", file=sys.stderr)
        return 1
    print("ok: the program behaved as a user expects")
    return 0


if __name__ == "__main__":
    sys.exit(main())
