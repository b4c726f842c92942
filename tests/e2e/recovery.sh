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

# Each step waits for what the one before produced: the window, its focus, the copy, the
# question, the saved file.
copy_holds_the_typing() {
    grep -qs typed_before_the_kill state/quillet/recovery/*.copy
}

"$quillet" a.cpp > first.log 2>&1 &
editor=$!
if ! window=$(find_window a.cpp) || ! give_focus "$window"; then
    echo "FAILED: the window of a.cpp did not appear or never had the focus"
    cat first.log
    exit 1
fi
xdotool key End Return
xdotool type --delay 20 "int typed_before_the_kill;"
# The copy is written two seconds after the last key: wait for it, then kill.
wait_until copy_holds_the_typing || true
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
if ! question=$(find_window Quillet) || ! give_focus "$question"; then
    echo "FAILED: no question about the unsaved changes appeared"
    cat second.log
    exit 1
fi
xdotool key Return
if ! window=$(find_window a.cpp) || ! give_focus "$window"; then
    echo "FAILED: the window of a.cpp did not appear after the question, or never had the focus"
    cat second.log
    exit 1
fi
xdotool key ctrl+s
wait_until file_holds a.cpp "int typed_before_the_kill;" || true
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
