#!/usr/bin/env bash
# chromium.sh -- the handout as a real browser shows it and prints it on A4
#   usage: chromium.sh SAMPLE        (SAMPLE: the program that writes a handout)
#   VORELK_HANDOUT_KEEP=DIR keeps the pages, pictures and PDFs made there.
set -uo pipefail

sample=$1
browser=$(command -v chromium || command -v chromium-browser || true)
if [[ -z "$browser" ]]; then
  echo "SKIP: chromium is not installed (scripts/setup installs it)"
  exit 77
fi
for tool in pdfinfo pdftotext convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs poppler-utils and imagemagick)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1: $2"; }

# A browser of its own each time: a fresh profile, nothing fetched or updated,
# no name resolved (the page must need nothing from elsewhere).
browse() {
  local profile
  profile=$(mktemp -d -p "$work")
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --host-resolver-rules="MAP * ~NOTFOUND" --user-data-dir="$profile" "$@" >"$work/browser.log" 2>&1
}

# The right edge of the printable area of A4 (595.3 pt wide, margins of 15 mm:
# 42.5 pt), with half a point for rounding.
a4_right=553.3

check() {
  local name=$1 expected_text=$2
  shift 2
  local html="$work/$name.html" pdf="$work/$name.pdf" png="$work/$name.png"
  if ! "$sample" "$html" "$@"; then
    fail "$name: written" "the sample wrote no page"
    return
  fi
  browse --print-to-pdf="$pdf" --no-pdf-header-footer --print-to-pdf-no-header "file://$html"
  if [[ ! -s "$pdf" ]]; then
    fail "$name: printed" "no PDF ($(tail -3 "$work/browser.log"))"
    return
  fi
  local pages size
  pages=$(pdfinfo "$pdf" | sed -n 's/^Pages:[[:space:]]*//p')
  size=$(pdfinfo "$pdf" | sed -n 's/^Page size:[[:space:]]*//p')
  [[ "$pages" -ge 2 ]] && pass "$name: $pages pages" || fail "$name: pages" "$pages page(s), the sheet needs one of its own"
  [[ "$size" == *"(A4)"* ]] && pass "$name: A4" || fail "$name: paper" "$size"

  # The division on the first page, the sheet and its key each on a later one.
  local first sheet_page key_page
  first=$(pdftotext -layout -f 1 -l 1 "$pdf" - 2>/dev/null)
  [[ "$first" == *"$expected_text"* ]] && pass "$name: the division on page 1" ||
    fail "$name: division" "« $expected_text » not on page 1"
  sheet_page=0
  key_page=0
  for ((p = 1; p <= pages; p++)); do
    local text
    text=$(pdftotext -f "$p" -l "$p" "$pdf" - 2>/dev/null)
    [[ $sheet_page == 0 && "$text" == *"Exercice"* ]] && sheet_page=$p
    [[ $key_page == 0 && "$text" == *"Corrigé"* ]] && key_page=$p
  done
  [[ $sheet_page -ge 2 && $key_page -gt $sheet_page ]] && pass "$name: sheet on page $sheet_page, key on $key_page" ||
    fail "$name: pages of the sheet" "sheet on page $sheet_page, key on page $key_page"

  # Nothing runs past the printable width: every word ends left of the margin.
  local right
  right=$(pdftotext -bbox "$pdf" - 2>/dev/null | grep -o 'xMax="[0-9.]*"' | tr -dc '0-9.\n' | sort -g | tail -1)
  awk -v r="$right" -v m="$a4_right" 'BEGIN { exit !(r != "" && r <= m) }' &&
    pass "$name: nothing past the margin (rightmost word ends at $right pt)" ||
    fail "$name: cut" "a word ends at ${right:-?} pt, past $a4_right pt"

  # The screen: a picture with text on it, not a blank page.
  browse --screenshot="$png" --window-size=1366,768 --hide-scrollbars "file://$html"
  if [[ ! -s "$png" ]]; then
    fail "$name: screenshot" "none made ($(tail -3 "$work/browser.log"))"
  else
    local colours ink
    colours=$(convert "$png" -format '%k' info:)
    ink=$(convert "$png" -colorspace gray -threshold 50% -format '%[fx:1-mean]' info:)
    awk -v c="$colours" -v i="$ink" 'BEGIN { exit !(c >= 8 && i >= 0.01) }' &&
      pass "$name: screenshot shows text ($colours colours, $ink dark)" ||
      fail "$name: screenshot" "blank: $colours colours, $ink of it dark"
  fi
  if [[ -n "${VORELK_HANDOUT_KEEP:-}" ]]; then
    mkdir -p "$VORELK_HANDOUT_KEEP" && cp "$html" "$pdf" "$png" "$VORELK_HANDOUT_KEEP"/ 2>/dev/null
  fi
}

# The textbook's example: 1101011011 divided by 10011, at its fourth step.
check textbook "10011 ) 11010110110000"
# A CRC-32 of a 64-bit message: lines wider than A4 even in small print,
# printed in bands of columns.
check crc32 "colonnes 1 à" 1011001110001111101100111000111110110011100011111011001110001111 \
  100000100110000010001110110110111 30

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
