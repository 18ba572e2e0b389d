#!/usr/bin/env bash
# screenshot.sh -- saves the Windows vorelk's window, after "calcul", as a PNG
#   usage (DISPLAY, WINEPREFIX set; Wine's X11 driver unmanaged):
#     screenshot.sh PNG COMMAND...   (COMMAND runs vorelk.exe: "wine vorelk.exe", say)
# The keyboard presses the button, so nothing here depends on where the window's
# parts lie at the screen's density.
set -uo pipefail

png=$1
shift
"$@" </dev/null >/dev/null 2>&1 &
pid=$!
window=""
for _ in $(seq 1000); do
  window=$(xdotool search --onlyvisible --name '^VORELK$' 2>/dev/null | head -1)
  [[ -n "$window" ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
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
status=running
for _ in $(seq 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    status=$?
    break
  fi
  sleep 0.1
done
if [[ "$status" != 0 ]]; then
  echo "screenshot: exit status $status after closing the window" >&2
  kill "$pid" 2>/dev/null
  exit 1
fi
echo "screenshot: $png ($(identify -format '%wx%h' "$png"))"
