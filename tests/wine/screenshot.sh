#!/usr/bin/env bash
# screenshot.sh -- saves the Windows vorelk's window, after "calcul", as a PNG
#   usage (DISPLAY, WINEPREFIX set; Wine's X11 driver unmanaged):
#     screenshot.sh PNG COMMAND...   (COMMAND runs vorelk.exe: "wine vorelk.exe", say)
# The keyboard presses the button, so nothing here depends on where the window's
# parts lie at the screen's density.
set -uo pipefail

source "$(dirname "$0")/../blackbox/common.sh"

png=$1
shift
start_program "$@"
if [[ -z "$window" ]]; then
  echo "screenshot: no window" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
# Wine maps the window before it has drawn it.
sleep 0.5
# The first tab stop has the focus; one step back is the button, Space presses it.
xdotool windowfocus --sync "$window" key shift+Tab space
xdotool mousemove 0 0
sleep 0.5
mkdir -p "$(dirname "$png")"
import -window "$window" "$png"

xdotool windowfocus --sync "$window" key alt+F4
wait_exit 10
if [[ "$status" != 0 ]]; then
  echo "screenshot: exit status $status after closing the window" >&2
  exit 1
fi
echo "screenshot: $png ($(identify -format '%wx%h' "$png"))"
