#!/usr/bin/env bash
# Saves every C and C++ file of a corpus with the layout of unedited code kept: with no edit
# each must come back byte for byte; with one random edit, only the edited statement's lines
# may differ and the code must be what the canonical writer makes. Too long for every test
# run; run it by hand after changes to the writer or the analysis.
#
# Usage: scripts/kept-layout-corpus.sh [FOLDER] [SEED]    (default /work/corpus, 27)
set -euo pipefail
folder=${1:-/work/corpus}
seed=${2:-27}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLET_BUILD:-$here/build-dev}
cmake --build "$build" --target test_document -j2 >/dev/null
QUILLET_KEPT_CORPUS=$folder QUILLET_SEED=$seed "$build/tests/test_document" \
    --gtest_filter='KeptLayout.RealFiles*:KeptLayout.RandomEdits*' --gtest_brief=1
