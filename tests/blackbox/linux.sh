#!/usr/bin/env bash
# linux.sh -- drives the real vorelk window as a person would: clicks, keys, the clipboard
#   usage (under an X server of its own): linux.sh VORELK CLOSE_WINDOW
set -uo pipefail

vorelk=$1
close_window=$2
here=$(dirname "$0")
source "$here/common.sh"

start() { start_program "$vorelk"; }

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.1; }

# The text of the field at (x, y), read back through the clipboard; a marker
# goes there first so that a field with nothing to copy cannot pass for one
# holding the previous clipboard.
field_text() {
  printf '(nothing copied)' | xclip -i -selection clipboard
  click "$1" "$2"
  xdotool key ctrl+a ctrl+c
  sleep 0.1
  xclip -o -selection clipboard
}

# Replaces Edit1's text: typed when it is plain ASCII, pasted otherwise.
put_input() {
  click "${edit1[@]}"
  xdotool key ctrl+a
  if [[ "$1" =~ ^[\ -~]*$ && -n "$1" ]]; then
    xdotool type --delay 20 "$1"
  else
    printf '%s' "$1" | xclip -i -selection clipboard -t UTF8_STRING
    xdotool key ctrl+v
  fi
  sleep 0.1
}

while IFS=$'\t' read -r name option input expect; do
  [[ "$name" == name ]] && continue
  start
  if [[ -z "$window" ]]; then fail "$name" "no window"; kill "$pid"; continue; fi
  [[ "$option" != 0 ]] && click "$option_x" "${option_y[$option]}"
  put_input "$input"
  click "${button1[@]}"
  case "$expect" in
    REFUSED)
      box=$(timeout 5 xdotool search --sync --onlyvisible --name '^VORELK$' | grep -v "^$window\$" | head -1)
      if [[ -z "$box" ]]; then fail "$name" "no message box"; kill "$pid"; continue; fi
      xdotool mousemove --window "$box" 5 5 key Return
      wait_exit 5
      [[ "$status" == 0 ]] && pass "$name" || fail "$name" "exit status $status after the refusal"
      ;;
    FOREIGN)
      kept=$(field_text "${edit1[@]}")
      result=$(field_text "${edit2[@]}")
      if [[ "$kept" == 10010001 && "$result" == "$start_result" ]]; then
        pass "$name"
      else
        fail "$name" "field holds '$kept', result '$result'"
      fi
      kill "$pid"; wait "$pid" 2>/dev/null
      ;;
    *)
      result=$(field_text "${edit2[@]}")
      if [[ "|$result|" == "$expect" ]]; then pass "$name"; else fail "$name" "got |$result|, want $expect"; fi
      kill "$pid"; wait "$pid" 2>/dev/null
      ;;
  esac
done <"$here/cases.tsv"

# A million-character line pasted whole, and answered.
start
line=$(head -c 1000000 /dev/zero | tr '\0' '0')
click "${edit1[@]}"
xdotool key ctrl+a
printf '%s' "$line" | xclip -i -selection clipboard -t UTF8_STRING
xdotool key ctrl+v
sleep 0.5
kept=$(field_text "${edit1[@]}")
began=$(date +%s%N)
click "${button1[@]}"
result=$(field_text "${edit2[@]}")
took=$(( ($(date +%s%N) - began) / 1000000 ))
if [[ ${#kept} == 1000000 && "$result" == "0000 0000 0000 0000 " ]]; then
  pass "long-paste (calcul and read-back in ${took} ms)"
else
  fail long-paste "kept ${#kept} characters, result '$result'"
fi
kill "$pid"; wait "$pid" 2>/dev/null

# Escape leaves the window open; closing it ends the program with status 0.
start
xdotool mousemove --window "$window" 5 5 key Escape
sleep 0.3
if ! kill -0 "$pid" 2>/dev/null; then
  fail close "Escape closed the window"
else
  "$close_window" "$window"
  wait_exit 5
  [[ "$status" == 0 ]] && pass close || fail close "exit status $status"
fi

# With no display the program says so and fails.
message=$(env -u DISPLAY "$vorelk" 2>&1); status=$?
if [[ $status != 0 && "$message" == "vorelk: cannot open the display"* ]]; then
  pass no-display
else
  fail no-display "status $status, said '$message'"
fi

summary
