#!/usr/bin/env bash
# division.sh -- drives the real « Division pas à pas » window as a student would, on a
# 1024 x 768 screen with a window manager: it fits, Tab goes round, Return in each field,
# a typed generator, the copy and the handout, the register's copy, the generator's analysis
# (cancelled and replaced while it runs)
#   usage (under an X server of its own): division.sh VORELK CLOSE_WINDOW
set -uo pipefail

vorelk=$1
close_window=$2
here=$(dirname "$0")
source "$here/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# « Division pas à pas », on a 1024 x 768 screen (a projector's) with a window
# manager, as a student's machine has it: an X server of its own for it.

dclick() { xdotool mousemove --window "$division" "$1" "$2" click 1; }

# Runs "$@", then prints the clipboard once it no longer holds a marker put
# there first. xclip takes the clipboard after it has returned: the marker
# must be read back first, or it could land after the copy and hide it.
copied_by() {
  local marker="(nothing copied $RANDOM)" text
  printf '%s' "$marker" | xclip -i -selection clipboard >/dev/null 2>&1
  for _ in $(seq 100); do
    [[ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" == "$marker" ]] && break
    sleep 0.05
  done
  "$@"
  for _ in $(seq 100); do
    text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
    [[ "$text" != "$marker" ]] && break
    sleep 0.05
  done
  printf '%s' "$text"
}
division_copy() { copied_by dclick "${d_copy[@]}"; }
receiver_copy() { copied_by dclick "${d_copy_receiver[@]}"; }
select_copy() { dclick "$1" "$2"; xdotool key ctrl+a ctrl+c; }
dfield_text() { copied_by select_copy "$1" "$2"; }

# Empties the division window's field at (x, y) and types $3 there.
dtype() {
  dclick "$1" "$2"
  xdotool key ctrl+a BackSpace type --delay 20 "$3"
}

# Starts the program (with environment assignments $@ before it) and opens the
# division window by F2 from the result field; sets `division` (empty: none).
open_division() {
  start_program env "$@" "$vorelk"
  division=""
  [[ -z "$window" ]] && return
  click "${edit2[@]}"
  xdotool key F2
  division=$(timeout 5 xdotool search --sync --onlyvisible --name "$division_title" | head -1)
}

# Runs "$@" against an X server of its own, with a screen of $1 and openbox
# managing its windows (a frame and a title bar, as on a desktop).
on_screen() {
  local size=$1 fifo="$work/xvfb-fifo" saved=$DISPLAY xvfb wm display
  shift
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${size}x24" 3>"$fifo" 2>/dev/null &
  xvfb=$!
  if ! read -r -t 20 display <"$fifo"; then
    fail "screen $size" "the X server did not start"
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    return
  fi
  export DISPLAY=":$display"
  # No key repeats: on a busy machine a key held past the repeat delay between
  # xdotool's press and release would type its character twice.
  xset r off
  HOME="$work" openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  "$@"
  kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  export DISPLAY=$saved
}

# The window with its frame lies on the screen, at most 700 px high (a task
# bar takes the rest of 768).
check_fits() {
  local geometry extents x y w h left right top bottom
  geometry=$(xdotool getwindowgeometry --shell "$division")
  eval "$(printf '%s\n' "$geometry" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$')"
  extents=$(xprop -id "$division" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r left right top bottom <<<"$extents"
  if [[ -z "$bottom" ]]; then fail "division: fits 1024 x 768" "no frame extents ('$extents')"; return; fi
  x=$((X - left)); y=$((Y - top)); w=$((WIDTH + left + right)); h=$((HEIGHT + top + bottom))
  if ((x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768 && h <= 700)); then
    pass "division: fits 1024 x 768 (${WIDTH} x ${HEIGHT}, ${w} x ${h} with its frame at $x,$y)"
  else
    fail "division: fits 1024 x 768" "${WIDTH} x ${HEIGHT}, with its frame ${w} x ${h} at $x,$y"
  fi
}

# Tab visits every enabled control once, in the layout's order, and a full
# cycle comes back to the message. After each Tab a letter of its own is typed
# (buttons, boxes, the lists and the views take none); a field reached by Tab
# has its text selected, so each field ends holding the letter of the last Tab
# that reached it. The fields at their places from 2 to 32, each holding one
# letter, leave a cycle of 36 or 37 stops; the message holding the 37th letter
# leaves 37. The free parameters' fields and boxes are disabled, no stops; the
# page list « Colonne de droite » is one (24), and the register's and the
# analysis's pages, hidden behind the receiver's, none: a stop among them would
# move the receiver's fields on.
check_tab_cycle() {
  local letters=({a..z} {A..Z}) stops=37 k text ok=1 name
  dclick "${d_message[@]}"
  xdotool key End
  for ((k = 0; k <= stops; k++)); do
    xdotool type "${letters[k]}"
    ((k < stops)) && xdotool key Tab
  done
  # Each field with the Tab it is reached at (0: where the cycle starts).
  local -A want=(
    [d_message]=${letters[stops]} [d_typed]=${letters[2]}
    [d_step]=${letters[18]} [d_answer_bit]=${letters[20]} [d_answer]=${letters[21]}
    [d_flip]=${letters[27]} [d_pattern]=${letters[29]} [d_burst_position]=${letters[31]}
    [d_burst_length]=${letters[32]})
  for name in "${!want[@]}"; do
    local -n point=$name
    text=$(dfield_text "${point[@]}")
    if [[ "$text" != "${want[$name]}" ]]; then
      ok=0
      echo "  $name holds '$text', want '${want[$name]}'"
    fi
  done
  [[ "$(xdotool getwindowname "$division")" == "Division pas à pas" ]] || ok=0
  ((ok)) && pass "division: Tab reaches the $stops controls in order and comes back to the message" ||
    fail "division: Tab" "a field was reached out of turn, or the title changed"
}

# A generator typed in « autre g(x) », the list untouched, is used: Return in
# the message field divides with it, and so does Return in « autre ».
# 1101011011 by x4 + x + 1 leaves 1110 (the textbook's worked example), by
# x3 + x + 1 it leaves 100 (worked by hand).
check_typed_generator() {
  local text
  dtype "${d_typed[@]}" "x4 + x + 1"
  dtype "${d_message[@]}" 1101011011
  xdotool key Return
  text=$(division_copy)
  if [[ "$text" == *"g(x) = x4 + x + 1"* && "$text" == *"10011 ) 11010110110000"* && "$text" == *$'\nR = 1110\n'* ]]; then
    pass "division: typed generator, Return in the message divides by it"
  else
    fail "division: typed generator" "the copy reads: $(head -6 <<<"$text" | tr '\n' '|')"
  fi
  dtype "${d_typed[@]}" 1011
  xdotool key Return
  text=$(division_copy)
  if [[ "$text" == *"1011 ) 1101011011000"* && "$text" == *$'\nR = 100\n'* ]]; then
    pass "division: Return in « autre » divides by the typed generator"
  else
    fail "division: Return in « autre »" "the copy reads: $(head -6 <<<"$text" | tr '\n' '|')"
  fi
}

# Return in the step field goes there: with « révéler pas à pas » the copy
# holds the rows shown up to the current step (three a step: g or 0…0, a rule,
# the remainder).
check_return_step() {
  local before after rules_before rules_after
  dclick "${d_reveal[@]}"
  dtype "${d_step[@]}" 1
  xdotool key Return
  before=$(division_copy)
  dtype "${d_step[@]}" 4
  xdotool key Return
  after=$(division_copy)
  rules_before=$(grep -c -- '---' <<<"$before")
  rules_after=$(grep -c -- '---' <<<"$after")
  if ((rules_after == rules_before + 3)); then
    pass "division: Return in the step field goes to step 4 ($rules_before rules shown, then $rules_after)"
  else
    fail "division: Return in the step field" "$rules_before rules shown at step 1, $rules_after at step 4"
  fi
  dclick "${d_reveal[@]}"
}

# Return in the receiver's fields: a flipped position, a pattern, a burst;
# each changes the frame the receiver divides.
check_return_receiver() {
  local before after field text
  local -a cases=("d_flip 3" "d_pattern 101" "d_burst_position 2" "d_burst_length 3")
  local -A caption=([d_flip]="« Bit à inverser »" [d_pattern]="« Motif E »"
                    [d_burst_position]="« Salve : position »" [d_burst_length]="« longueur »")
  before=$(receiver_copy)
  for field in "${cases[@]}"; do
    local -n point=${field% *}
    text=${field#* }
    # A burst needs its length too: a length of 4 for the position's Return.
    [[ ${field% *} == d_burst_position ]] && dtype "${d_burst_length[@]}" 4
    dtype "${point[@]}" "$text"
    xdotool key Return
    after=$(receiver_copy)
    if [[ "$after" != "$before" && "$after" == *"T XOR E"* ]]; then
      pass "division: Return in ${caption[${field% *}]} changes the received frame"
    else
      fail "division: Return in ${caption[${field% *}]}" "the receiver's copy reads: $(head -3 <<<"$after" | tr '\n' '|')"
    fi
    before=$after
  done
}

# Return in either answer field presses « Vérifier »: a right answer reveals
# the step (a rule more in the exercise's copy), and Suivante brings the next.
# Step 1 of 10010001 by x16 + x12 + x5 + 1 has quotient bit 1 and leaves
# 0011001000100001, step 2 quotient bit 0 and 0110010001000010 (worked by hand,
# as in division_10010001.txt).
check_return_answer() {
  local start one two
  dclick "${d_exercise[@]}"
  start=$(division_copy | grep -c -- '---')
  dtype "${d_answer_bit[@]}" 1
  dtype "${d_answer[@]}" 0011001000100001
  xdotool key Return
  one=$(division_copy | grep -c -- '---')
  dclick "${d_next[@]}"
  dtype "${d_answer[@]}" 0110010001000010
  dtype "${d_answer_bit[@]}" 0
  xdotool key Return
  two=$(division_copy | grep -c -- '---')
  if ((one == start + 1 && two == start + 2)); then
    pass "division: Return in each answer field checks the answer ($start, $one, $two rules shown)"
  else
    fail "division: Return in the answer fields" "$start rules shown, then $one and $two; the fields hold \
'$(dfield_text "${d_answer_bit[@]}")' and '$(dfield_text "${d_answer[@]}")'"
  fi
  dclick "${d_exercise[@]}"
}

# « Enregistrer… », its name given by VORELK_SAVE_FILE_NAME: a whole HTML page,
# which a real browser opens and shows (headless Chromium, as the handout's
# own check runs it); its picture is not blank.
check_save() {
  local html=$1 png="$work/handout.png" browser colours ink profile
  dclick "${d_save[@]}"
  for _ in $(seq 100); do
    [[ -s "$html" ]] && break
    sleep 0.05
  done
  if ! grep -q '</html>' "$html" 2>/dev/null || ! grep -q '10001000000100001' "$html"; then
    fail "division: « Enregistrer… »" "no whole page written ($(wc -c <"$html" 2>/dev/null || echo 0) bytes)"
    return
  fi
  pass "division: « Enregistrer… » writes the handout ($(wc -c <"$html") bytes)"
  browser=$(command -v chromium || command -v chromium-browser || true)
  if [[ -z "$browser" ]]; then
    echo "skip division: the handout in a browser (chromium is not installed; scripts/setup installs it)"
    return
  fi
  profile=$(mktemp -d -p "$work")
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --host-resolver-rules="MAP * ~NOTFOUND" --user-data-dir="$profile" \
    --screenshot="$png" --window-size=1366,768 --hide-scrollbars "file://$html" >"$work/browser.log" 2>&1
  if [[ ! -s "$png" ]]; then
    fail "division: the handout in a browser" "no screenshot ($(tail -2 "$work/browser.log" | tr '\n' '|'))"
    return
  fi
  colours=$(convert "$png" -format '%k' info:)
  ink=$(convert "$png" -colorspace gray -threshold 50% -format '%[fx:1-mean]' info:)
  if awk -v c="$colours" -v i="$ink" 'BEGIN { exit !(c >= 8 && i >= 0.01) }'; then
    pass "division: the handout in a browser shows text ($colours colours, $ink dark)"
  else
    fail "division: the handout in a browser" "blank: $colours colours, $ink of it dark"
  fi
}

# « Variante »: CRC-16/KERMIT picked by the keyboard (the list opened by a
# click, Down, Return) for the text 123456789; the copy ends on R reflected,
# the CRC and its bytes on the wire.
check_variant() {
  local text
  dtype "${d_message[@]}" 123456789
  xdotool key Return
  dclick "${d_variant[@]}"
  xdotool key Down Return
  text=$(division_copy)
  if [[ "$text" == *$'
variante CRC-16/KERMIT : '* && "$text" == *"$d_kermit_tail" ]]; then
    pass "division: CRC-16/KERMIT for 123456789 ends on CRC = 0x2189, bytes 89 21"
  else
    fail "division: CRC-16/KERMIT" "the copy ends: $(tail -3 <<<"$text" | tr '\n' '|')"
  fi
}

# The right column's list opened by a click, Down picking the page after the
# one shown (the receiver, the register, the analysis).
next_page() {
  dclick "${d_page[@]}"
  xdotool key Down Return
}
register_copy() { copied_by dclick "${d_copy_register[@]}"; }
analysis_copy() { copied_by dclick "${d_copy_analysis[@]}"; }

# F2 opens it from the result field, on Edit1's text and the checked generator;
# its copy button copies the division as laid out; closing it leaves the
# program running, and F2 opens it again.
division_checks() {
  local copied again
  open_division VORELK_SAVE_FILE_NAME="$work/handout.html"
  if [[ -z "$division" ]]; then
    fail division "F2 opened no window"
    kill "$pid"; wait "$pid" 2>/dev/null
    return
  fi
  check_fits
  copied=$(division_copy)
  if [[ "$copied" == "$(<"$here/division_10010001.txt")" ]]; then
    pass "division: F2, then the copy of its text"
  else
    diff <(printf '%s\n' "$copied") "$here/division_10010001.txt" | head -20
    fail division "the copy differs from division_10010001.txt"
  fi
  check_save "$work/handout.html"
  check_tab_cycle
  "$close_window" "$division"
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "$division_title" >/dev/null 2>&1 || break
    sleep 0.1
  done
  click "${edit1[@]}"
  xdotool key F2
  again=$(timeout 5 xdotool search --sync --onlyvisible --name "$division_title" | head -1)
  if kill -0 "$pid" 2>/dev/null && [[ -n "$again" ]]; then
    pass "division: closed, the program runs on, and F2 opens it again"
  else
    fail division "after closing it: program alive? $(kill -0 "$pid" 2>/dev/null && echo yes || echo no), window '$again'"
  fi
  kill "$pid"; wait "$pid" 2>/dev/null

  open_division
  if [[ -z "$division" ]]; then
    fail division "F2 opened no window"
    kill "$pid"; wait "$pid" 2>/dev/null
    return
  fi
  check_return_answer
  check_return_step
  check_return_receiver
  check_variant
  check_typed_generator
  check_register_copy
  check_analysis
  check_analysis_cancel
  kill "$pid"; wait "$pid" 2>/dev/null
}
on_screen 1024x768 division_checks

summary
