#!/usr/bin/env bash
# Leaves the real program through its menu, as a user does: right-click, "File", "Exit", with
# real mouse clicks under an X server with a window manager. Every run must end with status 0.
# Usage: exit_through_menu.sh <q9 program> [runs]
# Exits 77 (skipped) when Xvfb, openbox or xdotool is missing.
set -u
program=$(realpath "$1")
runs=${2:-20}
. "$(dirname "$0")/../support/xsession.sh"
xsession_start 1024x768

# A copy in a folder of its own: the program takes its skins from the folder it lies in, and
# this one has none, so the window is the built-in skin with its background free for the
# right-click.
cp "$program" "$work/q9"
program="$work/q9"

# Waits until a visible window of the program matches; prints its id.
wait_window() {
    local id
    for _ in $(seq 200); do
        kill -0 "$q9pid" 2>/dev/null || return 1
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

geometry_of() {
    xdotool getwindowgeometry --shell "$1"
}

failures=0
for run in $(seq "$runs"); do
    mkdir -p "$work/home$run" "$work/run$run"
    chmod 700 "$work/run$run"
    (cd "$work" && HOME="$work/home$run" XDG_RUNTIME_DIR="$work/run$run" QT_QPA_PLATFORM=xcb exec "$program") >"$work/q9-$run.log" 2>&1 &
    q9pid=$!
    main=$(wait_window '^Q9$') || { echo "run $run: no main window"; failures=$((failures + 1)); kill "$q9pid" 2>/dev/null; wait "$q9pid"; q9pid=; continue; }
    sleep 0.5; main=$(wait_window "^Q9$"); eval "$(geometry_of "$main")"; [ -n "${Q9_TRACE:-}" ] && echo "main $main $X $Y $WIDTH $HEIGHT"
    cx=$((X + WIDTH / 2)); cy=$((Y + HEIGHT / 2))
    # A window that has only just been mapped may miss the first click: try a few times.
    sub=
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove "$cx" "$cy" click 3
        sleep 0.3
        # "File" is the first entry of the pop-up, which opens at the pointer.
        xdotool mousemove $((cx + 20)) $((cy + 8))
        sleep 0.5
        # The sub-menu opens beside it: the right-most visible pop-up; "Exit" is its last entry.
        best=-1
        for w in $(xdotool search --onlyvisible --class '^q9$' 2>/dev/null); do
            [ "$w" = "$main" ] && continue
            eval "$(geometry_of "$w")"
            if [ "$X" -gt "$best" ]; then best=$X; sub=$w; fi
        done
        [ "$best" -gt "$cx" ] && break
        sub=
        xdotool key Escape Escape
    done
    if [ -z "$sub" ]; then
        echo "run $run: the File sub-menu did not open"
        failures=$((failures + 1)); kill "$q9pid"; wait "$q9pid"; q9pid=; continue
    fi
    eval "$(geometry_of "$sub")"
    xdotool mousemove $((X + 30)) $((Y + HEIGHT - 10))
    sleep 0.2
    xdotool click 1
    status=
    for _ in $(seq 200); do
        if ! kill -0 "$q9pid" 2>/dev/null; then break; fi
        sleep 0.05
    done
    if kill -0 "$q9pid" 2>/dev/null; then
        echo "run $run: the program did not exit"
        kill -9 "$q9pid"; wait "$q9pid"; q9pid=
        failures=$((failures + 1)); continue
    fi
    wait "$q9pid"; status=$?; q9pid=
    if [ "$status" -ne 0 ]; then
        echo "run $run: exit status $status"; tail -n 20 "$work/q9-$run.log"
        failures=$((failures + 1))
    fi
done
echo "$runs runs, $failures failed"
[ "$failures" -eq 0 ]
