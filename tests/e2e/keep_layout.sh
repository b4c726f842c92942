#!/bin/sh
# Starts the real editor under a virtual X server with a settings file that keeps the layout
# of unedited code, on a file indented with tabs and with braces at the ends of the header
# lines. Go to Line, Home, a typed letter and Ctrl+S must change exactly that line of the
# file. Each step waits for what the one before produces (a window, the saved file).
#
# Usage: keep_layout.sh QUILLET_BINARY
# Exits 77 (skipped) when the X tools are missing. Set QUILLET_E2E_SHOT to a path to keep a
# screenshot taken after the save.
set -eu

quillet=$1
for tool in Xvfb xdotool import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is missing (packages xvfb, xdotool, imagemagick)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'stop_virtual_display; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
mkdir -p "$work/config/quillet"
printf '[Save]\nkeepLayout=true\n' > "$work/config/quillet/quillet.conf"
. "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work"
printf '%s\n' \
    '/* A file in its own layout. */' \
    'static int count(const char *s) {' \
    '	int n = 0;' \
    '	while (*s) {' \
    '		if (*s++ == '"'"' '"'"') {' \
    '			n++;' \
    '		} else {' \
    '			continue;' \
    '		}' \
    '	}' \
    '	return n;' \
    '}' > "$work/kept.c"
cp "$work/kept.c" "$work/original.c"

# No window manager runs: the window gets the keys only once it is given the focus.
cd "$work"
XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" \
    QT_QPA_PLATFORM=xcb QUILLET="$quillet" sh -c '
        wait_for_window() {  # NAME: prints the window, or nothing after a minute
            for attempt in $(seq 600); do
                found=$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)
                [ -n "$found" ] && { echo "$found"; return; }
                sleep 0.1
            done
        }
        "$QUILLET" kept.c > editor.log 2>&1 &
        editor=$!
        window=$(wait_for_window "^kept\.c$")
        if [ -n "$window" ]; then
            xdotool windowfocus --sync "$window"
            xdotool key ctrl+g
            dialog=$(wait_for_window "^Go to Line$")
            if [ -n "$dialog" ]; then
                xdotool windowfocus --sync "$dialog"
                xdotool key ctrl+a
                xdotool type "8"
                xdotool key Return
                # The dialog is gone once the tree has the keys again.
                for attempt in $(seq 600); do
                    xdotool search --name "^Go to Line$" >/dev/null 2>&1 || break
                    sleep 0.1
                done
                xdotool windowfocus --sync "$window"
                xdotool key Home
                xdotool type "x"
                xdotool key ctrl+s
                for attempt in $(seq 600); do
                    cmp -s kept.c original.c || break
                    sleep 0.1
                done
                import -window root shot.png
            fi
        fi
        kill "$editor" 2>/dev/null || true
        wait "$editor" 2>/dev/null || true
    '

if [ -n "${QUILLET_E2E_SHOT:-}" ] && [ -s shot.png ]; then
    cp shot.png "$QUILLET_E2E_SHOT"
fi
if cmp -s kept.c original.c; then
    echo "FAILED: the file was not saved"
    cat editor.log
    exit 1
fi
# Exactly line 8 differs, with the letter before its text and the tabs it had.
expected=$(sed '8s/^\t\t\tcontinue;/\t\t\txcontinue;/' original.c)
if [ "$(cat kept.c)" = "$expected" ]; then
    echo "ok: only line 8 changed"
else
    echo "FAILED: the saved file differs elsewhere:"
    diff original.c kept.c || true
    exit 1
fi
