#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when two paths of the tree (files or folders) differ only by letter case: on the
# case-insensitive file systems the product ships for they would be one path.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    paths=$(git ls-files --cached --others --exclude-standard)
else
    paths=$(find . -path ./build -prune -o -type f -print | sed 's#^\./##')
fi

# Every file and every folder above it, once each.
clashes=$(printf '%s\n' "$paths" \
    | awk -F/ '{ p = ""; for (i = 1; i <= NF; ++i) { p = (i == 1 ? $i : p "/" $i); print p } }' \
    | sort -u | awk '{ key = tolower($0); if (key in seen) print seen[key] "  <->  " $0; else seen[key] = $0 }')

if [ -n "$clashes" ]; then
    echo "Paths that differ only by letter case:" >&2
    echo "$clashes" >&2
    exit 1
fi
echo "path case check: no two paths differ only by letter case"
