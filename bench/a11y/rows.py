#!/usr/bin/python3
"""rows.py -- a screen reader's calls on the division window's long lists, with accessibility on.

usage: rows.py VORELK ROWS BLOCK [AT_POINT_BITS]   (run by bench/a11y/rows, under its own X server and bus)

1. With a message of 30,000 bits (90,004 rows in the division view): the wall time and the program's
   RSS growth of GetChildren on the view, of a Collection match (every list item) on the window, and
   of GetAccessibleAtPoint under the view (off its rows).
2. With a message of AT_POINT_BITS bits (default 0: left out), the point
   off the rows again.
3. A walk of ROWS rows of the view in blocks of BLOCK, every row asked its place and states: per block, the time, the
   time per row and the program's RSS. A list that gives every line as a child is walked by index; one
   that gives its rows on screen is walked as a reader goes, a page down at a time.
"""
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

from atspi_client import (DEADLINE, find, rss, session, start_launcher, stop, wait_for,  # noqa: E402
                           wait_for_application)

CALL_DEADLINE = 600.0  # a call that does not answer by then is reported as such
DIVISION = "Division pas à pas"
MESSAGE = "Message (chaine binaire ou texte)"
PAGE_DOWN = 0xff56  # X's keysym

vorelk, walk_rows, block = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
at_point_bits = int(sys.argv[4]) if len(sys.argv) > 4 else 0
GLib.timeout_add(2, lambda: True)  # polls every 2 ms
Atspi.set_timeout(int(CALL_DEADLINE * 1000), int(CALL_DEADLINE * 1000))


def a11y_bus():
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, None,
                                Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    return Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def timed(pid, call):
    """(seconds, RSS growth in MB, answer) of `call()`, or its failure's message as the answer."""
    before = rss(pid)
    started = time.perf_counter()
    try:
        answer = call()
    except GLib.Error as e:
        answer = f"failed: {e.message}"
    return time.perf_counter() - started, (rss(pid) - before) / 1e6, answer


def ask(row):
    """What the walk asks of each row: its place and its states (its name would be its whole line,
    about as long as the message)."""
    return row.get_index_in_parent(), row.get_state_set().contains(Atspi.StateType.SHOWING)


def page(division):
    division.clear_cache()
    return [ask(division.get_child_at_index(i)) for i in range(division.get_child_count())]



launcher = start_launcher()
program = subprocess.Popen([vorelk])
pid = program.pid
try:
    app = wait_for_application()
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^VORELK$"],
                            capture_output=True, text=True, timeout=DEADLINE).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "F2"], timeout=DEADLINE)
    frame = wait_for(lambda: find(app, "frame", DIVISION))
    if frame is None:
        sys.exit("F2 did not open the division window")
    division = find(frame, "list", "Division")
    message = find(frame, "entry", MESSAGE)
    # The view's moves, told as its active descendant while it has the focus.
    moves = []
    listener = Atspi.EventListener.new(lambda event: moves.append(event.type))
    listener.register("object:active-descendant-changed")
    divide = find(frame, "push button", "Diviser")
    bus = a11y_bus()
    # The program's own name on the accessibility bus: the one its process holds.
    names = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                          None, None, Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    sender = next(n for n in names if n.startswith(":") and bus.call_sync(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixProcessID",
        GLib.Variant("(s)", (n,)), None, Gio.DBusCallFlags.NONE, -1, None).unpack()[0] == pid)

    def ruler_length():
        division.clear_cache()
        return Atspi.Text.get_character_count(division.get_child_at_index(0))

    def divide_bits(bits):
        # The ruler row grows with the dividend: read its length, not the long rows.
        shown = ruler_length()
        Atspi.EditableText.set_text_contents(message, ("1101" * (bits // 4 + 1))[:bits])
        divide.do_action(0)
        if not wait_for(lambda: ruler_length() != shown, 900.0):
            sys.exit(f"the division of {bits} bits did not show")

    def get_children(accessible):
        reply = bus.call_sync(sender, accessible.path, "org.a11y.atspi.Accessible", "GetChildren", None, None,
                              Gio.DBusCallFlags.NONE, int(CALL_DEADLINE * 1000), None)
        return len(reply.unpack()[0])

    def list_items(accessible):
        rule = Atspi.MatchRule.new(Atspi.StateSet.new([]), Atspi.CollectionMatchType.ALL, {},
                                   Atspi.CollectionMatchType.ALL, [Atspi.Role.LIST_ITEM],
                                   Atspi.CollectionMatchType.ANY, [], Atspi.CollectionMatchType.ALL, False)
        return len(Atspi.Collection.get_matches(accessible, rule, Atspi.CollectionSortOrder.CANONICAL, 0, True))

    def off_the_rows():
        box = division.get_extents(Atspi.CoordType.SCREEN)
        return division.get_accessible_at_point(box.x + 2, box.y + box.height + 40, Atspi.CoordType.SCREEN)

    print(f"program RSS at the start: {rss(pid) / 1e6:.1f} MB", flush=True)
    def calls_on_whole_lists(calls):
        divide_bits(30_000)
        rows_given = division.get_child_count()
        for what, call in ((f"GetChildren of the view ({rows_given} given)", lambda: get_children(division)),
                           ("Collection match, every list item of the window", lambda: list_items(frame)),
                           ("GetAccessibleAtPoint off the view's rows", off_the_rows)):
            calls.append(("30,000 bits", what, *timed(pid, call)))
            print(calls[-1], flush=True)
        if at_point_bits:
            divide_bits(at_point_bits)
            calls.append((f"{at_point_bits:,} bits", "GetAccessibleAtPoint off the view's rows", *timed(pid, off_the_rows)))
            print(calls[-1], flush=True)

    calls = []
    # A11Y_WALK_ONLY=1: the walk alone (the calls on a whole list can take many minutes on a program
    # that gives every line as a child).
    if not os.environ.get("A11Y_WALK_ONLY"):
        calls_on_whole_lists(calls)

    # The walk: enough bits for the rows asked (about three rows a bit).
    divide_bits(walk_rows // 3 + 10)
    by_index = division.get_child_count() > 1000
    blocks = []
    walked, index, started = 0, 0, time.perf_counter()
    division.grab_focus()
    subprocess.run(["xdotool", "windowfocus", "--sync",
                    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Division pas"],
                                   capture_output=True, text=True, timeout=DEADLINE).stdout.split()[0]],
                   timeout=DEADLINE)
    wait_for(lambda: "focused" in [s.value_nick for s in division.get_state_set().get_states()])
    block_start, block_walked = time.perf_counter(), 0
    while walked < walk_rows:
        if by_index:
            for i in range(index, index + 100):
                ask(division.get_child_at_index(i))
            index += 100
            walked += 100
            block_walked += 100
        else:
            # A page down moves the current row by a page less one; the rows on
            # screen are read once it is told.
            told = len(moves)
            Atspi.generate_keyboard_event(PAGE_DOWN, None, Atspi.KeySynthType.SYM)
            if not wait_for(lambda: len(moves) > told):
                print(f"the view stopped at {walked} rows", flush=True)
                break
            now = page(division)
            walked += len(now) - 1
            block_walked += len(now) - 1
        if walked // block != (walked - block_walked) // block or walked >= walk_rows:
            seconds = time.perf_counter() - block_start
            blocks.append((walked, seconds, seconds / block_walked * 1e6, rss(pid) / 1e6))
            print(f"  {walked:>8} rows  {seconds:8.2f} s  {blocks[-1][2]:9.1f} µs/row  RSS {blocks[-1][3]:7.1f} MB",
                  flush=True)
            block_start, block_walked = time.perf_counter(), 0
finally:
    stop(program, launcher)

print(f"\nvorelk with accessibility on, the division window ({'every line a child' if by_index else 'rows on screen'})")
print(f"{'message':>16}  {'call':50} {'time s':>9} {'RSS +MB':>8}  answer")
for bits, what, seconds, grown, answer in calls:
    print(f"{bits:>16}  {what:50} {seconds:9.3f} {grown:8.1f}  {str(answer)[:40]}")
print(f"\nwalk of {walked} rows in blocks of {block}, every row asked its place and states "
      f"({'by index' if by_index else 'a page down at a time'})")
print(f"{'rows':>8} {'block s':>9} {'µs/row':>9} {'RSS MB':>8}")
for rows_so_far, seconds, per_row, resident in blocks:
    print(f"{rows_so_far:>8} {seconds:9.2f} {per_row:9.1f} {resident:8.1f}")
