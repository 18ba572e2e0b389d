#!/usr/bin/env bash
# cli.sh -- the built program's command line from outside: its real arguments, streams and status
#   usage: cli.sh PROGRAM...   (the program itself, or the Wine loader followed by vorelk.exe)
# On Linux ctest runs it with DISPLAY unset: the commands never need a display. Under Wine the
# streams are pipes and a file, which the window program takes as inherited.
set -uo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0

# check NAME STATUS OUT ERR [ARG...]: runs the program on the standard input in
# $work/in, and compares its status, its output and its error stream exactly.
check() {
  local name=$1 want_status=$2 want_out=$3 want_err=$4 status out err
  shift 4
  "$@" <in >out 2>err
  status=$?
  out=$(cat out)
  err=$(cat err)
  if [[ $status == "$want_status" && "$out" == "$want_out" && "$err" == "$want_err" ]]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: status $status (want $want_status), out '${out:0:300}' (want '$want_out'), err '$err' (want '$want_err')"
    failed=1
  fi
}

: >in
check "the check value of CRC-32/ISO-HDLC" 0 0xCBF43926 "" "$@" crc --text 123456789 --variant CRC-32/ISO-HDLC
# zlib's crc32 of the six Windows-1252 bytes E9 74 E9 20 80.
check "a text beyond ASCII, through the real arguments" 0 0xD9B429D5 "" "$@" crc --variant CRC-32/ISO-HDLC --text 'été €'
check "a character without a Windows-1252 code" 2 "" \
  "vorelk: --text: character 2 '中' (U+4E2D) has no Windows-1252 code" "$@" crc --text 'a中'
check "an unknown option" 2 "" "vorelk: unknown option '--foo'. Try 'vorelk --help'." "$@" crc --foo
printf 123456789 >in
check "standard input from a pipe or a file" 0 "CRC-16/KERMIT : 0x2189" "" "$@" identify --crc 2189 -
: >in
printf 123456789 >message.bin
check "a file" 0 "0011 0001 1100 0011" "" "$@" crc --file message.bin
check "a file that is not there" 1 "" "vorelk: missing.bin: No such file or directory" "$@" crc --file missing.bin
check "the division's copy in UTF-8" 0 "M·x4 = Q·g XOR R : vérifié par multiplication" "" \
  bash -c '"$@" | grep vérifié' _ "$@" division --generator 10011 --bits 1011

# A stream that fails is not taken for the end of the input, nor an output that
# cannot be written for one written: status 1 and the stream named (the
# reason is the system's, which differs).
failing() {
  local name=$1 want_err=$2 status err
  shift 2
  "$@" >out 2>err
  status=$?
  err=$(cat err)
  if [[ $status == 1 && "$err" == "$want_err"* && ! -s out ]]; then
    echo "ok: $name"
  else
    echo "FAIL: $name: status $status (want 1), err '$err' (want '$want_err...')"
    failed=1
  fi
}
failing "a closed standard input" "vorelk: standard input: " bash -c '"$@" <&-' _ "$@" crc -
failing "a full disk" "vorelk: standard output: write error" bash -c '"$@" >/dev/full' _ "$@" crc --text a

"$@" --version >out 2>err
status=$?
if [[ $status == 0 && "$(head -1 out)" == "vorelk "* && ! -s err ]]; then echo "ok: --version"; else echo "FAIL: --version: $status"; failed=1; fi

exit $failed
