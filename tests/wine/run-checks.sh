#!/usr/bin/env bash
# run-checks.sh -- the cross-built tests and the program under Wine, in a private prefix
#   usage (under tests/with-xvfb, from the project's root):
#     run-checks.sh ARCH RUN_DIR WINE SCREENSHOT
#   ARCH win32 or win64, RUN_DIR the build to check, WINE the loader, SCREENSHOT 1 to
#   also retake the pictures of the window
set -euo pipefail

arch=$1
run_dir=$2
wine=$3
screenshot=$4
[[ $arch == win64 ]] && export WINELOADER=$wine

export WINEPREFIX="$PWD/build/wine/$arch" WINEARCH=$arch WINEDEBUG=-all
cleanup() {
  # The prefixes of other densities (tests/wine/at-dpi.sh) have servers of their own.
  for prefix in "$WINEPREFIX" "$WINEPREFIX"-*dpi; do
    [[ -d "$prefix" ]] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  done
}
trap cleanup EXIT

if [[ ! -f "$WINEPREFIX/.vorelk-ready" ]]; then
  echo "== Wine prefix: $WINEPREFIX"
  rm -rf "$WINEPREFIX" "$WINEPREFIX"-*dpi
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  wineserver -w
  # No window manager here: unmanaged windows close at once, and their X
  # window is the whole window, frame included.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  # Wine finds the fonts its package ships only inside the prefix.
  dpkg -L fonts-wine | grep -Ei '\.(ttf|fon)$' | xargs -r cp -t "$WINEPREFIX/drive_c/windows/Fonts/"
  wineserver -w
  touch "$WINEPREFIX/.vorelk-ready"
fi

# One Wine server for the whole run, and its helper processes started now,
# away from ctest: one that a test started would hold the test's output open.
wineserver -p </dev/null >/dev/null 2>&1
"$wine" "$run_dir/tests/wine/win32_test.exe" --gtest_filter=Form1Test.CaptionsArriveAsWideText \
  </dev/null >/dev/null 2>&1 || true

# --- Tests ---------------------------------------------------------------------------
echo "== tests under Wine ($arch)"
# One at a time. A test program that has passed sometimes dies by SIGSEGV as it
# exits while a window check runs beside it under the same server (about 1 run
# in 1,000; never in 900 runs with nothing beside it): a signal reaches one of
# Wine's own threads as the process ends, and Wine's handler reads the thread's
# data after it is gone (core: pthread_getspecific from NtCurrentTeb in Wine's
# ntdll, the main thread in close()). The window checks take turns anyway.
ctest --test-dir "$run_dir" --output-on-failure -j1 --timeout 300

echo "== the program, driven from outside ($arch)"
tests/wine/blackbox.sh "$wine" "$run_dir/app/vorelk.exe" tests/blackbox/cases.tsv

if [[ $screenshot == 1 ]]; then
  echo "== screenshots ($arch)"
  tests/wine/screenshot.sh docs/vorelk-windows.png "$wine" "$run_dir/app/vorelk.exe"
  tests/wine/screenshot.sh docs/vorelk-windows-192dpi.png tests/wine/at-dpi.sh 192 "$wine" "$run_dir/app/vorelk.exe"
  # The division window as a 1366 x 768 laptop shows it: the prefix's server
  # starts again on a screen of that size of its own.
  wineserver -k
  wineserver -w
  VORELK_TEST_SCREEN=1366x768 tests/with-xvfb \
    tests/wine/division_shot.sh docs/division-windows.png "$wine" "$run_dir/app/vorelk.exe"
fi

