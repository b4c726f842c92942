#!/bin/bash
# Starts and ends the editor many times under a virtual X server, as a session does that
# ends it with SIGTERM: each start is ended 0.3 s later and the next one follows 0.3 s after,
# in turn without a file, with one, with two, and with a full path, with a fold store that
# names the file. Prints every run that did not end by SIGTERM or that wrote to standard
# error (a sanitizer's report, an abort), and a count.
#
# Usage: bash scripts/start-stop.sh QUILLET_BINARY [RUNS]   (default 1000; build-test's
# binary runs under the sanitizers)
set -u
binary=$(realpath "$1")
scripts=$(dirname "$(realpath "$0")")
count=${2:-1000}
work=$(mktemp -d)
cd "$work"
. "$scripts/../tests/e2e/virtual_display.sh"
trap 'stop_virtual_display; rm -rf "$work"' EXIT
start_virtual_display "$work" || exit 1
export XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf 'int main()\n{\n    if (x)\n    {\n        y();\n    }\n    return 0;\n}\n' > a.cpp
mkdir -p state/quillet
nanoseconds=$(stat -c '%y' a.cpp | sed 's/.*\.\([0-9]*\) .*/\1/; s/^0*//')
printf 'quillet-folds 1\n%s\t%s\t%s\t3\t2\t0-1\t1\t0\t0\t0\t%s\n' "$(stat -c %s a.cpp)" \
    "$(stat -c %Y a.cpp)" "${nanoseconds:-0}" "$(realpath a.cpp)" > state/quillet/folds
bad=0
for i in $(seq "$count"); do
    case $((i % 4)) in
        0) files=() ;;
        1) files=(a.cpp) ;;
        2) files=(a.cpp b.cpp) ;;
        3) files=("$work/a.cpp") ;;
    esac
    "$binary" "${files[@]}" > out 2> errors &
    editor=$!
    sleep 0.3
    kill -TERM "$editor" 2>/dev/null
    wait "$editor"
    status=$?
    if [ "$status" != 143 ] || [ -s errors ]; then
        bad=$((bad + 1))
        echo "run $i (files: ${files[*]}): exit status $status"
        head -c 3000 errors
    fi
    sleep 0.3
done
echo "$count runs, $bad unexpected"
[ "$bad" = 0 ]
