"""atspi_client.py -- what the accessibility benchmarks share: the bus launcher, waiting, finding the program."""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

DEADLINE = 60.0
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

session = Gio.bus_get_sync(Gio.BusType.SESSION)


def wait_for(condition, timeout=DEADLINE):
    """condition()'s first true value, turning GLib's loop meanwhile, or its last value at the deadline."""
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


def start_launcher(timeout=DEADLINE):
    """The accessibility bus, on, for this private session; exits when it does not come up."""
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately", "--a11y=1"],
                                env={**os.environ, "GSETTINGS_BACKEND": "memory"})
    if not wait_for(a11y_bus_has_owner, timeout):
        sys.exit("the accessibility bus launcher did not start")
    return launcher


def find_application():
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    for i in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(i)
        if child is not None and child.get_name() == "vorelk":
            return child
    return None


def wait_for_application(timeout=DEADLINE):
    app = wait_for(find_application, timeout)
    if app is None:
        sys.exit("the program did not appear on the accessibility bus")
    return app


def find(accessible, role, name):
    """The first descendant of that role and name; lists and drop-down lists are not walked into."""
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


def stop(program, launcher):
    program.terminate()
    try:
        program.wait(timeout=10)
    except subprocess.TimeoutExpired:
        program.kill()
    launcher.terminate()
    launcher.wait()
