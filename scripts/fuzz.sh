#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time:
#   scripts/fuzz.sh [seconds per target, default 60]
# Crashes are left in build-fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
"$root/scripts/install-deps.sh"
folder="$root/build-fuzz"
cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DLUMORA_FUZZ=ON -DLUMORA_BUILD_PROGRAMS=OFF -DLUMORA_BUILD_TESTS=OFF -DLUMORA_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
ninja -C "$folder" fuzz_listfile fuzz_records fuzz_settings fuzz_deflateblocks
mkdir -p "$folder/findings"
for target in fuzz_listfile fuzz_records fuzz_settings fuzz_deflateblocks; do
  corpus="$folder/corpus/$target"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/$target"
  [ -d "$seeds" ] || seeds=""
  echo "== $target for ${seconds}s"
  "$folder/bin/$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
    -artifact_prefix="$folder/findings/$target-" -print_final_stats=1 "$corpus" $seeds 2>&1 | tail -n 12
done
