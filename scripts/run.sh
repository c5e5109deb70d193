#!/usr/bin/env bash
# Installs what is missing, builds what running needs (kvt, qzupdate, lumora and the help page, in release
# mode, without the tests) in build-run/, and starts the workbench.
#   scripts/run.sh [--build-only]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder="$root/build-run"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_BUILD_TESTS=OFF >/dev/null
ninja -C "$folder" kvt qzupdate lumora
if [ "${1:-}" = "--build-only" ]; then
  exit 0
fi
exec "$folder/bin/kvt"
