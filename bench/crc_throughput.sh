#!/usr/bin/env bash
# crc_throughput.sh -- the CRC engine's GB/s on 64 MiB beside zlib's crc32() and coreutils' cksum, as ratios
#   bench/crc_throughput.sh [CRC_THROUGHPUT]   default build/bench/bench/crc_throughput (built if missing)
#   CRC_ROUNDS=N (default 9): repetitions of each benchmark, and runs of cksum
# From the project's root. Every ratio is to zlib's median of the same run.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${CRC_ROUNDS:-9}
bench=${1:-build/bench/bench/crc_throughput}
if [[ ! -x "$bench" ]]; then
  if [[ $# -gt 0 ]]; then
    echo "crc_throughput.sh: $bench is not an executable" >&2
    exit 2
  fi
  echo "crc_throughput.sh: building crc_throughput (bench preset)" >&2
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target crc_throughput >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true \
  --benchmark_enable_random_interleaving=true --benchmark_format=json >"$work/bench.json"

# cksum reads a 64 MiB file from the page cache (read once beforehand). Each
# run's wall time less the median of cksum on an empty file (its start and
# exit) is its time for the data.
head -c $((64 << 20)) /dev/urandom >"$work/data"
: >"$work/empty"
cat "$work/data" >/dev/null
wall_ns() {
  local start end
  start=$(date +%s%N)
  cksum "$1" >/dev/null
  end=$(date +%s%N)
  echo $((end - start))
}
for ((i = 0; i < rounds; ++i)); do
  wall_ns "$work/empty" >>"$work/empty.ns"
  wall_ns "$work/data" >>"$work/data.ns"
done

python3 - "$work" <<'PY'
import json, statistics, sys
work = sys.argv[1]
with open(f"{work}/bench.json") as f:
    report = json.load(f)
# Interleaved runs come out in any order: zlib first, then the folding rows and
# the tables' rows, each in the benchmark's order of variants, then the ceilings.
def order(b):
    args = dict(part.split(":") for part in b["run_name"].split("/")[1:])
    family = ["Zlib", "Engine", "InCache", "MemoryRead"].index(b["run_name"].split("/")[0])
    return (family, -int(args.get("fold", 0)), int(args.get("variant", 0)))
medians = [b for b in report["benchmarks"] if b.get("aggregate_name") == "median"]
rows = [(b.get("label", b["run_name"]), b["GB/s"]) for b in sorted(medians, key=order)]  # (label, GB/s)
def median_ns(name):
    with open(f"{work}/{name}.ns") as f:
        return statistics.median(int(line) for line in f)
cksum_s = (median_ns("data") - median_ns("empty")) / 1e9
rows.append(("cksum (coreutils, 64 MiB file, start excluded)", (64 << 20) / 1e9 / cksum_s))
zlib = next(rate for label, rate in rows if label.startswith("zlib"))
width = max(len(label) for label, _ in rows)
print(f"{'':{width}}  {'GB/s':>6}  {'/ zlib':>6}")
for label, rate in rows:
    print(f"{label:{width}}  {rate:6.2f}  {rate / zlib:6.2f}")
PY
