#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang, runs each once over its regression inputs
# (tests/fuzz/regressions/<name>, larger documents kept out of the corpus so they do not raise
# the input length) and then for a bounded time over a copy of its seed corpus
# (tests/fuzz/corpus/<name> seeds the target fuzz_<name>; tests/fuzz/invalid-utf8.dict gives
# every target the byte forms that are not UTF-8). The targets run side by side, as
# many at a time as VELMORA_JOBS (or the number of cores) allows.
# The designer's targets build components, which need an X display: without DISPLAY the script
# starts a private Xvfb for the run.
# Usage: tests/fuzz/run.sh <build dir> [seconds per target]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build dir}
seconds=${2:-30}

if [ -z "${DISPLAY:-}" ]; then
    displayFile=$(mktemp "${TMPDIR:-/tmp}/velmora-fuzz-display.XXXXXX")
    # -displayfd picks a free display number and writes it once the server accepts clients.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$displayFile" 2> /dev/null &
    xvfbPid=$!
    trap 'kill "$xvfbPid" 2> /dev/null || true; wait "$xvfbPid" 2> /dev/null || true; rm -f "$displayFile"' EXIT

    for _ in $(seq 1 100); do
        [ -s "$displayFile" ] && break
        sleep 0.1
    done

    number=$(tr -dc '0-9' < "$displayFile")
    [ -n "$number" ] || { echo "Xvfb did not start for the fuzz targets" >&2; exit 1; }
    export DISPLAY=":$number"
fi

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j "${VELMORA_JOBS:-$(nproc)}"

# One target's regression inputs, then its bounded run; its output goes to <build>/log-<name>.
fuzzOne() {
    local name=$1 target="$build/fuzz_$1" work="$build/corpus-$1"

    if [ -d "$here/regressions/$name" ]; then
        echo "regression inputs of fuzz_$name"
        "$target" -timeout=10 -rss_limit_mb=2048 "$here/regressions/$name"/* > "$work-regressions.log" 2>&1 \
            || { cat "$work-regressions.log"; return 1; }
        tail -2 "$work-regressions.log"
    fi

    rm -rf "$work"; mkdir -p "$work"; cp "$here/corpus/$name"/* "$work"/
    echo "fuzzing fuzz_$name for ${seconds}s"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -dict="$here/invalid-utf8.dict" "$work" > "$work.log" 2>&1 \
        || { cat "$work.log"; return 1; }
    tail -4 "$work.log"
}

# The targets make their private homes in a temporary folder of the run's own; each removes
# its home when it ends, which the end of the run checks.
export TMPDIR="$build/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

names=()
for corpus in "$here"/corpus/*/; do
    name=$(basename "$corpus")
    [ -x "$build/fuzz_$name" ] || { echo "no fuzz target for corpus $name" >&2; exit 1; }
    names+=("$name")
done

# The targets run side by side, as many at a time as there are jobs: each still runs for its
# bounded time. Each leaves its output and its exit status in the build folder.
jobs=${VELMORA_JOBS:-$(nproc)}
running=()
for name in "${names[@]}"; do
    while [ "${#running[@]}" -ge "$jobs" ]; do
        wait -n "${running[@]}" || true
        still=()
        for pid in "${running[@]}"; do
            kill -0 "$pid" 2> /dev/null && still+=("$pid")
        done
        running=("${still[@]}")
    done
    rm -f "$build/status-$name"
    ( status=0; fuzzOne "$name" > "$build/log-$name" 2>&1 || status=$?; echo "$status" > "$build/status-$name" ) &
    running+=($!)
done
for pid in "${running[@]}"; do
    wait "$pid" || true
done

failed=0
for name in "${names[@]}"; do
    cat "$build/log-$name"
    [ "$(cat "$build/status-$name" 2> /dev/null)" = 0 ] || { echo "fuzz_$name failed" >&2; failed=1; }
done

homes=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -name '*velmora-fuzz-home*')
[ -z "$homes" ] || { echo "the fuzz targets left their private homes behind:" >&2; echo "$homes" >&2; failed=1; }
exit "$failed"
