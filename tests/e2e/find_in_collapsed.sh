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

# No window manager runs: the window gets the keys only once it is given the focus.
cd "$work"
XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb \
    QUILLET="$quillet" sh -c '
        "$QUILLET" found.c > editor.log 2>&1 &
        editor=$!
        window=""
        for attempt in $(seq 100); do
            window=$(xdotool search --name "^found\.c$" 2>/dev/null | head -n 1 || true)
            [ -n "$window" ] && break
            sleep 0.1
        done
        if [ -n "$window" ]; then
            sleep 1
            xdotool windowfocus --sync "$window"
            xdotool key ctrl+f
            sleep 0.5
            xdotool type --delay 20 "hidden_name"
            xdotool key Return
            sleep 1
            import -window root shot.png
            # Back to the tree, F3 finds the next match, on the return line, and Shift+F3 the
            # first one again; what is typed goes in front of each.
            xdotool key Escape
            sleep 0.3
            xdotool key F3
            sleep 0.3
            xdotool type "B"
            xdotool key shift+F3
            sleep 0.3
            xdotool type "A"
            # Ctrl+G 1 goes to the first line.
            xdotool key ctrl+g
            sleep 1
            xdotool type "1"
            xdotool key Return
            sleep 0.5
            xdotool type "C"
            # The Cyrillic word, in capitals; the bar keeps "Match case" off.
            xdotool key ctrl+f
            sleep 0.5
            xdotool type --delay 20 "ПРИВЕТ"
            xdotool key Return
            sleep 0.5
            xdotool key Escape
            sleep 0.3
            xdotool type "D"
            xdotool key ctrl+s
            sleep 1
            xdotool getwindowgeometry --shell "$window" > geometry
        fi
        kill "$editor" 2>/dev/null || true
        wait "$editor" 2>/dev/null || true
    '

if [ ! -s shot.png ]; then
    echo "FAILED: no window named found.c appeared"
    cat editor.log
    exit 1
fi
if [ -n "${QUILLET_E2E_SHOT:-}" ]; then
    cp shot.png "$QUILLET_E2E_SHOT"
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

# The highlight's light yellow (RGB FF FF 80) is on the screen: the match's row is shown.
. ./geometry
yellow=$(convert shot.png -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -fill black \
    +opaque "#FFFF80" -fill white -opaque "#FFFF80" -format "%[fx:round(mean*w*h)]" info:)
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
