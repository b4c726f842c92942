#!/bin/sh
# Starts the real editor under a virtual X server and moves code through the desktop's
# clipboard both ways: blocks selected and copied in the editor arrive in another program
# (xclip) as source text, and text that another program put there is pasted as blocks; bytes
# that are no UTF-8 are refused, and a carriage return alone ends a line.
#
# Usage: clipboard.sh QUILLET_BINARY
# Exits 77 (skipped) when the X tools are missing.
set -eu

quillet=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
for tool in Xvfb xdotool xclip; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is missing (packages xvfb, xdotool, xclip)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'stop_virtual_display; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
. "$(dirname "$0")/virtual_display.sh"
start_virtual_display "$work"
printf 'int a;\nvoid f()\n{\n    x = 1;\n}\n' > "$work/blocks.cpp"

cd "$work"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" \
    XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
"$quillet" blocks.cpp > editor.log 2>&1 &
editor=$!
trap 'kill "$editor" 2>/dev/null || true; wait "$editor" 2>/dev/null || true
      stop_virtual_display; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# Each step waits for what the one before produced: the window, its focus, the clipboard's
# owner, the saved file. A step that never comes fails the checks below.
if ! window=$(find_window blocks.cpp); then
    echo "FAILED: no window named blocks.cpp appeared"
elif ! give_focus "$window"; then
    echo "FAILED: the window never had the focus (the focus is on $(xdotool getwindowfocus))"
else
    # The first two blocks: "int a;" and the function with its body.
    xdotool key --delay 100 shift+Down ctrl+c
    wait_until clipboard_is "$(printf 'int a;\nvoid f()\n{\n    x = 1;\n}')" || true
    xclip -selection clipboard -o > copied.txt 2>/dev/null || true
    # Another program puts text there; it goes in after the cursor's block.
    printf "int g(void);\r\n\tint h;\n" | xclip -selection clipboard -i
    if wait_until clipboard_is "$(printf 'int g(void);\r\n\tint h;')" &&
        give_focus "$window"; then
        xdotool key --delay 100 ctrl+v ctrl+s
        wait_until file_holds blocks.cpp "int h;" || true
    fi
    # Bytes that are no UTF-8 are refused with a message box, which Return closes.
    printf 'int bad;\377\376\n' | xclip -selection clipboard -i
    if wait_until clipboard_is "$(printf 'int bad;\377\376')" &&
        give_focus "$window"; then
        xdotool key ctrl+v
        if message=$(find_window Quillet) && give_focus "$message"; then
            refused=yes
            xdotool key Return
        fi
    fi
    # Carriage returns alone end lines, as for the compilers.
    printf 'int c;\rint d;\r' | xclip -selection clipboard -i
    if wait_until clipboard_is "$(printf 'int c;\rint d;\r')" && give_focus "$window"; then
        xdotool key --delay 100 ctrl+v ctrl+s
        wait_until file_holds blocks.cpp "int d;" || true
    fi
fi

failures=0
check() {  # what, expected file, actual file
    if cmp -s "$2" "$3"; then
        echo "ok: $1"
    else
        echo "FAILED: $1"
        echo "expected:"; cat "$2"
        echo "got:"; cat "$3" 2>/dev/null || echo "(nothing)"
        failures=$((failures + 1))
    fi
}

printf 'int a;\nvoid f()\n{\n    x = 1;\n}\n' > expected_copy.txt
check "the copied blocks reach the other program as source text" expected_copy.txt copied.txt
printf 'int a;\nvoid f()\n{\n    x = 1;\n}\nint g(void);\nint c;\nint d;\nint h;\n' \
    > expected_saved.txt
check "the other program's text is pasted as blocks after the cursor's block, a lone carriage \
return ending a line; bytes that are no UTF-8 are not pasted" expected_saved.txt blocks.cpp
if [ "${refused:-}" = yes ]; then
    echo "ok: bytes that are no UTF-8 are refused with a message"
else
    echo "FAILED: no message refused the bytes that are no UTF-8"
    failures=$((failures + 1))
fi
if [ "$failures" -ne 0 ]; then
    kill -0 "$editor" 2>/dev/null || echo "The editor is no longer running."
    echo "The editor's messages:"
    cat editor.log
fi
[ "$failures" -eq 0 ]
