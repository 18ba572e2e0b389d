#!/usr/bin/python3
"""f2.py -- the program's RSS as F2 replaces the division window again and again, a client listening.

usage: f2.py VORELK TIMES DIGITS   (run by bench/a11y/f2, under its own X server and session bus)

The first field holds DIGITS binary digits; F2 is pressed TIMES times on the main window, each time
once the division window it opened last is on the bus. The client listens to windows, focus and
text changes, as a screen reader does. The RSS is printed every tenth F2.
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

DEADLINE = 120.0
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
EDIT1 = "Entrez votre chaine binaire multiple de 4"

vorelk, times, digits = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
session = Gio.bus_get_sync(Gio.BusType.SESSION)
GLib.timeout_add(2, lambda: True)  # polls every 2 ms
Atspi.set_timeout(int(DEADLINE * 1000), int(DEADLINE * 1000))


def wait_for(condition, timeout=DEADLINE):
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > end:
            return value
        GLib.MainContext.default().iteration(True)


def a11y_bus_has_owner():
    reply = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                              Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


def find_application():
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    for i in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(i)
        if child is not None and child.get_name() == "vorelk":
            return child
    return None


def find(accessible, role, name):
    accessible.clear_cache()
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child.get_role_name() == role and child.get_name() == name:
            return child
        if child.get_role_name() not in ("list", "combo box"):
            found = find(child, role, name)
            if found is not None:
                return found
    return None


def rss(pid):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmRSS:"))


launcher = subprocess.Popen([LAUNCHER, "--launch-immediately", "--a11y=1"],
                            env={**os.environ, "GSETTINGS_BACKEND": "memory"})
if not wait_for(a11y_bus_has_owner):
    sys.exit("the accessibility bus launcher did not start")
program = subprocess.Popen([vorelk])
try:
    app = wait_for(find_application)
    if app is None:
        sys.exit("the program did not appear on the accessibility bus")
    created = []
    listener = Atspi.EventListener.new(lambda event: created.append(event.type))
    for kind in ("window:create", "object:state-changed:focused", "object:text-changed"):
        listener.register(kind)
    edit1 = find(app, "entry", EDIT1)
    Atspi.EditableText.set_text_contents(edit1, ("10010001" * (digits // 8 + 1))[:digits])
    wait_for(lambda: Atspi.Text.get_character_count(edit1) == digits)
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^VORELK$"],
                            capture_output=True, text=True, timeout=DEADLINE).stdout.split()[0]
    print(f"{'F2':>4} {'RSS MB':>8}", flush=True)
    print(f"{0:>4} {rss(program.pid) / 1e6:8.1f}", flush=True)
    for n in range(1, times + 1):
        told = created.count("window:create")
        subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "F2"], timeout=DEADLINE)
        if not wait_for(lambda: created.count("window:create") > told):
            sys.exit(f"F2 number {n} opened no window")
        if n % 10 == 0:
            print(f"{n:>4} {rss(program.pid) / 1e6:8.1f}", flush=True)
finally:
    program.terminate()
    try:
        program.wait(timeout=10)
    except subprocess.TimeoutExpired:
        program.kill()
    launcher.terminate()
    launcher.wait()
