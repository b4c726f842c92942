#!/usr/bin/env bash
# Installs what is missing, builds Quillet and starts the editor; arguments go to quillet.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF -DQUILLET_BENCHMARKS=OFF
cmake --build "$build" -j"$(nproc)"

if [[ ! -x "$build/quillet" ]]; then
    echo "Built the model library. The editor window is not there yet."
    exit 0
fi
exec "$build/quillet" "$@"
