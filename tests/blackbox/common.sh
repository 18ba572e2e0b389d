# common.sh -- what the drivers of the real window share: where things are, tallies, waiting
# for the program to end. Sourced.

# Client-area points of the layout: option k's circle, the two fields, the button.
option_x=$((8 + 16 + 8))
option_y=(0 $((136 + 40 + 8)) $((136 + 72 + 8)) $((136 + 104 + 8)) $((136 + 136 + 8)) $((136 + 168 + 8)) $((136 + 200 + 8)))
edit1=($((32 + 8 + 200)) $((56 + 44 + 10)))
edit2=($((32 + 24 + 160)) $((376 + 36 + 10)))
button1=($((32 + 366 + 37)) $((376 + 24 + 12)))
start_result="1001 0011 1001 1000 "
# « Division pas à pas »: its copy button, and the copy of the division the
# window opens on (10010001, CCITT V41) as its literal text.
copy_division=($((756 + 61)) $((64 + 12)))
# Its other parts the drivers reach: « Enregistrer… », « révéler pas à pas »,
# the step field and « autre g(x) ».
save_division=($((884 + 50)) $((64 + 12)))
check_reveal=($((484 + 8)) $((68 + 8)))
edit_step=($((362 + 98 + 30)) $((502 + 6 + 10)))
edit_generator=($((764 + 8 + 100)) $((8 + 24 + 10)))
division_title='^Division pas '

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1: $2"; }

# Starts COMMAND... and waits for its window; sets `pid`, `window` (empty when
# none shows within ten seconds, or the program ends first) and `launch_ms`.
start_program() {
  local began
  began=$(date +%s%N)
  "$@" </dev/null >/dev/null 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 1000); do
    window=$(xdotool search --onlyvisible --name '^VORELK$' 2>/dev/null | head -1)
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  launch_ms=$(( ($(date +%s%N) - began) / 1000000 ))
}

# Waits up to $1 seconds for the program to end; sets `status` to its exit
# status, or to "running" (and ends it) when it is still there.
wait_exit() {
  status=running
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# The closing line the test runners read.
summary() {
  echo "$passed passed, $failed failed"
  [[ $failed == 0 ]]
}
