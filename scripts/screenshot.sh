#!/bin/sh
# Makes the README's picture, docs/screenshot.png: the editor under a virtual X server with a
# small C file, every block expanded.
#
# Usage: scripts/screenshot.sh [QUILLET_BINARY]   (default build-dev/quillet)
# Needs the packages xvfb, xdotool and imagemagick.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
quillet=$(cd "$(dirname "${1:-$root/build-dev/quillet}")" && pwd)/$(basename "${1:-quillet}")
work=$(mktemp -d)
editor=""
trap '[ -z "$editor" ] || kill "$editor" 2>/dev/null || true
      stop_virtual_display; rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
. "$root/tests/e2e/virtual_display.sh"
start_virtual_display "$work"

cat > "$work/words.c" <<'SOURCE'
#include <stdio.h>

/* Counts the words of each line it reads. */
static int count_words(const char *line)
{
    int words = 0;
    int inside = 0;
    for (const char *p = line; *p != '\0'; p++)
    {
        if (*p == ' ' || *p == '\n')
        {
            inside = 0;
        }
        else if (!inside)
        {
            inside = 1;
            words++;
        }
    }
    return words;
}

int main(void)
{
    char line[256];
    while (fgets(line, sizeof line, stdin))
    {
        printf("%d\n", count_words(line));
    }
    return 0;
}
SOURCE

cd "$work"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" \
    XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
"$quillet" words.c > editor.log 2>&1 &
editor=$!
window=$(find_window words.c)
give_focus "$window"
# Every block open, the cursor on the first function's name.
xdotool key --delay 50 ctrl+k ctrl+j Down Down Down End
# The picture is complete once two in a row agree.
import -window "$window" shot.png
for attempt in $(seq 20); do
    sleep 0.3
    import -window "$window" next.png
    [ "$(compare -metric AE shot.png next.png null: 2>&1 || true)" = 0 ] && break
    mv next.png shot.png
done
convert shot.png -strip -colors 32 PNG8:"$root/docs/screenshot.png"
echo "written: $root/docs/screenshot.png ($(wc -c < "$root/docs/screenshot.png") bytes)"
