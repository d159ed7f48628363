#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the whole CTest suite with one X server per parallel job:
#   tests/run-ctest.sh <build folder> <jobs> [timeout in seconds, 900 when not given] [-- ctest arguments]
# Arguments after "--" go to ctest as they are, e.g. `-- -R InstallerProgram --repeat until-fail:5`
# or `-- --schedule-random`.
# Tests that share a server disturb each other (a window that takes the focus closes another
# program's popup menu; a pointer grab holds everyone's clicks), so every test takes a display of
# its own from a pool through CTest's resource allocation, and the test main points DISPLAY at it.
set -euo pipefail

build=$1
jobs=$2
timeout=900
shift 2

if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    timeout=$1
    shift
fi

if [ $# -gt 0 ] && [ "$1" = "--" ]; then
    shift
fi

pool=$(mktemp -d "${TMPDIR:-/tmp}/velmora-displays.XXXXXX")
pids=()

stopServers() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2> /dev/null || true
    done
    wait 2> /dev/null || true
    rm -rf "$pool"
}
trap stopServers EXIT

# -displayfd picks a free display number and writes it once the server accepts clients.
# -noreset: the server outlives moments with no client, so its atoms stay valid.
displays=()
for ((i = 0; i < jobs; ++i)); do
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3> "$pool/display$i" 2> "$pool/server$i.log" &
    pids+=($!)

    for _ in $(seq 1 100); do
        [ -s "$pool/display$i" ] && break
        sleep 0.1
    done

    number=$(tr -dc '0-9' < "$pool/display$i")
    if [ -z "$number" ]; then
        echo "Xvfb did not start:" >&2
        cat "$pool/server$i.log" >&2
        exit 1
    fi
    displays+=("$number")
done

{
    printf '{ "version": { "major": 1, "minor": 0 }, "local": [ { "displays": ['
    for ((i = 0; i < ${#displays[@]}; ++i)); do
        [ "$i" -gt 0 ] && printf ', '
        printf '{ "id": "%s", "slots": 1 }' "${displays[$i]}"
    done
    printf '] } ] }\n'
} > "$pool/resources.json"

# Test discovery and the tests that need no display of their own use the first one.
export DISPLAY=":${displays[0]}"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout "$timeout" --resource-spec-file "$pool/resources.json" "$@"
