# Sourced by the end-to-end tests. One virtual X server per test, on a display number that the
# server picks itself, and stopped and waited for when the test ends: with xvfb-run, a server
# started right after another could take the display that the first was still giving up, and
# the editor then found no display at all.
#
# -noreset: by default the server resets when its last client leaves, and a client that connects
# during the reset is turned away. The tests poll with short-lived xdotool calls while the editor
# starts, so the editor could meet a reset and fail with "could not connect to display".

start_virtual_display() {  # FOLDER: where the server's display number and messages go
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$1/display" 2>"$1/xvfb.log" &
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

# The helpers below wait for what a step produces, never for a fixed time, up to a limit long
# enough for a loaded machine (QUILLET_E2E_PATIENCE seconds, 30 by default).

wait_until() {  # COMMAND...: true once the command succeeds, false after the limit
    _limit=$(( ${QUILLET_E2E_PATIENCE:-30} * 10 ))
    _tries=0
    while ! "$@" >/dev/null 2>&1; do
        _tries=$((_tries + 1))
        [ "$_tries" -ge "$_limit" ] && return 1
        sleep 0.1
    done
    return 0
}

find_window() {  # NAME: prints the visible window whose whole title is NAME, once there is one
    _pattern="^$(printf '%s' "$1" | sed 's/[].[*^$]/\\&/g')\$"
    # Twice the usual patience: a program built with the sanitizers starts slowly on a machine
    # that is also compiling.
    wait_until xdotool search --onlyvisible --name "$_pattern" ||
        wait_until xdotool search --onlyvisible --name "$_pattern" || return 1
    xdotool search --onlyvisible --name "$_pattern" | head -n 1
}

has_focus() {  # WINDOW
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

give_focus() {  # WINDOW: without a window manager the window has the keys only once given
    # the focus; asked again until the server says it has it.
    _limit=$(( ${QUILLET_E2E_PATIENCE:-30} * 2 ))
    _tries=0
    until has_focus "$1"; do
        xdotool windowfocus --sync "$1" 2>/dev/null || true
        _tries=$((_tries + 1))
        [ "$_tries" -ge "$_limit" ] && return 1
        sleep 0.5
    done
}

file_holds() {  # FILE TEXT: the file exists and holds the line TEXT
    grep -qxF -- "$2" "$1" 2>/dev/null
}

clipboard_is() {  # TEXT: the clipboard's owner hands over exactly TEXT (a trailing newline aside)
    [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$1" ]
}
