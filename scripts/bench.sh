#!/usr/bin/env bash
# Builds the benchmarks and prints their figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# chromium only for the comparison in the update benchmark.
"$root/scripts/install-deps.sh" chromium
"$root/scripts/build.sh" build-bench -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF
export QT_QPA_PLATFORM=offscreen
"$root/build-bench/bin/bench_urllist" "$@"
"$root/build-bench/bin/bench_listcodec"
"$root/build-bench/bin/bench_open"
"$root/build-bench/bin/bench_review"
"$root/build-bench/bin/bench_import"
"$root/build-bench/bin/bench_imageexport"
"$root/build-bench/bin/bench_worker"
"$root/build-bench/bin/bench_update"
# The worker's image encoders, on the screenshots the update benchmark has just taken.
"$root/build-bench/bin/bench_captureencoders"
"$root/build-bench/bin/bench_checker"
"$root/build-bench/bin/bench_search"
