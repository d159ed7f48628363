#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the tests with a sanitizer in a build folder of its own and runs them:
#   tests/sanitizers/run.sh thread    ThreadSanitizer: the engine and host test programs (build-tsan)
#   tests/sanitizers/run.sh address   AddressSanitizer + UndefinedBehaviorSanitizer: the whole
#                                     suite through CTest (build-asan)
# With no argument it runs both, ThreadSanitizer first. VELMORA_JOBS sets the parallel jobs of the
# build and the test run; VELMORA_SANITIZE_BUILD_ROOT moves the two build folders.
# A report ends its test process (options in tests/Support/SanitizerOptions.cpp); the reports
# kept out are listed with their reasons in tests/sanitizers/*.supp. Not part of the README's
# test command: a sanitized build of the whole tree takes about an hour on two cores.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=${VELMORA_JOBS:-2}
buildRoot=${VELMORA_SANITIZE_BUILD_ROOT:-$root}

export CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

configure() {
    cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_WERROR=ON \
          -DVELMORA_SANITIZE="$2" > /dev/null
}

runThread() {
    local build="$buildRoot/build-tsan" failed=0
    configure "$build" thread
    cmake --build "$build" --target velmora_tests velmora_host_tests -j "$jobs"

    # One process per program: the sandboxing main gives each its own HOME. A race report
    # stops the process, so a program that gets to its summary had none.
    for program in velmora_tests velmora_host_tests; do
        echo "== $program under ThreadSanitizer"
        xvfb-run -a -s "-screen 0 1920x1200x24" "$build/tests/$program" || failed=1
    done

    return $failed
}

runAddress() {
    local build="$buildRoot/build-asan"
    configure "$build" address,undefined
    cmake --build "$build" -j "$jobs"

    echo "== whole suite under AddressSanitizer and UndefinedBehaviorSanitizer"
    "$root/tests/run-ctest.sh" "$build" "$jobs" 1800
}

case "${1:-all}" in
    thread)  runThread ;;
    address) runAddress ;;
    all)     runThread && runAddress ;;
    *) echo "usage: $0 [thread|address|all]" >&2; exit 64 ;;
esac
