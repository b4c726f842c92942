#!/bin/sh
# Starts the real editor under a virtual X server, types into a file, waits for the recovery
# copy and kills the editor with SIGKILL. Started again on the file, the editor asks whether to
# recover the changes; Return takes the default, Recover, and Ctrl+S saves them.
#
# Usage: recovery.sh QUILLET_BINARY
# Exits 77 (skipped) when the X tools are missing.
set -eu

quillet=$(realpath "$1")
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is missing (packages xvfb, xdotool)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'stop_virtual_display; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
. "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work"
printf 'int x;\n' > "$work/a.cpp"
cd "$work"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb

# Waits up to ten seconds for a window whose name matches $1; prints its id.
window_named() {
    for attempt in $(seq 100); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        sleep 0.1
    done
    echo "FAILED: no window named $1" >&2
    return 1
}

"$quillet" a.cpp > first.log 2>&1 &
editor=$!
window=$(window_named '^a\.cpp$')
sleep 0.5
xdotool windowfocus --sync "$window"
xdotool key End Return
xdotool type --delay 20 "int typed_before_the_kill;"
# The copy is written two seconds after the last key: wait for it, then kill.
for attempt in $(seq 100); do
    grep -qs typed_before_the_kill state/quillet/recovery/*.copy && break
    sleep 0.1
done
kill -9 "$editor"
wait "$editor" 2>/dev/null || true
if ! grep -qs typed_before_the_kill state/quillet/recovery/*.copy; then
    echo "FAILED: no recovery copy was written"
    exit 1
fi
if grep -q typed_before_the_kill a.cpp; then
    echo "FAILED: the file was saved before the kill"
    exit 1
fi

"$quillet" a.cpp > second.log 2>&1 &
editor=$!
question=$(window_named '^Quillet$')
xdotool windowfocus --sync "$question"
xdotool key Return
window=$(window_named '^a\.cpp$')
sleep 0.5
xdotool windowfocus --sync "$window"
xdotool key ctrl+s
for attempt in $(seq 100); do
    grep -q typed_before_the_kill a.cpp && break
    sleep 0.1
done
kill "$editor" 2>/dev/null || true
wait "$editor" 2>/dev/null || true
if ! grep -q typed_before_the_kill a.cpp; then
    echo "FAILED: the recovered text was not saved; the file holds:"
    cat a.cpp second.log
    exit 1
fi
if ls state/quillet/recovery/*.copy > /dev/null 2>&1; then
    echo "FAILED: the copy was not removed by the save"
    exit 1
fi
echo "PASSED"
