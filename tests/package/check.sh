#!/usr/bin/env bash
# check.sh -- makes the .deb from a release build and checks it as a user's machine would see it
#   usage: check.sh BUILD_DIR WITH_XVFB
set -uo pipefail

build=$1
with_xvfb=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1: $2"; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null 2>&1
deb=$(ls "$work"/out/vorelk_*.deb 2>/dev/null | head -1)
if [[ -z "$deb" ]]; then
  echo "FAIL cpack made no package"
  echo "0 passed, 1 failed"
  exit 1
fi

# What the package holds: the program, its accessibility module, its menu entry,
# icons, manual and papers.
expected="./usr/bin/vorelk
./usr/lib/vorelk/vorelk-accessibility.so
./usr/share/applications/org.vorelk.Vorelk.desktop
./usr/share/doc/vorelk/changelog.gz
./usr/share/doc/vorelk/copyright
./usr/share/icons/hicolor/128x128/apps/vorelk.png
./usr/share/icons/hicolor/256x256/apps/vorelk.png
./usr/share/icons/hicolor/32x32/apps/vorelk.png
./usr/share/icons/hicolor/64x64/apps/vorelk.png
./usr/share/man/man1/vorelk.1.gz
./usr/share/metainfo/org.vorelk.Vorelk.metainfo.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[[ "$files" == "$expected" ]] && pass contents || fail contents "$(diff <(echo "$expected") <(echo "$files"))"

depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libfltk1.3* && "$depends" == *libx11-6* ]] && pass "depends ($depends)" ||
  fail depends "'$depends'"

dpkg-deb -x "$deb" "$work/extracted"
entry="$work/extracted/usr/share/applications/org.vorelk.Vorelk.desktop"
# desktop-file-validate fails on errors only: its warnings and hints count too.
validation=$(desktop-file-validate "$entry" 2>&1)
if [[ $? == 0 && -z "$validation" ]] && grep -qx 'Name=VORELK' "$entry" &&
   grep -qx 'Comment=générateur de CRC' "$entry" && grep -q '^Categories=Utility;' "$entry" &&
   grep -qx 'StartupWMClass=vorelk' "$entry"; then
  pass desktop-entry
else
  fail desktop-entry "${validation:+$validation; }$(cat "$entry")"
fi

# The software centres' entry: valid with not even a note (a misspelt tag is only
# one), alone and in the installed tree beside the menu entry; its summary is the
# window's own lowercase caption, the one note the validator is told to let by.
# Its id names the menu entry, which it launches; its newest release is the
# package's version.
metainfo="$work/extracted/usr/share/metainfo/org.vorelk.Vorelk.metainfo.xml"
appstream=(--no-net --strict --explain --override=summary-first-word-not-capitalized=pedantic)
report=$(appstreamcli validate "${appstream[@]}" "$metainfo" 2>&1)
[[ $? == 0 ]] && pass metainfo-valid || fail metainfo-valid "$report"
report=$(appstreamcli validate-tree "${appstream[@]}" "$work/extracted" 2>&1)
[[ $? == 0 ]] && pass metainfo-tree-valid || fail metainfo-tree-valid "$report"
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
launches=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
release=$(grep -m1 -o '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
version=$(dpkg-deb -f "$deb" Version)
if [[ "$metainfo" == */"$id.metainfo.xml" && "$launches" == "$id.desktop" &&
      -f "$work/extracted/usr/share/applications/$launches" && "$release" == "$version" ]] &&
   grep -q '<summary>générateur de CRC</summary>' "$metainfo"; then
  pass "metainfo (id $id, launches $launches, release $release)"
else
  fail metainfo "id '$id', launches '$launches', newest release '$release', package version '$version'"
fi

# One licence everywhere: the copyright file's is the source tree's LICENSE, word
# for word, under the name the software centres' entry gives.
license="$(dirname "$0")/../../LICENSE"
copyright="$work/extracted/usr/share/doc/vorelk/copyright"
declared=$(sed -n 's/^License: //p' "$copyright")
text=$(sed -n '/^License: /,/^$/{/^ /s/^ //p}' "$copyright" | tr -s ' \n' ' ')
want=$(sed -n '/^Copying and distribution/,$p' "$license" | tr -s ' \n' ' ')
if [[ "$declared" == FSFAP && -n "$want" && "$text" == "$want" ]] &&
   grep -q '<project_license>FSFAP</project_license>' "$metainfo" &&
   grep -q '<metadata_license>FSFAP</metadata_license>' "$metainfo"; then
  pass "license ($declared)"
else
  fail license "copyright says '$declared': '$text'; LICENSE says '$want'"
fi

for size in 32 64 128 256; do
  geometry=$(identify -format '%wx%h' "$work/extracted/usr/share/icons/hicolor/${size}x${size}/apps/vorelk.png")
  [[ "$geometry" == "${size}x${size}" ]] || fail "icon $size" "is $geometry"
done
pass icons

report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'root privileges')
if grep -q '^E:' <<<"$report"; then fail lintian "$report"; else pass "lintian${report:+ (warnings: $report)}"; fi

# An install into a scratch root with the build's own install rules.
DESTDIR="$work/destdir" cmake --install "$build" --prefix /usr >/dev/null
[[ -x "$work/destdir/usr/bin/vorelk" && -f "$work/destdir/usr/share/applications/org.vorelk.Vorelk.desktop" ]] &&
  pass destdir-install || fail destdir-install "files missing"

# dpkg installs and removes it in a root of its own, and the installed program starts.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root=(dpkg --root="$root" --force-depends --force-script-chrootless --log=/dev/null)
if "${dpkg_root[@]}" -i "$deb" >/dev/null 2>&1 && [[ -x "$root/usr/bin/vorelk" ]]; then
  pass dpkg-install
else
  fail dpkg-install "dpkg -i failed"
fi
# Its window carries the class the menu entry names, so the desktop ties the two.
started=$("$with_xvfb" bash -c '"$1" & pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --name "^VORELK\$" | head -1)
  [[ -n "$window" ]] && xprop -id "$window" WM_CLASS
  kill $pid' _ "$root/usr/bin/vorelk")
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
if [[ "$started" == "WM_CLASS(STRING) = \"$class\", \"$class\"" ]]; then
  pass "installed-program-starts (class $class)"
else
  fail installed-program-starts "want class '$class' twice, got '${started:-no window}'"
fi
"${dpkg_root[@]}" -r vorelk >/dev/null 2>&1
left=$(find "$root" -mindepth 1 -path "$root/var" -prune -o -print)
[[ -z "$left" ]] && pass dpkg-remove || fail dpkg-remove "left behind: $left"

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
