#!/bin/sh
# Starts the real editor under a virtual X server on a small file, photographs the screen and
# checks that the window shows the file as the tree: the function's block with its marker in
# the first row, and the file's name as the window's title. Then types characters beyond
# ASCII into a UTF-8 file, as a user does, saves it, and checks the bytes written.
#
# Usage: editor_window.sh QUILLET_BINARY
# Exits 77 (skipped) when the X tools are missing. Set QUILLET_E2E_SHOT to a path to keep the
# screenshot.
set -eu

quillet=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
for tool in Xvfb xdotool import convert compare xmodmap; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is missing (packages xvfb, xdotool, imagemagick, x11-xserver-utils)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'stop_virtual_display; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
. "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work"
printf 'int main()\n{\n    return 0;\n}\n' > "$work/small.cpp"

# No window manager runs, so the window sits at the screen's top left, without a frame.
cd "$work"
XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb \
    QUILLET="$quillet" \
    sh -c '
        "$QUILLET" small.cpp > editor.log 2>&1 &
        editor=$!
        window=""
        for attempt in $(seq 600); do
            window=$(xdotool search --name "^small\.cpp$" 2>/dev/null | head -n 1 || true)
            [ -n "$window" ] && break
            sleep 0.1
        done
        if [ -n "$window" ]; then
            # The picture is complete once two screenshots in a row agree.
            import -window root shot.png
            for attempt in $(seq 20); do
                sleep 0.3
                import -window root next.png
                differences=$(compare -metric AE shot.png next.png null: 2>&1 || true)
                mv next.png shot.png
                [ "$differences" = 0 ] && break
            done
            xdotool getwindowname "$window" > title
            xdotool getwindowgeometry --shell "$window" > geometry
        fi
        kill "$editor" 2>/dev/null || true
        wait "$editor" 2>/dev/null || true
    '

if [ ! -s shot.png ]; then
    echo "FAILED: no window named small.cpp appeared"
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

check "the window's title is the file's name" "small.cpp" "$(cat title)"

# The window is the client area under Qt's menu bar. At its start size (design size 664 x 556
# outside, snapped to 79 columns and 24 rows: 662 x 549) the client area is 654 x 503.
. ./geometry
check "client width" 654 "$WIDTH"
menu=$((HEIGHT - 503))
if [ "$menu" -lt 10 ] || [ "$menu" -gt 60 ]; then
    echo "FAILED: the window is $WIDTH x $HEIGHT; no menu bar height fits"
    exit 1
fi

# The colour of the screen pixel at client coordinates (x, y), as RRGGBB.
pixel() {
    convert shot.png -crop "1x1+$((X + $1))+$((Y + menu + $2))" +repage -depth 8 txt:- |
        tail -n 1 | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1 | tr -d '#' | tr a-f A-F
}

# Row 1 (top at y 33) holds "int main()", a collapsed top-level block: its marker starts at
# x 2 with a black box (parent colour: the root's), a plus sign and a closed folder in the
# block's own colour, its text at column 4.
check "grey frame line at the left edge" 808080 "$(pixel 0 60)"
check "separator dots above the first row" E0E0E0 "$(pixel 2 33)"
check "no dot between them" FFFFFF "$(pixel 3 33)"
check "the box's top left corner" 000000 "$(pixel 3 38)"
check "the box's bottom right corner" 000000 "$(pixel 11 46)"
check "inside the box" FFFFFF "$(pixel 4 39)"
own=$(pixel 7 42)
case "$own" in
    FFFFFF | 000000 | "")
        echo "FAILED: the plus sign's centre is $own"
        failures=$((failures + 1))
        ;;
    *) echo "ok: the plus sign is drawn ($own)" ;;
esac
check "the plus sign's upright" "$own" "$(pixel 7 40)"
check "the folder in the block's colour" "$own" "$(pixel 24 42)"
check "the folder's shadow" 000000 "$(pixel 24 47)"
ink=0
for y in 36 38 40 42 44 46; do
    for x in 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49; do
        [ "$(pixel "$x" "$y")" != FFFFFF ] && ink=$((ink + 1))
    done
done
if [ "$ink" -gt 0 ]; then
    echo "ok: text at column 4 ($ink dark pixels)"
else
    echo "FAILED: no text at column 4 of the first row"
    failures=$((failures + 1))
fi
check "nothing drawn right of the short text" FFFFFF "$(pixel 300 40)"

# Typing into a UTF-8 file: an accented letter (2 bytes), a Chinese character (3 bytes, two
# cells wide) and an emoji (4 bytes) after the end of a comment, then Ctrl+S.
printf '// \302\265s\n' > typed.cpp
printf '// \302\265s\303\251\344\270\255\360\237\230\200\n' > expected.cpp
# The keyboard has no keys for these characters. Left to itself, xdotool binds each to a spare
# key for a moment and takes the binding back at once, and an editor busy elsewhere may read the
# keyboard map only after that, when the key brings nothing. Bound for good before the editor
# starts, they are keys like any other.
spare=$(xmodmap -pke | awk '$NF == "=" && $2 > 8 { print $2 }' | tail -n 3)
set -- $spare
xmodmap -e "keycode $1 = eacute" -e "keycode $2 = U4E2D" -e "keycode $3 = U1F600"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb
"$quillet" typed.cpp > typed.log 2>&1 &
editor=$!
trap 'kill "$editor" 2>/dev/null || true; wait "$editor" 2>/dev/null || true
      stop_virtual_display; rm -rf "$work"' EXIT

saved_state() {  # FILE: changes with every save, which writes a new file in the old one's place
    stat -c '%i %z' "$1" 2>/dev/null
}
file_differs_from() {  # FILE STATE
    [ "$(saved_state "$1")" != "$2" ]
}
# Should a key still be lost: the Save that follows is handled after the key, so a file saved
# without the character means that it was lost, and it is typed again.
type_and_save() {  # CHARACTER, the file's text with it, the file's text before it
    for attempt in 1 2 3 4 5; do
        _before=$(saved_state typed.cpp)
        xdotool type "$1"
        xdotool key ctrl+s
        wait_until file_differs_from typed.cpp "$_before" || return 1
        [ "$(cat typed.cpp)" = "$2" ] && return 0
        [ "$(cat typed.cpp)" = "$3" ] || return 1
    done
    return 1
}

if window=$(find_window typed.cpp) && give_focus "$window"; then
    xdotool key End
    so_far='// \302\265s'
    for character in '\303\251' '\344\270\255' '\360\237\230\200'; do
        before=$(printf "$so_far")
        so_far="$so_far$character"
        type_and_save "$(printf "$character")" "$(printf "$so_far")" "$before" || break
    done
else
    echo "FAILED: the window of typed.cpp did not appear or never had the focus"
fi
if cmp -s typed.cpp expected.cpp; then
    echo "ok: the characters typed into a UTF-8 file are saved as their UTF-8 bytes"
else
    echo "FAILED: the saved file holds $(od -An -tx1 typed.cpp | tr -s ' \n' ' '), expected" \
        "$(od -An -tx1 expected.cpp | tr -s ' \n' ' ')"
    cat typed.log
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
