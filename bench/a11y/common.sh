# common.sh -- sourced by the accessibility benchmarks (run, f2, rows) from the project's root, with
# their arguments: each runs again under a private X server and a private session bus, started once,
# then finds the program to measure in $vorelk (its first argument, or the release build, built if missing).

bench=bench/a11y/$(basename "$0")
if [[ -z "${A11Y_UNDER_XVFB:-}" ]]; then
  A11Y_UNDER_XVFB=1 exec tests/with-xvfb "$bench" "$@"
fi
if [[ -z "${A11Y_UNDER_BUS:-}" ]]; then
  A11Y_UNDER_BUS=1 exec dbus-run-session -- "$bench" "$@"
fi

vorelk=${1:-build/release/app/vorelk}
if [[ ! -x "$vorelk" ]]; then
  if [[ $# -gt 0 ]]; then
    echo "$bench: $vorelk is not an executable" >&2
    exit 2
  fi
  echo "$bench: building vorelk (release preset)" >&2
  cmake --preset release >/dev/null
  cmake --build --preset release --target vorelk vorelk_accessibility >/dev/null
fi
