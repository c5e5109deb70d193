#!/usr/bin/env bash
# Builds the benchmarks, prints their figures, and at the end every figure that is measured against
# an anchor once more, beside its anchor and their ratio (each line of a benchmark that names its
# anchor).
#   scripts/bench.sh [url count]
# LUMORA_BENCH_CPUS=0,1 runs every benchmark on those processors only (taskset), as on a machine
# with that many cores; LUMORA_BENCH_ONLY="bench_listcodec bench_open" runs only those benchmarks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# chromium for the comparison in the update benchmark, ripgrep for the one in the search benchmark,
# dtl for the one of the line diff.
"$root/scripts/install-deps.sh" chromium ripgrep libdtl-dev
"$root/scripts/build.sh" build-bench -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF
export QT_QPA_PLATFORM=offscreen

log=$(mktemp)
trap 'rm -f "$log"' EXIT
pin=()
if [ -n "${LUMORA_BENCH_CPUS:-}" ]; then
  pin=(taskset -c "$LUMORA_BENCH_CPUS")
  echo "bench: on processors $LUMORA_BENCH_CPUS only" | tee -a "$log"
fi
run() {
  if [ -n "${LUMORA_BENCH_ONLY:-}" ] && [[ " $LUMORA_BENCH_ONLY " != *" $1 "* ]]; then
    return 0
  fi
  local status=0
  "${pin[@]}" "$root/build-bench/bin/$1" "${@:2}" 2>&1 | tee -a "$log" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "bench: $1 ended with status $status" | tee -a "$log"
  fi
}

# The search writes 10,000 texts of 1 MiB into the temporary folder; with less room it takes fewer.
search_count=10000
free_kib=$(df -Pk "${TMPDIR:-/tmp}" | awk 'NR == 2 { print $4 }')
if [ "${free_kib:-0}" -lt $((12 * 1024 * 1024)) ]; then
  search_count=$((free_kib / 1024 / 1024 * 800))
  echo "bench: ${TMPDIR:-/tmp} has room for $search_count texts only; the search takes that many" | tee -a "$log"
fi

run bench_urllist "$@"
run bench_listcodec
run bench_open
run bench_review
run bench_import
run bench_urlcommands
run bench_imageexport
run bench_worker
run bench_update
# The worker's image encoders, on the screenshots the update benchmark has just taken.
run bench_captureencoders
run bench_checker
if [ "$search_count" -gt 0 ]; then
  run bench_search "$search_count"
fi
run bench_linediff

echo
echo "Figures beside their anchors:"
grep -i 'anchor' "$log" | grep -v '^bench: ' || echo "(none)"
