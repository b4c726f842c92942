#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=build-test
# Line tables are all that the sanitizers' reports need: full debug information nearly
# doubles the time that compiling the tests takes.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DQUILLET_SANITIZE=ON -DQUILLET_WERROR=ON -DQUILLET_EXPENSIVE_CHECKS=ON
cmake --build "$build" -j"$(nproc)"

# Qt wants a private runtime directory; the tests draw off screen.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
