# Shared by the tests that drive the real program under an X server with a window manager.
# Source it after "set -u"; then:
#   xsession_start WIDTHxHEIGHT   checks for Xvfb, openbox and xdotool (exit 77, skipped, when one
#                                 is missing), makes the private folder $work, starts an X server
#                                 on a free display (start_xvfb of tests/app/xvfb.sh) with openbox
#                                 on it and exports DISPLAY;
#   simulator_start PROGRAM [OPTIONS...]
#                                 starts q9sim on a free loopback port and sets $port.
# Everything they start, and $q9pid when a test sets it, ends when the script exits, and $work is
# removed.

xsession_cleanup() {
    [ -n "${q9pid:-}" ] && kill -9 "$q9pid" 2>/dev/null
    [ -n "${simpid:-}" ] && kill "$simpid" 2>/dev/null
    [ -n "${wmpid:-}" ] && kill "$wmpid" 2>/dev/null
    [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null
    wait 2>/dev/null
    [ -n "${work:-}" ] && rm -rf "$work"
}

. "$(dirname "${BASH_SOURCE[0]}")/../app/xvfb.sh"

xsession_start() {
    local tool
    for tool in Xvfb openbox xdotool; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    work=$(mktemp -d)
    trap xsession_cleanup EXIT
    start_xvfb "$work" "$1x24" || exit 1
    openbox >"$work/openbox.log" 2>&1 &
    wmpid=$!
    sleep 0.5
}

simulator_start() {
    local program=$1
    shift
    "$program" --port 0 "$@" >"$work/sim.out" 2>"$work/sim.log" &
    simpid=$!
    port=
    for _ in $(seq 200); do
        port=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$work/sim.out")
        [ -n "$port" ] && return 0
        sleep 0.05
    done
    echo "q9sim did not start"
    exit 1
}
