#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One entry point for a fresh Debian machine:
#   ./velmora.sh start   install what is missing, build, start the desktop program
#   ./velmora.sh test    install what is missing, build, run the whole test suite
#   ./velmora.sh build   install what is missing and build only
set -euo pipefail

cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD_DIR=${VELMORA_BUILD_DIR:-"$ROOT/build"}
BUILD_TYPE=${VELMORA_BUILD_TYPE:-Release}
JOBS=${VELMORA_JOBS:-$(nproc)}

PACKAGES=(
    juce-modules-source cmake g++ ninja-build pkg-config libgtest-dev
    xvfb xauth ccache libgl1-mesa-dri clang libclang-rt-14-dev
    fonts-dejavu-core fonts-liberation2 fonts-roboto-unhinted unzip flac
    libcurl4-gnutls-dev python3 libfftw3-dev libexpat1-dev nlohmann-json3-dev
    xdotool  # tests: pointer drags on a hosted plug-in face
    openbox  # tests: dialogs that ask for text take the keyboard under a window manager
    fusefat dosfstools  # tests: a FAT file system mounted through FUSE, which holds no modes
    libzita-convolver-dev  # benchmarks only: the reference convolution engine
)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
    # ccache: juce_core uses __DATE__/__TIME__; base dir and no-hash-dir give hits across clones.
    export CCACHE_SLOPPINESS=time_macros CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DVELMORA_WERROR=ON \
          -DVELMORA_SANITIZE="${VELMORA_SANITIZE:-}"
    cmake --build "$BUILD_DIR" -j "$JOBS"
}

run_tests() {
    # The product ships for case-insensitive file systems: no two paths may differ only by case.
    tests/check-path-case.sh

    # One X server per parallel job; each test process gets its own sandboxed HOME.
    tests/run-ctest.sh "$BUILD_DIR" "$JOBS"

    # Parsers of outside files run under libFuzzer and AddressSanitizer for a bounded time.
    CCACHE_BASEDIR="$ROOT" tests/fuzz/run.sh "$BUILD_DIR/fuzz" "${VELMORA_FUZZ_SECONDS:-30}"
}

case "${1:-}" in
    start) install_missing; build; exec "$BUILD_DIR/bin/Velmora" ;;
    test)  install_missing; build; run_tests ;;
    build) install_missing; build ;;
    *) echo "usage: $0 start|test|build" >&2; exit 64 ;;
esac
