#!/usr/bin/env bash
# blackbox.sh -- drives the Windows vorelk.exe under Wine as a person would: clicks, keys, the clipboard
#   usage (DISPLAY, WINEPREFIX set; Wine's X11 driver unmanaged):
#     blackbox.sh WINE VORELK_EXE CASES_TSV
# Prints one line a check and closes with "N passed, N failed"; exits non-zero on a failure.
set -uo pipefail

wine=$1
exe=$2
cases=$3
source "$(dirname "$0")/../blackbox/common.sh"

# --- Where things are --------------------------------------------------------
# With an unmanaged window the X window is the whole outer window, frame
# included: the client area starts below the sizing border and the title bar
# (SM_CXSIZEFRAME = 4; SM_CYSIZEFRAME + SM_CYCAPTION = 4 + 19 here). The frame
# check below stops the run if this ever stops holding.
frame_x=4
frame_y=23
# Starts vorelk; sets `pid`, `window` (empty when none shows) and `launch_ms`.
start() {
  start_program "$wine" "$exe"
  # Wine maps the window before it has drawn it.
  sleep 0.3
}

# Closes the window as its user would (Alt+F4) and checks the exit status.
close_checked() {
  xdotool mousemove --window "$window" 200 10 key alt+F4
  wait_exit 10
  [[ "$status" == 0 ]] || fail "$1" "exit status $status after closing the window"
}

click() {
  xdotool mousemove --window "$window" $((frame_x + $1)) $((frame_y + $2)) click 1
  sleep 0.15
}

# Selects all of a classic edit's text: Ctrl+A does not, End then Shift+Home does.
select_all() { xdotool key End shift+Home; }

# The text of the field at (x, y), copied out through the clipboard; a marker
# goes there first so that a field with nothing to copy cannot pass for one
# holding the previous clipboard.
field_text() {
  printf '(nothing copied)' | xclip -i -selection clipboard 2>/dev/null
  click "$1" "$2"
  select_all
  xdotool key ctrl+c
  sleep 0.2
  xclip -o -selection clipboard
}

# Replaces Edit1's text: typed when it is plain ASCII, pasted otherwise (keys
# that are not on the keyboard map are lost on their way into Wine).
put_input() {
  click "${edit1[@]}"
  select_all
  if [[ "$1" =~ ^[\ -~]+$ ]]; then
    xdotool type --delay 20 "$1"
  else
    printf '%s' "$1" | xclip -i -selection clipboard 2>/dev/null
    xdotool key ctrl+v
  fi
  sleep 0.2
}

# The colour of one pixel of the window, as "R,G,B".
pixel() {
  import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -1
}

# --- The frame offset -----------------------------------------------------------
# Panel4's raised bevel starts at client (96, 8): white there, the face grey
# just left of it.
start
if [[ -z "$window" ]]; then
  echo "FAIL start: no window"
  echo "0 passed, 1 failed"
  exit 1
fi
corner=$(pixel $((frame_x + 96)) $((frame_y + 8)))
outside=$(pixel $((frame_x + 95)) $((frame_y + 8)))
if [[ "$corner" == 255,255,255 && "$outside" == 212,208,200 ]]; then
  pass "frame offset ($frame_x, $frame_y)"
else
  fail "frame offset" "Panel4's corner is $corner beside $outside; the offsets in $0 need measuring again"
  echo "$passed passed, $failed failed"
  exit 1
fi
close_checked "close after start"

# --- The table of cases -----------------------------------------------------------
while IFS=$'\t' read -r -u 3 name option input expect; do
  [[ "$name" == name || -z "$name" ]] && continue
  start
  if [[ -z "$window" ]]; then fail "$name" "no window"; kill "$pid" 2>/dev/null; continue; fi
  [[ "$option" != 0 ]] && click "$option_x" "${option_y[$option]}"
  put_input "$input"
  case "$expect" in
    REFUSED)
      click "${button1[@]}"
      box=""
      for _ in $(seq 100); do
        box=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -1)
        [[ -n "$box" ]] && break
        sleep 0.05
      done
      if [[ -z "$box" ]]; then fail "$name" "no message box"; kill "$pid"; wait "$pid"; continue; fi
      sleep 0.3
      xdotool mousemove --window "$box" 20 20 key Return
      wait_exit 10
      [[ "$status" == 0 ]] && pass "$name" || fail "$name" "exit status $status after the refusal"
      continue
      ;;
    FOREIGN)
      kept=$(field_text "${edit1[@]}")
      click "${button1[@]}"
      result=$(field_text "${edit2[@]}")
      if [[ "$kept" == 10010001 && "$result" == "$start_result" ]]; then
        pass "$name"
      else
        fail "$name" "field holds '$kept', result '$result'"
      fi
      ;;
    *)
      click "${button1[@]}"
      result=$(field_text "${edit2[@]}")
      [[ "|$result|" == "$expect" ]] && pass "$name" || fail "$name" "got |$result|, want $expect"
      ;;
  esac
  close_checked "$name"
done 3<"$cases"

# --- Launch time -------------------------------------------------------------------
times=()
for _ in 1 2 3 4 5; do
  start
  [[ -n "$window" ]] && times+=("$launch_ms")
  close_checked "launch"
done
if [[ ${#times[@]} == 5 ]]; then
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
  pass "launch to window: median ${median} ms of ${times[*]}"
else
  fail launch "a window showed in ${#times[@]} of 5 starts"
fi

summary
