# common.sh -- what the drivers of the real window share: where things are, tallies, waiting
# for the program to end. Sourced.

# Client-area points of the layout: option k's circle, the two fields, the button.
option_x=$((8 + 16 + 8))
option_y=(0 $((136 + 40 + 8)) $((136 + 72 + 8)) $((136 + 104 + 8)) $((136 + 136 + 8)) $((136 + 168 + 8)) $((136 + 200 + 8)))
edit1=($((32 + 8 + 200)) $((56 + 44 + 10)))
edit2=($((32 + 24 + 160)) $((376 + 36 + 10)))
button1=($((32 + 366 + 37)) $((376 + 24 + 12)))
start_result="1001 0011 1001 1000 "
# « Division pas à pas »: client-area points of its layout (panel + control,
# mid-height), for the drivers of both builds.
d_message=(228 42)
d_typed=(874 42)
d_exercise=(382 76)
d_reveal=(492 76)
d_copy=(817 76)
d_save=(934 76)
d_variant=(182 110)
d_next=(226 518)
d_step=(490 518)
d_answer_bit=(128 554)
d_answer=(340 554)
d_flip=(702 476)
d_pattern=(884 476)
d_burst_position=(713 512)
d_burst_length=(836 512)
d_copy_receiver=(899 546)
# The right column's page list, and what its other pages hold at the places
# the receiver's controls leave (each page's copy button where the last one is).
d_page=(847 159)
d_copy_register=(899 546)
d_analyse=(641 206)
d_cancel_analysis=(735 206)
d_copy_analysis=(899 546)
division_title='^Division pas '
# CRC-16/KERMIT picked in « Variante » for the text 123456789: the copy's last
# lines, the same on both builds. R = 1001 0001 1000 0100 reflected is the
# published check 0x2189, which goes on the wire low byte first.
d_kermit_tail="R réfléchi$(printf '%100s' '')0010 0001 1000 1001
CRC = 0x2189
octets sur la ligne : 89 21 (octet de poids faible d'abord)"
# The register page on 1101011011 by x4 + x + 1, worked by hand: the
# augmented register fills with 1101 in four clocks; clock 5 takes in 0 and
# pushes out 1, which fires the gates before x1 and x0: 1010 XOR 0011 = 1001,
# step 1's remainder (11010 XOR 10011). Clock 6 takes in 1 and pushes out 1:
# 0011 XOR 0011 = 0000, step 2's. R = 1110 = 0xE, from the preset 0 as the
# direct register's init 0. The copies at steps 1 and 2, the picture last.
d_register_head="Registre à décalage, algorithme augmenté (message puis 4 zéros), g(x) = x4 + x + 1"
d_register_bus="         +-----------------+---------+
         |                 v         v"
d_register_names="           x3   x2   x1        x0"
d_register_step1="$d_register_head
Top 5/14 : entre 0, sort 1, registre 1001, XOR aux portes x et 1
Registre = reste de l'étape 1
Augmenté, départ 0x0 : R = 0xE, comme le direct à init 0x0
$d_register_bus
sort 1 <-+-[1]<-[0]<-[0]<-(+)<-[1]<-(+)<- entre 0
$d_register_names"
d_register_step2="$d_register_head
Top 6/14 : entre 1, sort 1, registre 0000, XOR aux portes x et 1
Registre = reste de l'étape 2
Augmenté, départ 0x0 : R = 0xE, comme le direct à init 0x0
$d_register_bus
sort 1 <-+-[0]<-[0]<-[0]<-(+)<-[0]<-(+)<- entre 1
$d_register_names"
# The analysis's published figures, as its copy words them (a no-break space
# groups the thousands): x4 + x + 1 is primitive of period 15, so two bits
# 15 apart pass from 12 data bits on; CCITT's x16 + x12 + x5 + 1 keeps HD 4
# up to 32,751 data bits (2^15 - 1 - 16).
nbsp=$'\xc2\xa0'
d_analysis_x4="HD 3 : jusqu'à 11 bits de données ; à 12, 2 bits faux passent : x15 + 1"
d_analysis_ccitt="HD 4 : jusqu'à 32${nbsp}751 bits de données"
# A generator of degree 32 whose table takes a second or two: long enough to
# be cancelled, or replaced, while it runs.
d_long_generator=100110010010110000011010010011001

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

# --- The division window's register and analysis pages, for the drivers of both builds ---
# Each driver defines, on its division window: dclick X Y (a click at a client
# point), dtype X Y TEXT (the field there emptied, TEXT typed), next_page (the
# right column's page after the one shown), and the copies division_copy,
# register_copy and analysis_copy (what each copy button puts on the clipboard).

# Waits up to $1 seconds for the analysis's copy to start with the state line
# $2 (a glob); sets `analysis` to the last copy read.
wait_analysis() {
  local deadline=$((SECONDS + $1))
  while :; do
    analysis=$(analysis_copy)
    # shellcheck disable=SC2053
    [[ "$(head -1 <<<"$analysis")" == $2 ]] && return 0
    ((SECONDS < deadline)) || return 1
  done
}

# « Registre à décalage » on the textbook's worked example at step 1, then
# after « Suivante » at step 2: the copy, word for word as worked by hand
# (common.sh).
check_register_copy() {
  local text
  dtype "${d_typed[@]}" "x4 + x + 1"
  dtype "${d_message[@]}" 1101011011
  xdotool key Return
  next_page
  dtype "${d_step[@]}" 1
  xdotool key Return
  text=$(register_copy)
  if [[ "$text" == "$d_register_step1" ]]; then
    pass "division: « Copier le registre » at step 1 of 1101011011 by x4 + x + 1 (register 1001)"
  else
    diff <(printf '%s\n' "$text") <(printf '%s\n' "$d_register_step1") | head -20
    fail "division: « Copier le registre » at step 1" "the copy differs from the one worked by hand"
  fi
  dclick "${d_next[@]}"
  text=$(register_copy)
  if [[ "$text" == "$d_register_step2" ]]; then
    pass "division: after « Suivante », the register's copy at step 2 (register 0000)"
  else
    diff <(printf '%s\n' "$text") <(printf '%s\n' "$d_register_step2") | head -20
    fail "division: the register's copy at step 2" "the copy differs from the one worked by hand"
  fi
}

# « Analyse du générateur » for the typed x4 + x + 1 (from the register page):
# shown with its page, computed, and its copy holding the published bound.
check_analysis() {
  local analysis
  next_page
  if wait_analysis 20 'Distances de Hamming calculées en * ms : HD 3 pour ce message' &&
     [[ "$analysis" == *$'\ng(x) = x4 + x + 1, de degré 4\n'* && "$analysis" == *$'\n'"$d_analysis_x4"$'\n'* ]]; then
    pass "division: the analysis of x4 + x + 1 (HD 3 up to 11 data bits, then x15 + 1 passes)"
  else
    fail "division: the analysis of x4 + x + 1" "the copy reads: $(head -3 <<<"$analysis" | tr '\n' '|') … \
$(grep '^HD' <<<"$analysis" | tr '\n' '|')"
  fi
}

# While the analysis of a generator of degree 32 runs: « Annuler » stops it;
# « Analyser » starts it again, and the window answers (a step moved: with
# « révéler pas à pas », one rule more in the copy) as it runs; a generator typed and divided by then replaces it,
# and the analysis ends on the new generator's own table (CCITT's HD 4 up to
# 32,751 data bits), nothing of the old one.
check_analysis_cancel() {
  local analysis before after still
  dclick "${d_reveal[@]}"
  dtype "${d_typed[@]}" "$d_long_generator"
  xdotool key Return
  if ! wait_analysis 20 'Distances de Hamming : calcul en cours, * %'; then
    fail "division: the analysis of a generator of degree 32" "not running: $(head -1 <<<"$analysis")"
    dclick "${d_reveal[@]}"
    return
  fi
  dclick "${d_cancel_analysis[@]}"
  if wait_analysis 10 'Distances de Hamming : calcul annulé *'; then
    pass "division: « Annuler » stops the analysis of a generator of degree 32"
  else
    fail "division: « Annuler »" "the state line reads: $(head -1 <<<"$analysis")"
  fi
  dtype "${d_step[@]}" 1
  xdotool key Return
  dclick "${d_analyse[@]}"
  wait_analysis 10 'Distances de Hamming : calcul en cours, * %'
  before=$(division_copy | grep -c -- '---')
  dclick "${d_next[@]}"
  after=$(division_copy | grep -c -- '---')
  still=$(analysis_copy | head -1)
  if [[ "$still" == "Distances de Hamming : calcul en cours, "* ]] && ((after == before + 1)); then
    pass "division: while the analysis runs, « Suivante » moves the step ($before rules shown, then $after)"
  else
    fail "division: the window while the analysis runs" "$before rules shown, then $after; the state: '$still'"
  fi
  dtype "${d_typed[@]}" "x16 + x12 + x5 + 1"
  xdotool key Return
  if wait_analysis 20 'Distances de Hamming calculées en * ms : HD 4 pour ce message' &&
     [[ "$analysis" == *$'\ng(x) = x16 + x12 + x5 + 1, de degré 16\n'* && "$analysis" == *$'\n'"$d_analysis_ccitt"* &&
        "$analysis" != *"de degré 32"* ]]; then
    pass "division: a new generator while it runs: the analysis ends on CCITT's (HD 4 up to 32 751 data bits)"
  else
    fail "division: a new generator while the analysis runs" "the copy reads: $(head -2 <<<"$analysis" | tr '\n' '|') … \
$(grep '^HD' <<<"$analysis" | tr '\n' '|')"
  fi
  dclick "${d_reveal[@]}"
}
