#!/usr/bin/env bash
# division_shot.sh -- saves the Windows vorelk's division window as a PNG: opened by F2 on the
#   start-up input, three steps on, with the error the check cannot see picked
#   usage (DISPLAY, WINEPREFIX set; Wine's X11 driver unmanaged):
#     division_shot.sh PNG COMMAND...   (COMMAND runs vorelk.exe)
# The keyboard does it all, in the window's tab order, so nothing here depends
# on where the window's parts lie.
set -uo pipefail

source "$(dirname "$0")/../blackbox/common.sh"

png=$1
shift
start_program "$@"
if [[ -z "$window" ]]; then
  echo "division_shot: no window" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
sleep 0.5  # Wine maps the window before it has drawn it
xdotool windowfocus --sync "$window" key F2
division=$(timeout 10 xdotool search --sync --onlyvisible --name "$division_title" | head -1)
if [[ -z "$division" ]]; then
  echo "division_shot: F2 opened no window" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
sleep 0.5
# The message field has the focus: eleven stops on is Suivante, sixteen more
# « Erreur indétectable ».
xdotool windowfocus --sync "$division"
xdotool key --delay 30 $(printf 'Tab %.0s' {1..11}) space space space
xdotool key --delay 30 $(printf 'Tab %.0s' {1..16}) space
xdotool mousemove 0 0
sleep 0.5
mkdir -p "$(dirname "$png")"
import -window "$division" "$png"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "division_shot: $png ($(identify -format '%wx%h' "$png"))"
