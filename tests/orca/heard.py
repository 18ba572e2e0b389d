#!/usr/bin/env python3
"""heard.py -- what Orca says while a keyboard user goes through the window, against what must be heard
  usage: heard.py ORCA_KIT_RUN [--forced] [--walk NAME] VORELK

Runs the kit's walk (Orca headless, its own X server and buses) and checks that each line of
heard.tsv is spoken, in the table's order, after the key of its step. With --walk NAME, the walk is
NAME.walk beside this file (the kit's own desktop plays it) and what must be heard NAME.tsv. Exits 77
(skipped) where the walk cannot run: it needs to unshare a PID namespace, which only root may."""
import csv, os, shutil, subprocess, sys, tempfile

SKIPPED = 77
here = os.path.dirname(os.path.abspath(__file__))
kit_run, args = sys.argv[1], sys.argv[2:]
walk_name = None
if "--walk" in args:
    at = args.index("--walk")
    walk_name = args[at + 1]
    del args[at:at + 2]

if not os.path.exists(kit_run):
    print(f"skipped: no Orca kit at {kit_run}")
    sys.exit(SKIPPED)
probe = subprocess.run(["unshare", "--pid", "--fork", "--mount-proc", "true"], capture_output=True)
if probe.returncode != 0:
    print("skipped: this user may not unshare a PID namespace, which the walk needs "
          f"({probe.stderr.decode(errors='replace').strip()})")
    sys.exit(SKIPPED)

# The kit keeps its logs when asked: a walk that fails shows why, then they go.
# A desktop that could not be set up (its window manager or Orca not up in
# time, on a loaded machine) says nothing of the program: that walk is run
# again, a few times at most. Any failure once the program runs is final.
SETUP_FAILURES = ("desktop: timed out", "walk: timed out waiting for Orca to start", "desktop: no X server")


def walk_once():
    if walk_name:
        # As the kit's run does, with a walk of ours.
        logs = tempfile.mkdtemp(prefix="orca-kit-run.")
        app = [os.path.realpath(args[-1])]
        if "--forced" in args:
            app = ["env", "VORELK_ACCESSIBILITY=1", *app]
        walk = subprocess.run(["unshare", "--pid", "--fork", "--kill-child", "--mount-proc",
                               os.path.join(os.path.dirname(kit_run), "desktop"), logs,
                               os.path.join(here, walk_name + ".walk"), *app],
                              capture_output=True, text=True, timeout=600)
    else:
        walk = subprocess.run([kit_run, *args], capture_output=True, text=True, timeout=600,
                              env={**os.environ, "ORCA_KIT_KEEP": "1"})
        logs = next((line.split("run: logs in ", 1)[1].strip() for line in walk.stderr.splitlines()
                     if line.startswith("run: logs in ")), None)
    said = {}
    try:
        for name in ("dbus.log", "app.err", "orca.out", "openbox.log"):
            path = os.path.join(logs or "", name)
            if logs and os.path.exists(path):
                with open(path, errors="replace") as f:
                    said[name] = f.readlines()[-15:]
    finally:
        if logs and os.path.basename(logs).startswith("orca-kit-run."):
            shutil.rmtree(logs, ignore_errors=True)
    return walk, said


for attempt in range(1, 4):
    walk, said = walk_once()
    told = [walk.stderr, *(line for lines in said.values() for line in lines)]
    setup_failed = walk.returncode != 0 and any(failure in text for text in told for failure in SETUP_FAILURES)
    if not setup_failed:
        break
    print(f"note: the desktop was not set up on attempt {attempt}; the walk runs again")
# An utterance of several lines (a text equivalent) goes on in the lines after
# its first, which have no key: they are joined to it, a line break a blank.
transcript = []
for line in walk.stdout.splitlines():
    if "\t" in line:
        transcript.append(line.split("\t", 1))
    elif transcript and line:
        transcript[-1][1] += " " + line
if walk.returncode != 0:
    print(walk.stdout, walk.stderr, sep="\n")
    for name, lines in said.items():
        print(f"--- the end of {name}:", *lines, sep="\n")
    sys.exit("the walk did not run to its end")

with open(os.path.join(here, (walk_name or "heard") + ".tsv"), encoding="utf-8") as f:
    wanted = [row for row in csv.reader(f, delimiter="\t") if row and not row[0].startswith("#")]

failures, at = 0, 0
for key, words, why in wanted:
    found = next((i for i in range(at, len(transcript))
                  if transcript[i][0] == key and words in transcript[i][1]), None)
    if found is None:
        failures += 1
        print(f"FAIL after {key}: {words!r} ({why})")
    else:
        at = found + 1
        print(f"ok   after {key}: {words!r} ({why})")

if failures:
    print("\nwhat Orca said:")
    for key, utterance in transcript:
        print(f"  {key}\t{utterance}")
print(f"{len(wanted) - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
