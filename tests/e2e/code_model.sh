#!/bin/sh
# Starts the real editor with the real clangd under a virtual X server. On a file whose
# collapsed "main" calls a name declared nowhere, the red sign shows on main's row; F8 puts
# the cursor on the call's row, where a typed letter lands. On a file with a definition and a
# call of it, Find, Escape and F12 put the cursor on the definition's name, where a typed
# letter lands. Each step waits for what the one before produced: the sign on the screen, a
# change of the status bar, the saved file.
#
# Usage: code_model.sh QUILLET_BINARY
# Exits 77 (skipped) when clangd or the X tools are missing.
set -eu

quillet=$1
for tool in clangd Xvfb xdotool import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is missing (packages clangd, xvfb, xdotool, imagemagick)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'stop_virtual_display; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
. "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work"
printf 'int main()\n{\n    int a = 1;\n    return undefined_name(a);\n}\n' > "$work/problem.cpp"
printf 'int target() { return 1; }  int main() { return target(); }\n' > "$work/target.cpp"

cd "$work"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" \
    XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb

failures=0
fail() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

# Polls `condition` (a shell command) every tenth of a second for up to `seconds`.
wait_for() {  # seconds, condition
    tries=$(($1 * 10))
    while [ "$tries" -gt 0 ]; do
        if eval "$2" >/dev/null 2>&1; then
            return 0
        fi
        tries=$((tries - 1))
        sleep 0.1
    done
    return 1
}

# The red of the error sign, counted in a picture of the window.
red_pixels() {  # window
    import -window "$1" now.png
    convert now.png -fill black +opaque "rgb(210,30,30)" -fill white -opaque "rgb(210,30,30)" \
        -format "%[fx:round(mean*w*h)]" info:
}

# A fingerprint of the status bar: the bottom of the window.
status_bar() {  # window
    import -window "$1" bar.png
    convert bar.png -gravity South -crop 100%x20+0+0 +repage rgb:- | md5sum
}

start_editor() {  # file
    "$quillet" "$1" > "$1.log" 2>&1 &
    editor=$!
    window=""
    for attempt in $(seq 600); do
        window=$(xdotool search --name "^$1$" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "FAILED: no window named $1 appeared"
        cat "$1.log"
        exit 1
    fi
    xdotool windowfocus --sync "$window"
}

stop_editor() {
    kill "$editor" 2>/dev/null || true
    wait "$editor" 2>/dev/null || true
}

# Saves and waits until the file holds `text`.
save_and_expect() {  # file, text, what
    xdotool key ctrl+s
    if wait_for 10 "grep -qF '$2' '$1'"; then
        echo "ok: $3"
    else
        fail "$3: the saved file is"
        cat "$1"
    fi
}

# The status bar once it has taken in the keys sent: the same twice in a row.
settled_status() {  # window
    last=$(status_bar "$1")
    while :; do
        sleep 0.2
        now=$(status_bar "$1")
        [ "$now" = "$last" ] && break
        last=$now
    done
    echo "$now"
}

# 1. The sign of the undeclared name on the collapsed function's row, and F8.
start_editor problem.cpp
if wait_for 60 '[ "$(red_pixels "$window")" -gt 20 ]'; then
    echo "ok: the collapsed function shows the error sign"
    [ -n "${QUILLET_E2E_SHOT:-}" ] && cp now.png "$QUILLET_E2E_SHOT"
else
    fail "no error sign appeared within a minute"
fi
before=$(settled_status "$window")
xdotool key F8
wait_for 10 '[ "$(status_bar "$window")" != "$before" ]' || fail "F8 changed nothing"
xdotool type "Z"
save_and_expect problem.cpp "    Zreturn undefined_name(a);" "F8 reached the call's row"
stop_editor

# 2. Find the call, Escape, F12: the definition's name.
start_editor target.cpp
xdotool key ctrl+f
sleep 0.5
xdotool type --delay 20 "target();"
xdotool key Return Escape
# The server has read the file once it can answer: F12 until the cursor moves.
before=$(settled_status "$window")
moved=no
for attempt in $(seq 60); do
    xdotool key F12
    if wait_for 1 '[ "$(status_bar "$window")" != "$before" ]'; then
        moved=yes
        break
    fi
done
[ "$moved" = yes ] || fail "F12 did not move the cursor within a minute"
xdotool type "Q"
save_and_expect target.cpp "int Qtarget()" "F12 reached the definition's name"
stop_editor

[ "$failures" -eq 0 ]
