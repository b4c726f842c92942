#!/bin/sh
# Starts the real editor under a virtual X server as a new user would use it: Ctrl+H, the text
# to find, Tab, the replacement, Ctrl+Alt+Enter to replace all; Escape, Ctrl+/ to comment the
# cursor's block, Ctrl+S. Then two files given at once open in two windows.
#
# Usage: replace_and_comment.sh QUILLET_BINARY
# Exits 77 (skipped) when the X tools are missing.
set -eu

quillet=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is missing (packages xvfb, xdotool)"
        exit 77
    fi
done

work=$(mktemp -d)
editors=""
trap 'for pid in $editors; do kill "$pid" 2>/dev/null || true; done
      stop_virtual_display; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
. "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work"
printf 'int total;\nvoid f()\n{\n    total = 1;\n}\n' > "$work/sums.c"
printf 'int two;\n' > "$work/two.c"
printf 'int three;\n' > "$work/three.c"

cd "$work"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" \
    XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
"$quillet" sums.c > editor.log 2>&1 &
editors=$!

failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

# Each step waits for what the one before produced.
if window=$(find_window sums.c) && give_focus "$window"; then
    xdotool key ctrl+h
    # The bar takes the keys: the focus stays in the window, on its Find field.
    xdotool type --delay 20 "total"
    xdotool key Tab
    xdotool type --delay 20 "sum"
    xdotool key ctrl+alt+Return Escape ctrl+slash ctrl+s
    wait_until file_holds sums.c "// int sum;" || true
    printf '// int sum;\nvoid f()\n{\n    sum = 1;\n}\n' > expected.c
    cmp -s expected.c sums.c || {
        fail "Replace All and Toggle comment, then Save"
        cat sums.c
    }
else
    fail "no window named sums.c took the focus"
fi

# Each file in a window of its own, each window a process of its own.
"$quillet" two.c three.c > several.log 2>&1 &
editors="$editors $!"
if two=$(find_window two.c) && three=$(find_window three.c); then
    editors="$editors $(xdotool getwindowpid "$three" 2>/dev/null || true)"
    [ "$(xdotool getwindowpid "$two")" != "$(xdotool getwindowpid "$three")" ] ||
        fail "the two windows are one process"
else
    fail "two.c and three.c did not both open in windows"
fi

if [ "$failures" -eq 0 ]; then
    echo "ok: Replace All, Toggle comment and Save in the window; two files, two windows"
else
    cat editor.log several.log
fi
[ "$failures" -eq 0 ]
