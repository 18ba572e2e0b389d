#!/usr/bin/env bash
# at-dpi.sh -- runs a Windows program under Wine with the system's density set to DPI
#   usage (WINEPREFIX naming a ready prefix, DISPLAY set):
#     at-dpi.sh DPI WINE PROGRAM [ARGUMENTS...]
# The density is a setting of a whole prefix, read when a program starts, so each
# density gets a prefix of its own beside WINEPREFIX, made once from it; checks at
# 96 dpi never see it. The program learns the density it should find from
# VORELK_TEST_DPI.
set -euo pipefail

dpi=$1
wine=$2
shift 2
base=${WINEPREFIX:?WINEPREFIX must name a ready Wine prefix}
prefix="$base-${dpi}dpi"

if [[ ! -f "$prefix/.vorelk-ready" ]]; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  # Wine rewrites its registry files whole, so they are copied; the Windows tree
  # (some 700 MB of DLLs) is only read, so its files are linked.
  cp -a "$base/.update-timestamp" "$base/dosdevices" "$base"/*.reg "$prefix/"
  cp -al "$base/drive_c" "$prefix/"
  WINEPREFIX=$prefix "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >/dev/null 2>&1
  touch "$prefix/.vorelk-ready"
fi

export WINEPREFIX=$prefix VORELK_TEST_DPI=$dpi
# The prefix's server and helper processes are started here, away from the
# program: one the program started would hold its output open after it ends.
"$wine" reg query 'HKCU\Control Panel\Desktop' /v LogPixels </dev/null >/dev/null 2>&1
exec "$wine" "$@"
