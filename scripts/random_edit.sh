#!/usr/bin/env bash
# Plays random editing sessions with new seeds, for MINUTES minutes (60 when not given), in
# the sanitizer build of scripts/test.sh. Every failing seed is printed with the shortest
# session that still fails the same way. Further options go to random_editing_run:
# --seed FIRST, --steps N (per session), --batch K (seeds per child process), --failures F.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=build-test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLET_SANITIZE=ON -DQUILLET_WERROR=ON -DQUILLET_EXPENSIVE_CHECKS=ON
cmake --build "$build" -j"$(nproc)" --target random_editing_run

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
minutes="${1:-60}"
shift || true
exec nice -n 19 "$build/tests/random_editing_run" --minutes "$minutes" "$@"
