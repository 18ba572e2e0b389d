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
