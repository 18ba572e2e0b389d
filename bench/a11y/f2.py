#!/usr/bin/python3
"""f2.py -- the program's RSS as F2 replaces the division window again and again, a client listening.

usage: f2.py VORELK TIMES DIGITS   (run by bench/a11y/f2, under its own X server and session bus)

The first field holds DIGITS binary digits; F2 is pressed TIMES times on the main window, each time
once the division window it opened last is on the bus. The client listens to windows, focus and
text changes, as a screen reader does. The RSS is printed every tenth F2.
"""
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from atspi_client import find, rss, start_launcher, stop, wait_for, wait_for_application  # noqa: E402

DEADLINE = 120.0
EDIT1 = "Entrez votre chaine binaire multiple de 4"

vorelk, times, digits = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
GLib.timeout_add(2, lambda: True)  # polls every 2 ms
Atspi.set_timeout(int(DEADLINE * 1000), int(DEADLINE * 1000))


launcher = start_launcher(DEADLINE)
program = subprocess.Popen([vorelk])
try:
    app = wait_for_application(DEADLINE)
    created = []
    listener = Atspi.EventListener.new(lambda event: created.append(event.type))
    for kind in ("window:create", "object:state-changed:focused", "object:text-changed"):
        listener.register(kind)
    edit1 = find(app, "entry", EDIT1)
    Atspi.EditableText.set_text_contents(edit1, ("10010001" * (digits // 8 + 1))[:digits])
    wait_for(lambda: Atspi.Text.get_character_count(edit1) == digits, DEADLINE)
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^VORELK$"],
                            capture_output=True, text=True, timeout=DEADLINE).stdout.split()[0]
    print(f"{'F2':>4} {'RSS MB':>8}", flush=True)
    print(f"{0:>4} {rss(program.pid) / 1e6:8.1f}", flush=True)
    for n in range(1, times + 1):
        told = created.count("window:create")
        subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "F2"], timeout=DEADLINE)
        if not wait_for(lambda: created.count("window:create") > told, DEADLINE):
            sys.exit(f"F2 number {n} opened no window")
        if n % 10 == 0:
            print(f"{n:>4} {rss(program.pid) / 1e6:8.1f}", flush=True)
finally:
    stop(program, launcher)
