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

work=$(mktemp -d)
clip_pid=""
# Ends the clipboard owner that put_input left, if it still runs.
end_clip() {
  [[ -n "$clip_pid" ]] && kill "$clip_pid" 2>/dev/null && wait "$clip_pid" 2>/dev/null
  clip_pid=""
}
trap 'end_clip; rm -rf "$work"' EXIT

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# The clipboard's text; an owner that does not answer reads as none.
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
clipboard_is() { [[ "$(clipboard)" == "$1" ]]; }
clipboard_is_not() { ! clipboard_is "$1"; }
clipboard_holds_file() { clipboard | cmp -s - "$1"; }
# How many requests for its text the clipboard's owner has answered.
clip_served() { grep -c 'Waiting for selection request number' "$work/clip.log"; }
clip_served_more_than() { (($(clip_served) > $1)); }

# The text of the field at (x, y), copied out through the clipboard; a marker
# goes there first so that a field with nothing to copy cannot pass for one
# holding the previous clipboard.
field_text() {
  local marker='(nothing copied)'
  # Its owner stays in the background: not on this function's output, which a
  # caller reads to its end.
  printf '%s' "$marker" | xclip -i -selection clipboard >/dev/null 2>&1
  wait_for 5 clipboard_is "$marker"
  click "$1" "$2"
  select_all
  xdotool key ctrl+c
  wait_for 5 clipboard_is_not "$marker"
  clipboard
}

# Replaces Edit1's text with `input` (printf %b escapes read): typed key by key,
# or pasted with the keys `entry` names (ctrl+v, ctrl+shift+v). A paste is done once the program has read the text
# from the clipboard: a paste that never got there fails rather than passing
# for a refused one. Returns non-zero then.
put_input() {
  local entry=$1 input=$2 served
  click "${edit1[@]}"
  select_all
  if [[ "$entry" == type ]]; then
    xdotool type --delay 20 "$(printf '%b' "$input")"
    return 0
  fi
  end_clip
  printf '%b' "$input" >"$work/clip"
  xclip -i -verbose -selection clipboard <"$work/clip" >"$work/clip.log" 2>&1 &
  clip_pid=$!
  wait_for 5 clipboard_holds_file "$work/clip" || return 1
  served=$(clip_served)
  xdotool key "$entry"
  wait_for 10 clip_served_more_than "$served"
}

# Presses calcul: a click, or Return or KP_Enter once Tab from Edit2 has given
# calcul the focus. Edit2 is clicked away from where field_text clicks it: a
# second click there soon after would be a double click, which leaves the focus
# where it is.
press() {
  if [[ "$1" == click ]]; then
    click "${button1[@]}"
  else
    click $((edit2[0] - 60)) "${edit2[1]}"
    xdotool key Tab "$1"
  fi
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
while IFS=$'\t' read -r -u 3 name option entry input press_with expect; do
  [[ "$name" == name || "$name" == \#* || -z "$name" ]] && continue
  start
  if [[ -z "$window" ]]; then fail "$name" "no window"; kill "$pid" 2>/dev/null; continue; fi
  [[ "$option" != 0 ]] && click "$option_x" "${option_y[$option]}"
  if ! put_input "$entry" "$input"; then
    fail "$name" "the program never read the pasted text from the clipboard"
    kill "$pid"; wait "$pid" 2>/dev/null
    continue
  fi
  case "$expect" in
    REFUSED)
      press "$press_with"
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
    UNCHANGED)
      kept=$(field_text "${edit1[@]}")
      press "$press_with"
      result=$(field_text "${edit2[@]}")
      if [[ "$kept" == 10010001 && "$result" == "$start_result" ]]; then
        pass "$name"
      else
        fail "$name" "field holds '$kept', result '$result'"
      fi
      ;;
    *)
      press "$press_with"
      result=$(field_text "${edit2[@]}")
      [[ "|$result|" == "$expect" ]] && pass "$name" || fail "$name" "got |$result|, want $expect"
      ;;
  esac
  close_checked "$name"
done 3<"$cases"
end_clip

# --- « Division pas à pas » -----------------------------------------------------------
# F2 in the result field opens it on Edit1's text and the checked generator; its
# copy button copies the division as laid out; closing it (Alt+F4) leaves the
# program running, and F2 opens it again.
division_open() {
  division=$(xdotool search --onlyvisible --name "$division_title" 2>/dev/null | head -1)
  [[ -n "$division" ]]
}
division_closed() { ! xdotool search --onlyvisible --name "$division_title" >/dev/null 2>&1; }
# A click at a client point of the division window.
division_click() {
  xdotool mousemove --window "$division" $((frame_x + $1)) $((frame_y + $2)) click 1
  sleep 0.15
}
# What the copy button at client (x, y) copies, once the clipboard has changed.
division_copy_at() {
  local marker="(nothing copied $RANDOM)"
  printf '%s' "$marker" | xclip -i -selection clipboard >/dev/null 2>&1
  wait_for 5 clipboard_is "$marker"
  division_click "$1" "$2"
  wait_for 5 clipboard_is_not "$marker"
  clipboard | tr -d '\r'
}
division_copy() { division_copy_at "${d_copy[@]}"; }
register_copy() { division_copy_at "${d_copy_register[@]}"; }
analysis_copy() { division_copy_at "${d_copy_analysis[@]}"; }
# Empties the division window's field at (x, y) and types $3 there.
division_type() {
  division_click "$1" "$2"
  select_all
  xdotool type --delay 20 "$3"
}
# The right column's list opened by a click, Down picking the page after the one shown.
next_page() {
  division_click "${d_page[@]}"
  xdotool key Down Return
  sleep 0.15
}
# The names the shared checks (common.sh) drive the division window by.
dclick() { division_click "$@"; }
dtype() { division_type "$@"; }
handout_starts_so() { [[ "$(head -c 15 "$work/handout.html" 2>/dev/null)" == '<!DOCTYPE html>' ]]; }
# « Enregistrer… » is answered by this path instead of its dialog (Wine reads
# the drive Z: as the root of this machine's files).
export VORELK_SAVE_FILE_NAME="Z:${work//\//\\}\\handout.html"
start
unset VORELK_SAVE_FILE_NAME
marker="(nothing copied $RANDOM)"
printf '%s' "$marker" | xclip -i -selection clipboard >/dev/null 2>&1
wait_for 5 clipboard_is "$marker"
click "${edit2[@]}"
xdotool key F2
if ! wait_for 10 division_open; then
  fail division "F2 opened no window"
else
  sleep 0.3  # Wine maps the window before it has drawn it.
  xdotool mousemove --window "$division" $((frame_x + d_copy[0])) $((frame_y + d_copy[1])) click 1
  wait_for 5 clipboard_is_not "$marker"
  # The clipboard's CR LF line ends reach X as line feeds.
  if clipboard | tr -d '\r' | cmp -s - "$(dirname "$0")/../blackbox/division_10010001.txt"; then
    pass "division: F2, then the copy of its text"
  else
    diff <(clipboard | tr -d '\r') "$(dirname "$0")/../blackbox/division_10010001.txt" | head -20
    fail division "the copy differs from division_10010001.txt"
  fi

  # It fits a 1024 x 768 screen at 96 dpi with its title bar and a task bar:
  # the X window is the whole outer window.
  eval "$(xdotool getwindowgeometry --shell "$division")"
  if ((WIDTH <= 1024 && HEIGHT <= 700)); then
    pass "division: its outer size ${WIDTH} x ${HEIGHT} fits 1024 x 700"
  else
    fail division "its outer size ${WIDTH} x ${HEIGHT} passes 1024 x 700"
  fi

  # Return in the step field moves the step: with « révéler pas à pas » on, the
  # copy holds the division up to step 3, its quotient's first three bits.
  division_click "${d_reveal[@]}"
  division_click "${d_step[@]}"
  select_all
  xdotool key 3 Return
  copied=$(division_copy)
  quotient=$(grep '^Q  ' <<<"$copied")
  last=$(tail -1 <<<"$copied")
  if [[ "$quotient" == "Q                                   100" &&
        "$last" == "                       11001000100001000" ]]; then
    pass "division: Return in the step field goes to step 3"
  else
    fail division "after 3 and Return in the step field: '$quotient' ... '$last'"
  fi
  division_click "${d_reveal[@]}"

  # « Variante »: CRC-16/KERMIT picked by the keyboard for 123456789; the copy
  # ends on the same lines as on Linux.
  division_click "${d_message[@]}"
  select_all
  xdotool type --delay 20 123456789
  xdotool key Return
  division_click "${d_variant[@]}"
  xdotool key Down Return
  copied=$(division_copy)
  if [[ "$copied" == *$'\nvariante CRC-16/KERMIT : '* && "$copied" == *"$d_kermit_tail" ]]; then
    pass "division: CRC-16/KERMIT for 123456789 ends on CRC = 0x2189, bytes 89 21"
  else
    fail division "with CRC-16/KERMIT the copy ends: $(tail -3 <<<"$copied" | tr '\n' '|')"
  fi

  # A generator typed in « autre g(x) » is taken by Return, the list untouched.
  division_click "${d_typed[@]}"
  select_all
  xdotool type --delay 20 10011
  xdotool key Return
  summary_line=$(division_copy | head -1)
  if [[ "$summary_line" == "g(x) = x4 + x + 1" ]]; then
    pass "division: 10011 typed in « autre g(x) » and Return divide by x4 + x + 1"
  else
    fail division "after 10011 and Return in « autre g(x) », the summary starts '$summary_line'"
  fi

  check_register_copy
  check_analysis
  check_analysis_cancel

  # « Enregistrer… » writes the handout where the dialog's answer says.
  division_click "${d_save[@]}"
  if wait_for 10 handout_starts_so; then
    pass "division: « Enregistrer… » writes an HTML page ($(stat -c %s "$work/handout.html") bytes)"
  else
    fail division "« Enregistrer… » wrote no page starting with <!DOCTYPE html>"
  fi

  xdotool mousemove --window "$division" 200 10 key alt+F4
  wait_for 10 division_closed
  click "${edit1[@]}"
  xdotool key F2
  if wait_for 10 division_open && kill -0 "$pid" 2>/dev/null; then
    pass "division: closed, the program runs on, and F2 opens it again"
    # Alt+F4 goes to the active window, the division's: closed first, it
    # gives the main window back.
    xdotool mousemove --window "$division" 200 10 key alt+F4
    wait_for 10 division_closed
  else
    fail division "after closing it: program alive? $(kill -0 "$pid" 2>/dev/null && echo yes || echo no)"
  fi
fi
close_checked "division: closing the main window"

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
