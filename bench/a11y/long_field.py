#!/usr/bin/python3
"""long_field.py -- vorelk with accessibility on, its first field 8 and 8,000,000 characters long.

usage: long_field.py VORELK ROUNDS   (run by bench/a11y/run, under its own X server and session bus)

Each round, for each length in turn: the CPU time the program spends on 200 pointer moves
over its window (from /proc/PID/schedstat), and the wall time a client waits for
text-at-offset (character, word, line) in the middle of the field, over AT-SPI.
"""
import statistics
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from atspi_client import DEADLINE, find, start_launcher, stop, wait_for, wait_for_application  # noqa: E402

LENGTHS = (8, 8_000_000)
MOVES = 200
EDIT1 = "Entrez votre chaine binaire multiple de 4"

vorelk, rounds = sys.argv[1], int(sys.argv[2])
if rounds < 3:
    sys.exit("long_field.py: at least 3 rounds")
GLib.timeout_add(20, lambda: True)
Atspi.set_timeout(int(DEADLINE * 1000), int(DEADLINE * 1000))


def cpu_ns(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def settled(edit):
    """Two round trips: what the program was sent before has been handled."""
    for _ in range(2):
        Atspi.Text.get_caret_offset(edit)


launcher = start_launcher()
program = subprocess.Popen([vorelk])
try:
    app = wait_for_application()
    edit1 = find(app, "entry", EDIT1)
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^VORELK$"],
                            capture_output=True, text=True, timeout=DEADLINE).stdout.split()[0]
    geometry = dict(line.split("=") for line in subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
        timeout=DEADLINE).stdout.split())
    left, top = int(geometry["X"]), int(geometry["Y"])
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    moves = []
    # A zigzag over the whole window, fields and labels included; spaced so that
    # each move is a turn of the program's loop of its own, as a hand's are.
    for i in range(MOVES):
        moves += ["mousemove", str(left + 5 + (i * 37) % (width - 10)), str(top + 5 + (i * 53) % (height - 10)),
                  "sleep", "0.005"]

    kinds = {"character": Atspi.TextGranularity.CHAR, "word": Atspi.TextGranularity.WORD,
             "line": Atspi.TextGranularity.LINE}
    samples = {(length, what): [] for length in LENGTHS
               for what in ("moves", *kinds, *(f"{kind} cpu" for kind in kinds))}
    for r in range(rounds):
        for length in LENGTHS:
            Atspi.EditableText.set_text_contents(edit1, "10010001" * (length // 8))
            if not wait_for(lambda: Atspi.Text.get_character_count(edit1) == length):
                sys.exit("the field did not take the text")
            settled(edit1)
            before = cpu_ns(program.pid)
            subprocess.run(["xdotool", *moves], check=True, timeout=DEADLINE)
            settled(edit1)
            samples[(length, "moves")].append((cpu_ns(program.pid) - before) / 1e6)
            for what, granularity in kinds.items():
                before = cpu_ns(program.pid)
                started = time.perf_counter()
                Atspi.Text.get_string_at_offset(edit1, length // 2, granularity)
                samples[(length, what)].append((time.perf_counter() - started) * 1e3)
                samples[(length, f"{what} cpu")].append((cpu_ns(program.pid) - before) / 1e6)
        print(f"round {r + 1}/{rounds}", file=sys.stderr, flush=True)
finally:
    stop(program, launcher)

print(f"\nvorelk with accessibility on, its first field 8 and 8,000,000 characters long; "
      f"{rounds} rounds, median [min - max] in ms")
print(f"{'':38} {'8 characters':>28} {'8,000,000 characters':>28} {'ratio':>8}")
rows = [("moves", f"program CPU for {MOVES} pointer moves")] + [
    (f"{what} cpu", f"program CPU for {what} at offset") for what in kinds] + [
    (what, f"{what} at offset, client's wait") for what in kinds]
for what, label in rows:
    cells = []
    for length in LENGTHS:
        values = samples[(length, what)]
        cells.append(f"{statistics.median(values):9.2f} [{min(values):6.2f} - {max(values):6.2f}]")
    ratio = statistics.median(samples[(LENGTHS[1], what)]) / statistics.median(samples[(LENGTHS[0], what)])
    print(f"{label:38} {cells[0]:>28} {cells[1]:>28} {ratio:8.2f}")
print("(the program's CPU for an answer includes writing it to the bus; the client's wait also has the\n"
      " bus daemon pass it on and the client read it: a word or line of 8,000,000 characters is 8 MB)")
