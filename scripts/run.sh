#!/usr/bin/env bash
# Installs what is missing, builds Quillet and starts the editor; arguments go to quillet
# (a file to open, or the command line's options), relative to where this was started.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/deps.sh"

build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF \
    -DQUILLET_BENCHMARKS=OFF
cmake --build "$build" -j"$(nproc)"

exec "$build/quillet" "$@"
