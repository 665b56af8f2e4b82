#!/usr/bin/env bash
# The panel as a screen reader's client sees it from outside the program: under a virtual X
# server, with a session bus and the accessibility bus, atspi_panel.py lists the panel's
# accessible tree, finds "Input gain" with the value the panel shows, sets it, and reads the
# simulated processor's account of what it received.
# Usage: atspi_panel.sh <q9 program> <q9sim program> <default skin pack>
# Exits 77 (skipped) when Xvfb, dbus-run-session, the AT-SPI bus or python3-pyatspi is missing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# Debian's client library belongs to the system's Python, whatever else is first on the path.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

if [ "${1:-}" != "--inside" ]; then
    program=$(realpath "$1")
    sim=$(realpath "$2")
    pack=$(realpath "$3")
    for tool in Xvfb dbus-run-session "$python"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    [ -x /usr/libexec/at-spi-bus-launcher ] || { echo "skipped: at-spi2-core is not installed"; exit 77; }
    "$python" -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }

    work=$(mktemp -d)
    trap '[ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
    . "$here/xvfb.sh"
    start_xvfb "$work" 1400x900x24 || exit 1
    # A private session bus: the accessibility bus is started on it when first asked for, and
    # both end with this run.
    dbus-run-session -- "$0" --inside "$program" "$sim" "$pack" "$work"
    exit $?
fi

program=$2
sim=$3
pack=$4
work=$5
cleanup() {
    [ -n "${q9pid:-}" ] && kill "$q9pid" 2>/dev/null
    [ -n "${simpid:-}" ] && kill "$simpid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

mkdir -p "$work/app/gp_skins" "$work/home" "$work/run" "$work/data"
chmod 700 "$work/run"
cp "$pack" "$work/app/gp_skins/default.skin"

"$sim" --address 127.0.0.1 --port 0 --print-changes >"$work/sim.log" 2>&1 &
simpid=$!
port=
for _ in $(seq 200); do
    port=$(sed -n 's/^q9sim: listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/sim.log")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "q9sim did not start"; cat "$work/sim.log"; exit 1; }

(cd "$work/app" && HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 Q9_PROCESSOR_PORT="$port" \
    exec "$program" -data "$work/data" -devname Sim -devip 127.0.0.1) >"$work/q9.log" 2>&1 &
q9pid=$!

"$python" "$here/atspi_panel.py" "$work/sim.log"
status=$?
if [ "$status" -ne 0 ]; then
    echo "--- q9"; tail -n 30 "$work/q9.log"
    echo "--- q9sim"; tail -n 30 "$work/sim.log"
fi
exit "$status"
