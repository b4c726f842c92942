# Sourced by the end-to-end tests. One virtual X server per test, on a display number that the
# server picks itself, and stopped and waited for when the test ends: with xvfb-run, a server
# started right after another could take the display that the first was still giving up, and
# the editor then found no display at all.

start_virtual_display() {  # FOLDER: where the server's display number and messages go
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    xvfb_pid=$!
    for attempt in $(seq 200); do
        [ -s "$1/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -s "$1/display" ]; then
        echo "FAILED: the virtual X server did not start"
        cat "$1/xvfb.log"
        return 1
    fi
    DISPLAY=:$(head -n 1 "$1/display")
    # xdotool reads the text it types in the locale's encoding, and a bare machine may have
    # none: without it, every character beyond ASCII is refused.
    LC_ALL=C.UTF-8
    export DISPLAY LC_ALL
}

stop_virtual_display() {
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}
