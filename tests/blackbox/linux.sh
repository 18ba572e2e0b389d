#!/usr/bin/env bash
# linux.sh -- drives the real vorelk window as a person would: clicks, keys, the clipboard
#   usage (under an X server of its own): linux.sh VORELK CLOSE_WINDOW SERVE_TEXT DROP_TEXT
set -uo pipefail

vorelk=$1
close_window=$2
serve_text=$3
drop_text=$4
here=$(dirname "$0")
source "$here/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

start() { start_program "$vorelk"; }

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# The text of the field at (x, y), read back through the clipboard; a marker
# goes there first so that a field with nothing to copy cannot pass for one
# holding the previous clipboard, and the read waits until the copy is there.
# The marker's owner stays in the background until something else copies: it
# must not hold this function's output open, or a window that is gone would
# make the caller wait for ever instead of reading the marker.
field_text() {
  local marker="(nothing copied $RANDOM)" text
  printf '%s' "$marker" | xclip -i -selection clipboard >/dev/null 2>&1
  click "$1" "$2"
  xdotool key ctrl+a ctrl+c
  for _ in $(seq 100); do
    text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
    [[ "$text" != "$marker" ]] && break
    sleep 0.05
  done
  printf '%s' "$text"
}

# Waits up to five seconds for the field at (x, y) to read $3; prints what it read last.
wait_field() {
  local text
  for _ in $(seq 25); do
    text=$(field_text "$1" "$2")
    [[ "$text" == "$3" ]] && break
    sleep 0.2
  done
  printf '%s' "$text"
}

# Pastes $1 with the keys $2 (ctrl+v, ctrl+shift+v) from another program that
# serves the clipboard once (serve_text), once it owns it, and waits until it
# has served it: the program has then taken the paste or refused it.
paste_once() {
  local server
  : >"$work/owned"
  printf '%s' "$1" | "$serve_text" >"$work/owned" &
  server=$!
  for _ in $(seq 400); do
    [[ -s "$work/owned" ]] && break
    sleep 0.05
  done
  xdotool key "$2"
  wait "$server" || echo "the paste of ${#1} characters was never read" >&2
}

# What the paste rule keeps of a pasted text: without one line break at its end.
kept_of() {
  local text=$1
  text=${text%$'\n'}
  [[ "$text" == "$1" ]] && text=${text%$'\r'}
  text=${text%$'\r'}
  printf '%s' "$text"
}

while IFS=$'\t' read -r name option entry input press expect; do
  [[ "$name" == name || "$name" == "#"* || -z "$name" ]] && continue
  input=$(printf '%b.' "$input"); input=${input%.}
  start
  if [[ -z "$window" ]]; then fail "$name" "no window"; kill "$pid"; continue; fi
  [[ "$option" != 0 ]] && click "$option_x" "${option_y[$option]}"

  # The input: typed into the emptied field, or pasted over its selected text.
  click "${edit1[@]}"
  xdotool key ctrl+a
  if [[ "$entry" == type ]]; then
    xdotool key BackSpace type --delay 20 "$input"
    want=$input
  else
    paste_once "$input" "$entry"
    want=$(kept_of "$input")
    [[ "$expect" == UNCHANGED ]] && want=10010001
  fi
  kept=$(wait_field "${edit1[@]}" "$want")
  if [[ "$kept" != "$want" ]]; then
    fail "$name" "Edit1 holds '$kept', want '$want'"
    kill "$pid"; wait "$pid" 2>/dev/null; continue
  fi

  # calcul: clicked, or the key pressed with the button focused (Tab from Edit2).
  if [[ "$press" == click ]]; then
    click "${button1[@]}"
  else
    click "${edit2[@]}"
    xdotool key Tab "$press"
  fi

  case "$expect" in
    REFUSED)
      box=$(timeout 5 xdotool search --sync --onlyvisible --name '^VORELK$' | grep -v "^$window\$" | head -1)
      if [[ -z "$box" ]]; then fail "$name" "no message box"; kill "$pid"; continue; fi
      xdotool mousemove --window "$box" 5 5 key Return
      wait_exit 5
      [[ "$status" == 0 ]] && pass "$name" || fail "$name" "exit status $status after the refusal"
      ;;
    UNCHANGED)
      result=$(wait_field "${edit2[@]}" "$start_result")
      kept=$(field_text "${edit1[@]}")
      if [[ "$kept" == 10010001 && "$result" == "$start_result" ]]; then
        pass "$name"
      else
        fail "$name" "field holds '$kept', result '$result'"
      fi
      kill "$pid"; wait "$pid" 2>/dev/null
      ;;
    *)
      result=$(wait_field "${edit2[@]}" "${expect:1:${#expect}-2}")
      if [[ "|$result|" == "$expect" ]]; then pass "$name"; else fail "$name" "got |$result|, want $expect"; fi
      kill "$pid"; wait "$pid" 2>/dev/null
      ;;
  esac
done <"$here/cases.tsv"

# The remainder for CCITT V41 of the text in file $1, from an independent
# CRC-16 (poly 0x1021, zero start), as the result field shows it.
ccitt_of() {
  python3 -c 'import binascii, sys
bits = format(binascii.crc_hqx(open(sys.argv[1], "rb").read(), 0), "016b")
print("".join(bits[i:i + 4] + " " for i in range(0, 16, 4)), end="")' "$1"
}

# Clicks calcul and checks what a kept text of $2 characters leads to: the
# refusal when it is no multiple of 4, otherwise the remainder for file $3.
check_result() {
  local what=$1 size=$2 file=$3 result want
  click "${button1[@]}"
  if ((size % 4 != 0)); then
    box=$(timeout 5 xdotool search --sync --onlyvisible --name '^VORELK$' | grep -v "^$window\$" | head -1)
    [[ -n "$box" ]] && xdotool mousemove --window "$box" 5 5 key Return
    wait_exit 5
    if [[ -n "$box" && "$status" == 0 ]]; then
      pass "$what, then refused"
    else
      fail "$what" "refusal box '$box', exit status $status"
    fi
    return
  fi
  want=$(ccitt_of "$file")
  result=$(wait_field "${edit2[@]}" "$want")
  if [[ "$result" == "$want" ]]; then pass "$what, then answered"; else fail "$what" "result '$result', want '$want'"; fi
  kill "$pid"; wait "$pid" 2>/dev/null
}

# A line of $1 characters: zeros and a closing blank, so text.
write_line() { { head -c $(($1 - 1)) /dev/zero | tr '\0' '0'; printf ' '; } >"$work/line"; }

# Lines too long for one X property arrive in increments from their owner: each
# is pasted whole from another program (a trailing blank included), by each key
# FLTK's input pastes on. 1 MiB + 1 characters is no multiple of 4, so refused;
# 4 MiB is answered.
for key in ctrl+v ctrl+shift+v; do
  for size in 1048577 4194304; do
    start
    write_line "$size"
    line=$(<"$work/line")
    click "${edit1[@]}"
    xdotool key ctrl+a
    began=$(date +%s%N)
    paste_once "$line" "$key"
    pasted=$(( ($(date +%s%N) - began) / 1000000 ))
    kept=$(field_text "${edit1[@]}")
    if [[ "$kept" != "$line" ]]; then
      fail "paste of $size characters by $key" "kept ${#kept} characters"
      kill "$pid"; wait "$pid" 2>/dev/null; continue
    fi
    check_result "paste of $size characters by $key (kept whole in ${pasted} ms)" "$size" "$work/line"
  done
done

# Texts dropped on Edit1 from another program (drop_text), in increments: kept
# whole where they come down, in the emptied field, and computed.
for size in 1048580 4194304; do
  start
  write_line "$size"
  click "${edit1[@]}"
  xdotool key ctrl+a BackSpace
  began=$(date +%s%N)
  "$drop_text" "$window" "${edit1[@]}" <"$work/line"
  dropped=$?
  took=$(( ($(date +%s%N) - began) / 1000000 ))
  kept=$(field_text "${edit1[@]}")
  if [[ $dropped != 0 || "$kept" != "$(<"$work/line")" ]]; then
    fail "drop of $size characters" "drop_text said $dropped, the field kept ${#kept} characters"
    kill "$pid"; wait "$pid" 2>/dev/null; continue
  fi
  check_result "drop of $size characters (kept whole in ${took} ms)" "$size" "$work/line"
done

# Escape leaves the window open; closing it ends the program with status 0.
start
xdotool mousemove --window "$window" 5 5 key Escape
# The Escape is handled once a later request is answered: a field read is one.
field_text "${edit1[@]}" >/dev/null
if ! kill -0 "$pid" 2>/dev/null; then
  fail close "Escape closed the window"
else
  "$close_window" "$window"
  wait_exit 5
  [[ "$status" == 0 ]] && pass close || fail close "exit status $status"
fi

# The window and its message box carry the program's name as both parts of their
# X class, the one its desktop entry gives (StartupWMClass), not FLTK's own.
start
window_class=$(xprop -id "$window" WM_CLASS)
click "${edit1[@]}"
xdotool key ctrl+a BackSpace type 1
click "${button1[@]}"
box=$(timeout 5 xdotool search --sync --onlyvisible --name '^VORELK$' | grep -v "^$window\$" | head -1)
box_class=$([[ -n "$box" ]] && xprop -id "$box" WM_CLASS)
[[ -n "$box" ]] && xdotool mousemove --window "$box" 5 5 key Return
wait_exit 5
want='WM_CLASS(STRING) = "vorelk", "vorelk"'
if [[ "$window_class" == "$want" && "$box_class" == "$want" ]]; then
  pass wm-class
else
  fail wm-class "window '$window_class', message box '${box_class:-none}'"
fi

# With no display the program says so and fails.
message=$(env -u DISPLAY "$vorelk" 2>&1); status=$?
if [[ $status != 0 && "$message" == "vorelk: cannot open the display"* ]]; then
  pass no-display
else
  fail no-display "status $status, said '$message'"
fi

summary
