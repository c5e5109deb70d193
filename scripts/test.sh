#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: all tests in the normal build, then the
# unit tests again under AddressSanitizer (with leak checks) and UndefinedBehaviorSanitizer, and the
# window tests under both as well (without leak checks: the platform libraries keep their caches).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The package test builds the Debian package of build/ and checks it with lintian.
"$root/scripts/install-deps.sh" $("$root/scripts/package.sh" --tools)

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Runs ctest in a build folder. When tests fail, their assertion messages are printed again at
# the very end, where they cannot get lost among the output of the tests that passed.
run_tests() {
    local folder=$1
    shift
    if (cd "$root/$folder" && ctest --output-on-failure --timeout 600 -j "$jobs" "$@"); then
        return 0
    fi
    echo "== failures in $folder"
    grep -E -A12 ': Failure$|^\[  FAILED  \]|ERROR: (Address|Leak)Sanitizer|runtime error:' \
        "$root/$folder/Testing/Temporary/LastTest.log" | tail -n 150
    return 1
}

echo "== format"
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror)

# Line tables are all that a failing test's stack needs; full debug information of the Qt-heavy
# test code costs about a quarter of its compile time.
echo "== build"
"$root/scripts/build.sh" build -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
echo "== tests"
# Every label. The one-node Slurm cluster's test (cluster, well under a minute) runs on its own
# after the rest: its four array tasks capture forty pages at once and want the processors.
run_tests build -LE cluster
run_tests build -L cluster

echo "== sanitizer build (unit tests)"
"$root/scripts/build.sh" build-asan -DLUMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DLUMORA_BUILD_BENCH=OFF
echo "== sanitizer tests"
export UBSAN_OPTIONS=print_stacktrace=1
run_tests build-asan -L unit
# The browser engine's own library deletes some objects through a pointer of another size
# (new-delete-type-mismatch inside libQt6WebEngineCore); the windows that hold a browser run with
# that check off. The unit tests keep every check.
ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0 run_tests build-asan -L gui
