#!/bin/sh
# Starts the real editor under a virtual X server on a file whose every body is collapsed,
# finds a name that stands deep inside them with Ctrl+F, and checks that the match is shown
# highlighted, and that after Escape gives the keys back to the tree F3, Shift+F3 and Ctrl+G
# reach their commands: the keys typed afterwards land where they should, as the saved file
# shows. Last, a word in Cyrillic letters typed in the other case is found in a UTF-8 line
# after characters of two bytes, and a letter typed there lands before it.
#
# Usage: find_in_collapsed.sh QUILLET_BINARY
# Exits 77 (skipped) when the X tools are missing. Set QUILLET_E2E_SHOT to a path to keep the
# screenshot taken while the match is highlighted.
set -eu

quillet=$1
for tool in Xvfb xdotool import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is missing (packages xvfb, xdotool, imagemagick)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'stop_virtual_display; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
. "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work"
cat > "$work/found.c" <<'SOURCE'
int main(void)
{
    int total = 0;
    for (int i = 0; i < 10; i++)
    {
        if (i % 2)
        {
            hidden_name = i;
        }
    }
    return hidden_name;
}
// Jürgen: Привет, 中文
SOURCE

# No window manager runs: the window gets the keys only once it is given the focus. The keys
# go into one queue that the editor reads in order, so they need no pauses between them; a
# step waits only where a new window (the Go to Line dialog) has to appear, and for what a
# step produces (the highlight on the screen, the saved file).
cd "$work"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" \
    XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
case $quillet in /*) ;; *) quillet=$OLDPWD/$quillet ;; esac
"$quillet" found.c > editor.log 2>&1 &
editor=$!
trap 'kill "$editor" 2>/dev/null || true; wait "$editor" 2>/dev/null || true
      stop_virtual_display; rm -rf "$work"' EXIT

# The light yellow of a highlighted match (RGB FF FF 80), counted in the window's picture.
yellow_pixels() {
    import -window "$window" shot.png 2>/dev/null || return 1
    convert shot.png -fill black +opaque "#FFFF80" -fill white -opaque "#FFFF80" \
        -format "%[fx:round(mean*w*h)]" info:
}
highlighted() {
    [ "$(yellow_pixels)" -gt 100 ]
}

if window=$(find_window found.c) && give_focus "$window"; then
    xdotool key ctrl+f
    xdotool type --delay 20 "hidden_name"
    xdotool key Return
    wait_until highlighted || true
    cp shot.png first.png 2>/dev/null || true
    # Back to the tree, F3 finds the next match, on the return line, and Shift+F3 the first
    # one again; what is typed goes in front of each.
    xdotool key Escape F3
    xdotool type "B"
    xdotool key shift+F3
    xdotool type "A"
    # Ctrl+G 1 goes to the first line, once the dialog has the keys.
    xdotool key ctrl+g
    if dialog=$(find_window "Go to Line") && give_focus "$dialog"; then
        xdotool type "1"
        xdotool key Return
        wait_until has_focus "$window" || give_focus "$window" || true
    fi
    xdotool type "C"
    # The Cyrillic word, in capitals; the bar keeps "Match case" off. xdotool types a
    # character beyond the keyboard's map by changing the map for it, which a busy editor
    # may read too late: the word is typed again (over itself) until its match shows.
    xdotool key ctrl+f
    for attempt in 1 2 3 4 5; do
        xdotool key ctrl+a
        xdotool type --delay 100 "ПРИВЕТ"
        xdotool key Return
        QUILLET_E2E_PATIENCE=5 wait_until highlighted && break
    done
    xdotool key Escape
    xdotool type "D"
    xdotool key ctrl+s
    wait_until file_holds found.c "// Jürgen: DПривет, 中文" || true
fi

if [ ! -s first.png ]; then
    echo "FAILED: no window named found.c appeared"
    cat editor.log
    exit 1
fi
if [ -n "${QUILLET_E2E_SHOT:-}" ]; then
    cp first.png "$QUILLET_E2E_SHOT"
fi

failures=0
check() {  # what, expected, actual
    if [ "$2" = "$3" ]; then
        echo "ok: $1"
    else
        echo "FAILED: $1: expected $2, got $3"
        failures=$((failures + 1))
    fi
}

# The highlight's light yellow is on the screen: the match's row is shown.
yellow=$(convert first.png -fill black +opaque "#FFFF80" -fill white -opaque "#FFFF80" \
    -format "%[fx:round(mean*w*h)]" info:)
if [ "$yellow" -gt 100 ]; then
    echo "ok: the match is highlighted ($yellow pixels)"
else
    echo "FAILED: no highlighted match on the screen ($yellow pixels)"
    failures=$((failures + 1))
fi

check "typed at the next match, found with F3" "    return Bhidden_name;" "$(sed -n 11p found.c)"
check "typed at the match in the collapsed bodies, found again with Shift+F3" \
    "            Ahidden_name = i;" "$(sed -n 8p found.c)"
check "typed at line 1, reached with Ctrl+G" "Cint main(void)" "$(sed -n 1p found.c)"
check "typed at a word found in either case after characters of many bytes" \
    "// Jürgen: DПривет, 中文" "$(sed -n 13p found.c)"

[ "$failures" -eq 0 ]
