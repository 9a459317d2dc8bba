#!/usr/bin/env python3
"""Starts an installed lumivex on a virtual X display with a stand-in for
xdg-open first in PATH, presses "帮助" and checks that the program shows its
installed help document in its own help window, titled with the document's
title, and starts no browser. The program runs in a folder that holds a help
document of its own, with another title, which it must not take.

Usage: check_installed_help.py PATH-TO-INSTALLED-LUMIVEX EXPECTED-DOCUMENT
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from drive_lumivex import Desktop, Failure, Window, clean_up, start_display, wait_for  # noqa: E402

COMMAND5 = (560, 568, 65, 25)  # "帮助"


def check(program, expected):
    xvfb, display = start_display()
    desktop = Desktop(display)
    wait_for("the display to answer", lambda: desktop.xdotool("getdisplaygeometry"))
    work = tempfile.mkdtemp(prefix="lumivex-package-")
    opened = os.path.join(work, "opened.txt")
    tools = os.path.join(work, "tools")
    os.mkdir(tools)
    stand_in = os.path.join(tools, "xdg-open")
    with open(stand_in, "w", encoding="utf-8") as script:
        script.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
    os.chmod(stand_in, 0o755)
    # A document in the current folder that the program must not open.
    with open(os.path.join(work, "说明.html"), "w", encoding="utf-8") as decoy:
        decoy.write("<html><head><title>not the program's</title></head></html>")
    with open(expected, encoding="utf-8") as document:
        title = re.search(r"<title>([^<]*)</title>", document.read()).group(1)
    env = {k: v for k, v in desktop.env.items()
           if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION")}
    env.update(XDG_RUNTIME_DIR=work, HOME=work, PATH=tools + os.pathsep + env.get("PATH", "/usr/bin:/bin"))
    lumivex = subprocess.Popen([program], cwd=work, env=env)
    try:
        def main_window():
            if lumivex.poll() is not None:
                raise Failure(f"the program ended with status {lumivex.returncode} before showing its window")
            return desktop.xdotool("search", "--onlyvisible", "--name", "^Lumivex$").split("\n")[0]
        window = Window(desktop, wait_for("the main window", main_window))
        window.click(COMMAND5)

        def asked():
            if not os.path.exists(opened):
                return None
            with open(opened, encoding="utf-8") as record:
                return record.read().splitlines()
        wait_for("the help window titled " + title,
                 lambda: desktop.xdotool("search", "--onlyvisible", "--name", "^" + title + "$"))
        if asked():
            raise Failure(f"the program started a browser for {asked()}")
        print(f"ok: the installed lumivex shows its help document, {title!r}, in its own window")
    finally:
        clean_up(lumivex, xvfb, work)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        check(sys.argv[1], sys.argv[2])
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
