#!/usr/bin/env bash
# The quick-save slot across a real restart of the program, as a user meets it: press B on the
# default skin (B becomes current, A is saved), quit, start again, press B again. B must still be
# current: the second press changes nothing, so "qsave_a.q9" is not written over with B's
# settings. Real clicks under an X server with a window manager, against q9sim.
# Usage: quick_save_restart.sh <q9 program> <q9sim program>
# Exits 77 (skipped) when Xvfb, openbox or xdotool is missing.
set -u
program=$(realpath "$1")
simulator=$(realpath "$2")
. "$(dirname "$0")/../support/xsession.sh"
fail() { echo "FAIL: $*"; [ -f "$work/q9.log" ] && tail -n 20 "$work/q9.log"; exit 1; }
xsession_start 1600x900
simulator_start "$simulator" --verbose

data="$work/data"
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
fileA="$data/presets/qsave_a.q9"

# Starts the program and waits until its window shows and it has logged in (its meter request).
start() {
    local requests
    requests=$(grep -c METER_REQ "$work/sim.log")
    (cd "$(dirname "$program")" && HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
        QT_QPA_PLATFORM=xcb Q9_PROCESSOR_PORT="$port" \
        exec "$program" -data "$data" -devname Sim -devip 127.0.0.1) >>"$work/q9.log" 2>&1 &
    q9pid=$!
    window=
    for _ in $(seq 400); do
        kill -0 "$q9pid" 2>/dev/null || fail "the program ended at start-up"
        window=$(xdotool search --onlyvisible --name '^Q9$' 2>/dev/null | head -n1)
        [ -n "$window" ] && [ "$(grep -c METER_REQ "$work/sim.log")" -gt "$requests" ] && return 0
        sleep 0.05
    done
    fail "no window on line"
}

# Clicks the default skin's QSAVEA or QSAVEB button (skin positions 1036 and 1092, 178).
press() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + $1 + 20)) $((Y + 178 + 10)) click 1
}

# Presses a button until the file appears: a window that has only just been mapped may miss the
# first click. True when it appeared.
press_until() {
    for _ in $(seq 10); do
        press "$1"
        for _ in $(seq 40); do
            [ -f "$2" ] && return 0
            sleep 0.05
        done
    done
    return 1
}

stop() {
    xdotool windowactivate "$window" 2>/dev/null
    xdotool key alt+F4
    for _ in $(seq 200); do
        kill -0 "$q9pid" 2>/dev/null || { wait "$q9pid"; q9pid=; return 0; }
        sleep 0.05
    done
    fail "the program did not exit"
}

fileB="$data/presets/qsave_b.q9"
start
# B saves the live settings into A; pressing B again while B is current does nothing.
press_until 1092 "$fileA" || fail "pressing B did not save slot A"
[ -f "$fileB" ] && fail "slot B was written while A was current"
before=$(stat -c '%i %y' "$fileA")
stop

start
press 1092
# A, with B current, saves B: the clicks land, and B was the current slot. The program handles
# the presses in turn, so once B's file is there a write of A by the press on B would have shown.
press_until 1036 "$fileB" || fail "pressing A after the restart did not save slot B"
[ "$before" = "$(stat -c '%i %y' "$fileA")" ] ||
    fail "after a restart, pressing B (or A) wrote slot A over"
stop
echo "B stayed current across the restart"
