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

# Waits (up to 30 s) until the window's picture holds still for half a second:
# Wine maps a window before it has drawn it, and a busy machine draws late.
settle() {
  local before="" now
  for _ in $(seq 60); do
    sleep 0.5
    now=$(import -window "$1" rgb:- 2>/dev/null | md5sum)
    [[ "$now" == "$before" ]] && return 0
    before=$now
  done
  echo "division_shot: the window never held still" >&2
}

start_program "$@"
if [[ -z "$window" ]]; then
  echo "division_shot: no window" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
settle "$window"
xdotool windowfocus --sync "$window" key F2
division=$(timeout 10 xdotool search --sync --onlyvisible --name "$division_title" | head -1)
if [[ -z "$division" ]]; then
  echo "division_shot: F2 opened no window" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
settle "$division"
# The message field has the focus: sixteen stops on is Suivante, eighteen
# more « Erreur indétectable » (the stops the division window's black box
# counts: Suivante comes after « Quel CRC ?… » and the two views, the
# receiver's buttons after « Colonne de droite »).
xdotool windowfocus --sync "$division"
xdotool key --delay 30 $(printf 'Tab %.0s' {1..16}) space space space
xdotool key --delay 30 $(printf 'Tab %.0s' {1..18}) space
xdotool mousemove 0 0
settle "$division"
mkdir -p "$(dirname "$png")"
import -window "$division" "$png"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "division_shot: $png ($(identify -format '%wx%h' "$png"))"
