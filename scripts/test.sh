#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: all tests in the normal build, then the
# unit tests again under AddressSanitizer (with leak checks) and UndefinedBehaviorSanitizer, and the
# window tests under both as well (without leak checks: the platform libraries keep their caches).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== format"
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror)

echo "== build"
"$root/scripts/build.sh" build
echo "== tests"
(cd "$root/build" && ctest --output-on-failure --timeout 600 -j "$jobs")

echo "== sanitizer build (unit tests)"
"$root/scripts/build.sh" build-asan -DLUMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
echo "== sanitizer tests"
export UBSAN_OPTIONS=print_stacktrace=1
(cd "$root/build-asan" && ctest --output-on-failure --timeout 600 -j "$jobs" -L unit)
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure --timeout 600 -j "$jobs" -L gui)
