#!/usr/bin/env bash
# Closes the real program through the window manager (Alt+F4) the moment its window appears, as
# an impatient user does, many times. Every run must end the program: a close that lands while
# start-up hands over from the splash must not leave a process without a window.
# The program goes on line to q9sim at start-up, as a user's usually does.
# Usage: close_at_start.sh <q9 program> <q9sim program> [runs]
# Exits 77 (skipped) when Xvfb, openbox or xdotool is missing.
set -u
program=$(realpath "$1")
simulator=$(realpath "$2")
runs=${3:-20}
. "$(dirname "$0")/../support/xsession.sh"
xsession_start 1400x900
simulator_start "$simulator"

failures=0
for run in $(seq "$runs"); do
    mkdir -p "$work/home$run" "$work/run$run"
    chmod 700 "$work/run$run"
    # At the lowest priority, as on a busy machine, where start-up is slow enough for a close
    # to land while it is still under way.
    (cd "$(dirname "$program")" && HOME="$work/home$run" XDG_RUNTIME_DIR="$work/run$run" \
        QT_QPA_PLATFORM=xcb Q9_PROCESSOR_PORT="$port" \
        exec nice -n 19 "$program" -data "$work/data$run" -devname Sim -devip 127.0.0.1) \
        >"$work/q9-$run.log" 2>&1 &
    q9pid=$!
    # Spread the first close over the first moments after the window shows, when start-up is
    # still handing over from the splash.
    delay=${Q9_CLOSE_DELAY_MS:-$(( (run * 7) % 60 ))}
    closed_at=
    gone_since=
    ended=
    for step in $(seq 3000); do
        if ! kill -0 "$q9pid" 2>/dev/null; then
            ended=1
            break
        fi
        id=$(xdotool search --onlyvisible --name '^Q9$' 2>/dev/null | head -n1)
        if [ -n "$id" ]; then
            gone_since=
            if [ -z "$closed_at" ]; then
                sleep "0.$(printf '%03d' "$delay")"
                closed_at=$step
            fi
            # Closed again while the window stays: the first close may have met the splash.
            if [ $(( (step - closed_at) % 25 )) -eq 0 ]; then
                xdotool windowactivate "$id" 2>/dev/null
                xdotool key alt+F4 2>/dev/null
            fi
        elif [ -n "$closed_at" ]; then
            gone_since=${gone_since:-$step}
            # No window for thirty seconds and still running: it will never end by itself. (At
            # the lowest priority beside a busy test suite, an ordinary teardown that writes the
            # settings can take several seconds.)
            [ $((step - gone_since)) -ge 1500 ] && break
        fi
        sleep 0.02
    done
    if [ -z "$ended" ]; then
        if [ -z "$closed_at" ]; then
            state="its window never showed"
        elif [ -n "$gone_since" ]; then
            state="its window was gone for $(( (step - gone_since) / 50 )) s"
        else
            state="its window stayed through every close"
        fi
        echo "run $run (close after ${delay} ms): the program did not exit; $state"
        # Where it waits, for whoever reads the failure.
        if command -v gdb >/dev/null 2>&1; then
            gdb -p "$q9pid" -batch -ex "thread apply all bt 12" 2>/dev/null |
                grep -E '^(Thread|#)' | head -n 80
        fi
        tail -n 20 "$work/q9-$run.log"
        failures=$((failures + 1))
        kill -9 "$q9pid" 2>/dev/null
        wait "$q9pid" 2>/dev/null
        q9pid=
        continue
    fi
    wait "$q9pid"
    status=$?
    q9pid=
    if [ "$status" -ne 0 ]; then
        echo "run $run: exit status $status"
        tail -n 20 "$work/q9-$run.log"
        failures=$((failures + 1))
    fi
done
echo "$runs runs, $failures failed"
[ "$failures" -eq 0 ]
